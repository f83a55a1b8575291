#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"
#include "drivers/filters/XCDriverVarsDeviceMAMON.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The MAMON and JOFOR tables against the filters' published lists: codes,
// names, record codes, formats, units, flags and descriptions.

namespace {

std::string filterId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
std::string filterLit(const char* s) {
    return std::string("<textStr>") + s + "</textStr>";
}

std::string filterDescription(XCDriverVars& table, uint32_t code) {
    VariableInfo info;
    EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
    return info.description ? info.description : "";
}

// Every code from 0 to last with a name of its own, and record codes used
// once; the count is the base's plus last + 1.
void expectFilterCodes(XCDriverVars& table, uint32_t last) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    EXPECT_EQ(standard.variableCount() + last + 1, table.variableCount());
    std::set<std::wstring> names;
    std::set<int32_t> stdCodes;
    for (uint32_t code = 0; code <= last; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
        if (XCVSStoreInfo* store = v->getStoreInfo())
            if (store->getStoreCode() >= 0) {
                EXPECT_TRUE(stdCodes.insert(store->getStoreCode()).second) << "record code twice: " << code;
            }
    }
}

struct FilterRowCase {
    uint32_t code;
    const wchar_t* name;
    int32_t unitsFactor, decimals, display, stdType, stdCode;
};

void expectFilterRows(XCDriverVars& table, const FilterRowCase* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FilterRowCase& r = rows[i];
        XCVSVariable* v = table.getVariable(r.code);
        ASSERT_NE(nullptr, v) << r.code;
        EXPECT_EQ(std::wstring(r.name), v->getName().data()) << r.code;
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(r.unitsFactor, v->getValueInfo()->getUnitsFactor()) << r.code;
        EXPECT_EQ(r.decimals, v->getValueInfo()->getDecimals()) << r.code;
        EXPECT_EQ(r.display, v->getDisplayDecimals()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType == 0xC000) {
            EXPECT_TRUE(!store || store->getStoreCode() < 0) << r.code;
            EXPECT_FALSE(v->hasFlag(2)) << r.code;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.code;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
        for (int bit : {2, 4, 5, 6})
            EXPECT_TRUE(v->hasFlag(bit)) << r.code << " bit " << bit;
    }
}

} // namespace

TEST(MamonTable, CodesRowsUnitsAndDescriptions) {
    XCDriverVarsDeviceMAMON table;
    ASSERT_TRUE(table.createVariables());
    expectFilterCodes(table, 131);
    const FilterRowCase rows[] = {
        {0, L"VI1N", 0, 1, 1, 0x1000, 4},        {5, L"AI3N", 0, 3, 1, 0x1000, 10},
        {6, L"AI1L", 0, 3, 1, 0x1000, 108},      {11, L"PFI3N", 0, 2, 2, 0, 40},
        {20, L"DAI3L", 0, 1, 1, 0x5000, 1114},   {21, L"HZIN", 0, 1, 1, 0x5000, 44},
        {22, L"API1N", 3, 3, 1, 0x1000, 12},     {33, L"RPI3L", 3, 3, 1, 0x1000, 124},
        {39, L"VAI3L", 3, 3, 1, 0, 1111},        {40, L"ARM1A1N", 0, 1, 1, 0x1000, 650},
        {43, L"ARM3A1N", 0, 1, 1, 0x1000, 651},  {78, L"ARM25A3N", 0, 1, 1, 0x1000, 762},
        {79, L"ARM1A1L", 0, 1, 1, 0x1000, 1650}, {117, L"ARM25A3L", 0, 1, 1, 0x1000, 1762},
        {118, L"AII1", 0, 3, 3, 0, 1774},        {119, L"AII2", 0, 3, 3, 0, 1775},
        {120, L"STMSG", 0, 0, 0, 0xC000, -1},    {127, L"SERIAL", 0, 0, 0, 0xC000, -1},
        {131, L"NUMMAMON", 0, 0, 0, 0xC000, -1},
    };
    expectFilterRows(table, rows, sizeof rows / sizeof rows[0]);
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), table.getVariable(119)->getValueInfo()->getUnits());
    EXPECT_EQ(filterId(157) + filterLit(" ") + filterId(35652) + filterLit(" ") + filterId(153),
              filterDescription(table, 0));
    EXPECT_EQ(filterId(35649) + filterLit(" ") + filterId(155), filterDescription(table, 8));
    EXPECT_EQ("<textParams>" + filterId(814) + "<paramInteger>3</paramInteger></textParams>" +
                  filterLit(" ") + filterId(35651) + filterLit(" ") + filterId(154),
              filterDescription(table, 83));

    // A table built again is the same.
    const size_t count = table.variableCount();
    ASSERT_TRUE(table.rebuild());
    EXPECT_EQ(count, table.variableCount());
    EXPECT_EQ(std::wstring(L"ARM3A1N"), table.getVariable(43)->getName().data());
}

TEST(JoforTable, CodesRowsUnitsAndDescriptions) {
    XCDriverVarsDeviceJOFOR table;
    ASSERT_TRUE(table.createVariables());
    expectFilterCodes(table, 146);
    const FilterRowCase rows[] = {
        {3, L"VI12N", 0, 1, 1, 0x1000, 0},         {9, L"AINN", 0, 3, 1, 0x1000, 11},
        {12, L"AI3L", 0, 3, 1, 0x1000, 110},       {13, L"AINL", 0, 3, 1, 0x1000, 111},
        {17, L"AFINN", 0, 3, 3, 0x1000, 211},      {32, L"DVI3N", 0, 1, 1, 0x5000, 54},
        {34, L"USEI1N", 0, 1, 1, 0x1000, 331},     {37, L"API1N", 3, 3, 2, 0x1000, 12},
        {54, L"VAI3L", 3, 3, 2, 0, 1111},          {55, L"ARM1A1N", 0, 1, 1, 0x1000, 650},
        {56, L"ARM3A1N", 0, 1, 1, 0x1000, 651},    {68, L"ARM1A2N", 0, 1, 1, 0x1000, 700},
        {132, L"ARM25A3L", 0, 1, 1, 0x1000, 1762}, {133, L"AII0", 0, 3, 3, 0, 1774},
        {140, L"AII7", 0, 3, 3, 0, 1781},          {141, L"ALARMHIMSG", 0, 0, 0, 0xC000, -1},
        {145, L"STATE", 0, 0, 0, 0xC000, -1},      {146, L"SERIAL", 0, 0, 0, 0xC000, -1},
    };
    expectFilterRows(table, rows, sizeof rows / sizeof rows[0]);
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), table.getVariable(133)->getValueInfo()->getUnits());
    EXPECT_EQ(filterId(157) + filterLit(" ") + filterId(929), filterDescription(table, 3));
    EXPECT_EQ(filterId(35650) + filterLit(" ") + filterId(38610), filterDescription(table, 9));
    EXPECT_EQ(filterLit("%") + filterId(34208) + filterLit(" ") + filterId(153),
              filterDescription(table, 34));
    EXPECT_EQ(filterId(32750) + filterLit(" NTC3"), filterDescription(table, 136));
}
