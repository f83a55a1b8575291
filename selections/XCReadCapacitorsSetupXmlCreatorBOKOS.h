#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverDeviceBOKOS;
class XCDriverLayoutMetrics;

// The set-up page of the BOKOS capacitor steps: the present switching
// state of steps 1 to 14, read from the device through the driver, each as
// a drop-down list of "OFF", "ON" and "AUTO" ("capacitor<i>:<device>.status"),
// steps 1, 3, ... 13 on the left and 2, 4, ... 14 on the right.
class XCReadCapacitorsSetupXmlCreatorBOKOS {
public:
    enum : int { kShownSteps = 14 };

    // A driver of another model gives a creator that builds nothing.
    XCReadCapacitorsSetupXmlCreatorBOKOS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCReadCapacitorsSetupXmlCreatorBOKOS();

    // 1, with the document in out; out stays empty when the device's values
    // are not valid or the step states could not be read.
    int build(XCString& out);

private:
    XCDriverDeviceBOKOS* driver;
    const XCDriverLayoutMetrics* metrics;
};
