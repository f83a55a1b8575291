#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The tables of the FABIX H, O and U indicators: the fields their history
// files keep, the forceable alarm variables and what the force pages offer.

namespace {

uint64_t fabixTableFlags(XCDriverVars& table, const wchar_t* name) {
    uint64_t out = 0;
    table.findVariableByName(name)->getFlags(out);
    return out;
}

uint64_t fabixTableBits(std::initializer_list<int> bits) {
    uint64_t out = 0;
    for (int b : bits)
        out |= uint64_t(1) << b;
    return out;
}

struct FabixTableCase {
    const char* type;
    std::unique_ptr<XCDriverVars> (*make)();
    uint32_t codes; // the model's own, from 0
    // Stored variables: name, code, field type, field id.
    std::vector<std::tuple<const wchar_t*, uint32_t, int32_t, int32_t>> stored;
    std::vector<const wchar_t*> notStored;
    const wchar_t* led;
    const wchar_t* alarmType;
    const wchar_t* lastLedOff;
};

template <class Table> std::unique_ptr<XCDriverVars> fabixTable() {
    return std::unique_ptr<XCDriverVars>(new Table());
}

} // namespace

TEST(FabixVariableTables, StoredFieldsFlagsAndChoices) {
    const FabixTableCase cases[] = {
        {"H",
         &fabixTable<XCDriverVarsDeviceFABIXH>,
         32,
         {{L"CONTROL", 3, -8, 1}, {L"MERAW", 4, -8, 2}},
         {L"DSPI", L"TIME", L"ST1_15", L"ALARMSTATE4"},
         L"ALARMLED2",
         L"ALARMTYPE4",
         L"CANLEDOFF4"},
        {"O",
         &fabixTable<XCDriverVarsDeviceFABIXO>,
         33,
         {{L"AUX", 4, -8, 1}, {L"CONTROL", 3, -8, 2}, {L"CNT1", 5, -2, 3}, {L"CNT2", 6, -2, 4}},
         {L"DSPMX", L"RESET", L"STARTSTOP", L"ST1_5"},
         L"ALARMLED3",
         L"ALARMTYPE1",
         L"CANLEDOFF3"},
        {"U",
         &fabixTable<XCDriverVarsDeviceFABIXU>,
         36,
         {{L"CONTROL", 3, -8, 1},
          {L"MERAW", 4, -8, 2},
          {L"ADC", 6, -8, 3},
          {L"TEMPERATURE", 7, -8, 4},
          {L"EMF", 8, -8, 5},
          {L"RESISTANCE", 9, -8, 6}},
         {L"TIME", L"DSPMN"},
         L"ALARMLED4",
         L"ALARMTYPE2",
         L"CANLEDOFF4"},
    };
    for (const FabixTableCase& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<XCDriverVars> table = c.make();
        ASSERT_TRUE(table->createVariables());
        const XCVSVariable* last = table->findVariableByName(c.lastLedOff);
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(c.codes - 1, last->getCode());
        EXPECT_EQ(0u, fabixTableFlags(*table, c.lastLedOff));
        for (const auto& s : c.stored) {
            XCVSVariable* v = table->findVariableByName(std::get<0>(s));
            ASSERT_NE(nullptr, v);
            EXPECT_EQ(std::get<1>(s), v->getCode());
            ASSERT_NE(nullptr, v->getStoreInfo());
            EXPECT_EQ(std::get<2>(s), v->getStoreInfo()->getStoreType());
            EXPECT_EQ(std::get<3>(s), v->getStoreInfo()->getStoreCode());
            EXPECT_EQ(fabixTableBits({2, 4, 5, 6}), fabixTableFlags(*table, std::get<0>(s)));
        }
        for (const wchar_t* name : c.notStored) {
            XCVSVariable* v = table->findVariableByName(name);
            ASSERT_NE(nullptr, v);
            EXPECT_EQ(nullptr, v->getStoreInfo());
            EXPECT_EQ(fabixTableBits({2, 4}), fabixTableFlags(*table, name));
        }
        EXPECT_EQ(fabixTableBits({2, 3, 4}), fabixTableFlags(*table, c.led));
        EXPECT_EQ(fabixTableBits({2, 3, 4}), fabixTableFlags(*table, c.alarmType));

        VariableInfo led, type, plain;
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(c.led)->getCode(), led));
        ASSERT_EQ(1u, led.enumValues.size());
        EXPECT_EQ(0, led.enumValues[0]);
        EXPECT_NE(std::string::npos, std::string(led.enumTexts[0].data()).find("39059"));
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(c.alarmType)->getCode(), type));
        ASSERT_EQ(2u, type.enumValues.size());
        EXPECT_EQ(4, type.enumValues[0]);
        EXPECT_EQ(5, type.enumValues[1]);
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(L"DSPI")->getCode(), plain));
        EXPECT_TRUE(plain.enumValues.empty());
        EXPECT_EQ(0.0, plain.minimum);
        EXPECT_EQ(DBL_MAX, plain.maximum);
    }
}
