#include <gtest/gtest.h>

#include <cfloat>

#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The FIJUK table: the BABA rows without earth leakage, analog and digital
// inputs, so every later code moves down, and the harmonics to order 31.

namespace {

class FijukTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCDriverVarsDeviceFIJUK table;
};

TEST_F(FijukTable, HoldsItsCodesNamesAndStoreCodes) {
    EXPECT_EQ(233u, table.variableCount());
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
    } rows[] = {
        {L"VI1", 0, 0x1000, 4},         {L"COSI", 37, 0, 1033},
        {L"VMX1", 38, 0x1000, 104},     {L"COSMX", 75, 0, 1133},
        {L"VMN1", 76, 0x1000, 204},     {L"ANMN", 112, 0x1000, 259},
        {L"VAI", 12, 0x1000, 45},       {L"VAMX", 50, 0x1000, 145},
        {L"VAMN", 88, 0x1000, 245},     {L"VAI1", 9, -1, 0},
        {L"AE", 114, 0x1000, 46},       {L"IEE", 122, -1, 0},
        {L"MDI1", 123, 0x1000, 817},    {L"MDI", 126, 0x1000, 820},
        {L"MDMX", 130, -1, 0},          {L"ARM1A1", 131, 0x1000, 650},
        {L"ARM15A3", 175, 0x1000, 764}, {L"ARM20A1", 188, 0x1000, 669},
        {L"ARM31A3", 223, 0x1000, 780}, {L"DO1", 224, -1, 0},
        {L"ARMA3", 228, -1, 0},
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
    for (const wchar_t* absent : {L"AELI", L"AELMX", L"AII1", L"AIMN3", L"DI1", L"DI4"})
        EXPECT_EQ(nullptr, table.findVariableByName(absent)) << absent;
}

TEST_F(FijukTable, OnlyTheOutputsAreForceableAndTwoState) {
    for (uint32_t code = 0; code <= XCDriverVarsDeviceFIJUK::kLastCode; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        const bool output = code == 224 || code == 225;
        EXPECT_EQ(output, v->hasFlag(3)) << code;
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
        EXPECT_EQ(output ? 2u : 0u, info.enumValues.size()) << code;
        if (!output) {
            EXPECT_EQ(DBL_MAX, info.maximum) << code;
        }
    }
    EXPECT_TRUE(table.getVariable(120)->hasFlag(5)); // AEE
    EXPECT_FALSE(table.getVariable(120)->hasFlag(2));
    EXPECT_TRUE(table.getVariable(127)->hasFlag(2)); // MDMX1
    EXPECT_FALSE(table.getVariable(127)->hasFlag(5));
    EXPECT_TRUE(table.getVariable(226)->hasFlag(7)); // ARMA1
    EXPECT_FALSE(table.getVariable(226)->hasFlag(2));
    // Currents and powers show one decimal, voltages and power factors their own.
    EXPECT_EQ(1, table.getVariable(6)->getDisplayDecimals());
    EXPECT_EQ(1, table.getVariable(200)->getDisplayDecimals());
    EXPECT_EQ(2, table.getVariable(25)->getDisplayDecimals());
    VariableInfo info;
    EXPECT_FALSE(table.getVariableInfoWithRange(229, info));
}

} // namespace
