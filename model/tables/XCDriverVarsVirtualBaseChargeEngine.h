#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The base of the variable tables of the charge engines: the standard variables, nothing of its
// own.
class XCDriverVarsVirtualBaseChargeEngine : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualBaseChargeEngine();
    ~XCDriverVarsVirtualBaseChargeEngine() override;
};
