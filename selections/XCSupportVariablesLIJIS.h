#pragma once

#include <string>

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the LIJIS relay (one channel): ShowDetectedVar,
// and on a LIJIS RA (variant 2) ReconnectionTotalCounterVar, the sum of its
// differential and short-circuit reconnection counters RCTD and RCTM.
class XCSupportVariablesLIJIS : public XCSupportVariablesRelay {
public:
    XCSupportVariablesLIJIS();
    ~XCSupportVariablesLIJIS() override;

    // 1 when the detected current is to be shown: on a LIJIS RA while ST is
    // 2, 4, 3, 5 or 6, on a LIJIS while DO1 is 1, both with AELD above 0.
    int isDetected();
    // The counter's text fragment: the sum cut to an integer, "-" when a
    // counter holds no value, "?" when the relay has no such counter.
    std::string buildCounterText();

    // The value widget shows while "<device>.ShowDetectedVar" is 1.
    int addDetectedCondition(XCDriverControlValue* widget);
    // The value widget shows "<device>.ReconnectionTotalCounterVar".
    int bindCounterValue(XCDriverControlValue* widget);

protected:
    void appendDeviceState(std::string& text, const std::string& device) override;
};
