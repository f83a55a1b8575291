#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"
#include "model/tables/XCDriverVarsVirtualDiscriminator.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "model/tables/XCDriverVarsVirtualGUSERS.h"
#include "model/tables/XCDriverVarsVirtualJUBEXEngine.h"
#include "model/tables/XCDriverVarsVirtualJubexMiniEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngine.h"
#include "model/tables/XCDriverVarsVirtualMEKESEngineOmbu.h"
#include "model/tables/XCDriverVarsVirtualMobileTV.h"
#include "model/tables/XCDriverVarsVirtualMotosChargerEngine.h"
#include "model/tables/XCDriverVarsVirtualParkingCounter.h"
#include "model/tables/XCDriverVarsVirtualRemoteChargePoint.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/tables/XCDriverVarsVirtualZone.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsVirtual(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("MEKESENGINE", 18)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 18)
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualMEKESEngine>));
    registry.add(DriverTypeRegistration("MEKESENGINEOMBU", 19)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 19)
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualMEKESEngineOmbu>));
    registry.add(DriverTypeRegistration("JUBEXENGINE", 21)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Text | T::FirstLevel, 21)
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualJUBEXEngine>));
    registry.add(DriverTypeRegistration("JUBEXMINIENGINE", 23)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Text | T::FirstLevel, 23)
                     .icons("JUBEXENGINE")
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualJubexMiniEngine>));
    registry.add(DriverTypeRegistration("GUSERS", 156)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 156)
                     .hostedBy(T::JubexMiniHost)
                     .channels({L"VIRTUAL"})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualGUSERS", T::kNoVariant)
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualGUSERS>));
    registry.add(DriverTypeRegistration("MOBILETV", 169)
                     .catalogue(T::Others, T::FirstLevel, 169)
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualMobileTV>));
    registry.add(DriverTypeRegistration("MOTOSCHARGERENGINE", 171)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Text | T::FirstLevel, 171)
                     .channels({})
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualMotosChargerEngine>));
    registry.add(DriverTypeRegistration("REMOTECHARGEPOINT", 203)
                     .stationNumberChange(false)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 203)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualRemoteChargePoint>));
    registry.add(DriverTypeRegistration("FUHUS2P", 214)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 214)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 0));
    registry.add(DriverTypeRegistration("FUHUSCM", 215)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 215)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 1));
    registry.add(DriverTypeRegistration("FUHUSQP", 216)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 216)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 2));
    registry.add(DriverTypeRegistration("FUHUSQPC", 217)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 217)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 3));
    registry.add(DriverTypeRegistration("FUHUSWB", 218)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 218)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 4));
    registry.add(DriverTypeRegistration("HOHAK22", 219)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 219)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 5));
    registry.add(DriverTypeRegistration("HOHAK50", 220)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 220)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 6));
    registry.add(DriverTypeRegistration("LAPAD", 221)
                     .catalogue(T::Electric, T::Analog | T::Text | T::FirstLevel, 221)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualFUHUS", 7));
    registry.add(DriverTypeRegistration("R$PKC", 245)
                     .availability(DriverTypeRegistration::ParkingOnly)
                     .catalogue(T::Others, T::Text, -1)
                     .icons("PARKINGCOUNTER")
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualParkingCounter>));
    registry.add(DriverTypeRegistration("R$CAL", 246)
                     .catalogue(T::Others, T::Text, -1)
                     .icons("SYSTEM-VIRTUAL", '_')
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualCalculatedVariables>));
    registry.add(DriverTypeRegistration("R$EVE", 247)
                     .catalogue(T::Others, T::Text, -1)
                     .icons("SYSTEM-event", '_')
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualEventsVariables>));
    registry.add(DriverTypeRegistration("R$SYS", 248)
                     .catalogue(T::Others, 0, -1)
                     .icons("SYSTEM-systemevent", '_')
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualSystemVariables>));
    registry.add(DriverTypeRegistration("R$DISC", 249)
                     .catalogue(T::Others, T::Text, -1)
                     .icons("DISCRIMINATORVARIABLES")
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualDiscriminator>));
    registry.add(DriverTypeRegistration("R$ZONE", 250)
                     .catalogue(T::Others, T::Analog | T::Text, -1)
                     .icons("VIRTUALZONE")
                     .table(&makeEmptyDriverVars<XCDriverVarsVirtualZone>));
}
