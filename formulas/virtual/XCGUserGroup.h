#pragma once

#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"

// One group of users of a charge-point users driver: its GUID and the id
// texts (charging tag ids) of its users. The null GUID marks the group that
// stands for all groups.
class XCGUserGroup {
public:
    explicit XCGUserGroup(const XCGuid& guid) : m_guid(guid) {}

    const XCGuid& getGuid() const { return m_guid; }
    const std::vector<XCWString>& getUsers() const { return m_users; }
    void addUser(const XCWString& id) { m_users.push_back(id); }

private:
    XCGuid m_guid;
    std::vector<XCWString> m_users;
};
