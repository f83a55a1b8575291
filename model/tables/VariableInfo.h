#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSFlagSet.h"

// What views and services are told about one variable of a driver's table:
// filled by XCDriverVars::getVariableInfo and, with the range and the
// enumeration, by XCDriverVars::getVariableInfoWithRange.
struct VariableInfoFields {
    // Points into the variable: valid while the variable lives.
    const wchar_t* name = nullptr;
    // The use information's description (a text fragment), null without use
    // information; points into the variable.
    const char* description = nullptr;
    // 0 plain, 1 flow, 2 Modbus, 3 remote, 9 counter, 11 incremental.
    int32_t kind = 0;
    // Value type code (0x1001 LONG ... 0x3001 DATE); 0 without value
    // information.
    int32_t type = 0;
    int32_t aggregation = 0;
    int32_t unit = 0;
    // Power-of-ten exponent of the unit; 500 without value information.
    int32_t unitsFactor = 0;
    int32_t decimals = 0;
    // The display format, with the "as the value" marks already resolved.
    int32_t displayUnitsFactor = 0;
    int32_t displayDecimals = 0;
    // Union of the value and the use information's property bits.
    XCVSFlagSet flags;
    // Allowed range, enumeration and whether the range is free (1) or the
    // value type's own (0); filled by getVariableInfoWithRange only.
    double maximum = 0.0;
    double minimum = 0.0;
    std::vector<XCString> enumTexts;
    std::vector<int32_t> enumValues;
    int32_t freeRange = 1;
    // What the caller asks the range for, set before the call: 1 when it
    // prepares to force the variable (a table may then offer other values,
    // or refuse), 0 to show it.
    int32_t editType = 0;
    // The owning device's store period in seconds; filled by device
    // drivers, 0 otherwise.
    int32_t storePeriodSeconds = 0;
};

// The fields, and copies of the name and the description the information
// may own: a driver whose variables can go as soon as it has answered (a
// remote engine rebuilding its table) calls keepTexts while it still holds
// the variable, so the information stays readable after it is deleted. A
// copy of an information that keeps its texts points at its own copies.
struct VariableInfo : VariableInfoFields {
    VariableInfo() = default;
    VariableInfo(const VariableInfo& other) : VariableInfoFields(other) { takeKeptTexts(other); }
    VariableInfo& operator=(const VariableInfo& other) {
        if (this != &other) {
            VariableInfoFields::operator=(other);
            takeKeptTexts(other);
        }
        return *this;
    }
    // Copies the name and the description and points at the copies.
    void keepTexts() {
        keptName = XCWString(name != nullptr ? name : L"");
        keptDescription = XCString(description != nullptr ? description : "");
        textsKept = true;
        pointAtKeptTexts(name != nullptr, description != nullptr);
    }

private:
    void takeKeptTexts(const VariableInfo& other) {
        textsKept = other.textsKept;
        if (!textsKept)
            return;
        keptName = other.keptName;
        keptDescription = other.keptDescription;
        pointAtKeptTexts(other.name != nullptr, other.description != nullptr);
    }
    void pointAtKeptTexts(bool hasName, bool hasDescription) {
        name = hasName ? keptName.data() : nullptr;
        description = hasDescription ? keptDescription.data() : nullptr;
    }

    XCWString keptName;
    XCString keptDescription;
    bool textsKept = false;
};
