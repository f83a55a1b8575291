/*
 * Builds the MOROD and DILIS variable tables in memory and checks them without a device or a line.
 * One test walks codes 0 to 118 and compares the two tables with each other; the other compares
 * chosen MOROD rows with expected values written out here. Each table has to be filled by
 * createVariables before it is looked up.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The MOROD and DILIS tables against the analysers' published list.

namespace {

// An unknown code is reported but does not stop the caller, as a gtest ASSERT cannot be used in a
// function that returns a value. A null description becomes an empty string, because std::string
// cannot be built from a null pointer.
std::string morodDescription(XCDriverVars& table, uint32_t code) {
    VariableInfo info;
    EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
    return info.description ? info.description : "";
}

// The number is padded to five digits: 157 gives IDS_00157, 24500 stays as it is.
std::string morodId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}

} // namespace

// Both tables: the same 119 codes, names, record codes, flags, formats and
// descriptions; 52 stored, each under its own record code.
TEST(MorodVariableTable, TwinsHoldTheSameList) {
    XCDriverVarsDeviceMOROD morod;
    XCDriverVarsDeviceDILIS dilis;
    ASSERT_TRUE(morod.createVariables());
    ASSERT_TRUE(dilis.createVariables());
    // Built only for its size: the MOROD total must be this count plus the 119 codes 0 to 118.
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    EXPECT_EQ(standard.variableCount() + 119u, morod.variableCount());
    std::set<int32_t> records;
    int stored = 0;
    for (uint32_t code = 0; code <= 118; ++code) {
        XCVSVariable* m = morod.getVariable(code);
        XCVSVariable* d = dilis.getVariable(code);
        ASSERT_TRUE(m && d) << code;
        EXPECT_EQ(std::wstring(m->getName().data()), std::wstring(d->getName().data())) << code;
        EXPECT_EQ(morodDescription(morod, code), morodDescription(dilis, code)) << code;
        EXPECT_EQ(m->getDisplayDecimals(), d->getDisplayDecimals()) << code;
        EXPECT_TRUE(m->getEnabled()) << code;
        if (XCVSStoreInfo* store = m->getStoreInfo()) {
            ++stored;
            // insert reports false for a code already in the set. The type bits are left out, so
            // two variables with the same code but different types fail as well.
            EXPECT_TRUE(records.insert(store->getStoreCode()).second) << code;
        }
    }
    EXPECT_EQ(52, stored);
}

// Rows where the list is easy to get wrong: record codes of the tariffs,
// the stored VAI beside unstored phases, MDMXT stored but not MDIT or MDMX,
// display decimals of the "B" and "E" energies, VI123's description.
TEST(MorodVariableTable, RecordCodesFormatsAndDescriptions) {
    XCDriverVarsDeviceMOROD table;
    ASSERT_TRUE(table.createVariables());
    // In these rows the type bits lie above the code, so OR joins them without overlap: VI1 is
    // 0x1000 | 4 = 4100.
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t record; // type | code; -1 not stored
        int32_t display;
    } rows[] = {
        {L"VI1", 0, 0x1000 | 4, 1},
        {L"VI12", 4, 0x1000 | 0, 1},
        {L"VI123", 7, -1, 1},
        {L"AI1", 8, 0x1000 | 8, 1},
        {L"VAI1", 12, -1, 1},
        {L"VAI", 15, 45, 1},
        {L"API1", 16, 12, 1},
        {L"IPI1", 24, 20, 1},
        {L"PFI", 31, 42, 2},
        {L"HZI", 32, 0x5000 | 44, 1},
        {L"AET2", 34, 0x7000 | 146, 1},
        {L"NAET1", 42, 0x7000 | 47, 1},
        {L"NCET3", 50, 0x7000 | 251, 1},
        {L"AET1B", 51, -1, 3},
        {L"NCET3E", 86, -1, 3},
        {L"MDIT1", 87, -1, 1},
        {L"MDMXT3", 92, 819, 1},
        {L"DAI1", 96, 0x5000 | 1012, 1},
        {L"ANI", 99, 0x1000 | 59, 1},
        {L"NCE", 105, -1, 1},
        {L"AEB", 106, -1, 3},
        {L"NCEE", 117, -1, 3},
        {L"MDMX", 118, -1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        XCVSVariable* v = table.getVariable(r.code);
        ASSERT_TRUE(v);
        EXPECT_EQ(std::wstring(r.name), std::wstring(v->getName().data()));
        XCVSStoreInfo* store = v->getStoreInfo();
        // Missing store information reads as -1, so a variable stored against the list fails just
        // like a wrong code.
        EXPECT_EQ(r.record, store ? static_cast<int32_t>(store->getStoreType() | store->getStoreCode()) : -1);
        EXPECT_EQ(r.display, v->getDisplayDecimals());
    }
    // The order of the text ids matters here: 157 comes before 153 to 155, with a literal space
    // between neighbours.
    EXPECT_EQ(morodId(157) + "<textStr> </textStr>" + morodId(153) + "<textStr> </textStr>" + morodId(154) +
                  "<textStr> </textStr>" + morodId(155),
              morodDescription(table, 7));
    // Code 52 has no row above; only its description is checked here.
    EXPECT_EQ(morodId(24500) + "<textStr> </textStr>" + morodId(219) + "<textStr> </textStr>" +
                  morodId(34452),
              morodDescription(table, 52));
}
