#include "drivers/framework/ModelRegistry.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOS.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOSCPP.h"
#include "drivers/remote_engines/XCDriverVarsEngineGOJOSLINE.h"
#include "drivers/remote_engines/XCDriverVarsEngineKAROL.h"
#include "drivers/remote_engines/XCDriverVarsEngineTVS.h"
#include "drivers/remote_engines/XCDriverVarsEngineXmlGateway.h"
#include "drivers/remote_engines/XCDriverVirtualFUHUS.h"
#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "model/tables/DriverVarsMakers.h"
#include "model/tables/XCDriverVarsEngine.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsRemoteEngines(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("GOJOS", 131)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 131)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineGOJOS>));
    registry.add(DriverTypeRegistration("GOJOS_3G", 132)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 131)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineGOJOS>));
    registry.add(DriverTypeRegistration("GOJOSCPP", 133)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 133)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineGOJOSCPP>));
    registry.add(DriverTypeRegistration("GOJOSLINE", 134)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 134)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineGOJOSLINE>));
    registry.add(DriverTypeRegistration("GATEWAYLIDUX", 144)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 78)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngine>));
    registry.add(DriverTypeRegistration("GATEWAYNULUS", 145)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 80)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngine>));
    registry.add(DriverTypeRegistration("GATEWAYVUGUR", 146)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 83)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngine>));
    registry.add(DriverTypeRegistration("GATEWAYDENUN", 147)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 86)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngine>));
    registry.add(DriverTypeRegistration("GATEWAYFOGOR", 148)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 96)
                     .channels({})
                     .stations(1, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngine>));
    registry.add(DriverTypeRegistration("TVS7000", 183)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Analog | T::Text | T::FirstLevel, 183)
                     .icons("TV7000")
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualTVS", 1, &constructDriverVariant<XCDriverVirtualTVS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineTVS>));
    registry.add(DriverTypeRegistration("TELVARO", 184)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Analog | T::Text | T::FirstLevel, 184)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverVirtualTVS", 0, &constructDriverVariant<XCDriverVirtualTVS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineTVS>));
    registry.add(DriverTypeRegistration("KAROL", 198)
                     .stationNumberChange(false)
                     .catalogue(T::Engines, T::Analog | T::Text | T::FirstLevel, 198)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineKAROL>));
    registry.add(DriverTypeRegistration("XMLGATEWAY", 243)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Analog | T::Text | T::FirstLevel, 243)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsEngineXmlGateway>));
    // The charge-engine types are registered with the virtual drivers; their
    // driver class is this family's.
    for (int code = 214; code <= 221; ++code)
        registry.setFactory(code, true, &constructDriverVariant<XCDriverVirtualFUHUS>);
}
