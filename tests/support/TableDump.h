#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XCDriverVars;
class XCVSVariable;

// What a test reads of one variable of a built table.
struct VariableRow {
    std::wstring name;
    uint32_t code = 0;
    int32_t type = 0;
    int32_t aggregation = 0;
    int32_t unit = 0;
    int32_t unitsFactor = 0;
    int32_t decimals = 0;
    int32_t displayUnitsFactor = 0;
    int32_t displayDecimals = 0;
    bool stored = false; // has store information
    int32_t storeType = 0;
    int32_t storeCode = 0;
    std::vector<int> flags; // set bits in ascending order
    std::string description;
};

VariableRow rowOf(XCVSVariable& variable);
// The rows in ascending code.
std::vector<VariableRow> rowsOf(const XCDriverVars& table);
// The names in ascending code.
std::vector<std::wstring> namesOf(const XCDriverVars& table);
// One line per variable, in ascending code, for a person to read.
std::string printTable(const XCDriverVars& table);
// The rows as one JSON array, in ascending code: name, code, type,
// aggregation, unit (a user unit, 500 up, as its text), unitsFactor,
// decimals, display format, store type and code (null when not stored),
// flags and description.
std::string tableJson(const XCDriverVars& table);
