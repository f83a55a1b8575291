#include "drivers/framework/ModelRegistry.h"
#include <memory>

#include "drivers/framework/XCDriverConnectionBridgeSETUL.h"
#include "drivers/framework/XCDriverConnectionFERUL.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/framework/XCDriverConnectionHUDUR.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionNOTU.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionTCPGEPED.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/lines/converters/XCLINENOTU.h"
#include "model/tables/DriverVarsMakers.h"
#include "model/tables/XCDriverVarsOPCClient.h"

namespace {

typedef DriverTypeRegistration T;

// A NOTU line is made together with the converter client it shares.
XCDriver* createNotuLine(int) {
    return new XCDriverConnectionNOTU(std::make_shared<XCLINENOTU>());
}

} // namespace

void registerModelsLines(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("COM_BRIDGE_SETUL", 53)
                     .catalogue(T::Converter, T::FirstLevel, 53)
                     .icons("BRIDGE-SETUL")
                     .holds(T::GatewayHost)
                     .channels({L"GMBTCP"})
                     .firstLevelDriver(L"XCDriverConnectionBridgeSETUL", 0,
                                       &constructDriver<XCDriverConnectionBridgeSETUL>));
    registry.add(
        DriverTypeRegistration("COM_GMBTCP", 54)
            .catalogue(T::Converter, T::FirstLevel, 54)
            .icons("SYSTEM-GMBTCP", '_')
            .holds(T::GatewayHost)
            .channels({L"GMBTCP"})
            .firstLevelDriver(L"XCDriverConnectionGMBTCP", 0, &constructDriver<XCDriverConnectionGMBTCP>));
    registry.add(DriverTypeRegistration("COM_GSM", 55)
                     .catalogue(T::Converter, T::FirstLevel, 55)
                     .icons("SYSTEM-MODEM", '_')
                     .holds(T::ComGsmHost)
                     .channels({L"GSM"})
                     .firstLevelDriver(L"XCDriverConnectionGSM", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionGSM>));
    registry.add(
        DriverTypeRegistration("COM_GTCP", 56)
            .catalogue(T::Converter, T::FirstLevel, 56)
            .icons("SYSTEM-GTCP", '_')
            .holds(T::GatewayHost)
            .channels({L"GTCP"})
            .firstLevelDriver(L"XCDriverConnectionGTCP", 0, &constructDriver<XCDriverConnectionGTCP>));
    registry.add(
        DriverTypeRegistration("COM_GUDP", 57)
            .catalogue(T::Converter, T::FirstLevel, 57)
            .icons("SYSTEM-GUDP", '_')
            .holds(T::GatewayHost)
            .channels({L"GUDP"})
            .firstLevelDriver(L"XCDriverConnectionGUDP", 0, &constructDriver<XCDriverConnectionGUDP>));
    registry.add(DriverTypeRegistration("COM_MBTCP", 58)
                     .catalogue(T::Converter, T::FirstLevel, 58)
                     .icons("SYSTEM-MBTCP", '_')
                     .holds(T::GatewayHost)
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverConnectionModbusTCP", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionModbusTCP>));
    registry.add(DriverTypeRegistration("COM_PARKING", 59)
                     .catalogue(T::Parking, T::FirstLevel, 59)
                     .icons("TCPPARK")
                     .holds(T::ParkingHost)
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("COM_PARKINGPLUS", 60)
                     .catalogue(T::Parking, T::FirstLevel, 60)
                     .icons("TCPPARKPLUS")
                     .holds(T::ParkingHost)
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("COM_RS", 61)
                     .lineSetup(DriverTypeRegistration::LineSetupConverter)
                     .catalogue(T::Converter, T::FirstLevel, 61)
                     .icons("SYSTEM-RS2RS", '_')
                     .holds(T::GatewayHost)
                     .channels({L"RS"})
                     .firstLevelDriver(L"XCDriverConnectionRS", 0, &constructDriver<XCDriverConnectionRS>));
    registry.add(DriverTypeRegistration("COM_SIMULATOR", 62)
                     .lineSetup(DriverTypeRegistration::LineSetupConverter)
                     .catalogue(T::Converter, T::FirstLevel, 62)
                     .icons("SYSTEM-SIMULATOR", '_')
                     .holds(T::ComSimulatorHost)
                     .channels({L"RS"})
                     .firstLevelDriver(L"XCDriverConnectionSimulator", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionSimulator>));
    registry.add(DriverTypeRegistration("COM_TCP", 63)
                     .catalogue(T::Converter, T::FirstLevel, 63)
                     .icons("SYSTEM-LELUN", '_')
                     .channels({L"TCP"})
                     .firstLevelDriver(L"XCDriverConnectionTCP", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionTCP>));
    registry.add(DriverTypeRegistration("COM_TCP_GEPED", 64)
                     .catalogue(T::Converter, T::FirstLevel, 64)
                     .icons("SYSTEM-LELUN", '_')
                     .holds(T::ComTcpGepedHost)
                     .channels({L"TCPGEPED"})
                     .firstLevelDriver(L"XCDriverConnectionTCPGEPED", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionTCPGEPED>));
    registry.add(
        DriverTypeRegistration("COM_FERUL", 65)
            .lineSetup(DriverTypeRegistration::LineSetupConverter)
            .catalogue(T::Converter, T::FirstLevel, 65)
            .icons("SYSTEM-FERUL", '_')
            .holds(T::GatewayHost)
            .channels({L"UDP", L"TCP", L"ModbusTCP"})
            .firstLevelDriver(L"XCDriverConnectionFERUL", 0, &constructDriver<XCDriverConnectionFERUL>));
    registry.add(DriverTypeRegistration("COM_HUDUR", 66)
                     .catalogue(T::Converter, T::FirstLevel, 66)
                     .icons("HUDUR")
                     .holds(T::HudurHost)
                     .firstLevelDriver(L"XCDriverConnectionHUDUR", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionHUDUR>));
    registry.add(DriverTypeRegistration("COM_LELUNPLUS", 67)
                     .lineSetup(DriverTypeRegistration::LineSetupConverter)
                     .catalogue(T::Converter, T::FirstLevel, 67)
                     .icons("SYSTEM-LELUNPLUS", '_')
                     .holds(T::GatewayHost)
                     .channels({L"UDP", L"TCP", L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverConnectionLELUNPLUS", 0,
                                       &constructDriver<XCDriverConnectionLELUNPLUS>));
    registry.add(DriverTypeRegistration("COM_NOTU", 68)
                     .lineSetup(DriverTypeRegistration::LineSetupConverter)
                     .catalogue(T::Converter, T::FirstLevel, 68)
                     .icons("NOTU", '_')
                     .holds(T::GatewayHost)
                     .channels({L"UDP", L"TCP", L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverConnectionNOTU", T::kNoVariant, &createNotuLine));
    registry.add(DriverTypeRegistration("COM_UDP", 69)
                     .lineSetup(DriverTypeRegistration::LineSetupConverter)
                     .catalogue(T::Converter, T::FirstLevel, 69)
                     .icons("SYSTEM-LELUN", '_')
                     .holds(T::ComUdpHost)
                     .channels({L"UDP"})
                     .firstLevelDriver(L"XCDriverConnectionUDP", T::kNoVariant,
                                       &constructDriver<XCDriverConnectionUDP>));
    registry.add(DriverTypeRegistration("FILESTD", 140)
                     .catalogue(T::Others, 0, 140)
                     .icons("GUGEK-STDFILE", '_')
                     .listedInCatalogue()
                     .deviceDriver());
    registry.add(DriverTypeRegistration("FILEPOF", 141)
                     .catalogue(T::Others, 0, 141)
                     .icons("MOZEX-POFFILE", '_')
                     .listedInCatalogue()
                     .deviceDriver());
    registry.add(DriverTypeRegistration("FILEEVE", 142)
                     .catalogue(T::Others, 0, 142)
                     .icons("EVEFILE")
                     .listedInCatalogue()
                     .deviceDriver());
    registry.add(DriverTypeRegistration("FILEEVA", 143)
                     .catalogue(T::Others, 0, 143)
                     .icons("EVEFILE-EVA", '_')
                     .listedInCatalogue()
                     .deviceDriver());
    registry.add(DriverTypeRegistration("GENERICFILE", 149)
                     .catalogue(T::Others, T::Text | T::FirstLevel, 149)
                     .icons("DEVICEFILE")
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("IPCAM", 158)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Analog | T::FirstLevel, 158)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("OPCCLIENT", 178)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Analog | T::Text | T::FirstLevel, 178)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsOPCClient>));
}
