#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "R$PKC": the standard variables of XCDriverVarsVirtual,
// nothing of its own.
class XCDriverVarsVirtualParkingCounter : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualParkingCounter();
    ~XCDriverVarsVirtualParkingCounter() override;
};
