#pragma once

#include "model/tables/XCDriverVars.h"

// The variable table of the driver type "BARCODEREADER": the standard variables of XCDriverVars,
// nothing of its own.
class XCDriverVarsBARCODEREADER : public XCDriverVars {
public:
    XCDriverVarsBARCODEREADER();
    ~XCDriverVarsBARCODEREADER() override;
};
