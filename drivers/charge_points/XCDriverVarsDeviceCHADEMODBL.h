#pragma once

#include "model/tables/XCDriverVarsDeviceBaseCharge.h"

// The variable table of the driver types "CHADEMO", "CHADEMODBL" and "CHADEMOMIX": the standard
// variables of XCDriverVarsDeviceBaseCharge, nothing of its own.
class XCDriverVarsDeviceCHADEMODBL : public XCDriverVarsDeviceBaseCharge {
public:
    XCDriverVarsDeviceCHADEMODBL();
    ~XCDriverVarsDeviceCHADEMODBL() override;
};
