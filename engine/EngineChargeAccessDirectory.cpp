#include "engine/EngineChargeAccessDirectory.h"

#include "drivers/framework/XCChargePointDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "engine/XCGUsersSupport.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"

namespace {

std::vector<const XCDriverVirtualGUSERS*> chargeAccessUserDrivers() {
    std::vector<const XCDriverVirtualGUSERS*> out;
    for (auto it = virtualDriverListBegin(); it != virtualDriverListEnd(); ++it)
        if (const XCDriverVirtualGUSERS* users = dynamic_cast<const XCDriverVirtualGUSERS*>(*it))
            out.push_back(users);
    return out;
}

} // namespace

bool EngineChargeAccessDirectory::hasTagGroups() const {
    return !chargeAccessUserDrivers().empty();
}

bool EngineChargeAccessDirectory::findTagGroup(const XCWString& tag,
                                               std::vector<XCChargingDevice>& devices) const {
    const XCGUsersEntry* chosen = nullptr;
    const XCGUsersEntry* fallback = nullptr;
    for (const XCDriverVirtualGUSERS* driver : chargeAccessUserDrivers()) {
        for (const auto& entry : driver->getEntries()) {
            if (XCGUsersSupport::groupContainsUser(entry.get(), tag)) {
                chosen = entry.get();
                break;
            }
            if (fallback == nullptr && entry->getGuid().isNull())
                fallback = entry.get();
        }
        if (chosen != nullptr)
            break;
    }
    if (chosen == nullptr)
        chosen = fallback;
    if (chosen == nullptr)
        return false;
    devices.clear();
    for (const CDevice& device : chosen->getDevices())
        devices.push_back(XCChargingDevice{device.getId(), device.getName()});
    return true;
}

std::vector<XCChargingDevice> EngineChargeAccessDirectory::chargePoints() const {
    std::vector<XCChargingDevice> out;
    for (auto it = driverListBegin(); it != driverListEnd(); ++it)
        if (dynamic_cast<const XCChargePointDriver*>(*it) != nullptr)
            out.push_back(XCChargingDevice{(*it)->getId(), (*it)->getName()});
    return out;
}

bool EngineChargeAccessDirectory::isAuthorizingEngine(const XCWString& name) const {
    (void)name;
    return false;
}
