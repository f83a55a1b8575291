#pragma once

#include "model/tables/XCDriverVars.h"

// The base of the variable tables of the virtual drivers: the standard variables, nothing of its
// own.
class XCDriverVarsVirtual : public XCDriverVars {
public:
    XCDriverVarsVirtual();
    ~XCDriverVarsVirtual() override;
};
