#pragma once

#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"

// The GEPED analyser behind a GSM line: the serial driver unchanged. The
// factories create no driver for "RUMINGSM" and "VEVIGSM", so no object of
// this class is made in this system.
class XCDriverGSMDeviceGEPED : public XCDriverDeviceGEPED {
public:
    // The first argument is not used.
    XCDriverGSMDeviceGEPED(int unused, int variant) : XCDriverDeviceGEPED(variant) { (void)unused; }
};
