#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGEPEDTCP.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverDeviceKENED.h"
#include "drivers/quality_analysers/XCDriverDeviceNEHOK.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceSGEGEPED.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

// The GEPED analyser of the variant as the device of its container.
XCDriver* createContainerGEPEDRS(int variant) {
    return new XCDriverContainerGEPEDRS(variant, new XCDriverDeviceGEPED(variant));
}

XCDriver* createContainerGEPEDTCP(int variant) {
    return new XCDriverContainerGEPEDTCP(variant, new XCDriverDeviceGEPED(variant));
}

} // namespace

void registerModelsQualityAnalysers(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("GUGEK", 6)
                     .availability(DriverTypeRegistration::NeverAvailable)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Text, 6)
                     .stations(0, 0)
                     .listedInCatalogue()
                     .supported());
    registry.add(DriverTypeRegistration("GUGEKRS", 7)
                     .lineSetup(DriverTypeRegistration::LineSetupContainer)
                     .stationNumberChange(false)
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
                     .availability(DriverTypeRegistration::NeverAvailable)
                     .stationNumberChange(false)
                     .catalogue(T::Others, T::Text, 12)
                     .stations(99, 99)
                     .listedInCatalogue()
                     .supported());
    registry.add(DriverTypeRegistration("MOZEXRS", 13)
                     .lineSetup(DriverTypeRegistration::LineSetupContainer)
                     .stationNumberChange(false)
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
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text, 185)
                     .icons("GEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost | T::ComTcpGepedHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGEPED", 0, &XCDriverDeviceGEPED::create)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINGSM", 186)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINGSM_REMOTE", 187)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text, 185)
                     .icons("GEPED")
                     .hostedBy(T::ComGsmHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINRS", 188)
                     .lineSetup(DriverTypeRegistration::LineSetupContainer)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .channels({L"RS"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDRS", 0, &createContainerGEPEDRS)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("RUMINTCP", 189)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 185)
                     .icons("GEPED")
                     .channels({L"TCP"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDTCP", 0, &createContainerGEPEDTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVI", 190)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text, 190)
                     .icons("GEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost | T::ComTcpGepedHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGEPED", 1, &XCDriverDeviceGEPED::create)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIGSM", 191)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIGSM_REMOTE", 192)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text, 190)
                     .icons("GEPED")
                     .hostedBy(T::ComGsmHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVIRS", 193)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .channels({L"RS"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDRS", 1, &createContainerGEPEDRS)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("VEVITCP", 194)
                     .availability(DriverTypeRegistration::NeverAvailable)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 190)
                     .icons("GEPED")
                     .channels({L"TCP"})
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerGEPEDTCP", 1, &createContainerGEPEDTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGEPED>));
    registry.add(DriverTypeRegistration("BUHEK", 195)
                     .qualifiesZoneVariables()
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text, 195)
                     .icons("SGEGEPED")
                     .hostedBy(T::GojosHost | T::GojosLineHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceSGEGEPED>));
    registry.add(DriverTypeRegistration("BUHEKTCP", 196)
                     .stationNumberChange(true)
                     .catalogue(T::Quality, T::Analog | T::Text | T::FirstLevel, 195)
                     .icons("SGEGEPED")
                     .holds(T::BuhekTcpHost)
                     .stations(99, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver()
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceSGEGEPED>));
}
