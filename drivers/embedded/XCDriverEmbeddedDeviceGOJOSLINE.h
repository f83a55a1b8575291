#pragma once

#include "drivers/embedded/XCDriverEmbeddedDevice.h"

// The host box of a line of input/output modules ("GOJOSLINEEMBEDDED"). The
// box is the first child of its line of modules (XCDriverConnectionRSLINE);
// the line polls the modules within the box's turn, and the box's own turn
// marks it answered.
class XCDriverEmbeddedDeviceGOJOSLINE : public XCDriverEmbeddedDevice {
public:
    XCDriverEmbeddedDeviceGOJOSLINE();
    ~XCDriverEmbeddedDeviceGOJOSLINE() override;

    // The first-level creation of the type: the box's line of modules, which
    // loads the box from the device element and itself from the element's
    // "connectionLine" child.
    static XCDriver* createHostLine(int);

    const wchar_t* getType() const override { return L"GOJOSLINEEMBEDDED"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return true; }
    bool canSetBaudRate() const override { return false; }
    // Status 1 and the time of the last reading; the cycle is finished.
    int pollStep(XCDriverConnection* line) override;
};
