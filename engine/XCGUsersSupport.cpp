#include "engine/XCGUsersSupport.h"

#include "drivers/framework/XCDriverRegistry.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "formulas/virtual/XCGUserGroup.h"
#include "foundation/text/TextEncoding.h"

XCGUsersSupport::XCGUsersSupport() : XCInstancePointer<XCGUsersSupport>(this) {}

XCGUsersSupport::~XCGUsersSupport() = default;

bool XCGUsersSupport::groupContainsUser(const XCGUserGroup* group, const XCWString& id) {
    if (group == nullptr)
        return false;
    for (const XCWString& user : group->getUsers()) {
        if (user == id)
            return true;
    }
    return false;
}

bool XCGUsersSupport::groupContainsUser(const XCGUserGroup* group, const char* id) {
    XCWString wide;
    utf8ToWide(wide, XCString(id ? id : ""));
    return groupContainsUser(group, wide);
}

void XCGUsersSupport::selectGroup(const XCGUserGroup* group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (group == nullptr)
        m_selected.erase(std::this_thread::get_id());
    else
        m_selected[std::this_thread::get_id()] = group;
}

const XCGUserGroup* XCGUsersSupport::getSelectedGroup() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_selected.find(std::this_thread::get_id());
    return it == m_selected.end() ? nullptr : it->second;
}

void XCGUsersSupport::forgetGroup(const XCGUserGroup* group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_selected.begin(); it != m_selected.end();) {
        if (it->second == group)
            it = m_selected.erase(it);
        else
            ++it;
    }
}

bool XCGUsersSupport::keepsRecord(const XCWString& tag, const GroupsByDriver& groups) const {
    const XCGUserGroup* selected = getSelectedGroup();
    if (selected == nullptr)
        return true;
    if (!selected->getGuid().isNull())
        return groupContainsUser(selected, tag);
    return anyGroupHolds(tag, groups);
}

bool XCGUsersSupport::anyGroupHolds(const XCWString& tag, const GroupsByDriver& groups) {
    for (const auto& driverGroups : groups) {
        for (size_t i = 0; i < driverGroups.size(); ++i) {
            if (i == 0 && driverGroups[i]->getGuid().isNull())
                continue;
            if (groupContainsUser(driverGroups[i], tag))
                return true;
        }
    }
    return false;
}

XCGUsersSupport::GroupsByDriver XCGUsersSupport::chargeUserGroups(const XCHeldDriverList& held) {
    GroupsByDriver groups;
    auto add = [&groups](XCDriver* driver) {
        const XCDriverVirtualGUSERS* users = dynamic_cast<const XCDriverVirtualGUSERS*>(driver);
        if (users == nullptr)
            return;
        std::vector<const XCGUserGroup*> entries;
        for (const auto& entry : users->getEntries())
            entries.push_back(entry.get());
        groups.push_back(entries);
    };
    for (XCDriver* driver : held)
        add(driver);
    return groups;
}

bool XCGUsersSupport::keepsCharge(const XCWString& tag) const {
    const XCGUserGroup* selected = getSelectedGroup();
    if (selected == nullptr)
        return true;
    if (!selected->getGuid().isNull())
        return groupContainsUser(selected, tag);
    // The user of the null GUID stands for the users the system does not
    // know: a charge stays when no user of any users driver holds its tag.
    const XCHeldDriverList held(XCHeldDriverList::Virtual);
    return !anyGroupHolds(tag, chargeUserGroups(held));
}
