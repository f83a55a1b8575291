#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "MEKESENGINE": the standard variables of
// XCDriverVarsVirtual, nothing of its own.
class XCDriverVarsVirtualMEKESEngine : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualMEKESEngine();
    ~XCDriverVarsVirtualMEKESEngine() override;
};
