#include "engine/EngineChargeAccessDirectory.h"

#include "drivers/framework/XCChargePointDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "engine/XCGUsersSupport.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"

namespace {

// The users drivers of the held list; they stay while the list is held.
std::vector<const XCDriverVirtualGUSERS*> chargeAccessUserDrivers(const XCHeldDriverList& held) {
    std::vector<const XCDriverVirtualGUSERS*> out;
    for (XCDriver* driver : held)
        if (const XCDriverVirtualGUSERS* users = dynamic_cast<const XCDriverVirtualGUSERS*>(driver))
            out.push_back(users);
    return out;
}

} // namespace

bool EngineChargeAccessDirectory::hasTagGroups() const {
    const XCHeldDriverList held(XCHeldDriverList::Virtual);
    return !chargeAccessUserDrivers(held).empty();
}

bool EngineChargeAccessDirectory::findTagGroup(const XCWString& tag,
                                               std::vector<XCChargingDevice>& devices) const {
    const XCGUsersEntry* chosen = nullptr;
    const XCGUsersEntry* fallback = nullptr;
    const XCHeldDriverList held(XCHeldDriverList::Virtual);
    for (const XCDriverVirtualGUSERS* driver : chargeAccessUserDrivers(held)) {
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
    for (XCDriver* driver : XCHeldDriverList(XCHeldDriverList::Ordinary))
        if (dynamic_cast<const XCChargePointDriver*>(driver) != nullptr)
            out.push_back(XCChargingDevice{driver->getId(), driver->getName()});
    return out;
}

bool EngineChargeAccessDirectory::isAuthorizingEngine(const XCWString& name) const {
    (void)name;
    return false;
}
