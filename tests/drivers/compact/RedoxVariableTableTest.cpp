#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The REDOX table: codes 0 to 584 without gaps, the eight reactive-demand
// variables of the shared builders, their store codes, units and ranges.

namespace {

class RedoxTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    XCDriverVarsDeviceREDOX table;
};

} // namespace

TEST_F(RedoxTable, CodesNamesAndStoreCodes) {
    for (uint32_t code = 0; code <= XCDriverVarsDeviceREDOX::kLastCode; ++code)
        EXPECT_NE(nullptr, table.getVariable(code)) << code;
    for (const wchar_t* name :
         {L"MDIPI", L"NMDIPI", L"MDIPMX", L"NMDIPMX", L"MDCPI", L"NMDCPI", L"MDCPMX", L"NMDCPMX"})
        EXPECT_NE(nullptr, table.findVariableByName(name));
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t stdType; // -1: not stored
        int32_t stdCode;
        int32_t unit;
    } rows[] = {
        {L"VI1", 0, 0x1000, 4, 1},          {L"VMX1", 65, 0x1000, 104, 1},
        {L"VMN12", 133, 0x1000, 200, 1},    {L"APMX", 77, 0x1000, 118, 4},
        {L"NPFI1", 49, 0, 37, 128},         {L"VAI", 24, 0x1000, 45, 3},
        {L"VAI1", 21, 0x1000, 1009, 3},     {L"NVAI", 48, 0x1000, 1022, 3},
        {L"COSMN", 162, 0, 1233, 128},      {L"HZI", 57, 0x5000, 44, 8},
        {L"DAMN3", 194, 0x5000, 1214, 9},   {L"MDAPI", 195, 0x1000, 968, 4},
        {L"MDAPMX", 203, -1, 0, 4},         {L"AE", 211, 0x8000, 2072, 10},
        {L"AEB", 224, -1, 0, 10},           {L"AEE", 237, -1, 0, 10},
        {L"AET1", 250, 0x8000, 2000, 10},   {L"NAET3E", 360, -1, 0, 10},
        {L"TIMET3E", 366, -1, 0, 16},       {L"COSTT2", 294, 0x7000, 3910, 14},
        {L"NVAET3", 337, 0x8000, 2023, 15}, {L"ARM1V1", 367, 0x1000, 500, 1},
        {L"ARM31A3", 552, 0x1000, 780, 9},  {L"ARMV1", 553, -1, 0, 9},
        {L"QUADRANT", 567, -1, 0, 0},       {L"RCOSTT1", 570, -1, 0, 0},
        {L"RSTTIME", 584, -1, 0, 0},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.code;
        EXPECT_EQ(r.code, v->getCode());
        EXPECT_EQ(r.unit, v->getValueInfo()->getUnits()) << r.code;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType < 0) {
            EXPECT_EQ(nullptr, store) << r.code;
            continue;
        }
        ASSERT_NE(nullptr, store) << r.code;
        EXPECT_EQ(r.stdType, store->getStoreType()) << r.code;
        EXPECT_EQ(r.stdCode, store->getStoreCode()) << r.code;
    }
    EXPECT_EQ(XCVSValue::TypeBYTE, table.findVariableByName(L"DO4")->getValueInfo()->getType());
    EXPECT_TRUE(table.findVariableByName(L"RCOSTT3")->isForceable());
    EXPECT_FALSE(table.findVariableByName(L"QUADRANT")->isForceable());
}

TEST_F(RedoxTable, Ranges) {
    const struct {
        uint32_t code;
        std::vector<int32_t> states;
        double maximum;
    } cases[] = {{563, {0, 1}, 0},  {567, {}, 4.0}, {570, {}, 1.9999},
                 {581, {}, 1.9999}, {583, {1}, 0},  {0, {}, DBL_MAX}};
    for (const auto& c : cases) {
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(c.code, info)) << c.code;
        EXPECT_EQ(c.states, info.enumValues) << c.code;
        if (c.states.empty()) {
            EXPECT_DOUBLE_EQ(0.0, info.minimum) << c.code;
            EXPECT_DOUBLE_EQ(c.maximum, info.maximum) << c.code;
        }
    }
    VariableInfo info;
    EXPECT_FALSE(table.getVariableInfoWithRange(0x7000, info));
}
