#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver types "GOJOSEMBEDDED" and "GOJOSEMBEDDED_3G" (TCP device, host
// I/O and wireless sensor family). It holds the standard variables of its base; the model's own
// variables come with its driver.
class XCDriverVarsEmbeddedDeviceGOJOS : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceGOJOS();
    ~XCDriverVarsEmbeddedDeviceGOJOS() override;
};
