#include "formulas/virtual/installVirtualDrivers.h"

#include <memory>

#include "drivers/framework/VirtualDriverMakers.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"

namespace {

XCDriver* makeSystemVariablesDriver() {
    return new XCDriverVirtualSystemVariables();
}

XCDriver* makeDiscriminatorDriver(const XmlNode& root) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver(new XCDriverVirtualDiscriminator());
    if (driver->LoadCfg(&root) != 1)
        return nullptr;
    return driver.release();
}

} // namespace

void installVirtualDrivers() {
    VirtualDriverMakers& makers = virtualDriverMakers();
    makers.systemVariables = &makeSystemVariablesDriver;
    makers.discriminator = &makeDiscriminatorDriver;
}
