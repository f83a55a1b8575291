#include "drivers/framework/ModelRegistry.h"
#include "drivers/quality_analysers/XCDriverDeviceKENED.h"
#include "drivers/quality_analysers/XCDriverDeviceNEHOK.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceSGEGEPED.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsQualityAnalysers(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("GUGEK", 6)
                     .catalogue(T::Others, T::Text, 6)
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported());
    registry.add(DriverTypeRegistration("GUGEKRS", 7)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 6)
                     .icons("GUGEK")
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("KENED", 8)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 8)
                     .channelsFrom(&XCDriverDeviceKENED::getAllowedChannelTypes)
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceKENED>));
    registry.add(DriverTypeRegistration("MOZEX", 12)
                     .catalogue(T::Others, T::Text, 12)
                     .stations(99, 99)
                     .listedInCatalogue()
                     .supported());
    registry.add(DriverTypeRegistration("MOZEXRS", 13)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 12)
                     .icons("MOZEX")
                     .stations(99, 99)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver());
    registry.add(DriverTypeRegistration("NEHOK", 39)
                     .catalogue(T::Quality, T::Analog | T::FirstLevel, 39)
                     .channelsFrom(&XCDriverDeviceNEHOK::getAllowedChannelTypes)
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(nullptr, T::kNoVariant, &shellCreate<XCDriverDeviceNEHOK>));
    registry.add(DriverTypeRegistration("RUMIN", 185)
                     .catalogue(T::Quality, T::Analog | T::Text, 185)
                     .icons("GEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost | T::ComTcpGepedHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGEPED", 0)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINGSM", 186)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINGSM_REMOTE", 187)
                     .catalogue(T::Quality, T::Analog | T::Text, 185)
                     .icons("GEPED")
                     .hostedBy(T::ComGsmHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINRS", 188)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .channels({L"RS"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDRS", 0)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINTCP", 189)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .channels({L"TCP"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDTCP", 0)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVI", 190)
                     .catalogue(T::Quality, T::Analog | T::Text, 190)
                     .icons("GEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost | T::ComTcpGepedHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGEPED", 1)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIGSM", 191)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIGSM_REMOTE", 192)
                     .catalogue(T::Quality, T::Analog | T::Text, 190)
                     .icons("GEPED")
                     .hostedBy(T::ComGsmHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIRS", 193)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .channels({L"RS"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDRS", 1)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVITCP", 194)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .channels({L"TCP"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDTCP", 1)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("BUHEK", 195)
                     .catalogue(T::Quality, T::Analog | T::Text, 195)
                     .icons("SGEGEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceSGEGEPED>));
    registry.add(DriverTypeRegistration("BUHEKTCP", 196)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 195)
                     .icons("SGEGEPED")
                     .holds(T::BuhekTcpHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceSGEGEPED>));
}
