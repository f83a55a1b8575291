#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver type "GOJOSCPP": the standard variables of XCDriverVarsEngine,
// nothing of its own.
class XCDriverVarsEngineGOJOSCPP : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineGOJOSCPP();
    ~XCDriverVarsEngineGOJOSCPP() override;
};
