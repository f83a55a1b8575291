#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "MOBILETV": the standard variables of XCDriverVarsVirtual,
// nothing of its own.
class XCDriverVarsVirtualMobileTV : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualMobileTV();
    ~XCDriverVarsVirtualMobileTV() override;
};
