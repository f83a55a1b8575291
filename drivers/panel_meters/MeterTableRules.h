#pragma once

#include <cstdint>
#include <initializer_list>

class XCDriverVars;
struct VariableInfo;

// Rules the variable tables of the panel meters and energy meters apply to
// their plain codes once the variables are added.

// Gives every variable of the codes first..last exactly the flag bits.
void setMeterFlags(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int> bits);
// Shows every variable of the codes first..last with that many decimals
// (their values keep their own).
void setMeterDisplayDecimals(XCDriverVars& table, uint32_t first, uint32_t last, int decimals);
// The range the meters' tables answer once the base has filled the
// information: chosen from a list (freeRange 1), no enumeration but, for a
// two-state output or input, 0 (off, text 607) and 1 (on, text 608); any
// other code takes any value from 0.
void setMeterRange(VariableInfo& info, bool twoStates);
