#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver types "TVS7000" and "TELVARO": the standard variables of
// XCDriverVarsEngine, nothing of its own.
class XCDriverVarsEngineTVS : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineTVS();
    ~XCDriverVarsEngineTVS() override;
};
