#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "GUSERS" (EV charge point family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsVirtualGUSERS : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualGUSERS();
    ~XCDriverVarsVirtualGUSERS() override;
};
