#pragma once

#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"

// The DILIS analyser: ten variants and eight expansion cards; the card
// decides whether energy is metered (none, one tariff or three) and which
// outputs the set-up offers.
class XCDriverDeviceDILIS : public XCDriverDeviceZelBusAnalyser {
public:
    XCDriverDeviceDILIS();
    ~XCDriverDeviceDILIS() override;
};
