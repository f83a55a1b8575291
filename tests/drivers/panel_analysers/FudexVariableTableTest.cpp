#include <gtest/gtest.h>

#include <cfloat>

#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The FUDEX table: three blocks of 61 rows with both directions of active
// power, eight energies, demand of both directions, current and voltage
// harmonics to order 15.

namespace {

class FudexTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCDriverVarsDeviceFUDEX table;
};

TEST_F(FudexTable, HoldsItsCodesNamesAndStoreCodes) {
    EXPECT_EQ(325u, table.variableCount());
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
    } rows[] = {
        {L"VI1", 0, 0x1000, 4},        {L"VI12", 3, 0x1000, 0},
        {L"VMX12", 64, 0x1000, 100},   {L"VAI1", 10, 0x1000, 1009},
        {L"VAI", 13, 0, 45},           {L"VAMN", 135, 0, 245},
        {L"NVAI", 34, 0, 1022},        {L"NVAMX", 95, 0, 1122},
        {L"NIPI", 46, 0x1000, 27},     {L"NIPMX", 107, 0x1000, 127},
        {L"NIPMN", 168, 0x1000, 227},  {L"PFI1", 26, 0, 36},
        {L"NCOSMN", 173, 0, 1237},     {L"DAI1", 55, 0x5000, 1012},
        {L"HZMX", 119, 0x5000, 144},   {L"AII1", 60, 0, 1774},
        {L"AIMX1", 121, 0, 1824},      {L"AIMN1", 182, 0, 1874},
        {L"NVAE", 190, 0x1000, 1018},  {L"AEB", 191, -1, 0},
        {L"NVAEE", 206, -1, 0},        {L"MDI", 210, 0x1000, 820},
        {L"NMDI3", 217, 0x1000, 899},  {L"NMDMX", 222, -1, 0},
        {L"ARM1A1", 223, 0x1000, 650}, {L"ARM15A3", 267, 0x1000, 764},
        {L"ARM1V1", 268, 0x1000, 500}, {L"ARM15V3", 312, 0x1000, 614},
        {L"DO2", 314, -1, 0},          {L"ARMV3", 320, -1, 0},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.name;
        EXPECT_EQ(r.code, v->getCode()) << r.name;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType < 0) {
            EXPECT_EQ(nullptr, store) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.name;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.name;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.name;
    }
}

TEST_F(FudexTable, FlagsDecimalsUnitsAndRanges) {
    for (uint32_t code = 0; code <= XCDriverVarsDeviceFUDEX::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        const bool output = code == 313 || code == 314;
        EXPECT_EQ(output, v->hasFlag(3)) << code;
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        EXPECT_EQ(output ? 2u : 0u, info.enumValues.size()) << code;
        if (!output) {
            EXPECT_EQ(DBL_MAX, info.maximum) << code;
        }
    }
    EXPECT_TRUE(table.getVariable(200)->hasFlag(5)); // CEE
    EXPECT_FALSE(table.getVariable(200)->hasFlag(2));
    EXPECT_TRUE(table.getVariable(219)->hasFlag(2)); // NMDMX1
    EXPECT_FALSE(table.getVariable(219)->hasFlag(5));
    EXPECT_TRUE(table.getVariable(318)->hasFlag(7)); // ARMV1
    EXPECT_FALSE(table.getVariable(318)->hasFlag(2));
    EXPECT_EQ(1, table.getVariable(6)->getDisplayDecimals());   // AI1
    EXPECT_EQ(1, table.getVariable(0)->getDisplayDecimals());   // VI1
    EXPECT_EQ(2, table.getVariable(26)->getDisplayDecimals());  // PFI1
    EXPECT_EQ(1, table.getVariable(312)->getDisplayDecimals()); // ARM15V3
    EXPECT_EQ(128, table.getVariable(26)->getValueInfo()->getUnits());
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    EXPECT_GE(celsius, 500);
    for (uint32_t code : {60u, 121u, 182u})
        EXPECT_EQ(celsius, table.getVariable(code)->getValueInfo()->getUnits()) << code;
    VariableInfo info;
    EXPECT_FALSE(table.getVariableInfoWithRange(321, info));
}

} // namespace
