#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the users-by-charger driver "GUSERS": the standard
// variables of its base, then TAG (code 0), RECHARGE (code 1, whose history
// gathers the charge records of every charge point) and ACTION (code 2, the
// one a client may force). None is stored.
class XCDriverVarsVirtualGUSERS : public XCDriverVarsVirtual {
public:
    enum : uint32_t { kTag = 0, kRecharge = 1, kAction = 2 };

    XCDriverVarsVirtualGUSERS();
    ~XCDriverVarsVirtualGUSERS() override;

    bool createVariables() override;
    // The base's answer; a forceable variable takes no value below the
    // smallest positive normal number.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
