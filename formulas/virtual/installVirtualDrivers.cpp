/*
 * Supplies the functions that create the virtual drivers and stores their addresses in one shared
 * table, so code that reads the table can build these drivers without naming their classes. The
 * makers that take an XML element construct a driver, load it from that element and hand it over
 * only when the load succeeds; otherwise their caller gets null. The install step has to run
 * before anything reads the table.
 */
#include "formulas/virtual/installVirtualDrivers.h"

#include <memory>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/VirtualDriverMakers.h"
#include "events/XCDriverVirtualEventsVariables.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "formulas/virtual/XCDriverVirtualZone.h"

namespace {

XCDriver* makeSystemVariablesDriver() {
    return new XCDriverVirtualSystemVariables();
}

XCDriver* makeDiscriminatorDriver(const XmlNode& root) {
    // The unique_ptr deletes the driver when the load fails or throws; release() then passes
    // ownership to the caller.
    std::unique_ptr<XCDriverVirtualDiscriminator> driver(new XCDriverVirtualDiscriminator());
    // Only the result 1 counts as loaded here, so any other value gives null.
    if (driver->LoadCfg(&root) != 1)
        return nullptr;
    return driver.release();
}

XCDriver* makeCalculatedVariablesGroup(const XmlNode& element) {
    std::unique_ptr<XCDriverVirtualCalculatedVariables> driver(new XCDriverVirtualCalculatedVariables());
    if (!driver->LoadCfg(&element))
        return nullptr;
    return driver.release();
}

XCDriver* makeZone(const XmlNode& element) {
    std::unique_ptr<XCDriverVirtualZone> driver(new XCDriverVirtualZone());
    if (driver->LoadCfg(&element) == 0)
        return nullptr;
    return driver.release();
}

} // namespace

void installVirtualDrivers() {
    VirtualDriverMakers& makers = virtualDriverMakers();
    makers.systemVariables = &makeSystemVariablesDriver;
    makers.discriminator = &makeDiscriminatorDriver;
    makers.calculatedVariablesGroup = &makeCalculatedVariablesGroup;
    makers.zone = &makeZone;
    makers.eventsVariables = &XCDriverVirtualEventsVariables::createForLoadedEvents;
    // The users-by-charger driver is a first-level driver of the
    // application's tree, made by the factory of its registration.
    if (const DriverTypeRegistration* users = registrationOfType(L"GUSERS"))
        installDriverFactory(users->code, true, &constructDriver<XCDriverVirtualGUSERS>);
}
