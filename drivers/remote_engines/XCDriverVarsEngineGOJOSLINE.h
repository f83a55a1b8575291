#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver type "GOJOSLINE": the standard variables of XCDriverVarsEngine,
// nothing of its own.
class XCDriverVarsEngineGOJOSLINE : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineGOJOSLINE();
    ~XCDriverVarsEngineGOJOSLINE() override;
};
