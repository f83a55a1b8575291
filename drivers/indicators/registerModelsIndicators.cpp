#include "drivers/framework/ModelRegistry.h"
#include "drivers/indicators/XCDriverDeviceFABIXH.h"
#include "drivers/indicators/XCDriverDeviceFABIXO.h"
#include "drivers/indicators/XCDriverDeviceFABIXP.h"
#include "drivers/indicators/XCDriverDeviceFABIXU.h"
#include "drivers/indicators/XCDriverDeviceTAHIK.h"
#include "drivers/indicators/XCDriverDeviceTAHIKCPP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

} // namespace

void registerModelsIndicators(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("TAHIK", 112)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 112)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceTAHIK", T::kNoVariant, &constructDriver<XCDriverDeviceTAHIK>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceTAHIK>));
    registry.add(
        DriverTypeRegistration("TAHIKCPP", 113)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Analog | T::Text, 113)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceTAHIKCPP", T::kNoVariant, &constructDriver<XCDriverDeviceTAHIKCPP>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceTAHIKCPP>));
    registry.add(
        DriverTypeRegistration("HIKIS-224", 114)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Text, 114)
            .icons("FABIXH")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFABIXH", T::kNoVariant, &constructDriver<XCDriverDeviceFABIXH>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFABIXH>));
    registry.add(
        DriverTypeRegistration("HIKIS-124", 115)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Text, 115)
            .icons("FABIXO")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFABIXO", T::kNoVariant, &constructDriver<XCDriverDeviceFABIXO>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFABIXO>));
    registry.add(
        DriverTypeRegistration("HIKIS-324", 116)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 116)
            .icons("FABIXP")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFABIXP", T::kNoVariant, &constructDriver<XCDriverDeviceFABIXP>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFABIXP>));
    registry.add(
        DriverTypeRegistration("HIKIS-424", 117)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Text, 117)
            .icons("FABIXU")
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceFABIXU", T::kNoVariant, &constructDriver<XCDriverDeviceFABIXU>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceFABIXU>));
}
