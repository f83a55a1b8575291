#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "../../foundation/text/StcFixture.h"
#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The VEBOX table against the regulator's published list: the three
// parallel blocks, record codes, aggregations, formats, flags, units and
// descriptions.

namespace {

class VeboxTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCVSVariable* at(uint32_t code) {
        XCVSVariable* v = table.getVariable(code);
        EXPECT_NE(nullptr, v) << code;
        return v;
    }
    std::string description(uint32_t code) {
        VariableInfo info;
        EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        return info.description ? info.description : "";
    }
    XCDriverVarsDeviceVEBOX table;
};

std::string veboxId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
std::string veboxLit(const std::string& s) {
    return "<textStr>" + s + "</textStr>";
}
std::string veboxParam(int n, int k) {
    return "<textParams>" + veboxId(n) + "<paramInteger>" + std::to_string(k) +
           "</paramInteger></textParams>";
}

// Codes 0 to 150 and no other model code; unique names and record codes;
// 107 stored variables.
TEST_F(VeboxTable, HoldsCodesZeroTo150WithUniqueNamesAndRecordCodes) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    EXPECT_EQ(standard.variableCount() + 151u, table.variableCount());
    std::set<std::wstring> names;
    std::set<int32_t> stdCodes;
    int stored = 0;
    for (uint32_t code = 0; code <= XCDriverVarsDeviceVEBOX::kCodeLast; ++code) {
        XCVSVariable* v = at(code);
        ASSERT_NE(nullptr, v);
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (store && store->getStoreCode() >= 0) {
            ++stored;
            EXPECT_TRUE(stdCodes.insert(store->getStoreCode()).second) << "record code twice: " << code;
        }
    }
    EXPECT_EQ(nullptr, table.getVariable(151));
    EXPECT_EQ(107, stored);
}

// Rows of each block and of the plain and N sets: name, aggregation, value
// decimals, display units factor and decimals, store type and code.
TEST_F(VeboxTable, RowsHaveTheirNameAggregationFormatsAndRecordCode) {
    struct Row {
        uint32_t code;
        const wchar_t* name;
        int32_t aggregation, decimals, factor, display, stdType, stdCode;
    };
    const Row rows[] = {
        {0, L"COSI", 132, 2, 0, 3, 0, 1033},          {6, L"NCOSI", 132, 2, 0, 3, 0, 1037},
        {3, L"CPI", 3, 3, 3, 1, 0x1000, 34},          {9, L"NCPI", 3, 3, 3, 1, 0x1000, 35},
        {5, L"VAI", 3, 3, 3, 1, 0x1000, 45},          {11, L"NVAI", 3, 3, 3, 1, 0, 1022},
        {17, L"VI31", 3, 2, 0, 2, 0x1000, 2},         {19, L"HZI", 3, 2, 0, 2, 0x5000, 44},
        {20, L"AI", 3, 8, 0, 1, 0xC000, -1},          {21, L"AELI", 3, 1, -3, 1, 0x1000, 1790},
        {22, L"COSMX", 133, 2, 0, 3, 0, 1133},        {31, L"NCPMX", 1, 3, 3, 1, 0x1000, 135},
        {33, L"NVAMX", 1, 3, 3, 1, 0, 1122},          {42, L"AMX", 1, 3, 0, 1, 0x1000, 108},
        {43, L"AELMX", 1, 1, -3, 1, 0x1000, 1840},    {44, L"COSMN", 132, 2, 0, 3, 0, 1233},
        {45, L"PFMN", 134, 2, 0, 3, 0, 242},          {49, L"VAMN", 2, 3, 3, 1, 0x1000, 245},
        {55, L"NVAMN", 2, 3, 3, 1, 0, 1222},          {62, L"VMN123", 2, 1, 0, 2, 0x1000, 203},
        {65, L"AELMN", 2, 3, -3, 1, 0x1000, 1890},    {66, L"DVI", 3, 52, 0, 1, 0xC000, -1},
        {67, L"DAI", 3, 1, 0, 1, 0x5000, 1012},       {73, L"ARM13V", 3, 1, 0, 1, 0x1000, 512},
        {74, L"ARM3A", 3, 1, 0, 1, 0x1000, 652},      {80, L"NCC1", 8, 0, 0, 0, 0x1000, 1750},
        {91, L"NCC12", 8, 0, 0, 0, 0x1000, 1761},     {92, L"AII", 3, 3, 0, 0, 0, 1774},
        {94, L"RP_ESCALEI", 7, 0, 0, 0, 0xC000, -1},  {98, L"DAMX", 1, 1, 0, 1, 0x5000, 1112},
        {104, L"ARM13VMX", 3, 1, 0, 1, 0x1000, 562},  {110, L"ARM13AMX", 3, 1, 0, 1, 0x1000, 712},
        {111, L"AIMX", 3, 3, 0, 0, 0, 1824},          {116, L"AIMN", 3, 3, 0, 0, 0, 1874},
        {120, L"A_ESCALEMN", 7, 0, 0, 0, 0xC000, -1}, {121, L"DO1", 7, 0, 0, 0, 0xC000, -1},
        {132, L"DO12", 7, 0, 0, 0, 0xC000, -1},       {133, L"ALARM", 7, 0, 0, 0, 0xC000, -1},
        {149, L"ALARM16", 7, 0, 0, 0, 0xC000, -1},    {150, L"STATE", 7, 0, 0, 0, 0xC000, -1},
    };
    for (const Row& r : rows) {
        XCVSVariable* v = at(r.code);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(std::wstring(r.name), v->getName().data()) << r.code;
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(XCVSValue::TypeDOUBLE, v->getValueInfo()->getType()) << r.code;
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation()) << r.code;
        EXPECT_EQ(r.decimals, v->getValueInfo()->getDecimals()) << r.code;
        EXPECT_EQ(r.factor, v->getDisplayUnitsFactor()) << r.code;
        EXPECT_EQ(r.display, v->getDisplayDecimals()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType == 0xC000) {
            EXPECT_TRUE(!store || store->getStoreCode() < 0) << r.code;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.code;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
    }
}

// The group format reaches a code's maximum and minimum, and only the
// three blocks: the leakage currents in milliamperes, the powers in kilo.
TEST_F(VeboxTable, GroupDisplayFormatReachesTheBlockPartners) {
    table.setGroupDisplayFormat(12, -3, 4);
    for (uint32_t code : {12u, 34u, 56u}) {
        EXPECT_EQ(-3, at(code)->getDisplayUnitsFactor()) << code;
        EXPECT_EQ(4, at(code)->getDisplayDecimals()) << code;
    }
    for (uint32_t code : {13u, 35u, 57u, 78u})
        EXPECT_EQ(0, at(code)->getDisplayUnitsFactor()) << code;
    // 500 keeps the value's own decimals.
    table.setGroupDisplayFormat(21, 500, 500);
    EXPECT_EQ(0, at(43)->getDisplayUnitsFactor());
    EXPECT_EQ(1, at(43)->getDisplayDecimals());
    EXPECT_EQ(3, at(65)->getDisplayDecimals());
}

TEST_F(VeboxTable, FlagsTemperatureUnitAndDescriptions) {
    struct FlagCase {
        uint32_t code;
        std::set<int> bits;
    };
    const FlagCase flags[] = {{0, {2, 4, 5, 6}},  {92, {2, 4, 5, 6}},  {93, {2, 4}},  {96, {2, 4}},
                              {97, {2, 4, 5, 6}}, {111, {2, 4, 5, 6}}, {112, {2, 4}}, {116, {2, 4, 5, 6}},
                              {117, {2, 4}},      {150, {2, 4}}};
    for (const FlagCase& f : flags)
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(f.bits.count(bit) == 1, at(f.code)->hasFlag(bit)) << f.code << " bit " << bit;

    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    EXPECT_GE(celsius, 500);
    for (uint32_t code : {92u, 111u, 116u})
        EXPECT_EQ(celsius, at(code)->getValueInfo()->getUnits()) << code;
    // A rebuild gives the same formats and the same single user unit.
    ASSERT_TRUE(table.rebuild());
    EXPECT_EQ(celsius, at(111)->getValueInfo()->getUnits());
    EXPECT_EQ(celsius, getUserUnitCode(XCWString(L"\u00B0C")));
    EXPECT_EQ(3, at(31)->getDisplayUnitsFactor());
    EXPECT_EQ(3, at(0)->getDisplayDecimals());

    EXPECT_EQ(veboxId(33014) + veboxLit(" -"), description(6));
    EXPECT_EQ(veboxId(157) + veboxLit(" ") + veboxId(155), description(14));
    EXPECT_EQ(veboxId(158) + veboxLit(" ") + veboxId(155) + veboxLit("1"), description(39));
    EXPECT_EQ(veboxId(159) + veboxLit(" ") + veboxId(153) + veboxId(154) + veboxId(155), description(62));
    EXPECT_EQ(veboxParam(814, 5), description(75));
    EXPECT_EQ(veboxParam(35466, 13), description(110));
    EXPECT_EQ(veboxParam(35461, 12), description(91));
    EXPECT_EQ(veboxId(35482), description(113));
}

// The outputs and alarms are described by the language texts 36735 and
// 36731 filled with their number. A text that holds other conversions or
// XML is data: its conversions stay as they stand and its characters are
// escaped, so it never reads memory or adds elements to the description.
class VeboxTableTexts : public StcFixture {};

TEST_F(VeboxTableTexts, OutputAndAlarmTextsAreFilledSafely) {
    const struct {
        const char* output;
        const char* alarm;
        std::string do3, alarm16;
    } cases[] = {
        {"Salida %d", "Alarma %02d", veboxLit("Salida 3"), veboxLit("Alarma 16")},
        {"%s%n%d", "<textId>IDS_00001</textId>", veboxLit("%s%n%d"),
         veboxLit("&lt;textId&gt;IDS_00001&lt;/textId&gt;")},
        {"IDS_00002 & %x", "%%%d%%", veboxLit("IDS_00002 &amp; 3"), veboxLit("%16%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string stc =
            make("vebox.stc", std::string("{\"entries\": [{\"id\": 36735, \"text\": \"") + c.output +
                                  "\"}, {\"id\": 36731, \"text\": \"" + c.alarm + "\"}]}");
        ASSERT_TRUE(loadLanguageTable(stc.c_str(), nullptr));
        XCDriverVarsDeviceVEBOX table;
        ASSERT_TRUE(table.createVariables());
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(XCDriverVarsDeviceVEBOX::kCodeDO1 + 2, info));
        EXPECT_EQ(c.do3, info.description ? info.description : "");
        ASSERT_TRUE(table.getVariableInfoWithRange(XCDriverVarsDeviceVEBOX::kCodeALARM1 + 15, info));
        EXPECT_EQ(c.alarm16, info.description ? info.description : "");
    }
}

} // namespace
