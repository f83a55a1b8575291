#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/values/XCVSFlagSet.h"

class XCVSVariable;

// Small pieces shared by the builders of standard variables.

// Aggregation kinds the builders give their variables.
enum BuiltAggregation : int32_t {
    AggregationMax = 1,
    AggregationMin = 2,
    AggregationAverage = 3,
    AggregationLast = 7,
    AggregationDifferential = 8,
    AggregationSamples = 9,
    AggregationDiscrete = 10,
    AggregationFirst = 11,
    AggregationMaxDemand = 12,
    AggregationPfAverage = 132,
    AggregationPfMax = 133,
    AggregationPfMin = 134
};

// The text id "IDS_%05d" of a number, as a part of a description.
class TextIdPart {
public:
    explicit TextIdPart(int32_t id);
    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }

private:
    char m_text[16];
};

// A variable name printed with a wide format, at most 31 characters (a
// longer result is cut there).
class VariableName {
public:
    explicit VariableName(const wchar_t* format, ...);
    const wchar_t* c_str() const { return m_text; }
    operator const wchar_t*() const { return m_text; }

private:
    wchar_t m_text[32];
};

// The flags a builder gives a plain member of its family: stored, the store
// information (stdType, stdCode) and {2, 4, 5, 6}; not stored, {2, 4}; with
// forceable, bit 3 as well. The flags replace any earlier set.
void setBuiltFlags(XCVSVariable& variable, bool store, int32_t stdType, int32_t stdCode, bool forceable = false);

// Replaces the variable's flags with exactly the listed bits.
void setFlagList(XCVSVariable& variable, std::initializer_list<int32_t> bits);
