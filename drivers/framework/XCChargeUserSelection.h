#pragma once

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCGUserGroup;

// The charging-user selection of the request being served: a table request
// that names a user of a users-by-charger driver selects that user's group,
// and the charge-record readers of the charge points then keep only the
// charges of that group's tags. The selection belongs to the request (the
// thread serving it): requests served at the same time never see each
// other's choice. The engine installs the one implementation at start;
// while none is installed nothing is selected and every charge is kept.
class XCChargeUserSelection : public XCInstancePointer<XCChargeUserSelection> {
public:
    // The calling request's selection (null: none).
    virtual void selectGroup(const XCGUserGroup* group) = 0;
    virtual const XCGUserGroup* getSelectedGroup() const = 0;
    // Removes the group from every request's selection (its driver goes).
    virtual void forgetGroup(const XCGUserGroup* group) = 0;
    // Whether a charge of the tag (its text as the records write it) stays
    // in the calling request's records.
    virtual bool keepsCharge(const XCWString& tag) const = 0;

    // Whether the tag stays under the installed selection; true without one.
    static bool keeps(const XCWString& tag) {
        const XCChargeUserSelection* selection = getInstance();
        return selection == nullptr || selection->keepsCharge(tag);
    }
    // Whether the calling request has selected a group.
    static bool isActive() {
        const XCChargeUserSelection* selection = getInstance();
        return selection != nullptr && selection->getSelectedGroup() != nullptr;
    }

protected:
    XCChargeUserSelection() : XCInstancePointer<XCChargeUserSelection>(this) {}
    virtual ~XCChargeUserSelection() = default;
};

// Holds the calling request's selection for one scope: whatever the scope
// selects is withdrawn when it ends, so no later request served by the same
// thread inherits it.
class XCChargeUserSelectionScope {
public:
    XCChargeUserSelectionScope() = default;
    ~XCChargeUserSelectionScope() { select(nullptr); }
    XCChargeUserSelectionScope(const XCChargeUserSelectionScope&) = delete;
    XCChargeUserSelectionScope& operator=(const XCChargeUserSelectionScope&) = delete;

    void select(const XCGUserGroup* group) {
        if (XCChargeUserSelection* selection = XCChargeUserSelection::getInstance())
            selection->selectGroup(group);
    }
};
