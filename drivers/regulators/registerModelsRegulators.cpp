/*
 * Adds four device types to the model registry, each described by one chained
 * DriverTypeRegistration. A chain sets the catalogue entry, the hosts and station range, and ends
 * with two function pointers through which the driver and its variable table can be made later; no
 * driver is constructed here.
 */
#include "drivers/framework/ModelRegistry.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "drivers/regulators/XCDriverDeviceGASOL.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"
#include "drivers/regulators/XCDriverVarsDeviceGASOL.h"
#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"
#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

// Shortens the flag names inside the chains; the chains themselves start with the full type name.
typedef DriverTypeRegistration T;

} // namespace

// The type number stands twice in each block, in the constructor and in catalogue, and a copied
// block needs both changed. The driver's class name is also given as text beside the template
// argument, and the compiler does not compare the two.
void registerModelsRegulators(ModelRegistry& registry) {
    // GASOL names its hosts one by one, while the other three types share SerialBusHosts.
    registry.add(
        DriverTypeRegistration("GASOL", 14)
            .stationNumberChange(true)
            .catalogue(T::Reactive, T::Analog | T::Text, 14)
            .hostedBy(T::SerialSet | T::VugurTcpHost | T::ComUdpHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceGASOL", T::kNoVariant, &constructDriver<XCDriverDeviceGASOL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceGASOL>));
    registry.add(
        DriverTypeRegistration("BOKOS", 70)
            .stationNumberChange(true)
            .catalogue(T::Reactive, T::Analog | T::Text, 70)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceBOKOS", T::kNoVariant, &constructDriver<XCDriverDeviceBOKOS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceBOKOS>));
    registry.add(
        DriverTypeRegistration("VEBOX", 71)
            .stationNumberChange(true)
            .catalogue(T::Reactive, T::Analog | T::Text, 71)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceVEBOX", T::kNoVariant, &constructDriver<XCDriverDeviceVEBOX>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceVEBOX>));
    registry.add(
        DriverTypeRegistration("ROPOD", 72)
            .stationNumberChange(true)
            .catalogue(T::Reactive, T::Analog | T::Text, 72)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceROPOD", T::kNoVariant, &constructDriver<XCDriverDeviceROPOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceROPOD>));
}
