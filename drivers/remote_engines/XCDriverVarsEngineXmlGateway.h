#pragma once

#include "model/tables/XCDriverVarsEngine.h"

// The variable table of the driver type "XMLGATEWAY": the standard variables of XCDriverVarsEngine,
// nothing of its own.
class XCDriverVarsEngineXmlGateway : public XCDriverVarsEngine {
public:
    XCDriverVarsEngineXmlGateway();
    ~XCDriverVarsEngineXmlGateway() override;
};
