#pragma once

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/framework/XCChargeUserSelection.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

class XCGUserGroup;
class XCHeldDriverList;

// The user-group selection of the charge-point record tables: a table
// request that names a charge-point users variable selects one group, and
// the record loaders then keep only the charging records of that group's
// users. The document part stays empty.
//
// The selection belongs to the request that made it: it is kept per
// serving thread, so requests served at the same time never filter each
// other's tables. A request sets and clears its own selection; a users
// driver that goes away withdraws its groups from every selection first.
// The charge points' record readers reach it as the installed
// XCChargeUserSelection.
class XCGUsersSupport : public XmlDocument,
                        public XCInstancePointer<XCGUsersSupport>,
                        public XCChargeUserSelection {
public:
    // The groups of each charge-point users driver, drivers in order, each
    // driver's groups in order.
    typedef std::vector<std::vector<const XCGUserGroup*>> GroupsByDriver;

    XCGUsersSupport();
    ~XCGUsersSupport() override;

    // A user of the group has exactly that id; false for a null group.
    static bool groupContainsUser(const XCGUserGroup* group, const XCWString& id);
    // The id as UTF-8 text.
    static bool groupContainsUser(const XCGUserGroup* group, const char* id);

    // The calling request's selection (null: none).
    void selectGroup(const XCGUserGroup* group) override;
    const XCGUserGroup* getSelectedGroup() const override;
    void clearSelection() { selectGroup(nullptr); }
    // Removes the group from every request's selection.
    void forgetGroup(const XCGUserGroup* group) override;

    // Whether a charging record of the user tag stays under the calling
    // request's selection: with none, always; with the all-groups group
    // (null GUID), when any group of any driver holds the tag, a driver's
    // first group skipped when its GUID is null; otherwise when the selected
    // group holds it.
    bool keepsRecord(const XCWString& tag, const GroupsByDriver& groups) const;
    // The charge points' rule for a charge record of the tag: with none
    // selected, kept; with a user of the null GUID (the users the system
    // does not know), kept when no user of any users-by-charger driver
    // holds the tag, a driver's first user skipped when its GUID is null;
    // otherwise kept when the selected user holds it.
    bool keepsCharge(const XCWString& tag) const override;
    // The users of every users-by-charger driver of the held list of
    // virtual drivers, in its order, as keepsRecord takes them; they stay
    // while the list is held.
    static GroupsByDriver chargeUserGroups(const XCHeldDriverList& held);

private:
    // A group of any driver holds the tag, a driver's first group skipped
    // when its GUID is null.
    static bool anyGroupHolds(const XCWString& tag, const GroupsByDriver& groups);

    mutable std::mutex m_mutex;
    std::map<std::thread::id, const XCGUserGroup*> m_selected;
};
