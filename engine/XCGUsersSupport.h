#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The user groups of the application. It holds no groups yet; it exists so
// that the engine root owns it from the start.
class XCGUsersSupport : public XCInstancePointer<XCGUsersSupport> {
public:
    XCGUsersSupport() : XCInstancePointer(this) {}
    virtual ~XCGUsersSupport() = default;
};
