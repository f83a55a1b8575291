#pragma once

// The user groups of the application. It holds no groups yet; it exists so
// that the engine root owns it from the start.
class XCGUsersSupport {
public:
    XCGUsersSupport();
    virtual ~XCGUsersSupport();
    XCGUsersSupport(const XCGUsersSupport&) = delete;
    XCGUsersSupport& operator=(const XCGUsersSupport&) = delete;

    static XCGUsersSupport* getInstance();
};
