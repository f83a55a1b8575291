/*
 * Builds each variable table on its own, with no device or connection, and compares what lookups
 * return with literal rows. The H, O and U tables share one test that runs the same checks over a
 * list of cases, while the P table has its own test with a row per sampled variable. Both tests
 * call createVariables first, then look variables up by name or code and read their flags, store
 * info and value info. The expected codes, field ids and flag bits are written out here rather
 * than taken from the tables, so renumbering a checked variable makes a test fail.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The tables of the FABIX H, O and U indicators: the fields their history
// files keep, the forceable alarm variables and what the force pages offer.

namespace {

// The lookup result is used directly, so the name must exist in a table whose variables are
// already created. Flags come back through an out parameter as one 64-bit mask.
uint64_t fabixTableFlags(XCDriverVars& table, const wchar_t* name) {
    uint64_t out = 0;
    table.findVariableByName(name)->getFlags(out);
    return out;
}

// Turns bit positions into a mask, so {2, 4} gives 4 + 16 = 20 and {2, 4, 5, 6} gives 116.
// Positions must lie between 0 and 63, an empty list gives 0 and a repeated bit changes nothing.
uint64_t fabixTableBits(std::initializer_list<int> bits) {
    uint64_t out = 0;
    for (int b : bits)
        out |= uint64_t(1) << b;
    return out;
}

struct FabixTableCase {
    const char* type;
    std::unique_ptr<XCDriverVars> (*make)();
    // Codes start at 0, so the highest one is this count less one: 32 for H means that CANLEDOFF4
    // has code 31.
    uint32_t codes; // the model's own, from 0
    // Stored variables: name, code, field type, field id.
    std::vector<std::tuple<const wchar_t*, uint32_t, int32_t, int32_t>> stored;
    // Only samples: each must exist, have no store info and carry exactly bits 2 and 4.
    std::vector<const wchar_t*> notStored;
    const wchar_t* led;
    const wchar_t* alarmType;
    const wchar_t* lastLedOff;
};

// Gives every table type a factory with the same signature, so that the case array can hold plain
// function pointers. Table must derive from XCDriverVars and be default constructible.
template <class Table> std::unique_ptr<XCDriverVars> fabixTable() {
    return std::unique_ptr<XCDriverVars>(new Table());
}

} // namespace

// Field ids are checked apart from codes because they need not follow the same order: in O, AUX
// has code 4 and field 1, while CONTROL has code 3 and field 2.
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
        // A fresh table per case, owned by this pass of the loop. A failed ASSERT leaves the whole
        // test, so later cases do not run then.
        std::unique_ptr<XCDriverVars> table = c.make();
        ASSERT_TRUE(table->createVariables());
        const XCVSVariable* last = table->findVariableByName(c.lastLedOff);
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(c.codes - 1, last->getCode());
        // Zero means no flag at all, not even bits 2 and 4 that the unstored samples have.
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
        // Bit 3 is what sets the forceable variables apart from the unstored samples, which have
        // only bits 2 and 4.
        EXPECT_EQ(fabixTableBits({2, 3, 4}), fabixTableFlags(*table, c.led));
        EXPECT_EQ(fabixTableBits({2, 3, 4}), fabixTableFlags(*table, c.alarmType));

        VariableInfo led, type, plain;
        // The range lookup goes by code, so the name is resolved to its code first.
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(c.led)->getCode(), led));
        ASSERT_EQ(1u, led.enumValues.size());
        EXPECT_EQ(0, led.enumValues[0]);
        // Matches just a part of the text, so its other wording may change freely.
        EXPECT_NE(std::string::npos, std::string(led.enumTexts[0].data()).find("39059"));
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(c.alarmType)->getCode(), type));
        ASSERT_EQ(2u, type.enumValues.size());
        EXPECT_EQ(4, type.enumValues[0]);
        EXPECT_EQ(5, type.enumValues[1]);
        ASSERT_TRUE(table->getVariableInfoWithRange(table->findVariableByName(L"DSPI")->getCode(), plain));
        // Without listed choices the numeric range applies, here from 0 up to the largest double.
        EXPECT_TRUE(plain.enumValues.empty());
        EXPECT_EQ(0.0, plain.minimum);
        EXPECT_EQ(DBL_MAX, plain.maximum);
    }
}

// The P table: the stored fields its records keep, the counters' period
// readings (first and last of a period, never stored, for reports and
// tables only), the resets that are only forced, the alarm types' choices,
// and the codes the table leaves out.
TEST(FabixVariableTables, PowerIndicatorTable) {
    XCDriverVarsDeviceFABIXP table;
    ASSERT_TRUE(table.createVariables());
    const uint64_t stored = fabixTableBits({2, 4, 5, 6});
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t aggregation;
        int32_t unitsFactor;
        // In the sampled rows from CONTROL to NRE the id is the code less 2, as in AE with 40 and
        // 38. IE_CE breaks that pattern with code 57 and id 43, so an id can't be computed from
        // the code.
        int32_t fieldId; // 0: not stored
        uint64_t flags;
    } rows[] = {
        {L"DSPMN", 2, AggregationAverage, 0, 0, fabixTableBits({2, 4})},
        {L"CONTROL", 3, AggregationAverage, 0, 1, stored},
        {L"VMN", 6, AggregationMin, 0, 4, stored},
        {L"PFMX", 20, AggregationPfMax, 0, 18, stored},
        {L"FSI", 25, AggregationAverage, 0, 23, stored},
        {L"HZI", 28, AggregationAverage, 0, 26, stored},
        {L"HZAVGMN", 39, AggregationMin, 0, 37, stored},
        {L"AE", 40, AggregationDifferential, 3, 38, stored},
        {L"NRE", 43, AggregationDifferential, 3, 41, stored},
        {L"AEB", 46, AggregationFirst, 3, 0, fabixTableBits({5, 6})},
        {L"NREB", 49, AggregationFirst, 3, 0, fabixTableBits({5, 6})},
        {L"AEE", 52, AggregationLast, 3, 0, fabixTableBits({5, 6})},
        {L"NAEE", 53, AggregationLast, 3, 0, fabixTableBits({5, 6})},
        {L"IE_CE", 57, AggregationLast, 3, 43, stored},
        {L"TIME", 58, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"ST1_9", 64, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"AO", 65, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"ST1_15", 69, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"ST2_AE_NAE", 73, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"ALARMSTATE4", 77, AggregationLast, 0, 0, fabixTableBits({2, 4})},
        {L"ALARMTYPE1", 78, AggregationLast, 0, 0, fabixTableBits({2, 3, 4})},
        {L"RST_AE", 82, AggregationLast, 0, 0, fabixTableBits({3})},
        {L"RST_RE", 83, AggregationLast, 0, 0, fabixTableBits({3})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        XCVSVariable* v = table.findVariableByName(r.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(r.code, v->getCode());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation());
        EXPECT_EQ(r.unitsFactor, v->getValueInfo()->getUnitsFactor());
        EXPECT_EQ(r.flags, fabixTableFlags(table, r.name));
        // Rows without a field must have no store info, and the loop moves on before the checks
        // below that read it.
        if (r.fieldId == 0) {
            EXPECT_EQ(nullptr, v->getStoreInfo());
            continue;
        }
        ASSERT_NE(nullptr, v->getStoreInfo());
        EXPECT_EQ(-8, v->getStoreInfo()->getStoreType());
        EXPECT_EQ(r.fieldId, v->getStoreInfo()->getStoreCode());
    }
    // These codes are gaps or the end of the numbering: NREB has 49 and AEE has 52, with 50 and 51
    // unused between them, and 84 follows RST_RE at 83.
    for (uint32_t absent : {44u, 45u, 50u, 51u, 84u})
        EXPECT_EQ(nullptr, table.findVariable(absent)) << absent;

    VariableInfo type, plain;
    // Code 81 lies in the alarm type group, after ALARMTYPE1 at 78 and just before RST_AE at 82.
    ASSERT_TRUE(table.getVariableInfoWithRange(81, type));
    ASSERT_EQ(2u, type.enumValues.size());
    EXPECT_EQ(4, type.enumValues[0]);
    EXPECT_EQ(5, type.enumValues[1]);
    // RST_AE can be forced but offers no list of choices, so being forceable does not by itself
    // imply one.
    ASSERT_TRUE(table.getVariableInfoWithRange(82, plain));
    EXPECT_TRUE(plain.enumValues.empty());
    EXPECT_EQ(0.0, plain.minimum);
    EXPECT_EQ(DBL_MAX, plain.maximum);
}
