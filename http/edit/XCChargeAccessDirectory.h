#pragma once

#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

// A charging device as tag-access answers name it: its id and its name
// (either may be empty).
struct XCChargingDevice {
    XCWString id;
    XCWString name;
};

// What the authorization service needs of the charge-point and remote
// engine drivers: the tag groups of the charger-users drivers, the charge
// points of the communication system, and the remote engines allowed to
// ask this server for decisions. The drivers' side installs it; while none
// is installed there are no tag groups, no charge points and no such
// engines.
class XCChargeAccessDirectory : public XCInstancePointer<XCChargeAccessDirectory> {
public:
    // At least one charger-users driver exists.
    virtual bool hasTagGroups() const = 0;
    // The devices of the first tag group that holds the tag, else of the
    // default group; false when neither exists.
    virtual bool findTagGroup(const XCWString& tag, std::vector<XCChargingDevice>& devices) const = 0;
    // Every charge-point driver, with its id and name.
    virtual std::vector<XCChargingDevice> chargePoints() const = 0;
    // The name names a remote-engine driver whose "authorization" setting
    // is on.
    virtual bool isAuthorizingEngine(const XCWString& name) const = 0;

protected:
    XCChargeAccessDirectory() : XCInstancePointer<XCChargeAccessDirectory>(this) {}
    virtual ~XCChargeAccessDirectory() = default;
};
