#include "drivers/framework/ModelRegistry.h"
#include "drivers/io_modules/XCDriverDeviceBevux.h"
#include "drivers/io_modules/XCDriverDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverDeviceVISAL.h"
#include "drivers/io_modules/XCDriverDeviceVISALA.h"
#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"
#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISAL.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"
#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"
#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"
#include "drivers/io_modules/XCDriverVarsRSLineModuleTEZUX.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsIoModules(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("NOBAX", 160)
            .stationNumberChange(true)
            .catalogue(T::InOut, T::Analog | T::Text, 160)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceNOBAX", T::kNoVariant, &constructDriver<XCDriverDeviceNOBAX>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceNOBAX>));
    registry.add(
        DriverTypeRegistration("SAKAS", 161)
            .stationNumberChange(true)
            .catalogue(T::InOut, T::Analog | T::Text, 161)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(254, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceSAKAS", T::kNoVariant, &constructDriver<XCDriverDeviceSAKAS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceSAKAS>));
    registry.add(
        DriverTypeRegistration("VISAL", 162)
            .stationNumberChange(true)
            .catalogue(T::InOut, T::Analog | T::Text, 162)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceVISAL", T::kNoVariant, &constructDriver<XCDriverDeviceVISAL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceVISAL>));
    registry.add(
        DriverTypeRegistration("VISALA", 163)
            .stationNumberChange(true)
            .catalogue(T::InOut, T::Analog | T::Text, 163)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceVISALA", T::kNoVariant, &constructDriver<XCDriverDeviceVISALA>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceVISALA>));
    registry.add(DriverTypeRegistration("BEVUX", 201)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 201)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceBevux", T::kNoVariant, &XCDriverDeviceBevux::createBevux)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceBevux>));
    registry.add(DriverTypeRegistration("RSLINEGIMAN", 209)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::Text, 209)
                     .stations(9, 2)
                     .listedInCatalogue()
                     .supported()
                     .table(&makeDriverVarsFromDescription<XCDriverVarsRSLineModuleGIMAN>));
    registry.add(DriverTypeRegistration("RSLINEPUNUD", 212)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::Text, 212)
                     .icons("RSLINEPUNUDT")
                     .stations(9, 2)
                     .listedInCatalogue()
                     .supported()
                     .table(&makeEmptyDriverVars<XCDriverVarsRSLineModulePUNUD>));
    registry.add(DriverTypeRegistration("RSLINETEZUX", 213)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::Text, 213)
                     .stations(9, 2)
                     .listedInCatalogue()
                     .supported()
                     .table(&makeDriverVarsFromDescription<XCDriverVarsRSLineModuleTEZUX>));
}
