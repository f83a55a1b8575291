/*
 * Checks the conversions of value type names and aggregation names to codes and back, including
 * accepted spellings and fallbacks. Type names map one to one, so the same row serves both
 * directions. Aggregation names can have two spellings for one kind, so the kind read from a name
 * is fed back and compared with a separate written form.
 */
#include "model/variables/XCVSVariableNames.h"

#include <gtest/gtest.h>

namespace {

TEST(XCVSVariableNames, TypeNamesBothWays) {
    struct Case {
        const wchar_t* name;
        int32_t code;
    } cases[] = {
        {L"long", 0x1001}, {L"ulong", 0x1002}, {L"byte", 0x1003},  {L"word", 0x1004},
        {L"int", 0x1005},  {L"uint", 0x1006},  {L"float", 0x1007}, {L"double", 0x1008},
        {L"char", 0x2001}, {L"wchar", 0x2002}, {L"date", 0x3001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typeCodeFromName(XCWString(c.name)), c.code) << c.name;
        // Starts non-empty, so a conversion that left its output untouched would fail; unknown
        // codes below must even empty it.
        XCWString name(L"previous");
        typeNameFromCode(name, c.code);
        EXPECT_STREQ(name.data(), c.name);
    }
    // Matching is exact: other case, a trailing space or a missing letter turns a known name into
    // code 0.
    const wchar_t* unknown[] = {L"DOUBLE", L"Long", L"", L"double ", L"dat"};
    for (const wchar_t* u : unknown)
        EXPECT_EQ(typeCodeFromName(XCWString(u)), 0) << u;
    const int32_t unknownCodes[] = {0, 0x1000, 0x1009, 0x2003, 0x3000, -1};
    for (int32_t code : unknownCodes) {
        XCWString name(L"previous");
        typeNameFromCode(name, code);
        EXPECT_STREQ(name.data(), L"") << code;
    }
}

TEST(XCVSVariableNames, AggregationNamesBothWays) {
    // Upper case is accepted name by name, not by folding: MAXDEMAND gives 12 and is written back
    // as maxDemand, while maxdemand, SAMPLES and PFMAX give 0 and come back as none.
    struct Case {
        const wchar_t* name;
        int32_t kind;
        const wchar_t* written;
    } cases[] = {
        {L"max", 1, L"max"},
        {L"MAX", 1, L"max"},
        {L"min", 2, L"min"},
        {L"MIN", 2, L"min"},
        {L"average", 3, L"average"},
        {L"AVERAGE", 3, L"average"},
        {L"last", 7, L"last"},
        {L"LAST", 7, L"last"},
        {L"differential", 8, L"differential"},
        {L"DIFFERENTIAL", 8, L"differential"},
        {L"samples", 9, L"samples"},
        {L"SAMPLES", 0, L"none"},
        {L"discrete", 10, L"discrete"},
        {L"DISCRETE", 0, L"none"},
        {L"first", 11, L"first"},
        {L"FIRST", 11, L"first"},
        {L"maxDemand", 12, L"maxDemand"},
        {L"MAXDEMAND", 12, L"maxDemand"},
        {L"maxdemand", 0, L"none"},
        {L"pfAverage", 132, L"pfAverage"},
        {L"pfMax", 133, L"pfMax"},
        {L"pfMin", 134, L"pfMin"},
        {L"PFMAX", 0, L"none"},
        {L"Max", 0, L"none"},
        {L"none", 0, L"none"},
        {L"", 0, L"none"},
    };
    for (const auto& c : cases) {
        const int32_t kind = aggregationFromName(XCWString(c.name));
        EXPECT_EQ(kind, c.kind) << c.name;
        XCWString written(L"previous");
        aggregationNameFromCode(written, kind);
        EXPECT_STREQ(written.data(), c.written) << c.name;
    }
    // Unlike an unknown type code, an unknown kind yields a word, not an empty string.
    const int32_t notKinds[] = {4, 5, 6, 13, 131, 135, -1};
    for (int32_t kind : notKinds) {
        XCWString written;
        aggregationNameFromCode(written, kind);
        EXPECT_STREQ(written.data(), L"none") << kind;
    }
}

} // namespace
