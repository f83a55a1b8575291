/*
 * Enters this family's driver types in the model registry. Each entry chains the type's name and
 * number with its catalogue data, its hosts or channels, and the functions that create its driver
 * and, where given, its variable table. Several types share a driver class and differ by the
 * variant number or by a container around the driver. Objects are not created here; the registry
 * receives function pointers to call later.
 */
#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/compact/XCDriverVarsDeviceBATOL.h"
#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"
#include "drivers/compact/XCDriverVarsDeviceJANON.h"
#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

// Shortens the flag names below; kinds of value and hosts are combined with |.
typedef DriverTypeRegistration T;

// The GUTIL analyser with its communication module, reached over TCP.
XCDriver* createContainerGUTILTCP(int) {
    // The integer argument is ignored: the inner driver is built with 1, whereas the serial type
    // LIZO registers the same class with variant 0. The container receives the only pointer to
    // that inner driver.
    return new XCDriverContainerGUTILTCP(new XCDriverDeviceGUTIL(1));
}

} // namespace

// Adds the types one by one. The names and numbers identify them, so a new type needs its own
// pair.
void registerModelsCompact(ModelRegistry& registry) {
    // Shares its driver class with TOLOSEXTENDED; the variant, 92 here and 93 there, tells the two
    // apart.
    registry.add(DriverTypeRegistration("TOLOS", 92)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 92)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceTOLOS", 92, &constructDriverVariant<XCDriverDeviceTOLOS>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceTOLOS>));
    // Uses the icons of TOLOS and its catalogue number 92 instead of its own 93.
    registry.add(DriverTypeRegistration("TOLOSEXTENDED", 93)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 92)
                     .icons("TOLOS")
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceTOLOS", 93, &constructDriverVariant<XCDriverDeviceTOLOS>));
    // Lists its hosts one by one, since it accepts a different set from the other serial types
    // here. The driver class has no variants, hence kNoVariant and the plain constructDriver.
    registry.add(
        DriverTypeRegistration("BATOL", 94)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 94)
            .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::ComUdpHost | T::GojosHost |
                      T::GojosLineHost | T::KarolHost | T::JubexHost | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceBATOL", T::kNoVariant, &constructDriver<XCDriverDeviceBATOL>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceBATOL>));
    registry.add(
        DriverTypeRegistration("REDOX", 95)
            .stationNumberChange(true)
            .catalogue(T::Measure, T::Analog | T::Text, 95)
            .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceREDOX", T::kNoVariant, &constructDriver<XCDriverDeviceREDOX>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceREDOX>));
    // The variable table is made from a description, as its constructor requires one, so the maker
    // differs from the makeEmptyDriverVars used for the other tables. The driver likewise comes
    // from the class's own create function.
    registry.add(DriverTypeRegistration("JANON", 97)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 97)
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceJANON", T::kNoVariant, &XCDriverDeviceJANON::create)
                     .table(&makeDriverVarsFromDescription<XCDriverVarsDeviceJANON>));
    // Has no classes of its own name: driver, table and icons are those of GUTIL, with variant 0
    // for the serial connection.
    registry.add(DriverTypeRegistration("LIZO", 103)
                     .stationNumberChange(true)
                     .catalogue(T::Measure, T::Analog | T::Text, 103)
                     .icons("GUTIL")
                     .hostedBy(T::SerialBusHosts | T::JubexMiniHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceGUTIL", 0, &constructDriverVariant<XCDriverDeviceGUTIL>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceGUTIL>));
    // The TCP form of LIZO, listed under the same catalogue number 103. It is a first-level driver
    // on a ModbusTCP channel, so it names a channel instead of hosts and a station range, and
    // createContainerGUTILTCP supplies the container with the device driver inside.
    registry.add(DriverTypeRegistration("LIZOTCP", 105)
                     .catalogue(T::Measure, T::Analog | T::Text | T::FirstLevel, 103)
                     .icons("GUTIL")
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverContainerGUTILTCP", 1, &createContainerGUTILTCP));
}
