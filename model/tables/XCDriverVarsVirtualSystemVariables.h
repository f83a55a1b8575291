#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the system-variables driver ("R$SYS"): the
// standard variables, then TEVE (code 0, whose history is the system-event
// log) and NEVE (code 1, the number of configured events).
class XCDriverVarsVirtualSystemVariables : public XCDriverVarsVirtual {
public:
    enum : uint32_t { kTeve = 0, kNeve = 1 };

    XCDriverVarsVirtualSystemVariables();
    ~XCDriverVarsVirtualSystemVariables() override;

    bool createVariables() override;
};
