#pragma once

#include <memory>
#include <vector>

#include "drivers/framework/CDevice.h"
#include "formulas/virtual/XCGUserGroup.h"
#include "formulas/virtual/XCGUsersTag.h"

// One user of a users-by-charger driver: the user's GUID (the null GUID
// for the entry of the users that are not in the system's user table), the
// user's charging tags and the charging devices the user may use. As a
// user group it holds the ids of the tags.
class XCGUsersEntry : public XCGUserGroup {
public:
    explicit XCGUsersEntry(const XCGuid& guid) : XCGUserGroup(guid) {}

    void addTag(const XCGUsersTag& tag) {
        m_tags.push_back(tag);
        addUser(tag.id);
    }
    void addDevice(const CDevice& device) { m_devices.push_back(device); }

    const std::vector<XCGUsersTag>& getTags() const { return m_tags; }
    const std::vector<CDevice>& getDevices() const { return m_devices; }

private:
    std::vector<XCGUsersTag> m_tags;
    std::vector<CDevice> m_devices;
};
