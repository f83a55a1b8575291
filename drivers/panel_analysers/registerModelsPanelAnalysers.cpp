#include "drivers/containers/XCDriverContainerBABATCP.h"
#include "drivers/containers/XCDriverContainerFIJUKTCP.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

// "KIGIRTCP": the KIGIR variant of the FUDEX driver behind its Ethernet
// interface.
XCDriver* createContainerKIGIRTCP(int) {
    return new XCDriverContainerKIGIRTCP(createDriverDeviceFUDEX(1));
}

} // namespace

void registerModelsPanelAnalysers(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("BABA", 73)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 73)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceBABA", T::kNoVariant, &constructDriver<XCDriverDeviceBABA>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceBABA>));
    registry.add(DriverTypeRegistration("BABATCP", 74)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 73)
                     .icons("BABA")
                     .channelsFrom(&XCDriverContainerBABATCP::getLineTypes)
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerBABATCP", T::kNoVariant,
                                       &constructDriver<XCDriverContainerBABATCP>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceBABA>));
    registry.add(
        DriverTypeRegistration("HURUD", 75)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 75)
            .icons("MUNIN")
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(254, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceMunin", T::kNoVariant, &constructDriver<XCDriverDeviceMunin>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceMunin>));
    registry.add(DriverTypeRegistration("FIJUK", 76)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 76)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceFIJUK", 0, &constructDriverVariant<XCDriverDeviceFIJUK>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFIJUK>));
    registry.add(DriverTypeRegistration("FIJUKTCP", 77)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 76)
                     .icons("FIJUK")
                     .channelsFrom(&XCDriverContainerFIJUKTCP::getLineTypes)
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerFIJUKTCP", T::kNoVariant,
                                       &constructDriver<XCDriverContainerFIJUKTCP>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFIJUK>));
    registry.add(DriverTypeRegistration("GOZU", 89)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 89)
                     .icons("FIJUK-BC", '_')
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceFIJUK", 1, &constructDriverVariant<XCDriverDeviceFIJUK>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFIJUK>));
    registry.add(DriverTypeRegistration("KIGIR", 102)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 102)
                     .icons("ZAZE-MINI", '_')
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceFUDEX", 1, &constructDriverVariant<XCDriverDeviceFUDEX>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFUDEX>));
    registry.add(DriverTypeRegistration("KIGIRTCP", 104)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 102)
                     .icons("ZAZE-MINI", '_')
                     .channels({L"ModbusTCP"})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerKIGIRTCP", T::kNoVariant, &createContainerKIGIRTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFUDEX>));
    registry.add(DriverTypeRegistration("BERED", 106)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 106)
                     .icons("ZAZE-NET", '_')
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceFUDEX", 2, &constructDriverVariant<XCDriverDeviceFUDEX>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFUDEX>));
    registry.add(DriverTypeRegistration("TUJEK", 107)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 107)
                     .hostedBy(T::SerialBusHosts)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceTUJEK", 0, &constructDriverVariant<XCDriverDeviceTUJEK>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceTUJEK>));
    registry.add(DriverTypeRegistration("REZI", 108)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 108)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                               T::GojosLineHost | T::KarolHost | T::JubexHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceREZI", 1, &constructDriverVariant<XCDriverDeviceREZI>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceTUJEK>));
    registry.add(DriverTypeRegistration("FUDEX", 109)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 109)
                     .icons("ZAZE")
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceFUDEX", 0, &constructDriverVariant<XCDriverDeviceFUDEX>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceFUDEX>));
}
