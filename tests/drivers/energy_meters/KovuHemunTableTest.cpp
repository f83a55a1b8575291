// The variable tables of the KOVU and HEMUN billing meters: codes, names,
// attributes, flags, the variables HEMUN creates disabled, the start values
// and the range answers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Narrows a name by casting each wide character to one char, which keeps the text only for plain
// ASCII. The names in these tables are ASCII, and the result goes into failure messages, not into
// a comparison.
std::string kovuTableText(const wchar_t* wide) {
    return std::string(wide, wide + std::wcslen(wide));
}

// One variable as the table must hold it; stdType -1: no store information.
struct KovuTableRow {
    const wchar_t* name;
    uint32_t code;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    int32_t stdType;
    // Not compared when stdType is -1; such rows carry 0 here as a filler.
    int32_t stdCode;
};

// Looks each row up twice, by name for the variable and by code for its VariableInfo, so a name
// placed at the wrong code fails even if its attributes match. A failed ASSERT leaves this
// function at that row: the later rows go unchecked, while the calling test carries on. ASSERT
// also requires the return type to stay void.
void kovuTableExpectRows(XCDriverVars& table, std::initializer_list<KovuTableRow> rows) {
    for (const KovuTableRow& row : rows) {
        // Adds the row's name to a failure message, which would otherwise point at the same line
        // here for every row.
        SCOPED_TRACE(kovuTableText(row.name));
        XCVSVariable* v = table.findVariableByName(row.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(row.code, v->getCode());
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(row.type, v->getValueInfo()->getType());
        EXPECT_EQ(row.aggregation, v->getValueInfo()->getAggregation());
        EXPECT_EQ(row.unit, v->getValueInfo()->getUnits());
        VariableInfo info;
        // Decimals are read from the info the table fills in, not from the variable, and the
        // expected code is the key.
        ASSERT_TRUE(table.getVariableInfo(row.code, info));
        EXPECT_EQ(row.decimals, info.decimals);
        // Only -1 means that no store information may exist. Other negative store types, such as
        // the -8 and -6 of the HEMUN rows, are real values and are compared below.
        if (row.stdType == -1) {
            EXPECT_EQ(nullptr, v->getStoreInfo());
        } else {
            ASSERT_NE(nullptr, v->getStoreInfo());
            EXPECT_EQ(row.stdType, v->getStoreInfo()->getStoreType());
            EXPECT_EQ(row.stdCode, v->getStoreInfo()->getStoreCode());
        }
    }
}

const int32_t D = XCVSValue::TypeDOUBLE;

// Codes must run from 0 without a gap, because the other tests here walk them as plain number
// ranges. HEMUN is checked for presence only, since it creates part of its variables disabled.
TEST(KovuTable, HoldsEveryCodeOnceWithTheStandardFour) {
    XCDriverVarsDeviceKOVU kovu;
    ASSERT_TRUE(kovu.createVariables());
    std::set<std::wstring> names;
    for (uint32_t code = 0; code <= 1120; ++code) {
        XCVSVariable* v = kovu.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        // insert() reports false for a name already in the set, so a name given to two codes fails
        // at the second one.
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        EXPECT_TRUE(v->isEnabled()) << code;
    }
    // The loop cannot see a variable beyond code 1120; the total can. Codes 0 to 1120 make 1121,
    // and the standard four bring it to 1125.
    EXPECT_EQ(1121u + 4u, kovu.variableCount());
    XCDriverVarsDeviceHEMUN hemun;
    ASSERT_TRUE(hemun.createVariables());
    for (uint32_t code = 0; code <= 1128; ++code)
        ASSERT_NE(nullptr, hemun.getVariable(code)) << code;
    EXPECT_EQ(1129u + 4u, hemun.variableCount());
}

TEST(KovuTable, CodesAttributesAndStoreCodes) {
    XCDriverVarsDeviceKOVU kovu;
    ASSERT_TRUE(kovu.createVariables());
    // The closing rows are numbered in two ways. Codes go by quantity, then contract, then tariff:
    // AEINCC2T1 is 304 + 30 + 10 = 344. Store codes go by contract, then tariff, then quantity,
    // with 18 to a tariff and ten tariffs to a contract: the same variable has 3021 + 180 + 1 =
    // 3202. The last of them, RES8QC3TOT, has 3021 + 29 * 18 + 17 = 3560, just before DT_BEGINC1
    // at 3561.
    kovuTableExpectRows(kovu, {
                                  {L"VI1", 0, D, 3, 1, 1, 0x1000, 4},
                                  {L"VI", 3, D, 3, 1, 1, -1, 0},
                                  {L"VI31", 6, D, 3, 1, 1, 0x1000, 2},
                                  {L"VI123", 7, D, 3, 1, 1, -1, 0},
                                  {L"AI3", 10, D, 3, 2, 3, 0x1000, 10},
                                  {L"VAI1", 12, D, 3, 3, 3, 0, 1009},
                                  {L"API3", 18, D, 3, 4, 3, 0, 16},
                                  {L"CPI2", 21, D, 3, 6, 3, 0, 30},
                                  {L"IPI1", 24, D, 3, 5, 3, 0, 20},
                                  {L"PFI", 31, D, 132, 7, 2, -1, 0},
                                  {L"HZI", 32, D, 3, 8, 1, 0x5000, 44},
                                  {L"AE1", 33, D, 8, 10, 3, 0x7000, 1023},
                                  {L"AE", 36, D, 8, 10, 3, 0x7000, 890},
                                  {L"IE1Q2", 42, D, 8, 11, 3, 0x7000, 1125},
                                  {L"CE4Q3", 55, D, 8, 12, 3, 0x7000, 1228},
                                  {L"CE4Q", 56, D, 8, 12, 3, 0x7000, 895},
                                  {L"AE1B", 57, D, 11, 10, 3, -1, 0},
                                  {L"CE4QB", 80, D, 11, 12, 3, -1, 0},
                                  {L"AE1E", 81, D, 7, 10, 3, -1, 0},
                                  {L"CE4QE", 104, D, 7, 12, 3, -1, 0},
                                  {L"AEC1T1", 105, D, 8, 10, 3, -1, 0},
                                  {L"AEC2TOT", 124, D, 8, 10, 3, -1, 0},
                                  {L"NAEC1T1", 135, D, 8, 10, 3, -1, 0},
                                  {L"CE4QC3TOT", 284, D, 8, 12, 3, -1, 0},
                                  {L"DO1", 285, XCVSValue::TypeBYTE, 3, 0, 0, -1, 0},
                                  {L"TC1", 289, D, 7, 0, 0, -1, 0},
                                  {L"QUAD", 292, D, 7, 0, 0, -1, 0},
                                  {L"MD", 293, D, 1, 4, 0, -1, 0},
                                  {L"AEP_Q", 294, D, 7, 0, 0, 0x3000, 3023},
                                  {L"RES1", 300, D, 7, 0, 0, 0x7000, 3021},
                                  {L"RES2_Q", 303, D, 7, 0, 0, 0x3000, 3030},
                                  {L"AEABSC1T1", 304, D, 7, 10, 3, 0x7000, 3021},
                                  {L"AEINCC2T1", 344, D, 8, 10, 3, 0x7000, 3021 + 18 * 10 + 1},
                                  {L"AECLWC1T1B", 484, D, 11, 10, 3, -1, 0},
                                  {L"CECLWC3TOTE", 663, D, 7, 12, 3, -1, 0},
                                  {L"MDDTC1T1", 694, D, 7, 13, 3, 0, 3021 + 7},
                                  {L"EXCC1T2", 725, D, 8, 4, 3, 0x1000, 3021 + 18 + 8},
                                  {L"PFC3TOT", 783, D, 132, 0, 3, -1, 0},
                                  {L"RES7C1T1", 784, D, 7, 0, 3, 0x7000, 3030},
                                  {L"RES8QC3TOT", 1053, D, 7, 0, 0, 0x3000, 3560},
                                  {L"DT_BEGINC1", 1054, D, 7, 13, 0, 0, 3561},
                                  {L"DT_ENDC3", 1059, D, 7, 13, 0, 0, 3566},
                                  {L"TCLW", 1060, D, 10, 0, 0, -1, 0},
                                  {L"CPWC1T1", 1061, D, 7, 4, 0, -1, 0},
                                  {L"CPWC3T9", 1087, D, 7, 4, 0, -1, 0},
                                  {L"REXCC1T1", 1088, D, 8, 4, 0, -1, 0},
                                  {L"REXCC3T9", 1114, D, 8, 4, 0, -1, 0},
                                  {L"YEAR", 1115, D, 7, 0, 0, -1, 0},
                                  {L"SECOND", 1120, D, 7, 0, 0, -1, 0},
                              });
    // Descriptions: text ids and literal parts, or the name itself.
    EXPECT_NE(std::string::npos,
              std::string(kovu.findVariableByName(L"IE3Q2")->getUseInfo()->getText().data()).find(" 3Q "));
    EXPECT_NE(std::string::npos,
              std::string(kovu.findVariableByName(L"AEC1T1")->getUseInfo()->getText().data()).find("AEC1T1"));
}

// A run of codes, both ends included, that share one set of flags. The set is complete: a bit that
// is not listed must be clear.
struct KovuFlagRange {
    uint32_t first;
    uint32_t last;
    std::set<int> bits;
};

TEST(KovuTable, PropertyFlagsOfEveryCode) {
    XCDriverVarsDeviceKOVU kovu;
    ASSERT_TRUE(kovu.createVariables());
    // The ranges join without a gap from 0 to 1120. Keep it so when codes are added, because a
    // code outside them is skipped without a failure. Between 36 and 56 every fourth code, from AE
    // to CE4Q, stands alone because it also has flag 19.
    const KovuFlagRange ranges[] = {
        {0, 35, {2, 4, 5, 6}},  {36, 36, {2, 4, 5, 6, 19}},
        {37, 39, {2, 4, 5, 6}}, {40, 40, {2, 4, 5, 6, 19}},
        {41, 43, {2, 4, 5, 6}}, {44, 44, {2, 4, 5, 6, 19}},
        {45, 47, {2, 4, 5, 6}}, {48, 48, {2, 4, 5, 6, 19}},
        {49, 51, {2, 4, 5, 6}}, {52, 52, {2, 4, 5, 6, 19}},
        {53, 55, {2, 4, 5, 6}}, {56, 56, {2, 4, 5, 6, 19}},
        {57, 104, {5, 6}},      {105, 284, {2, 4}},
        {285, 288, {2, 3, 4}},  {289, 292, {2, 4}},
        {293, 293, {5, 6, 19}}, {294, 303, {}},
        {304, 693, {5, 6, 20}}, {694, 723, {6, 20}},
        {724, 783, {5, 6, 20}}, {784, 1053, {}},
        {1054, 1059, {6, 20}},  {1060, 1060, {14}},
        {1061, 1087, {5}},      {1088, 1114, {5, 6, 19}},
        {1115, 1120, {2, 4}},
    };
    for (const KovuFlagRange& range : ranges)
        for (uint32_t code = range.first; code <= range.last; ++code) {
            XCVSVariable* v = kovu.getVariable(code);
            ASSERT_NE(nullptr, v);
            // Tests clear bits as well as set ones, so an empty set, as for 294 to 303, demands
            // that all 34 bits are off.
            for (int bit = 0; bit <= 33; ++bit)
                EXPECT_EQ(range.bits.count(bit) == 1, v->hasFlag(bit)) << "code " << code << " bit " << bit;
        }
}

TEST(KovuTable, HemunSharesTheContractPartFortyThreeCodesLower) {
    XCDriverVarsDeviceKOVU kovu;
    XCDriverVarsDeviceHEMUN hemun;
    ASSERT_TRUE(kovu.createVariables());
    ASSERT_TRUE(hemun.createVariables());
    // Code 105 in KOVU is 62 in HEMUN and 1120 is 1077. What HEMUN holds above 1077 has no partner
    // in KOVU and is sampled by the rows below.
    for (uint32_t code = 105; code <= 1120; ++code) {
        XCVSVariable* k = kovu.getVariable(code);
        XCVSVariable* h = hemun.getVariable(code - 43);
        ASSERT_TRUE(k && h) << code;
        EXPECT_EQ(std::wstring(k->getName().data()), std::wstring(h->getName().data())) << code;
        EXPECT_EQ(k->getValueInfo()->getAggregation(), h->getValueInfo()->getAggregation()) << code;
        // A missing store information counts as -1 on either side, so the pair also fails when
        // just one of the two variables has it.
        EXPECT_EQ(k->getStoreInfo() ? k->getStoreInfo()->getStoreCode() : -1,
                  h->getStoreInfo() ? h->getStoreInfo()->getStoreCode() : -1)
            << code;
    }
    // The value type is left out of the loop because it differs here: the DO1 row of KOVU is a
    // byte, while HEMUN holds its outputs as doubles.
    EXPECT_EQ(XCVSValue::TypeDOUBLE, hemun.findVariableByName(L"DO2")->getValueInfo()->getType());
    // In the IEC rows that have store information, the store code is the variable's code less
    // 1085: AEIEC 1086 gives 1, HZIIEC 1112 gives 27 and VIIEC 1116 gives 31.
    kovuTableExpectRows(hemun,
                        {
                            {L"VI3", 2, D, 3, 1, 1, 0x1000, 6},     {L"AI1", 3, D, 3, 2, 2, 0x1000, 8},
                            {L"VAI", 9, D, 3, 3, 3, -1, 0},         {L"NAPI", 33, D, 3, 4, 3, 0x1000, 19},
                            {L"NVAI", 37, D, 3, 3, 3, 0, 1022},     {L"NPFI3", 40, D, 132, 7, 2, 0, 41},
                            {L"PFI1", 41, D, 132, 7, 2, 0, 36},     {L"AE", 44, D, 8, 10, 3, 0x7000, 890},
                            {L"CE4QE", 61, D, 7, 12, 3, -1, 0},     {L"AEC2TOT", 81, D, 8, 10, 3, -1, 0},
                            {L"DI4", 1081, D, 7, 0, 0, -1, 0},      {L"C1", 1082, D, 8, 0, 0, 0x1000, 1750},
                            {L"AEIEC", 1086, D, 8, 10, 2, -8, 1},   {L"VI123IEC", 1095, D, 3, 1, 1, -8, 10},
                            {L"AIIEC", 1099, D, 3, 2, 2, -8, 14},   {L"RPI2IEC", 1105, D, 3, 18, 2, -8, 20},
                            {L"HZIIEC", 1112, D, 3, 8, 1, -6, 27},  {L"VIIEC", 1116, D, 3, 1, 1, -8, 31},
                            {L"AEBIEC", 1117, D, 11, 10, 2, -1, 0}, {L"CE4QEIEC", 1128, D, 7, 12, 2, -1, 0},
                        });
    EXPECT_TRUE(hemun.findVariableByName(L"C3")->hasFlag(3));
    EXPECT_TRUE(hemun.findVariableByName(L"CE2Q")->hasFlag(19));
}

TEST(KovuTable, HemunCreatesTheUnusedTariffsAndTheIecValuesDisabled) {
    XCDriverVarsDeviceHEMUN hemun;
    ASSERT_TRUE(hemun.createVariables());
    // Samples from both sides of each rule. Totals stay enabled even where tariffs 1 to 6 are off,
    // as NAEC1TOT beside NAEC1T5, and the CPW and REXC rows keep their tariffs 7 to 9.
    const struct {
        const wchar_t* name;
        bool enabled;
    } cases[] = {
        {L"AEC3T1", false},    {L"NAEC1T5", false},   {L"CE2QC2T6", false},  {L"IE1QC3T4", false},
        {L"AEC1T7", false},    {L"AEABSC2T9", false}, {L"RES8QC3T8", false}, {L"AEIEC", false},
        {L"CE4QEIEC", false},  {L"AEC3TOT", true},    {L"NAEC1TOT", true},   {L"AEC1T6", true},
        {L"NAEC3T2", true},    {L"AEC2T1", true},     {L"CPWC1T9", true},    {L"REXCC2T8", true},
        {L"AEABSC1TOT", true}, {L"DO1", true},        {L"C4", true},         {L"VI1", true},
    };
    for (const auto& c : cases) {
        XCVSVariable* v = hemun.findVariableByName(c.name);
        ASSERT_NE(nullptr, v) << kovuTableText(c.name);
        EXPECT_EQ(c.enabled, v->isEnabled()) << kovuTableText(c.name);
    }
    // 43 IEC values, tariffs 7..9 of 31 families in 3 contracts, tariffs
    // 1..6 of nine one-way rows.
    int disabled = 0;
    // Counts over the whole table, so a variable disabled by mistake is noticed even if no sample
    // above names it.
    for (auto it = hemun.begin(); it != hemun.end(); ++it)
        disabled += it->second->isEnabled() ? 0 : 1;
    // This gives 43 + 279 + 54 = 376. The 31 families are the blocks of 30 codes, three contracts
    // by nine tariffs and a total: 6 in the KOVU codes 105 to 284 and 25 in 304 to 1053.
    EXPECT_EQ(43 + 31 * 3 * 3 + 9 * 6, disabled);
}

TEST(KovuTable, StartValuesSurviveAndReturnOnASecondFill) {
    XCDriverVarsDeviceKOVU kovu;
    ASSERT_TRUE(kovu.createVariables());
    double out = -1;
    EXPECT_EQ(4.0, kovu.findVariableByName(L"YEAR")->getValueDouble(out));
    EXPECT_EQ(0.0, kovu.findVariableByName(L"QUAD")->getValueDouble(out));
    // AE has no start value; its status stays 0 until something is stored in it.
    EXPECT_EQ(0, kovu.findVariableByName(L"AE")->getValueStatus());
    // The value must differ from the start value 4, or the last check would pass even if the
    // second fill changed nothing.
    kovu.findVariableByName(L"YEAR")->setValueDouble(2030);
    // A second fill adds nothing but sets the start values again.
    ASSERT_TRUE(kovu.createVariables());
    // Still 1121 + 4: a fill that created its variables again under new entries would raise the
    // count.
    EXPECT_EQ(1125u, kovu.variableCount());
    EXPECT_EQ(4.0, kovu.findVariableByName(L"YEAR")->getValueDouble(out));
}

TEST(KovuTable, RangesEnumerateOnlyTheOutputs) {
    for (int which = 0; which < 2; ++which) {
        // The two tables are sibling classes, so the conditional has no common pointer type until
        // one arm is cast to the base. The second arm then converts by itself.
        std::unique_ptr<XCDriverVars> table(which == 0
                                                ? static_cast<XCDriverVars*>(new XCDriverVarsDeviceKOVU)
                                                : new XCDriverVarsDeviceHEMUN);
        ASSERT_TRUE(table->createVariables());
        VariableInfo out;
        // The code is looked up by name because it depends on the table: AE, for one, is 36 in
        // KOVU and 44 in HEMUN.
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(L"DO2")->getCode(), out));
        // Has to stop the test on failure, since the next lines index both entries.
        ASSERT_EQ(2u, out.enumValues.size());
        EXPECT_EQ(0, out.enumValues[0]);
        EXPECT_EQ(1, out.enumValues[1]);
        EXPECT_NE(std::string::npos, std::string(out.enumTexts[0].data()).find("IDS_00607"));
        EXPECT_NE(std::string::npos, std::string(out.enumTexts[1].data()).find("IDS_00608"));
        // A fresh object, so that the two entries filled in for DO2 cannot show up in the check
        // for an empty list.
        VariableInfo ae;
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(L"AE")->getCode(), ae));
        EXPECT_TRUE(ae.enumValues.empty());
        // A variable without listed values reports a free range instead, here from 0 up to the
        // largest double.
        EXPECT_EQ(1, ae.freeRange);
        EXPECT_EQ(DBL_MAX, ae.maximum);
        EXPECT_EQ(0.0, ae.minimum);
        VariableInfo none;
        // 5000 lies above the last numbered code of either table, 1120 and 1128. An unknown code
        // has to be told by the return value.
        EXPECT_FALSE(table->getVariableInfoWithRange(5000, none));
    }
}

} // namespace
