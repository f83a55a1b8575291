#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "MEKESENGINEOMBU": the standard variables of
// XCDriverVarsVirtual, nothing of its own.
class XCDriverVarsVirtualMEKESEngineOmbu : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualMEKESEngineOmbu();
    ~XCDriverVarsVirtualMEKESEngineOmbu() override;
};
