#pragma once

#include "model/tables/XCDriverVarsVirtualJUBEXEngine.h"

// The variable table of the driver type "JUBEXMINIENGINE": the standard variables of
// XCDriverVarsVirtualJUBEXEngine, nothing of its own.
class XCDriverVarsVirtualJubexMiniEngine : public XCDriverVarsVirtualJUBEXEngine {
public:
    XCDriverVarsVirtualJubexMiniEngine();
    ~XCDriverVarsVirtualJubexMiniEngine() override;
};
