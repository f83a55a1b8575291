#pragma once

#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"

class XCDriverConnection;

// The base of the drivers that stand for the host box itself: a first-level
// driver that owns further device lines. Generic code (the device-status
// tree) reaches those lines through the two accessors; a box without such a
// line answers null. Models supply getType, pollStep, identify and
// canSetBaudRate.
class XCDriverEmbeddedDevice : public XCDriverDeviceBaseHttp {
public:
    // Takes the model's table (owned).
    explicit XCDriverEmbeddedDevice(XCDriverVars* variables);
    ~XCDriverEmbeddedDevice() override;

    // The line of the external port that carries the devices configured
    // under the box; null here.
    virtual XCDriverConnection* getOutComLine() { return nullptr; }
    // The line of the radio module; null here.
    virtual XCDriverConnection* getZigbeeComLine() { return nullptr; }
};
