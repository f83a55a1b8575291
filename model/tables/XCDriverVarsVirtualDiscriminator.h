#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "R$DISC" (virtual family). It holds the standard variables
// of its base; the model's own variables come with its driver.
class XCDriverVarsVirtualDiscriminator : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualDiscriminator();
    ~XCDriverVarsVirtualDiscriminator() override;
};
