/*
 * Builds the BOKOS variable table afresh for each test and compares samples of it with values
 * written out here, so a shifted code or a changed record code shows up without a device or a data
 * file. The fixture creates the table and looks variables up by numeric code, while the free
 * helpers assemble the tagged text that descriptions are expected to hold. One test walks the
 * whole code range for uniqueness; the others check chosen rows, flags, units and descriptions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The BOKOS table against the regulator's published list: codes, names,
// record codes, aggregations, formats, flags and descriptions.

namespace {

class BokosTable : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a table that was not built.
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    // A missing code is recorded as a failure, yet null is still returned, so a caller that goes
    // on to dereference needs its own assertion.
    XCVSVariable* at(uint32_t code) {
        XCVSVariable* v = table.getVariable(code);
        EXPECT_NE(nullptr, v) << code;
        return v;
    }
    // A null description becomes an empty string, since a std::string must not be built from null.
    std::string description(uint32_t code) {
        VariableInfo info;
        EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        return info.description ? info.description : "";
    }
    XCDriverVarsDeviceBOKOS table;
};

// Pads to five digits: 157 gives IDS_00157. The text is then 26 characters, which fits the buffer
// with its terminator.
std::string id(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
std::string lit(const char* s) {
    return std::string("<textStr>") + s + "</textStr>";
}
std::string param(int n, int k) {
    return "<textParams>" + id(n) + "<paramInteger>" + std::to_string(k) + "</paramInteger></textParams>";
}

TEST_F(BokosTable, HoldsCodesZeroTo669WithUniqueNamesAndRecordCodes) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    // Codes 0 to 669 make 670 variables on top of the standard ones, so the count also catches an
    // extra variable outside the range walked below.
    EXPECT_EQ(standard.variableCount() + 670u, table.variableCount());
    std::set<std::wstring> names;
    std::set<int32_t> stdCodes;
    for (uint32_t code = 0; code <= XCDriverVarsDeviceBOKOS::kCodeLast; ++code) {
        XCVSVariable* v = at(code);
        ASSERT_NE(nullptr, v);
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        // Variables without store information or with a negative record code are left out, because
        // several share -1 and would count as duplicates.
        if (XCVSStoreInfo* store = v->getStoreInfo())
            if (store->getStoreCode() >= 0) {
                EXPECT_TRUE(stdCodes.insert(store->getStoreCode()).second) << "record code twice: " << code;
            }
    }
    // The capacitor-current orders start at + h: 2401, 2451, 2501 unused.
    for (int unused : {2401, 2451, 2501})
        EXPECT_EQ(0u, stdCodes.count(unused)) << unused;
}

TEST_F(BokosTable, RowsHaveTheirNameAggregationFormatsAndRecordCode) {
    struct Row {
        uint32_t code;
        const wchar_t* name;
        int32_t aggregation, decimals, display, stdType, stdCode;
    };
    // Harmonic rows pin both numberings. Variable codes run phase by phase within an order:
    // ARM32V3 is 186 + 3 * 31 + 2 = 281. Record codes run order by order within a phase, 50 apart:
    // 500 + 31 + 2 * 50 = 631.
    const Row rows[] = {
        {0, L"VI1", 3, 2, 2, 0x1000, 4},
        {7, L"VI123", 3, 2, 2, 0x1000, 3},
        {15, L"VAI", 3, 1, 1, 0x1000, 45},
        {14, L"VAI3", 3, 1, 1, 0, 1011},
        {40, L"NAPI1", 3, 3, 1, 0x1000, 13},
        {59, L"NCOSI", 132, 3, 3, 0, 1037},
        {56, L"NCOSI1", 132, 3, 3, 0, 1034},
        {66, L"HZI", 3, 2, 2, 0x5000, 44},
        {80, L"VMX1", 1, 1, 2, 0x1000, 104},
        {83, L"VMX", 3, 1, 2, 0x1000, 107},
        {136, L"NCOSMX1", 1, 3, 3, 0, 1134},
        {139, L"NCOSMX", 133, 2, 3, 0, 1137},
        {146, L"HZMX", 1, 1, 0, 0x5000, 144},
        {152, L"ACMX1", 1, 1, 1, 0x1000, 1841},
        {156, L"AELMX", 1, 1, 0, 0x1000, 1840},
        {163, L"PFMN", 134, 3, 3, 0, 242},
        {168, L"AE", 8, 3, 0, 0x1000, 2072},
        {170, L"CE", 8, 3, 0, 0x1000, 2074},
        {174, L"AEB", 11, 3, 0, 0xC000, -1},
        {185, L"NCEE", 7, 3, 0, 0xC000, -1},
        {186, L"ARM1V1", 3, 2, 1, 0x1000, 500},
        {189, L"ARM2V1", 3, 1, 1, 0x1000, 501},
        {281, L"ARM32V3", 3, 1, 1, 0x1000, 631},
        {381, L"ARM2AC1", 3, 1, 1, 0x1000, 2402},
        {473, L"ARM32AC3", 3, 1, 1, 0x1000, 2532},
        {669, L"ARMAC3", 9, 2, 1, 0xC000, -1},
        {495, L"ALARM_COS_VALUE", 7, 0, 2, 0xC000, -1},
        {597, L"C1TM", 7, 0, 0, 0x1000, 982},
        {660, L"C16AI3", 3, 1, 0, 0x1000, 1260},
    };
    for (const Row& r : rows) {
        XCVSVariable* v = at(r.code);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(std::wstring(r.name), v->getName().data()) << r.code;
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation()) << r.code;
        EXPECT_EQ(r.decimals, v->getValueInfo()->getDecimals()) << r.code;
        EXPECT_EQ(r.display, v->getDisplayDecimals()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        // In these rows 0xC000 stands for "not recorded": either no store information or a
        // negative code passes, and the type itself is not compared.
        if (r.stdType == 0xC000) {
            EXPECT_TRUE(!store || store->getStoreCode() < 0) << r.code;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.code;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
    }
}

TEST_F(BokosTable, FlagsUnitsAndDescriptions) {
    struct FlagCase {
        uint32_t code;
        std::set<int> bits;
    };
    const FlagCase flags[] = {{0, {2, 4, 5, 6}},   {173, {2, 4, 5, 6}}, {174, {5, 6}},
                              {473, {2, 4, 5, 6}}, {474, {2, 4}},       {596, {2, 4}},
                              {597, {2, 4, 5, 6}}, {661, {7}}};
    // All eight bits are compared both ways, so a surplus flag fails just as a missing one does.
    for (const FlagCase& f : flags)
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(f.bits.count(bit) == 1, at(f.code)->hasFlag(bit)) << f.code << " bit " << bit;

    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), at(474)->getValueInfo()->getUnits());
    EXPECT_EQ(getUserUnitCode(XCWString(L"h")), at(612)->getValueInfo()->getUnits());

    EXPECT_EQ(id(157) + lit(" ") + id(153) + lit("2"), description(4));
    EXPECT_EQ(id(158) + lit(" ") + id(153) + id(154) + id(155), description(87));
    EXPECT_EQ(id(24501) + lit(" ") + id(154) + lit(" -"), description(41));
    EXPECT_EQ(id(169), description(67));
    EXPECT_EQ(id(207) + lit(" ") + id(34452), description(177));
    EXPECT_EQ(param(814, 5) + lit(" ") + id(155), description(285 + 9 + 2));
    // Three phases per capacitor, counted back from C16AI3 at 660, put capacitor 2, phase 2 at 613
    // + 3 + 1 = 617.
    EXPECT_EQ(param(35135, 2) + lit(" ") + id(154), description(617));
}

} // namespace
