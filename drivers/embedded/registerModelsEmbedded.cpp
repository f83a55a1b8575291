#include "drivers/embedded/XCDriverEmbeddedDeviceDazox.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceFOGOR.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSCPP.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSLINE.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceJubexMini.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceKAROL.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceKAROLV.h"
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJUBEX.h"
#include "drivers/embedded/XCDriverVarsDeviceDISPLAYJubexMini.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceFOGOR.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSCPP.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceJubexMini.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROL.h"
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROLV.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsEmbedded(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("DAZOXEMBEDDED", 0)
                     .catalogue(T::Embedded, T::Text | T::FirstLevel, 0)
                     .channels({})
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceDazox>));
    registry.add(DriverTypeRegistration("JUBEXMINIEMBEDDED", 22)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 22)
                     .holds(T::JubexMiniHost)
                     .hostedBy(T::JubexMiniHost)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceJubexMini>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceJubexMini>));
    registry.add(DriverTypeRegistration("FOGOREMBEDDED", 96)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 96)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceFOGOR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceFOGOR>));
    registry.add(DriverTypeRegistration("DISPLAYJUBEX", 123)
                     .stationNumberChange(true)
                     .catalogue(T::Electric, T::Text, 123)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost | T::ComSimulatorHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDISPLAYJUBEX>));
    registry.add(DriverTypeRegistration("DISPLAYJUBEXMINI", 124)
                     .stationNumberChange(true)
                     .catalogue(T::Electric, T::Text, 124)
                     .hostedBy(T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceDISPLAYJubexMini>));
    registry.add(DriverTypeRegistration("GOJOSCPPEMBEDDED", 135)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 135)
                     .holds(T::GojosHost)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceGOJOSCPP>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceGOJOSCPP>));
    registry.add(DriverTypeRegistration("GOJOSEMBEDDED", 136)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .ownComputer()
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 136)
                     .holds(T::GojosHost)
                     .channels({L"RS"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverEmbeddedDeviceGOJOS", 0,
                                       &constructDriverVariant<XCDriverEmbeddedDeviceGOJOS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceGOJOS>));
    registry.add(DriverTypeRegistration("GOJOSEMBEDDED_3G", 137)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 136)
                     .holds(T::GojosHost)
                     .channels({L"RS"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverEmbeddedDeviceGOJOS", 1,
                                       &constructDriverVariant<XCDriverEmbeddedDeviceGOJOS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceGOJOS>));
    registry.add(DriverTypeRegistration("GOJOSLINEEMBEDDED", 138)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .moduleLineHost("lineGOJOSModules")
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 138)
                     .holds(T::GojosLineHost)
                     .channels({})
                     .stations(255, 255)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverEmbeddedDeviceGOJOSLINE", T::kNoVariant,
                                       &XCDriverEmbeddedDeviceGOJOSLINE::createHostLine)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceGOJOSLINE>));
    registry.add(DriverTypeRegistration("KAROLEMBEDDED", 199)
                     .lineSetup(DriverTypeRegistration::LineSetupEmbedded)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 199)
                     .holds(T::KarolHost)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceKAROL>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceKAROL>));
    registry.add(DriverTypeRegistration("KAROLVEMBEDDED", 200)
                     .stationNumberChange(true)
                     .catalogue(T::Embedded, T::Analog | T::Text | T::FirstLevel, 200)
                     .icons("KAROLEMBEDDED")
                     .holds(T::KarolHost)
                     .channels({})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverEmbeddedDeviceKAROLV>)
                     .table(&makeEmptyDriverVars<XCDriverVarsEmbeddedDeviceKAROLV>));
}
