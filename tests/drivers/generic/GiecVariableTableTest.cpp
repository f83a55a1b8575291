/*
 * Builds a fresh variable table for each test and compares it with literal expectations.
 * createVariables must succeed in SetUp before a test body looks anything up, either by name or by
 * numeric code. One test samples members of the name families in detail, while two others walk the
 * codes from 0 to 855 for unique names and exact flag sets. The last one checks a few start values
 * and use texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

class GiecTable : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests never query a table
    // that was not built.
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }

    // A miss is recorded as a non-fatal failure and null is still returned, which is why the row
    // test asserts again before it dereferences. ASSERT_NE cannot be used here, since gtest's
    // fatal assertions need a function returning void.
    XCVSVariable* byName(const wchar_t* name) {
        XCVSVariable* v = table.findVariableByName(name);
        EXPECT_NE(nullptr, v) << std::wstring(name).size();
        return v;
    }

    XCDriverVarsDeviceGIEC table;
};

struct GiecRow {
    const wchar_t* name;
    uint32_t code;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    // Zero is a real store type here, as MDDTC1T1 shows, so absence needs a negative marker.
    int32_t stdType; // -1: no store information
    int32_t stdCode;
};

TEST_F(GiecTable, NamesCodesAndStoreCodesFollowTheFamilies) {
    // Store codes from 3021 on are written as 3021 + 18 * step + offset. AEABSC1TOT lies nine
    // codes after AEABSC1T1 and so expects 3021 + 9 * 18 = 3183; AEINCC2T1 expects 3021 + 10 * 18
    // + 1 = 3202. The numbering runs on without a gap from RES8QC3TOT at 3560 to DT_BEGINC1 at
    // 3561.
    const GiecRow rows[] = {
        {L"AE", 0, XCVSValue::TypeDOUBLE, 8, 10, 28672, 890},
        {L"CE4Q", 5, XCVSValue::TypeDOUBLE, 8, 12, 28672, 895},
        {L"AEB", 6, XCVSValue::TypeDOUBLE, 11, 10, -1, 0},
        {L"CE4QE", 17, XCVSValue::TypeDOUBLE, 7, 12, -1, 0},
        {L"QUAD", 21, XCVSValue::TypeDOUBLE, 7, 0, -1, 0},
        {L"MD", 22, XCVSValue::TypeDOUBLE, 1, 4, -1, 0},
        {L"RES1", 29, XCVSValue::TypeDOUBLE, 0, 0, 28672, 3021},
        {L"RES2_Q", 32, XCVSValue::TypeDOUBLE, 0, 0, 12288, 3030},
        // The first member shares its store code with RES1.
        {L"AEABSC1T1", 33, XCVSValue::TypeDOUBLE, 7, 10, 28672, 3021},
        {L"AEABSC1TOT", 42, XCVSValue::TypeDOUBLE, 7, 10, 28672, 3021 + 9 * 18},
        {L"AEINCC2T1", 73, XCVSValue::TypeDOUBLE, 8, 10, 28672, 3021 + 10 * 18 + 1},
        {L"AECLWC1T1B", 213, XCVSValue::TypeDOUBLE, 11, 10, -1, 0},
        {L"CECLWC3TOTB", 302, XCVSValue::TypeDOUBLE, 11, 12, -1, 0},
        {L"AECLWC1TOTE", 312, XCVSValue::TypeDOUBLE, 7, 10, -1, 0},
        {L"MDC3TOT", 422, XCVSValue::TypeDOUBLE, 1, 4, 28672, 3021 + 29 * 18 + 6},
        {L"MDDTC1T1", 423, XCVSValue::TypeDOUBLE, 7, 13, 0, 3028},
        {L"EXCC1T2", 454, XCVSValue::TypeDOUBLE, 8, 4, 4096, 3021 + 18 + 8},
        {L"PFC3TOT", 512, XCVSValue::TypeDOUBLE, 132, 0, -1, 0},
        {L"RES8QC3TOT", 782, XCVSValue::TypeDOUBLE, 0, 0, 12288, 3560},
        {L"DT_BEGINC1", 783, XCVSValue::TypeDOUBLE, 7, 13, 0, 3561},
        {L"DT_ENDC3", 788, XCVSValue::TypeDOUBLE, 7, 13, 0, 3566},
        {L"TCLW", 789, XCVSValue::TypeDOUBLE, 10, 0, -1, 0},
        {L"CPWC1T1", 790, XCVSValue::TypeDOUBLE, 7, 4, -1, 0},
        {L"CPWC3T9", 816, XCVSValue::TypeDOUBLE, 7, 4, -1, 0},
        {L"REXCC1T1", 817, XCVSValue::TypeDOUBLE, 8, 4, -1, 0},
        {L"REXCC3T9", 843, XCVSValue::TypeDOUBLE, 8, 4, -1, 0},
        {L"YEAR", 844, XCVSValue::TypeDOUBLE, 7, 0, -1, 0},
        {L"SECOND", 849, XCVSValue::TypeDOUBLE, 7, 0, -1, 0},
        {L"NEXTBILLDT", 853, XCVSValue::TypeDATE, 7, 13, -1, 0},
        {L"FORCEDOWNBILL", 855, XCVSValue::TypeBYTE, 7, 0, -1, 0},
    };
    for (const GiecRow& row : rows) {
        // The wide name is narrowed character by character, which is enough for these ASCII names
        // and tells which row failed.
        SCOPED_TRACE(std::string(row.name, row.name + std::wcslen(row.name)));
        XCVSVariable* v = byName(row.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(row.code, v->getCode());
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(row.type, v->getValueInfo()->getType());
        EXPECT_EQ(row.aggregation, v->getValueInfo()->getAggregation());
        EXPECT_EQ(row.unit, v->getValueInfo()->getUnits());
        if (row.stdType < 0) {
            EXPECT_EQ(nullptr, v->getStoreInfo());
        } else {
            ASSERT_NE(nullptr, v->getStoreInfo());
            EXPECT_EQ(row.stdType, v->getStoreInfo()->getStoreType());
            EXPECT_EQ(row.stdCode, v->getStoreInfo()->getStoreCode());
        }
    }
}

TEST_F(GiecTable, EveryCodeOfTheMeterIsPresentOnce) {
    std::set<std::wstring> names;
    for (uint32_t code = 0; code <= XCDriverVarsDeviceGIEC::kForceDownBill; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        // insert reports false in second when the name is already in the set, so a name shared by
        // two codes fails at the later code.
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
    }
    // Pins the constant as well: the loop bound is inclusive, so 856 names mean that
    // kForceDownBill is 855.
    EXPECT_EQ(856u, names.size());
}

// Both ends are inclusive. The bits form the complete expected set, not a minimum.
struct GiecFlagRange {
    uint32_t first;
    uint32_t last;
    std::set<int> bits;
};

TEST_F(GiecTable, PropertyFlagsByRange) {
    // The ranges follow one another without gap or overlap from 0 to 855; a new code needs a place
    // here or its flags go unchecked.
    const GiecFlagRange ranges[] = {
        {0, 5, {2, 4, 5, 6, 19}},
        {6, 17, {5, 6}},
        {18, 21, {2, 4}},
        {22, 22, {5, 6, 19}},
        {23, 32, {}},
        {33, 422, {5, 6, 20}},
        {423, 452, {6, 20}},
        // The whole power-factor family carries bit 20, PFC3T2..PFC3TOT too.
        {453, 512, {5, 6, 20}},
        {513, 782, {}},
        {783, 788, {6, 20}},
        {789, 789, {14}},
        {790, 816, {5}},
        {817, 843, {5, 6, 19}},
        {844, 853, {2, 4}},
        {854, 855, {3}},
    };
    for (const GiecFlagRange& range : ranges)
        for (uint32_t code = range.first; code <= range.last; ++code) {
            // Bits 0 to 33 are compared in both directions, so a flag that is set but not listed
            // fails just as a missing one does.
            XCVSVariable* v = table.getVariable(code);
            ASSERT_NE(nullptr, v);
            for (int bit = 0; bit <= 33; ++bit)
                EXPECT_EQ(range.bits.count(bit) == 1, v->hasFlag(bit)) << "code " << code << " bit " << bit;
        }
}

TEST_F(GiecTable, StartValuesAndNoEnumerations) {
    // getValueDouble needs this argument, but the assertions compare the returned value.
    double out = -1;
    EXPECT_EQ(0.0, byName(L"TC2")->getValueDouble(out));
    EXPECT_EQ(0.0, byName(L"MD")->getValueDouble(out));
    EXPECT_EQ(4.0, byName(L"MINUTE")->getValueDouble(out));
    EXPECT_NE(std::string::npos,
              std::string(byName(L"AECLWC2T3E")->getUseInfo()->getText().data()).find("IDS_34453"));
    EXPECT_NE(std::string::npos,
              std::string(byName(L"AE")->getUseInfo()->getText().data()).find("IDS_24500"));
}

} // namespace
