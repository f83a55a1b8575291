#include "drivers/framework/ModelRegistry.h"
#include "drivers/tcp/XCDriverTCPDeviceDAFAR.h"
#include "drivers/tcp/XCDriverTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverTCPDeviceRIFUK.h"
#include "drivers/tcp/XCDriverTCPDeviceSOSUALARM.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverTCPDeviceLineNOTU.h"
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFAR.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceRIFUK.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceSOSUALARM.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsTcp(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("LINENOTU", 159)
                     .lineSetup(DriverTypeRegistration::LineSetupTcpDevice)
                     .stationNumberChange(false)
                     .describedBy("LINENOTU")
                     .holds(T::GatewayHost)
                     .channelsFromCatalogue()
                     .stations(255, 255)
                     .supported()
                     .firstLevelDriver(L"XCDriverTCPDeviceLineNOTU", T::kNoVariant,
                                       &constructDriver<XCDriverTCPDeviceLineNOTU>));
    registry.add(DriverTypeRegistration("DAFAR", 164)
                     .availability(DriverTypeRegistration::OutsideParkingOnly)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::Text | T::FirstLevel, 164)
                     .holds(T::DafarHost)
                     .channels({})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverTCPDeviceDAFAR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceDAFAR>));
    registry.add(DriverTypeRegistration("DAFARPLUS", 165)
                     .lineSetup(DriverTypeRegistration::LineSetupTcpDevice)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::Text | T::FirstLevel, 165)
                     .holds(T::DafarHost)
                     .hostedBy(T::JubexMiniHost)
                     .channels({L"UDP", L"TCP", L"ModbusTCP"})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverTCPDeviceDAFARPLUS", T::kNoVariant,
                                       &constructDriver<XCDriverTCPDeviceDAFARPLUS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceDAFARPLUS>));
    registry.add(DriverTypeRegistration("RIFUK", 180)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 180)
                     .channels({})
                     .stations(0, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverTCPDeviceRIFUK>)
                     .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceRIFUK>));
    registry.add(DriverTypeRegistration("RIFUK", 181)
                     .catalogueRowOnly()
                     .catalogue(T::Measure, T::Analog | T::Text, 180));
    registry.add(DriverTypeRegistration("GEPEDEOLICO", 197)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 197)
                     .hostedBy(T::GojosHost | T::GojosLineHost)
                     .channels({L"TCP"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverTCPDeviceGEPEDEolico", T::kNoVariant,
                                       &XCDriverTCPDeviceGEPEDEolico::create)
                     .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceGEPEDEolico>));
    registry.add(DriverTypeRegistration("RSLINEGIMANKIT", 210)
                     .describedBy("LINENOTU")
                     .holds(T::GatewayHost)
                     .firstLevelDriver(L"XCDriverTCPDeviceLineNOTU", T::kNoVariant,
                                       &constructDriver<XCDriverTCPDeviceLineNOTU>));
    registry.add(DriverTypeRegistration("RSLINEJUVAKIT", 211)
                     .describedBy("LINENOTU")
                     .holds(T::GatewayHost)
                     .firstLevelDriver(L"XCDriverTCPDeviceLineNOTU", T::kNoVariant,
                                       &constructDriver<XCDriverTCPDeviceLineNOTU>));
    registry.add(DriverTypeRegistration("SOSUALARM", 230)
                     .stationNumberChange(false)
                     .catalogue(T::InOut, T::Analog | T::FirstLevel, 230)
                     .holds(T::SerialSet)
                     .channels({L"ModbusTCP"})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverTCPDeviceSOSUALARM", T::kNoVariant,
                                       &constructDriver<XCDriverTCPDeviceSOSUALARM>)
                     .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceSOSUALARM>));
    registry.add(
        DriverTypeRegistration("VONOD", 233)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 233)
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 0, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODMONO", 234)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 234)
            .icons("VONOD", '-', "-Mono")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 1, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODBOXTRI", 235)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 235)
            .icons("VONOD", '-', "-BoxTri")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 7, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODMAX", 236)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 236)
            .icons("VONOD", '-', "-Max")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 3, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODMAX2S", 237)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 237)
            .icons("VONOD", '-', "-Max2S")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 4, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODMAX3S", 238)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 238)
            .icons("VONOD", '-', "-Max3S")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 5, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODBOX", 239)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 239)
            .icons("VONOD", '-', "-Box")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 6, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
    registry.add(
        DriverTypeRegistration("VONODTRI", 240)
            .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 240)
            .icons("VONOD", '-', "-Tri")
            .channels({L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverTCPDeviceVONOD", 2, &constructDriverVariant<XCDriverTCPDeviceVONOD>)
            .table(&makeEmptyDriverVars<XCDriverVarsTCPDeviceVONOD>));
}
