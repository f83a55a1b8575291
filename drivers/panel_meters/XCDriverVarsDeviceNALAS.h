#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "NALAS" (energy meter family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceNALAS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceNALAS();
    ~XCDriverVarsDeviceNALAS() override;
};
