#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver type "KAROL": the standard variables of XCDriverVarsEngine,
// nothing of its own.
class XCDriverVarsEngineKAROL : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineKAROL();
    ~XCDriverVarsEngineKAROL() override;
};
