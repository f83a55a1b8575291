#include <gtest/gtest.h>

#include <cfloat>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "drivers/compact/XCDriverVarsDeviceREDOX.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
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

// The unit set-up: each entry reaches its quantities in the three kinds and
// its plain codes; the "D", "HZ", "PF" and "ARM" entries take only the
// decimals; an entry without decimals keeps the variables' own.
TEST(RedoxUnits, EntriesReachTheirVariables) {
    const DriverTypeRegistration* type = modelRegistry().byName("REDOX");
    ASSERT_TRUE(type && type->device.create);
    std::unique_ptr<XCDriver> d(type->device.create(type->device.variant));
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    for (const wchar_t* name : {L"V", L"CP-IP", L"PF", L"TIME", L"ARM"}) {
        XmlNode* unit = root->addChild(L"unit");
        unit->setChildText(L"name", name);
        unit->setChildText(L"factor", L"6");
        if (std::wcscmp(name, L"TIME") != 0)
            unit->setChildText(L"decimals", L"2");
    }
    const int timeDecimals = d->findVariable(L"TIMET2B")->getDisplayDecimals();
    d->applyUnits(root);
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } cases[] = {{L"VMN31", 6, 2},
                 {L"ARM1V3", 6, 2},
                 {L"NCPMX", 6, 2},
                 {L"NMDCPMX", 6, 2},
                 {L"PFMN2", 0, 2},
                 {L"ARM7A2", 0, 2},
                 {L"TIMET2B", 6, timeDecimals}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.factor, d->findVariable(c.name)->getDisplayUnitsFactor()) << c.factor;
        EXPECT_EQ(c.decimals, d->findVariable(c.name)->getDisplayDecimals()) << c.decimals;
    }
    // No "A" entry: the currents keep their format.
    EXPECT_NE(2, d->findVariable(L"AI1")->getDisplayDecimals());
}
