#include "drivers/containers/XCDriverContainerHEMUNRS.h"
#include "drivers/containers/XCDriverContainerHEMUNTCP.h"
#include "drivers/containers/XCDriverContainerKOVURS.h"
#include "drivers/containers/XCDriverContainerKOVUTCP.h"
#include "drivers/containers/XCDriverContainerSUKUSTCP.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/energy_meters/XCDriverDeviceSUKUS.h"
#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

// The five meters of the family share one table class; the variant picks
// the meter.
template <int Variant> XCDriverVars* makeSukusDriverVars(const wchar_t*) {
    return new XCDriverVarsDeviceSUKUS(Variant);
}

// A SUKUS meter on a serial line.
XCDriver* createDriverSUKUS(int variant) {
    return new XCDriverDeviceSUKUS(variant, false);
}

// A SUKUS meter behind its own Ethernet module.
XCDriver* createContainerSUKUSTCP(int variant) {
    return new XCDriverContainerSUKUSTCP(new XCDriverDeviceSUKUS(variant, true));
}

// A KOVU meter below a line, or inside a container of its own.
XCDriver* createDriverKOVU(int) {
    return new XCDriverDeviceKOVU();
}
XCDriver* createContainerKOVURS(int) {
    return new XCDriverContainerKOVURS(new XCDriverDeviceKOVU());
}
XCDriver* createContainerKOVUTCP(int) {
    return new XCDriverContainerKOVUTCP(new XCDriverDeviceKOVU());
}

// A HEMUN (variant 0) or ZESUL (1) meter below a line, or inside a
// container of its own.
XCDriver* createDriverHEMUN(int variant) {
    return new XCDriverDeviceHEMUN(variant);
}
XCDriver* createContainerHEMUNRS(int variant) {
    return new XCDriverContainerHEMUNRS(variant, new XCDriverDeviceHEMUN(variant));
}
XCDriver* createContainerHEMUNTCP(int variant) {
    return new XCDriverContainerHEMUNTCP(variant, new XCDriverDeviceHEMUN(variant));
}

} // namespace

void registerModelsEnergyMeters(ModelRegistry& registry) {
    registry.add(DriverTypeRegistration("RITAL", 27)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 27)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceSUKUS", 0, &createDriverSUKUS)
                     .table(&makeSukusDriverVars<0>));
    registry.add(DriverTypeRegistration("RITALTCP", 28)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 27)
                     .icons("RITAL")
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverContainerSUKUSTCP", 0, &createContainerSUKUSTCP));
    registry.add(DriverTypeRegistration("BINAN", 30)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 30)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceSUKUS", 1, &createDriverSUKUS)
                     .table(&makeSukusDriverVars<1>));
    registry.add(DriverTypeRegistration("BINANTCP", 31)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 30)
                     .icons("BINAN")
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverContainerSUKUSTCP", 1, &createContainerSUKUSTCP));
    registry.add(DriverTypeRegistration("JIHUK", 32)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 32)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceSUKUS", 2, &createDriverSUKUS)
                     .table(&makeSukusDriverVars<2>));
    registry.add(DriverTypeRegistration("JIHUKTCP", 33)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 32)
                     .icons("JIHUK")
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverContainerSUKUSTCP", 2, &createContainerSUKUSTCP));
    registry.add(DriverTypeRegistration("FUZA", 34)
                     .catalogue(T::Measure, T::Analog | T::Text, 34)
                     .icons("BINAN")
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(120, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceSUKUS", 3, &createDriverSUKUS)
                     .table(&makeSukusDriverVars<3>));
    registry.add(DriverTypeRegistration("LUPUD", 35)
                     .catalogue(T::Measure, T::Analog | T::Text, 35)
                     .icons("JIHUK")
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(120, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceSUKUS", 4, &createDriverSUKUS)
                     .table(&makeSukusDriverVars<4>));
    registry.add(DriverTypeRegistration("KOVU", 42)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 42)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::GojosHost | T::GojosLineHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceKOVU", T::kNoVariant, &createDriverKOVU)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceKOVU>));
    registry.add(DriverTypeRegistration("HEMUN", 44)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 44)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::GojosHost | T::GojosLineHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceHEMUN", 0, &createDriverHEMUN)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("ZESUL", 45)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 45)
                     .icons("HEMUN")
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::GojosHost | T::GojosLineHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceHEMUN", 1, &createDriverHEMUN)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("HEMUNRS", 46)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 44)
                     .icons("HEMUN")
                     .channels({L"RS"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerHEMUNRS", 0, &createContainerHEMUNRS)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("ZESULRS", 47)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 45)
                     .icons("HEMUN")
                     .channels({L"RS"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerHEMUNRS", 1, &createContainerHEMUNRS)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("HEMUNTCP", 48)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 44)
                     .icons("HEMUN")
                     .channels({L"UDP"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerHEMUNTCP", 0, &createContainerHEMUNTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("ZESULTCP", 49)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 45)
                     .icons("HEMUN")
                     .channels({L"UDP"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerHEMUNTCP", 1, &createContainerHEMUNTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceHEMUN>));
    registry.add(DriverTypeRegistration("KOVURS", 50)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 42)
                     .icons("KOVU")
                     .channels({L"RS"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerKOVURS", T::kNoVariant, &createContainerKOVURS)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceKOVU>));
    registry.add(DriverTypeRegistration("KOVUTCP", 51)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 42)
                     .icons("KOVU")
                     .channels({L"UDP"})
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .firstLevelDriver(L"XCDriverContainerKOVUTCP", T::kNoVariant, &createContainerKOVUTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceKOVU>));
}
