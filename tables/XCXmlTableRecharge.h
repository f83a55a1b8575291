#pragma once

#include "tables/XCXmlTableMEKES.h"

class XCGUserGroup;

// The charges of one charging user: the charge points' table keeping only
// the charges whose tag belongs to the user the request selected, and
// naming that user in its title. The user of the null GUID stands for the
// tags that belong to no user of any users-by-charger driver.
class XCXmlTableRecharge : public XCXmlTableMEKES {
public:
    explicit XCXmlTableRecharge(const XCGUserGroup* user) : m_user(user) {}

    // A code of its own, so that only RECHARGE variables join the table.
    int getTableType() const override { return 23; }

protected:
    bool keepsEntry(const XCValueComplex& payload, size_t entry) const override;
    XCString titleOpening() const override;
    int beginDateTextId() const override { return 922; }

private:
    const XCGUserGroup* m_user;
};
