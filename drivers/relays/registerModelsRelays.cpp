#include "drivers/framework/ModelRegistry.h"
#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceFINID.h"
#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"
#include "drivers/relays/XCDriverVarsDeviceFINID.h"
#include "drivers/relays/XCDriverVarsDeviceHUZIX_MODOR.h"
#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"
#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/relays/XCDriverVarsDeviceTITO.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsRelays(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("RALON", 15)
            .stationNumberChange(true)
            .catalogue(T::Protection, T::Analog, 15)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(99, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceRALON", T::kNoVariant, &constructDriver<XCDriverDeviceRALON>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceRALON>));
    registry.add(DriverTypeRegistration("TITO", 16)
                     .stationNumberChange(true)
                     .catalogue(T::Protection, T::Analog, 16)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceTITO", T::kNoVariant, &constructDriver<XCDriverDeviceTITO>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceTITO>));
    registry.add(
        DriverTypeRegistration("BAGIK", 24)
            .stationNumberChange(true)
            .catalogue(T::Protection, T::Analog, 24)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceBAGIK", T::kNoVariant, &constructDriver<XCDriverDeviceBAGIK>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceBAGIK>));
    registry.add(
        DriverTypeRegistration("FINID", 202)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 202)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFINID", T::kNoVariant, &constructDriver<XCDriverDeviceFINID>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFINID>));
    registry.add(
        DriverTypeRegistration("LIJIS", 206)
            .stationNumberChange(true)
            .catalogue(T::Protection, T::Analog, 206)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(99, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceLIJIS", T::kNoVariant, &constructDriver<XCDriverDeviceLIJIS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceLIJIS>));
    registry.add(DriverTypeRegistration("HUZIX", 207)
                     .catalogue(T::Protection, T::Analog, 207)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .deviceDriver(L"XCDriverDeviceHUZIX", T::kNoVariant, &XCDriverDeviceHUZIX::create)
                     .table(&makeDriverVarsFromDescription<XCDriverVarsDeviceHUZIX_MODOR>));
    registry.add(DriverTypeRegistration("MODOR", T::kNoCode)
                     .table(&makeDriverVarsFromDescription<XCDriverVarsDeviceHUZIX_MODOR>));
}
