#pragma once

#include "model/tables/XCDriverVars.h"

// The variable table of a communication line: the standard variables and
// PTIME (code 0), the duration of the line's last polling cycle in
// milliseconds.
class XCDriverVarsConnection : public XCDriverVars {
public:
    XCDriverVarsConnection();
    ~XCDriverVarsConnection() override;

    // PTIME when no variable has code 0 yet, then the standard variables;
    // the result of the latter.
    bool createVariables() override;
};
