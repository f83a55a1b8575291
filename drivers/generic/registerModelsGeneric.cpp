#include "drivers/containers/XCDriverContainerGIECRS.h"
#include "drivers/containers/XCDriverContainerGIECTCP.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/generic/XCDriverDeviceGMODBUS.h"
#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

XCDriver* constructGiec(int) {
    return XCDriverDeviceGIEC::create();
}
XCDriver* constructGiecRs(int) {
    return new XCDriverContainerGIECRS(XCDriverDeviceGIEC::create());
}
XCDriver* constructGiecTcp(int) {
    return new XCDriverContainerGIECTCP(XCDriverDeviceGIEC::create());
}

} // namespace

void registerModelsGeneric(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("GIEC", 150)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Text, 150)
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGIEC", T::kNoVariant, &constructGiec)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGIEC>));
    registry.add(DriverTypeRegistration("GIECRS", 151)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Text | T::FirstLevel, 150)
                     .icons("GIEC")
                     .channels({L"RS"})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGIECRS", T::kNoVariant, &constructGiecRs)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGIEC>));
    registry.add(DriverTypeRegistration("GIECTCP", 152)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Text | T::FirstLevel, 150)
                     .icons("GIEC")
                     .channels({L"UDP"})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGIECTCP", T::kNoVariant, &constructGiecTcp)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGIEC>));
    registry.add(
        DriverTypeRegistration("GMODBUS", 153)
            .outsideLineSetup()
            .defaultDisplayName(L"Generic Modbus")
            .stationNumberChange(true)
            .catalogue(T::Others, T::Analog | T::Text, 153)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost |
                      T::GojosHost | T::GojosLineHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceGMODBUS", 0, &constructDriverVariant<XCDriverDeviceGMODBUS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceGMODBUS>));
    registry.add(
        DriverTypeRegistration("GMODBUSfromVANTREL", 154)
            .outsideLineSetup()
            .defaultDisplayName(L"Generic Modbus from Vantrel")
            .stationNumberChange(true)
            .catalogue(T::Others, T::Analog | T::Text, 153)
            .icons("GMODBUS")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost | T::ComUdpHost |
                      T::GojosHost | T::GojosLineHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceGMODBUS", 1, &constructDriverVariant<XCDriverDeviceGMODBUS>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceGMODBUS>));
}
