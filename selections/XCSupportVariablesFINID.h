#pragma once

#include <string>

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the FINID relay-meter (see
// XCSupportVariablesRelay): its one channel's ShowDetectedVar, 1 while the
// protection state (ST) is one of the tripped or reconnecting states 2, 3,
// 5, 6 or 12 and a leakage current (AELD) is detected; and
// ReconnectionTotalCounterVar, the differential plus the short-circuit
// reconnection counters (RCTD + RCTM), "-" while either holds no value.
class XCSupportVariablesFINID : public XCSupportVariablesRelay {
public:
    XCSupportVariablesFINID();
    ~XCSupportVariablesFINID() override;

    int isDetected();
    // The view's detected-current value shows while ShowDetectedVar is 1.
    int addDetectedCondition(XCDriverControlValue* widget);
    // The counter's "text" element; false when no counter is to be written.
    bool buildCounterText(std::string& out);

protected:
    void appendDeviceState(std::string& text, const std::string& device) override;
};
