#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSFlagSet.h"

class XCVSVariable;

// Small helpers shared by the builders of standard variables.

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

// The unit code of seconds, for the builders' time variables.
constexpr int32_t kBuiltUnitSeconds = 16;

// The text id "IDS_%05d" of a number, as a part of a description.
class TextIdPart {
public:
    explicit TextIdPart(int32_t id);
    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }

private:
    char m_text[16];
};

// Store types of the periodic data file that the builders use.
enum BuiltStoreType : int32_t {
    StoreQuality = 0x1000,
    StoreSpecial = 0x5000,
    StoreIO = 0x7000,
    StoreEnergy = 0x8000
};

// Bit n of a selection flag set is set: the value n is wanted.
inline bool isSelected(int32_t flags, int32_t bit) {
    return (flags >> bit) & 1;
}

// The phase digit of names: "1" to "3" for phases 1 to 3, nothing for the
// three-phase total or anything else.
const wchar_t* phaseDigit(int32_t phase);

// A description fragment built part by part, each part turned into its text
// element as makeTextXml does; an empty literal part is left out.
class TextDescription {
public:
    TextDescription() = default;
    // The text id "IDS_%05d".
    TextDescription& id(int32_t textId);
    // A literal text.
    TextDescription& text(const char* literal);
    // The text id with one integer parameter.
    TextDescription& param(int32_t textId, int32_t value);
    // " " and the literal, both left out when the literal is empty.
    TextDescription& spaced(const char* literal);
    // The language text of the id with its placeholders filled with the
    // number by the safe formatter (a text that is no format for one integer
    // comes out without it), as a literal text, escaped whatever it holds.
    TextDescription& languageNumber(int32_t textId, int64_t value);
    const char* c_str() const { return m_xml.data(); }

private:
    TextDescription& appendPart(const char* part);

    XCString m_xml;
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

// Words of names (wide) and descriptions (narrow): tariff 1 to 9 "T1" to
// "T9", contract 1 to 3 "C1" to "C3", nothing for 0 or any other value;
// the balance prefix "N" of generated variables.
const char* tariffWord(int32_t tariff);
const wchar_t* tariffWordW(int32_t tariff);
const char* contractWord(int32_t contract);
const wchar_t* contractWordW(int32_t contract);
inline const wchar_t* balancePrefix(int32_t balance) {
    return balance == 1 ? L"N" : L"";
}

// The flags a builder gives a plain member of its family: stored, the store
// information (stdType, stdCode) and {2, 4, 5, 6}; not stored, {2, 4}; with
// forceable, bit 3 as well. The flags replace any earlier set.
void setBuiltFlags(XCVSVariable& variable, bool store, int32_t stdType, int32_t stdCode,
                   bool forceable = false);

// Replaces the variable's flags with exactly the listed bits.
void setFlagList(XCVSVariable& variable, std::initializer_list<int32_t> bits);
