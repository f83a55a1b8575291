#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The resource GUID stamps of the application ("default.xgid"). It keeps no
// stamps yet; load reads nothing.
class XCTelvaroGuids : public XCInstancePointer<XCTelvaroGuids> {
public:
    XCTelvaroGuids() : XCInstancePointer(this) {}
    virtual ~XCTelvaroGuids() = default;

    void load() {}
};
