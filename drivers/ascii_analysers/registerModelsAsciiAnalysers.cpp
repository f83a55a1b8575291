#include "drivers/ascii_analysers/XCDriverDeviceDILIS.h"
#include "drivers/ascii_analysers/XCDriverDeviceMOROD.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/containers/XCDriverContainerZADIXTCP.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

// "ZADIXTCP": a ZADIX analyser behind its own Modbus/TCP line.
XCDriver* createContainerZADIXTCP(int) {
    return new XCDriverContainerZADIXTCP(new XCDriverDeviceZADIX());
}

} // namespace

void registerModelsAsciiAnalysers(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("MOROD", 82)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 82)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost |
                      T::GojosHost | T::GojosLineHost)
            .stations(99, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceMOROD", T::kNoVariant, &constructDriver<XCDriverDeviceMOROD>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceMOROD>));
    registry.add(
        DriverTypeRegistration("DILIS", 98)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 98)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost |
                      T::GojosHost | T::GojosLineHost)
            .stations(99, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceDILIS", T::kNoVariant, &constructDriver<XCDriverDeviceDILIS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceDILIS>));
    registry.add(
        DriverTypeRegistration("ZADIX", 99)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 99)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceZADIX", T::kNoVariant, &constructDriver<XCDriverDeviceZADIX>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceZADIX>));
    registry.add(DriverTypeRegistration("ZADIXTCP", 100)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 99)
                     .icons("ZADIX")
                     .channels({L"ModbusTCP"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerZADIXTCP", T::kNoVariant, &createContainerZADIXTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceZADIX>));
}
