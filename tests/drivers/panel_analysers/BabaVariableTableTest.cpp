#include <gtest/gtest.h>

#include <cfloat>

#include "drivers/panel_analysers/XCDriverVarsDeviceBABA.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

class BabaTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCVSVariable* named(const wchar_t* name) {
        XCVSVariable* v = table.findVariableByName(name);
        EXPECT_NE(nullptr, v);
        return v;
    }
    XCDriverVarsDeviceBABA table;
};

TEST_F(BabaTable, HoldsItsCodesNamesAndStoreCodes) {
    EXPECT_EQ(201u, table.variableCount());
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdCode; // -1: not stored
    } rows[] = {{L"VI1", 0, 4},        {L"VMX1", 42, 104},     {L"VMN12", 87, 200},   {L"VAI", 12, 45},
                {L"VAMX", 54, 145},    {L"VAMN", 96, 245},     {L"VAI1", 9, -1},      {L"API", 16, -1},
                {L"AELMX", 79, 1840},  {L"AIMX1", 81, 1824},   {L"AIMN3", 125, 1876}, {L"AE", 126, 46},
                {L"IEE", 134, -1},     {L"MDI", 138, 820},     {L"MDMX", 142, -1},    {L"ARM1A1", 143, 650},
                {L"ARM2A1", 146, 651}, {L"ARM15A3", 187, 764}, {L"DO2", 193, -1},     {L"ARMA3", 196, -1}};
    for (const auto& r : rows) {
        XCVSVariable* v = named(r.name);
        if (!v)
            continue;
        EXPECT_EQ(r.code, v->getCode()) << r.name;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdCode < 0) {
            EXPECT_EQ(nullptr, store) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.name;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.name;
    }
}

TEST_F(BabaTable, FlagsRangesAndEnumerations) {
    EXPECT_TRUE(named(L"DO1")->hasFlag(3));
    EXPECT_FALSE(named(L"DI1")->hasFlag(3));
    EXPECT_FALSE(named(L"DI1")->hasFlag(5));
    EXPECT_TRUE(named(L"AEB")->hasFlag(5));
    EXPECT_FALSE(named(L"AEB")->hasFlag(2));
    EXPECT_TRUE(named(L"ARMA1")->hasFlag(7));
    EXPECT_FALSE(named(L"ARMA1")->hasFlag(2));
    VariableInfo info;
    ASSERT_TRUE(table.getVariableInfoWithRange(188, info));
    ASSERT_EQ(2u, info.enumValues.size());
    EXPECT_EQ(1, info.enumValues[1]);
    ASSERT_TRUE(table.getVariableInfoWithRange(0, info));
    EXPECT_TRUE(info.enumValues.empty());
    EXPECT_EQ(DBL_MAX, info.maximum);
    EXPECT_FALSE(table.getVariableInfoWithRange(197, info));
    // A second run adds nothing.
    EXPECT_TRUE(table.createVariables());
    EXPECT_EQ(201u, table.variableCount());
}

} // namespace
