#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "R$EVE" (remote engine family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsVirtualEventsVariables : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualEventsVariables();
    ~XCDriverVarsVirtualEventsVariables() override;
};
