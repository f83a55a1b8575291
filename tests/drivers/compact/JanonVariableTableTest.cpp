#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "drivers/compact/XCDriverVarsDeviceJANON.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

// The JANON table: the slot texts of the expansion-slot variables, the
// plain-coded angles and counter resets, the ranges and enumerations, and
// the builders' groups under the codes the description feeds.

namespace {

DriverConfigRecord janonTableDescription() {
    DriverConfigRecord record;
    record.driverName = XCString("JANON");
    return record;
}

class JanonTable : public ::testing::Test {
protected:
    JanonTable() : table(janonTableDescription()) {}
    void SetUp() override { ASSERT_TRUE(table.createVariables()); }
    std::string descriptionOf(const wchar_t* name) {
        XCVSVariable* v = table.findVariableByName(name);
        const XCVSUseInfo* use = v ? v->getUseInfoConst() : nullptr;
        return use ? std::string(use->getText().data()) : "(none)";
    }
    XCDriverVarsDeviceJANON table;
};

} // namespace

// Outputs, modes, alarms, inputs, counters and analog values of a slot say
// which slot; the base unit's do not.
TEST_F(JanonTable, SlotVariablesNameTheirSlot) {
    const struct {
        const wchar_t* name;
        int slot;
    } cases[] = {{L"DO1", 0},  {L"DO2", 0},     {L"DO3", 1},         {L"DO6", 1},     {L"DO7", 2},
                 {L"DO10", 2}, {L"DO5MODE", 1}, {L"ALARMSTATE8", 2}, {L"DI4", 1},     {L"DI5", 2},
                 {L"C8", 2},   {L"AII1", 1},    {L"AOI8", 2},        {L"DI2MODE", 1}, {L"ALARMSTATE1", 0}};
    for (const auto& c : cases) {
        const std::string text = descriptionOf(c.name);
        const size_t module = text.find("IDS_34868");
        EXPECT_EQ(c.slot != 0, module != std::string::npos) << text;
        if (c.slot != 0) {
            EXPECT_NE(std::string::npos,
                      text.find("<paramInteger>" + std::to_string(c.slot) + "</paramInteger>", module))
                << text;
            EXPECT_NE(std::string::npos, text.find("<textStr> (</textStr>")) << text;
        }
    }
}

// The angles and counter resets under the plain codes 0 to 13: the resets
// are forceable bytes naming their counter and its slot.
TEST_F(JanonTable, PlainCodedAnglesAndCounterResets) {
    XCVSVariable* angle = table.getVariable(0);
    ASSERT_TRUE(angle);
    EXPECT_EQ(L"ANGLEVI1", std::wstring(angle->getName().data()));
    EXPECT_EQ(L"ANGLETHETAVI3", std::wstring(table.getVariable(5)->getName().data()));
    EXPECT_FALSE(angle->getStoreInfo());
    const struct {
        uint32_t code;
        const wchar_t* name;
        int slot;
    } resets[] = {{6, L"RESET_COUNTER_1", 1},
                  {9, L"RESET_COUNTER_4", 1},
                  {11, L"RESET_COUNTER_6", 2},
                  {13, L"RESET_COUNTER_8", 2}};
    for (const auto& r : resets) {
        XCVSVariable* v = table.getVariable(r.code);
        ASSERT_TRUE(v) << r.code;
        EXPECT_EQ(r.name, std::wstring(v->getName().data()));
        EXPECT_TRUE(v->isForceable());
        ASSERT_TRUE(v->getValueInfoConst());
        EXPECT_EQ(XCVSValue::TypeBYTE, v->getValueInfoConst()->getType());
        const std::string text = v->getUseInfoConst()->getText().data();
        EXPECT_NE(std::string::npos, text.find("IDS_35013")) << text;
        const std::string number = " " + std::to_string(r.code - 5) + " (";
        EXPECT_NE(std::string::npos, text.find("<textStr>" + number + "</textStr>")) << text;
        EXPECT_NE(std::string::npos, text.find("<paramInteger>" + std::to_string(r.slot) + "</paramInteger>"))
            << text;
    }
}

// Outputs choose between off and on; the ratios lie between 0 and 100;
// anything else up to DBL_MAX.
TEST_F(JanonTable, RangesAndEnumerations) {
    VariableInfo output;
    ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(L"DO4")->getCode(), output));
    ASSERT_EQ(2u, output.enumValues.size());
    EXPECT_EQ(0, output.enumValues[0]);
    EXPECT_EQ(1, output.enumValues[1]);
    EXPECT_NE(std::string::npos, std::string(output.enumTexts[0].data()).find("IDS_00607"));
    EXPECT_NE(std::string::npos, std::string(output.enumTexts[1].data()).find("IDS_00608"));
    for (const wchar_t* ratio : {L"RCOSTT1", L"NRKGCO2T4"}) {
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(ratio)->getCode(), info));
        EXPECT_EQ(0.0, info.minimum);
        EXPECT_EQ(100.0, info.maximum);
    }
    VariableInfo power;
    ASSERT_TRUE(table.getVariableInfoWithRange(table.findVariableByName(L"API")->getCode(), power));
    EXPECT_EQ(DBL_MAX, power.maximum);
}

// The builders' groups: the active energies of every phase, sign, tariff
// and reading (120), four tariffs of demand, the harmonic orders 1 to 40.
TEST_F(JanonTable, BuilderGroupsUnderTheirCodes) {
    int activeEnergies = 0;
    for (auto it = table.begin(); it != table.end(); ++it)
        if (isStructuredCode(it->first) && variableCodeFamily(it->first) == 20)
            ++activeEnergies;
    EXPECT_EQ(120, activeEnergies);
    const uint32_t codes[] = {
        packStructuredCode(1, 4, 4, 0, 0, 0, 0, 35),  packStructuredCode(2, 1, 1, 0, 0, 0, 0, 39),
        packStructuredCode(0, 3, 0, 0, 0, 0, 40, 17), packStructuredCode(0, 1, 0, 0, 0, 0, 0, 18),
        packStructuredCode(0, 0, 4, 0, 1, 0, 0, 30),  packStructuredCode(0, 0, 0, 0, 0, 0, 8, 43)};
    for (uint32_t code : codes)
        EXPECT_TRUE(table.getVariable(code)) << std::hex << code;
}
