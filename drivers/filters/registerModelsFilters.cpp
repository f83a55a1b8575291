/*
 * Enters three driver types into the registry, each with its hosts or channels, a function that
 * constructs its driver, and a function that makes its variable table. MAMON and JOFOR are device
 * drivers that run behind a host, while JOFORTCP is a first-level driver with a channel of its
 * own. Constructing functions are passed as pointers, so no driver is created here.
 */
#include "drivers/containers/XCDriverContainerJOFORTCP.h"
#include "drivers/filters/XCDriverDeviceJOFOR.h"
#include "drivers/filters/XCDriverDeviceMAMON.h"
#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"
#include "drivers/filters/XCDriverVarsDeviceMAMON.h"
#include "drivers/framework/ModelRegistry.h"
#include "model/tables/DriverVarsMakers.h"

namespace {

typedef DriverTypeRegistration T;

// "JOFORTCP": a JOFOR filter behind its own Modbus/TCP line.
XCDriver* createContainerJOFORTCP(int) {
    // The container receives a newly created JOFOR device driver, so both types talk to the filter
    // through the same device class. The int argument is not used.
    return new XCDriverContainerJOFORTCP(new XCDriverDeviceJOFOR());
}

} // namespace

void registerModelsFilters(ModelRegistry& registry) {
    registry.add(
        DriverTypeRegistration("MAMON", 1)
            .stationNumberChange(false)
            .catalogue(T::Measure, T::Text, 1)
            .hostedBy(T::SerialBusHosts)
            .stations(255, 1)
            .listedInCatalogue()
            .supported()
            .deviceDriver(L"XCDriverDeviceMAMON", T::kNoVariant, &constructDriver<XCDriverDeviceMAMON>)
            .table(&makeEmptyDriverVars<XCDriverVarsDeviceMAMON>));
    registry.add(DriverTypeRegistration("JOFOR", 2)
                     .stationNumberChange(false)
                     .catalogue(T::Measure, T::Text, 2)
                     .hostedBy(T::SerialSet | T::DafarHost | T::BuhekTcpHost | T::VugurTcpHost |
                               T::ComUdpHost | T::GojosHost | T::KarolHost | T::JubexHost)
                     .stations(255, 1)
                     .listedInCatalogue()
                     .supported()
                     .deviceDriver(L"XCDriverDeviceJOFOR", 0, &constructDriver<XCDriverDeviceJOFOR>)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJOFOR>));
    // Uses the same variable table class as JOFOR, so a variable has the same code whichever way
    // the filter is connected; a change to that table affects both types.
    registry.add(DriverTypeRegistration("JOFORTCP", 3)
                     .catalogue(T::Measure, T::Text | T::FirstLevel, 2)
                     .icons("JOFOR")
                     .channels({L"ModbusTCP"})
                     .firstLevelDriver(L"XCDriverContainerJOFORTCP", T::kNoVariant, &createContainerJOFORTCP)
                     .table(&makeEmptyDriverVars<XCDriverVarsDeviceJOFOR>));
}
