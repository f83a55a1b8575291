#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of a discriminator ("R$DISC"): the standard
// variables, then the names of the active hour (or condition) and day types
// (codes 0 and 1); the driver adds the variables of its types.
class XCDriverVarsVirtualDiscriminator : public XCDriverVarsVirtual {
public:
    enum : uint32_t { kActiveHourName = 0, kActiveDayName = 1 };

    XCDriverVarsVirtualDiscriminator();
    ~XCDriverVarsVirtualDiscriminator() override;

    bool createVariables() override;
};
