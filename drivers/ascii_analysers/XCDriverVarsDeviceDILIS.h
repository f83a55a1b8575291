#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DILIS" (analyser family): the
// standard variables and the 119 variables of the analyser, codes 0 to 118
// (MorodVariableTable.h; the MOROD and DILIS tables hold the same list).
class XCDriverVarsDeviceDILIS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDILIS();
    ~XCDriverVarsDeviceDILIS() override;

    // The standard variables, then the analyser's list; false (nothing of
    // the model added) when the base fails.
    bool createVariables() override;
};
