#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The device listeners and lost device events of the application. None are
// kept yet; load reads nothing.
class XCDeviceEventServer : public XCInstancePointer<XCDeviceEventServer> {
public:
    XCDeviceEventServer() : XCInstancePointer(this) {}
    virtual ~XCDeviceEventServer() = default;

    void load() {}
};
