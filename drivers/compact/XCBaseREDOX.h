#pragma once

// What the REDOX firmware can do, shared by the driver's identification
// and its set-up document.
class XCBaseREDOX {
public:
    virtual ~XCBaseREDOX();

    // Whether the device keeps the maximum demand of reactive power: never
    // on a FLEX; otherwise from version 1.44 below 2, and from 4.04 on.
    static bool supportsReactiveMaxDemand(double version, bool flex);
};
