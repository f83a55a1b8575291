#pragma once

#include <vector>

#include "http/edit/XCChargeAccessDirectory.h"

// The tag-access service's view of the charge points and of the users of
// the users-by-charger drivers: each user is a tag group holding the ids of
// the user's tags and the charging devices the user may use; the user with
// the null GUID is the default group. Installed while the engine exists.
class EngineChargeAccessDirectory : public XCChargeAccessDirectory {
public:
    EngineChargeAccessDirectory() = default;
    ~EngineChargeAccessDirectory() override = default;

    bool hasTagGroups() const override;
    // The users of every users-by-charger driver in registry order, each
    // driver's users in order.
    bool findTagGroup(const XCWString& tag, std::vector<XCChargingDevice>& devices) const override;
    std::vector<XCChargingDevice> chargePoints() const override;
    // No remote-engine driver of this build takes authorization requests:
    // false.
    bool isAuthorizingEngine(const XCWString& name) const override;
};
