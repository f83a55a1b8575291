#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The system users of the application ("users.xcfg").
//
// For now it keeps only the largest number of users the program allows;
// the user accounts themselves are not read yet, so clear and load leave
// the (empty) set of users as it is.
class XCSystemUsersSupport : public XCInstancePointer<XCSystemUsersSupport> {
public:
    static const int kNoLimit = 2147483647;

    XCSystemUsersSupport() : XCInstancePointer(this) {}
    virtual ~XCSystemUsersSupport() = default;

    void clear() {}
    void load() {}

    // A negative limit means no limit.
    void setMaxSystemUsers(int limit) { m_maxSystemUsers = limit < 0 ? kNoLimit : limit; }
    int getMaxSystemUsers() const { return m_maxSystemUsers; }

private:
    int m_maxSystemUsers = kNoLimit;
};
