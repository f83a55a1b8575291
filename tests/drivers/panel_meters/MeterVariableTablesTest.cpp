/*
 * Checks the variable tables of several Modbus meters by building them in memory and comparing
 * names, codes, decimals, flags and store information with expected lists. The two helpers reduce
 * a table to its set of own names and a variable to its description, so that whole tables can be
 * compared at once. NALAS and KODAX are tested side by side because they share names and codes but
 * differ in format and flags, while SUKUS is tested over its variants. The last two tests cover a
 * refused configuration record and a display format that is set on two variables together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <string>
#include <vector>

#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"
#include "drivers/panel_meters/XCDriverVarsDeviceVAGAR.h"
#include "foundation/sys/CoreException.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The variable tables of the Modbus energy meters.

namespace {

// The standard variables every table holds (NAME, DESCRIPTION, VDTTM,
// STATUS).
const size_t kStandardVariables = 4;

// Walks the code map and collects names in a set, so two codes with the same name would count
// once. Where the number of variables matters, variableCount() has to be checked as well.
std::set<std::wstring> tableNames(XCDriverVars& table) {
    std::set<std::wstring> names;
    for (auto it = table.codeMapBegin(); it != table.codeMapEnd(); ++it)
        names.insert(it->second->getName().data());
    // Erasing an absent name does nothing, so this result does not show whether the standard
    // variables exist.
    for (const wchar_t* standard : {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"})
        names.erase(standard);
    return names;
}

std::string descriptionOf(XCDriverVars& table, const wchar_t* name) {
    VariableInfo info;
    XCVSVariable* v = table.findVariableByName(name);
    // A null description must be caught here, since building a std::string from a null pointer is
    // undefined. Callers get an empty text for a missing variable, for missing information and for
    // a missing description alike.
    if (!v || !table.getVariableInfo(v->getCode(), info) || !info.description)
        return "";
    return info.description;
}

TEST(SinglePhaseMeterTables, NalasAndKodaxHoldTheSameVariablesWithTheirOwnChoices) {
    XCDriverVarsDeviceNALAS nalas;
    XCDriverVarsDeviceKODAX kodax;
    ASSERT_TRUE(nalas.createVariables());
    ASSERT_TRUE(kodax.createVariables());
    // Eight momentary readings plus 18 energies: AE, IE and CE, each with and without N, each as
    // running value, beginning (B) and end (E), which makes 26.
    const std::set<std::wstring> expected = {L"VI",  L"AI",  L"API",  L"CPI",  L"IPI",  L"VAI",  L"PFI",
                                             L"HZI", L"AE",  L"NAE",  L"AEB",  L"NAEB", L"AEE",  L"NAEE",
                                             L"IE",  L"NIE", L"IEB",  L"NIEB", L"IEE",  L"NIEE", L"CE",
                                             L"NCE", L"CEB", L"NCEB", L"CEE",  L"NCEE"};
    EXPECT_EQ(expected, tableNames(nalas));
    EXPECT_EQ(expected, tableNames(kodax));
    EXPECT_EQ(26u + kStandardVariables, nalas.variableCount());
    // The same codes in both.
    for (const std::wstring& name : expected)
        EXPECT_EQ(nalas.findVariableByName(name.c_str())->getCode(),
                  kodax.findVariableByName(name.c_str())->getCode());

    // VI, AI and HZI are the rows whose decimals differ between the two meters. Stored fields are
    // checked on the NALAS table only.
    const struct {
        const wchar_t* name;
        int nalasDecimals;
        int kodaxDecimals;
        int stdCode; // -1: not stored
    } rows[] = {{L"VI", 1, 2, 7},   {L"AI", 1, 3, 11},   {L"HZI", 1, 2, 44},   {L"API", 3, 3, 18},
                {L"PFI", 3, 3, 42}, {L"AE", 2, 2, 2072}, {L"NAE", 2, 2, 2076}, {L"NCE", 2, 2, 2078},
                {L"AEB", 2, 2, -1}, {L"NIEE", 2, 2, -1}};
    for (const auto& r : rows) {
        XCVSVariable* n = nalas.findVariableByName(r.name);
        XCVSVariable* k = kodax.findVariableByName(r.name);
        ASSERT_TRUE(n && k) << r.name;
        VariableInfo ni, ki;
        ASSERT_TRUE(nalas.getVariableInfo(n->getCode(), ni));
        ASSERT_TRUE(kodax.getVariableInfo(k->getCode(), ki));
        EXPECT_EQ(r.nalasDecimals, ni.decimals) << r.name;
        EXPECT_EQ(r.kodaxDecimals, ki.decimals) << r.name;
        // Rows marked -1 stop here, as there is no store information to read a field from.
        if (r.stdCode < 0) {
            EXPECT_EQ(nullptr, n->getStoreInfo()) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, n->getStoreInfo()) << r.name;
        // Only the low 16 bits of the store code are compared; whatever the upper half holds does
        // not affect the result.
        EXPECT_EQ(r.stdCode, n->getStoreInfo()->getStoreCode() & 0xFFFF) << r.name;
    }
    // NALAS's running energies take presets, KODAX's none; the beginning
    // and end readings never.
    EXPECT_TRUE(nalas.findVariableByName(L"NIE")->hasFlag(3));
    EXPECT_FALSE(nalas.findVariableByName(L"AEB")->hasFlag(3));
    EXPECT_FALSE(kodax.findVariableByName(L"AE")->hasFlag(3));
    // The phase word ends NALAS's descriptions only.
    EXPECT_NE(std::string::npos, descriptionOf(nalas, L"VI").find("III"));
    EXPECT_EQ(std::string::npos, descriptionOf(kodax, L"VI").find("III"));

    // A plain measurement has no list of choices and gets the open range from zero upwards.
    VariableInfo info;
    ASSERT_TRUE(kodax.getVariableInfoWithRange(kodax.findVariableByName(L"API")->getCode(), info));
    EXPECT_TRUE(info.enumValues.empty());
    EXPECT_DOUBLE_EQ(DBL_MAX, info.maximum);
    EXPECT_DOUBLE_EQ(0.0, info.minimum);
    // Building again gives the same list.
    ASSERT_TRUE(nalas.rebuild());
    // Rebuilding has to replace the old variables, so the total stays at 26 + 4 = 30.
    EXPECT_EQ(26u + kStandardVariables, nalas.variableCount());
}

// Builds the names that do not depend on the number of phases: 54 energy names, 18 with the prefix
// P and 17 single ones, 89 in all.
std::set<std::wstring> sukusTail() {
    std::set<std::wstring> names;
    for (const wchar_t* energy : {L"AE", L"IE", L"CE"})
        for (const wchar_t* direction : {L"", L"N"})
            for (const wchar_t* tariff : {L"", L"T1", L"T2"})
                for (const wchar_t* part : {L"", L"B", L"E"}) {
                    // The direction comes before the energy and the tariff before the part, as in
                    // N + AE + T2 + B = NAET2B.
                    names.insert(std::wstring(direction) + energy + tariff + part);
                    // The P names have no B or E form, so they are added only in the pass with the
                    // empty part: PNAET2, but no PNAET2B.
                    if (*part == 0)
                        names.insert(std::wstring(L"P") + direction + energy + tariff);
                }
    for (const wchar_t* name :
         {L"COST", L"COSTB", L"COSTE", L"KGCO2", L"KGCO2B", L"KGCO2E", L"RCOST", L"RKGCO2", L"C1", L"C2",
          L"C1B", L"C2B", L"C1E", L"C2E", L"DI1", L"DI1MODE", L"RESET"})
        names.insert(name);
    return names;
}

// Variant 0 has one phase and variants 1 to 4 have three. The powers also have a total without
// phase number even in the single-phase variant, while VI, AI and COSI exist per phase only.
TEST(SukusTable, VariantsHoldTheirPhasesAndTheCommonTail) {
    std::set<std::wstring> single = sukusTail();
    for (const wchar_t* name :
         {L"VI1", L"AI1",  L"COSI1", L"NCOSI1", L"API1", L"NAPI1", L"API",  L"NAPI",  L"CPI1", L"NCPI1",
          L"CPI", L"NCPI", L"IPI1",  L"NIPI1",  L"IPI",  L"NIPI",  L"VAI1", L"NVAI1", L"VAI",  L"NVAI"})
        single.insert(name);
    std::set<std::wstring> three = sukusTail();
    for (const wchar_t* p : {L"1", L"2", L"3"}) {
        for (const wchar_t* q : {L"VI", L"AI", L"COSI", L"NCOSI", L"API", L"NAPI", L"CPI", L"NCPI", L"IPI",
                                 L"NIPI", L"VAI", L"NVAI"})
            three.insert(std::wstring(q) + p);
    }
    for (const wchar_t* total : {L"API", L"NAPI", L"CPI", L"NCPI", L"IPI", L"NIPI", L"VAI", L"NVAI"})
        three.insert(total);
    // These sizes guard the expected lists themselves, because a set drops a repeated name
    // silently. They come from 89 + 20 = 109 and 89 + 36 + 8 = 133.
    ASSERT_EQ(109u, single.size());
    ASSERT_EQ(133u, three.size());
    for (int variant = 0; variant <= 4; ++variant) {
        SCOPED_TRACE(variant);
        XCDriverVarsDeviceSUKUS table(variant);
        ASSERT_TRUE(table.createVariables());
        EXPECT_EQ(variant == 0 ? single : three, tableNames(table));
    }

    // A three-phase variant is needed for the rows below, since VI2 and AI3 do not exist in
    // variant 0.
    XCDriverVarsDeviceSUKUS table(1);
    ASSERT_TRUE(table.createVariables());
    const struct {
        const wchar_t* name;
        int decimals;
        bool stored;
        // This is the complete list of set bits among 0 to 7, so an extra flag fails just as a
        // missing one does.
        std::vector<int> flags;
    } rows[] = {{L"VI2", 1, true, {2, 4, 5, 6}},    {L"AI3", 2, true, {2, 4, 5, 6}},
                {L"NCOSI1", 2, true, {2, 4, 5, 6}}, {L"NVAI", 3, true, {2, 4, 5, 6}},
                {L"NAET2", 3, true, {2, 4, 5, 6}},  {L"AET1B", 3, false, {5, 6}},
                {L"PNCET2", 3, false, {2, 4}},      {L"COST", 0, true, {2, 4, 5, 6}},
                {L"RKGCO2", 3, false, {2, 3, 4}},   {L"C2", 6, true, {2, 4, 5, 6}},
                {L"DI1", 0, false, {2, 4}},         {L"RESET", 0, false, {2, 3, 4}}};
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_TRUE(v) << r.name;
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfo(v->getCode(), info));
        EXPECT_EQ(r.decimals, info.decimals) << r.name;
        EXPECT_EQ(r.stored, v->getStoreInfo() != nullptr) << r.name;
        for (int bit = 0; bit <= 7; ++bit) {
            const bool wanted = std::find(r.flags.begin(), r.flags.end(), bit) != r.flags.end();
            EXPECT_EQ(wanted, v->hasFlag(bit)) << r.name << " bit " << bit;
        }
    }
    XCVSVariable* reset = table.findVariableByName(L"RESET");
    // Code 0 belongs to a real variable in this table, so it cannot serve as a mark for "no
    // variable".
    EXPECT_EQ(0u, reset->getCode());
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfo(0, info));
    EXPECT_EQ(XCVSValue::TypeBYTE, info.type);
}

// DI1 is part of the common tail, so the single-phase table is enough here.
TEST(SukusTable, DigitalInputChoosesBetweenItsTwoStates) {
    XCDriverVarsDeviceSUKUS table(0);
    ASSERT_TRUE(table.createVariables());
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(L"DI1")->getCode(), info));
    ASSERT_EQ(2u, info.enumTexts.size());
    EXPECT_EQ(std::vector<int32_t>({0, 1}), info.enumValues);
    // The angle brackets match the whole content of an element, so a number such as 10 or 21 would
    // not pass. The number in the text is one above the value: value 0 goes with 1 and value 1
    // with 2.
    EXPECT_NE(std::string::npos, std::string(info.enumTexts[0].data()).find(">1<"));
    EXPECT_NE(std::string::npos, std::string(info.enumTexts[1].data()).find(">2<"));
    // The same info object still holds the two choices of DI1, so the empty list below also shows
    // that the call clears earlier results.
    ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(L"API")->getCode(), info));
    EXPECT_TRUE(info.enumTexts.empty());
    EXPECT_DOUBLE_EQ(DBL_MAX, info.maximum);
    EXPECT_DOUBLE_EQ(0.0, info.minimum);
    // A code without a variable makes the call return false.
    EXPECT_FALSE(table.getVariableInfoWithRange(0x8FFFFFFFu, info));
}

TEST(VagarTable, ARecordWithoutDriverNameIsRefused) {
    DriverConfigRecord empty;
    try {
        // The constructor itself must throw; FAIL() is reached only when it returns normally. The
        // error code is 0, so the message text is what identifies the refusal.
        XCDriverVarsDeviceVAGAR table(empty);
        FAIL() << "built";
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        EXPECT_EQ(0, e.getCode());
        EXPECT_STREQ("Not loaded configuration!", e.getMessage());
    }
}

// A and B lie 80 codes apart and form a pair, and one call with the code of A changes the display
// format of both.
TEST(PairDisplayFormat, NeedsBothVariablesOfThePair) {
    XCDriverVarsDevice table;
    table.addVariable(10, L"A", nullptr, XCVSValue::TypeDOUBLE, 7, 1, 0, 2, XCDriverVars::kNotStored, -1);
    table.addVariable(90, L"B", nullptr, XCVSValue::TypeDOUBLE, 7, 1, 0, 2, XCDriverVars::kNotStored, -1);
    table.addVariable(11, L"C", nullptr, XCVSValue::TypeDOUBLE, 7, 1, 0, 2, XCDriverVars::kNotStored, -1);
    EXPECT_TRUE(table.setPairDisplayFormat(10, 3, 1));
    // The units factor is read from A and the decimals from B, so the two checks together cover
    // both arguments and both variables.
    EXPECT_EQ(3, table.findVariable(10)->getDisplayUnitsFactor());
    EXPECT_EQ(1, table.findVariable(90)->getDisplayDecimals());
    // C has no partner: nothing changes.
    EXPECT_FALSE(table.setPairDisplayFormat(11, 6, 4));
    // The refused call asked for 4 decimals; finding another value shows that C was not changed
    // before the missing partner was noticed.
    EXPECT_NE(4, table.findVariable(11)->getDisplayDecimals());
}

} // namespace
