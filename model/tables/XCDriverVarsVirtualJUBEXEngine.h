#pragma once

#include "model/tables/XCDriverVarsVirtualBaseChargeEngine.h"

// The variable table of the driver type "JUBEXENGINE", and the base of further tables: the standard
// variables of XCDriverVarsVirtualBaseChargeEngine, nothing of its own.
class XCDriverVarsVirtualJUBEXEngine : public XCDriverVarsVirtualBaseChargeEngine {
public:
    XCDriverVarsVirtualJUBEXEngine();
    ~XCDriverVarsVirtualJUBEXEngine() override;
};
