#pragma once

#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"

// The MOROD analyser: four variants, a card kind (alarm outputs, analog
// outputs or both) told by the "TAR" answer, three tariffs of energy.
class XCDriverDeviceMOROD : public XCDriverDeviceZelBusAnalyser {
public:
    XCDriverDeviceMOROD();
    ~XCDriverDeviceMOROD() override;
};
