#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver types "GOJOS" and "GOJOS_3G": the standard variables of
// XCDriverVarsEngine, nothing of its own.
class XCDriverVarsEngineGOJOS : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineGOJOS();
    ~XCDriverVarsEngineGOJOS() override;
};
