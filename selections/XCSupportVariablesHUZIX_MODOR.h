#pragma once

#include <string>

#include "selections/XCSupportVariablesRelay.h"

// The support variables of the HUZIX (one channel) and MODOR (four channels)
// relays, per channel n: prealarmTripped<n> and trippedActive<n>, the
// channel's pre-alarm and trip lamps, and AELValue_<n>, its leakage
// current, left out while the channel's status bits say that a pre-alarm
// or a trip is latched by its reclose mode. The lamps come from the status
// bits BIT_STATUS<n>_<k>; the status images are the LIJIS ones.
class XCSupportVariablesHUZIX_MODOR : public XCSupportVariablesRelay {
public:
    XCSupportVariablesHUZIX_MODOR();
    ~XCSupportVariablesHUZIX_MODOR() override;

    // Channel n (1..4): bit 9, 1 or 10 set together with bit 2 (pre-alarm)
    // or with bit 4 (trip).
    int isPreAlarm(int channel);
    int isTripped(int channel);

    // Conditions of a value widget of channel n: "<device>.AELValue_<n>" in
    // [0, 1500], "<device>.prealarmTripped<n>" and "<device>.trippedActive<n>"
    // at 1.
    int addLeakageCondition(XCDriverControlValue* widget, int channel);
    int addPreAlarmCondition(XCDriverControlValue* widget, int channel);
    int addTrippedCondition(XCDriverControlValue* widget, int channel);

protected:
    void appendDeviceState(std::string& text, const std::string& device) override;

private:
    bool latchedWith(int channel, int bit);
};
