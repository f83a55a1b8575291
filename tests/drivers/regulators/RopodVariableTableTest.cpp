/*
 * Builds the ROPOD variable table and compares it with literal expectations, looking the variables
 * up by code. The fixture creates the table before each of its tests, and small helpers compose
 * the expected description markup and derive the names of maxima and minima from the instantaneous
 * ones. The last test stands apart: it installs a language table of its own first, because the
 * numbered descriptions are fixed while createVariables() runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "drivers/regulators/XCDriverVarsDeviceROPOD.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The ROPOD table against the regulator's published list: codes and their
// arithmetic (maximum + 67, minimum + 134, harmonic maximum + 132), names,
// record codes, formats, flags and descriptions.

namespace {

class RopodTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    // Records a failure and returns null for a missing code; name() turns that null into an empty
    // string.
    XCVSVariable* at(uint32_t code) {
        XCVSVariable* v = table.getVariable(code);
        EXPECT_NE(nullptr, v) << code;
        return v;
    }
    std::wstring name(uint32_t code) {
        XCVSVariable* v = at(code);
        return v ? std::wstring(v->getName().data()) : std::wstring();
    }
    // Takes the table as an argument and copies the text into a string, with a null description
    // read as empty.
    std::string description(XCDriverVarsDeviceROPOD& t, uint32_t code) {
        VariableInfo info;
        EXPECT_TRUE(t.getVariableInfoWithRange(code, info)) << code;
        return info.description ? info.description : "";
    }
    XCDriverVarsDeviceROPOD table;
};

// Pads the number to five digits, so 157 becomes IDS_00157 while 33014 stays as it is. With five
// digits the text takes 27 bytes of the buffer, terminator included.
std::string ropodId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
// Inserts the text without escaping, so it must hold no markup characters.
std::string ropodLit(const char* s) {
    return std::string("<textStr>") + s + "</textStr>";
}
// A numbered text: the id of the phrase followed by the integer to be put into it, such as
// harmonic order 4.
std::string ropodParam(int n, int k) {
    return "<textParams>" + ropodId(n) + "<paramInteger>" + std::to_string(k) +
           "</paramInteger></textParams>";
}

// The name of an instantaneous value with its kind ("I" before the phase
// digits) changed to "MX" or "MN".
std::wstring ropodKindName(const std::wstring& instant, const wchar_t* kind) {
    size_t end = instant.size();
    while (end > 0 && iswdigit(instant[end - 1]))
        --end;
    EXPECT_EQ(L'I', instant[end - 1]) << std::string(instant.begin(), instant.end());
    return instant.substr(0, end - 1) + kind + instant.substr(end);
}

TEST_F(RopodTable, HoldsCodesZeroTo586WithUniqueNamesAndRecordCodes) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    // The table also carries the standard device variables; codes 0 to 586 add 587 of its own.
    EXPECT_EQ(standard.variableCount() + 587u, table.variableCount());
    std::set<std::wstring> names;
    std::set<int32_t> stdCodes;
    for (uint32_t code = 0; code <= XCDriverVarsDeviceROPOD::kCodeLast; ++code) {
        XCVSVariable* v = at(code);
        ASSERT_NE(nullptr, v);
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        // A negative record code means the variable has none. Several share -1, so they must stay
        // out of the uniqueness check.
        if (XCVSStoreInfo* store = v->getStoreInfo())
            if (store->getStoreCode() >= 0) {
                EXPECT_TRUE(stdCodes.insert(store->getStoreCode()).second) << "record code twice: " << code;
            }
    }
}

// The driver, its records reader and its unit set-up find a maximum at +
// 67, a minimum at + 134 and a harmonic maximum at + 132.
TEST_F(RopodTable, CodeArithmeticOfMaximaAndMinima) {
    // The 67 instantaneous codes 0 to 66 explain the offsets: the maxima fill 67 to 133 and the
    // minima 134 to 200.
    for (uint32_t code = 0; code <= 66; ++code) {
        EXPECT_EQ(ropodKindName(name(code), L"MX"), name(code + 67)) << code;
        EXPECT_EQ(ropodKindName(name(code), L"MN"), name(code + 134)) << code;
    }
    // Distortions have a maximum but no minimum here, so 201 to 206 lead to 333 to 338.
    for (uint32_t code = 201; code <= 206; ++code)
        EXPECT_EQ(ropodKindName(name(code), L"MX"), name(code + 132)) << code;
    // Harmonic names have no kind letter to replace, so the maximum appends MX: ARM1V1 at 207
    // gives ARM1V1MX at 339.
    for (uint32_t code = 207; code <= 332; ++code)
        EXPECT_EQ(name(code) + L"MX", name(code + 132)) << code;
    // Order n of phase p at 207 + 3 (n - 1) + (p - 1).
    EXPECT_EQ(L"ARM1V1", name(207));
    // Order 2, phase 1: 207 + 3 x 1 + 0 = 210. Order 20, phase 3: 207 + 3 x 19 + 2 = 266.
    EXPECT_EQ(L"ARM2V1", name(210));
    EXPECT_EQ(L"ARM20V3", name(266));
    // The currents repeat the scheme from 267, after the 60 voltage codes: order 1, phase 2 is 267
    // + 0 + 1 = 268.
    EXPECT_EQ(L"ARM1A2", name(268));
    EXPECT_EQ(L"ARM20A3", name(326));
    // Codes 327 to 332 carry no order in their names and follow the last current harmonic.
    EXPECT_EQ(L"ARMV1", name(327));
    EXPECT_EQ(L"ARMA3", name(332));
}

TEST_F(RopodTable, RowsHaveTheirNameAggregationUnitAndRecordCode) {
    struct Row {
        uint32_t code;
        const wchar_t* name;
        int32_t aggregation, unit, stdType, stdCode;
    };
    // Record codes do not follow the variable codes, so each row states its own. VAI, VAMX and
    // VAMN have 45, 145 and 245, but harmonics count orders within a phase: ARM1V1 is 500 and
    // ARM3V1 is 502, though their variable codes differ by 6. Only order 1 has the unit of its
    // quantity (1 or 2); higher orders use 9, like the distortions.
    const Row rows[] = {
        {0, L"VI1", 3, 1, 0x1000, 4},
        {4, L"VI12", 3, 1, 0x1000, 0},
        {6, L"VI31", 3, 1, 0x1000, 2},
        {10, L"AI", 3, 2, 0x1000, 11},
        {14, L"VAI", 3, 3, 0x1000, 45},
        {38, L"NVAI", 3, 3, 0, 1022},
        {18, L"API", 3, 4, 0x1000, 18},
        {39, L"NAPI1", 3, 4, 0x1000, 13},
        {27, L"COSI1", 132, 7, 0, 1030},
        {58, L"NPFI", 132, 7, 0, 43},
        {59, L"HZI", 3, 8, 0x5000, 44},
        {60, L"ANI", 3, 2, 0x1000, 59},
        {61, L"AELI", 3, 2, 0x1000, 1790},
        {62, L"AII", 3, -1, 0, 1774},
        {81, L"VAMX", 1, 3, 0x1000, 145},
        {78, L"VAMX1", 1, 3, 0, 1109},
        {105, L"NVAMX", 1, 3, 0, 1122},
        {96, L"COSMX3", 133, 7, 0, 1132},
        {71, L"VMX12", 1, 1, 0x1000, 100},
        {148, L"VAMN", 2, 3, 0x1000, 245},
        {172, L"NVAMN", 2, 3, 0x1000, 1222},
        {164, L"COSMN", 134, 7, 0, 1233},
        {193, L"HZMN", 2, 8, 0x5000, 244},
        {196, L"AIMN", 2, -1, 0, 1874},
        {203, L"DVI3", 3, 9, 0x5000, 54},
        {338, L"DAMX3", 1, 9, 0x5000, 1114},
        {207, L"ARM1V1", 3, 1, 0x1000, 500},
        {269, L"ARM1A3", 3, 2, 0x1000, 750},
        {213, L"ARM3V1", 3, 9, 0x1000, 502},
        {326, L"ARM20A3", 3, 9, 0x1000, 769},
        {339, L"ARM1V1MX", 3, 1, 0x1000, 2700},
        {458, L"ARM20A3MX", 3, 9, 0x1000, 2969},
        {327, L"ARMV1", 9, 9, 0xC000, -1},
        {464, L"ARMA3MX", 9, 9, 0xC000, -1},
        {465, L"NCC1", 8, 0, 0x1000, 1750},
        {478, L"NCC14", 8, 0, 0x1000, 1763},
        {492, L"CST14", 7, 0, 0xC000, -1},
        {493, L"AE", 8, 10, 0x8000, 2072},
        {494, L"IE", 8, 11, 0x8000, 2073},
        {495, L"CE", 8, 12, 0x8000, 2074},
        {496, L"VAE", 8, 15, 0x8000, 2075},
        {500, L"NVAE", 8, 15, 0x8000, 2079},
        {501, L"AEB", 11, 10, 0xC000, -1},
        {516, L"NVAEE", 7, 15, 0xC000, -1},
        {517, L"DO1", 7, 0, 0xC000, -1},
        {549, L"ALARM18", 7, 0, 0xC000, -1},
        {585, L"ALARM_OUT18", 7, 0, 0xC000, -1},
        {531, L"ALARM", 7, 0, 0xC000, -1},
        {586, L"STATE", 7, 0, 0xC000, -1},
        {66, L"A_ESCALEI", 7, 0, 0xC000, -1},
    };
    // Degrees Celsius has a user unit code, obtained here by its text; a unit of -1 in a row
    // stands for it.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (const Row& r : rows) {
        XCVSVariable* v = at(r.code);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(std::wstring(r.name), v->getName().data()) << r.code;
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation()) << r.code;
        EXPECT_EQ(r.unit < 0 ? celsius : r.unit, v->getValueInfo()->getUnits()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        // Rows of this type expect no record code, and the store may be null, so the checks below
        // must be skipped.
        if (r.stdType == 0xC000) {
            EXPECT_TRUE(!store || store->getStoreCode() < 0) << r.code;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.code;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
    }
    // The maximum of the internal temperature is in degrees too.
    EXPECT_EQ(celsius, at(129)->getValueInfo()->getUnits());
}

TEST_F(RopodTable, DisplayFormatsAndFlags) {
    struct Display {
        uint32_t code;
        int32_t factor, decimals;
    };
    // These are the defaults a unit set-up starts from. Triples such as 61, 128 (+ 67) and 195 (+
    // 134) check that a value, its maximum and its minimum share one format.
    const Display displays[] = {{0, 0, 2},    {73, 0, 2},  {144, 0, 2}, {27, 0, 2},  {127, 0, 2},
                                {11, 3, 2},   {117, 3, 2}, {184, 3, 2}, {61, -3, 2}, {128, -3, 2},
                                {195, -3, 2}, {62, 0, 2},  {198, 0, 2}, {66, 0, 0},  {200, 0, 0},
                                {201, 0, 2},  {338, 0, 2}, {207, 0, 1}, {458, 0, 1}, {327, 0, 0},
                                {478, 0, 0},  {492, 0, 0}, {493, 3, 0}, {516, 3, 0}, {586, 0, 0}};
    for (const Display& d : displays) {
        EXPECT_EQ(d.factor, at(d.code)->getDisplayUnitsFactor()) << d.code;
        EXPECT_EQ(d.decimals, at(d.code)->getDisplayDecimals()) << d.code;
    }
    struct FlagCase {
        uint32_t code;
        std::set<int> bits;
    };
    // The codes sit at the edges of groups: bit 7 appears between 326 and 327, and bits 5 and 6
    // vanish between 478 and 479 and between 516 and 517.
    const FlagCase flags[] = {{0, {2, 4, 5, 6}},      {326, {2, 4, 5, 6}}, {327, {2, 4, 5, 6, 7}},
                              {464, {2, 4, 5, 6, 7}}, {478, {2, 4, 5, 6}}, {479, {2, 4}},
                              {492, {2, 4}},          {501, {2, 4, 5, 6}}, {516, {2, 4, 5, 6}},
                              {517, {2, 4}},          {586, {2, 4}}};
    // Tests all eight bits, so a flag set in excess fails just like a missing one.
    for (const FlagCase& f : flags)
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(f.bits.count(bit) == 1, at(f.code)->hasFlag(bit)) << f.code << " bit " << bit;
}

TEST_F(RopodTable, Descriptions) {
    EXPECT_EQ(ropodId(157) + ropodLit(" ") + ropodId(154) + ropodLit("3"), description(table, 5));
    EXPECT_EQ(ropodId(33014) + ropodLit(" ") + ropodId(156) + ropodLit(" -"), description(table, 54));
    EXPECT_EQ(ropodId(139) + ropodLit(" ") + ropodId(153) + ropodLit(" -"), description(table, 35));
    EXPECT_EQ(ropodId(574), description(table, 61));
    EXPECT_EQ(ropodId(24500) + ropodLit(" ") + ropodId(34453), description(table, 509));
    // The code adds up to 410: currents from 267, + 9 for order 4 (3 x 3), + 2 for phase 3, + 132
    // for the maximum.
    EXPECT_EQ(ropodParam(814, 4) + ropodLit(" ") + ropodId(338) + ropodLit(" ") + ropodId(155),
              description(table, 267 + 9 + 2 + 132));
    // 340 is 208 + 132, the maximum of the phase 2 voltage fundamental. Order 1 has a text of its
    // own without a number.
    EXPECT_EQ(ropodId(818) + ropodLit(" ") + ropodId(338) + ropodLit(" ") + ropodId(154),
              description(table, 340));
    EXPECT_EQ(ropodId(35462) + ropodLit(" ") + ropodId(615), description(table, 197));
    EXPECT_EQ(ropodParam(35461, 14), description(table, 478));
    EXPECT_EQ(ropodId(38313) + ropodLit(" - ") + ropodParam(34728, 2), description(table, 480));
}

// The step output and alarm descriptions take their language texts as the
// table is built, each as a format of its number; a text holding "%s" or
// "%n" is shown as it stands, and markup in it stays text.
TEST(RopodTableLanguage, NumberedDescriptionsFromTheLanguageTable) {
    ScratchFolder root;
    // Makes /lang.stc below resolve inside the scratch folder, so this must come before the load.
    XCHostPath::setRoot(root.path());
    const std::string entries = "{\"entries\": [{\"id\": 36735, \"text\": \"Output %d\"},"
                                "{\"id\": 36731, \"text\": \"%s%n%s%n <textId>%d\"},"
                                "{\"id\": 32031, \"text\": \"IDS_%d\"}]}";
    const ProgramResult made = runProgram(
        {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py", root.at("lang.stc"), entries});
    ASSERT_EQ(0, made.exitCode) << made.output;
    ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    // Must be built between the two loads, while the test language is in place.
    XCDriverVarsDeviceROPOD built;
    const bool created = built.createVariables();
    loadLanguageTable("/absent.stc", nullptr);
    // The root is restored before created is checked, because a failed ASSERT leaves the test at
    // once and later tests would keep the scratch root.
    XCHostPath::resetRoot();
    ASSERT_TRUE(created);
    auto text = [&built](uint32_t code) {
        VariableInfo info;
        EXPECT_TRUE(built.getVariableInfoWithRange(code, info)) << code;
        return std::string(info.description ? info.description : "");
    };
    // DO1 is 517, so 519 is output 3 and 530 is output 14.
    EXPECT_EQ("<textStr>Output 3</textStr>", text(519));
    EXPECT_EQ("<textStr>Output 14</textStr>", text(530));
    // Formatting this text with just the number would make %s and %n take it as a pointer, which
    // is undefined in C; so even its %d stays unfilled, and the angle brackets come out escaped.
    EXPECT_EQ("<textStr>%s%n%s%n &lt;textId&gt;%d</textStr>", text(533));
    // 554 is the fifth code after ALARM18 (549). The result looks like a text id but must remain a
    // literal.
    EXPECT_EQ("<textStr>IDS_5</textStr>", text(554));
    // The language loaded later does not change a built table.
    EXPECT_EQ("<textStr>Output 3</textStr>", text(519));
}

} // namespace
