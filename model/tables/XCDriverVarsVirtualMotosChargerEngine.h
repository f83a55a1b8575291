#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "MOTOSCHARGERENGINE": the standard variables of
// XCDriverVarsVirtual, nothing of its own.
class XCDriverVarsVirtualMotosChargerEngine : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualMotosChargerEngine();
    ~XCDriverVarsVirtualMotosChargerEngine() override;
};
