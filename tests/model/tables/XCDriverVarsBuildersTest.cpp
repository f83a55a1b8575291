/*
 * Runs the builder methods of XCDriverVarsDevice and compares the variables they leave in the
 * table with expected names, codes, store columns, flags, units and descriptions. A test usually
 * starts from an empty table, calls builders with bit masks that select value types, phases and
 * balances, and then looks variables up by name or compares lists of names and rows. Other tests
 * cover refused and repeated calls, ranges that get clamped, and store columns that several
 * variables of one table share.
 */
#include "model/tables/XCDriverVarsDevice.h"

#include "support/TableDump.h"
#include "model/tables/TableTestSupport.h"
#include "model/tables/packVariableCode.h"
#include "foundation/sys/StdRuntimeException.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

const int32_t kDouble = XCVSValue::TypeDOUBLE;
const int32_t kByte = XCVSValue::TypeBYTE;
// It has to differ from -1, because -1 occurs as the store code of variables that do have store
// information, such as DOP1.
const int32_t kNoStore = -9999; // the variable has no store information

// Bits of the selection flags.
const int32_t IN = 1 << 1, MX = 1 << 2, MN = 1 << 3;
// The bit number is the value that goes into the packed code: III is bit 4 and packs as phase 4, N
// is bit 5 and packs as phase 5. Bit 0 selects no phase, and the builders that check their flags
// refuse it.
const int32_t L1 = 1 << 1, L2 = 1 << 2, L3 = 1 << 3, III = 1 << 4, N = 1 << 5;
// Balance counts from bit 0, so CONSUMED packs as balance 0 and GENERATED as balance 1, which
// shows as a leading N in the names.
const int32_t CONSUMED = 1 << 0, GENERATED = 1 << 1;

// Gives codes with the top bit set only. The plain codes of the standard variables, such as
// 0x1000000 for NAME, are written as literals in the rows.
uint32_t code(int32_t valueType, int32_t phase, int32_t tariff, int32_t contract, int32_t balance,
              int32_t sample, int32_t cardinal, int32_t family) {
    return packStructuredCode(valueType, phase, tariff, contract, balance, sample, cardinal, family);
}

// What expectRow compares for one variable. Decimals and descriptions are left out: the former are
// only checked against the display format, the latter have a test of their own.
struct ExpectedRow {
    const wchar_t* name;
    uint32_t code;
    int32_t storeType;
    int32_t storeCode; // kNoStore: no store information
    std::vector<int> flags;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
};

// Finds the variable by name and then compares its code, so both the name and the packing have to
// be right. The ASSERT ends only this function when the name is missing, and a caller that loops
// over rows goes on with the next one.
void expectRow(XCDriverVars& table, const ExpectedRow& e) {
    SCOPED_TRACE(::testing::Message() << "variable " << std::string(e.name, e.name + wcslen(e.name)));
    XCVSVariable* v = table.findVariableByName(e.name);
    ASSERT_NE(v, nullptr);
    const VariableRow r = rowOf(*v);
    EXPECT_EQ(r.code, e.code) << std::hex << r.code << " != " << e.code;
    // Store type and code are compared only when a column is expected. Otherwise the type in the
    // expected row is a mere filler.
    if (e.storeCode == kNoStore) {
        EXPECT_FALSE(r.stored);
    } else {
        EXPECT_TRUE(r.stored);
        EXPECT_EQ(r.storeType, e.storeType);
        EXPECT_EQ(r.storeCode, e.storeCode);
    }
    EXPECT_EQ(r.flags, e.flags);
    EXPECT_EQ(r.type, e.type);
    EXPECT_EQ(r.aggregation, e.aggregation);
    EXPECT_EQ(r.unit, e.unit);
    EXPECT_EQ(r.unitsFactor, e.unitsFactor);
    // Builders make the display format explicit.
    EXPECT_EQ(r.displayUnitsFactor, e.unitsFactor);
    // The row lists no expected decimals, so this only requires the display format to repeat the
    // variable's own.
    EXPECT_EQ(r.displayDecimals, r.decimals);
}

// A table as a power analyser's model table might build it.
void buildAnalyser(XCDriverVarsDevice& t) {
    // The table is filled without checking return values; the tests that use it look at the
    // result. Masks and ranges are chosen to reach different numbering rules, so a changed
    // argument here also changes the expected rows and descriptions further down.
    t.createVariables();
    t.addActivePowerVariables(IN, L1 | L2 | L3 | III, CONSUMED | GENERATED, 2, true, true);
    t.addPowerFactorVariables(IN, L1 | III, CONSUMED, 3, true, true);
    t.addApparentPowerVariables(IN, III, CONSUMED | GENERATED, 1, true, true);
    t.addFrequencyVariables(IN | MX, III, 2, true, false);
    t.addVoltageVariables(IN, L1 | L2 | L3 | N, 1, true, true);
    t.addLineVoltageVariables(IN, L1 | L2 | L3 | III, 1, true);
    t.addCurrentHarmonicPhaseVariables(L1, 31, 3, 1, true);
    // Order 70 is beyond the limit and the orders stop at 63. They cross a break in the numbering:
    // order 50 of L2 has store code 749, and from 51 on the code is 3050 + 13 * (phase - 1) +
    // order - 1, so ARM51A2 gets 3050 + 13 + 50 = 3113.
    t.addCurrentHarmonicPhaseVariables(L2, 70, 3, 1, true);
    // The sample mask 0x7 asks for samples 0, 1 and 2, which become AE, AEB and AEE. Only sample 0
    // gets a store column.
    t.addActiveEnergyVariables(III, CONSUMED | GENERATED, 0x7, 0, 0, 0, 0, 0, true, XCVSFlagSet(), true,
                               true);
    t.addActiveDemandVariables(IN, III, CONSUMED, 1, 2, 0, 0, 2, true, XCVSFlagSet());
    t.addReactiveDemandVariables(IN, L2, CONSUMED | GENERATED, 0, 0, 2, true, false);
    t.addAnalogInputVariables(MX | MN, 1, 3, 2, true, 1);
    t.addCounterVariables(0x3, 1, 2, 0, true, false);
    // The mask bits are not the cardinals: bits 3 and 5 give two commands whose cardinals are 1
    // and 2.
    t.addResetCommandVariables((1 << 3) | (1 << 5));
    t.addQuadrantVariables((1 << 1) | (1 << 4), true);
    // Both value types are asked for with the store flag set, but only the IN demands get a store
    // column. MDAMX1 is expected without one and with the plain flags.
    t.addMaxDemandVariables(IN | MX, L1 | L2 | L3, 0, 0, 0, 0, 1, true);
    t.addTariffVariables(CONSUMED | GENERATED, 1, 0, 4, 2, true);
    t.addHarmonicVariables(L1, 1);
    t.addDOPVariables(1, 4, false);
    t.addEngineEventsVariable();
}

// Compares chosen rows of the table from buildAnalyser with values written as literals. Some
// variables were picked because they sit at the edge of a rule, such as harmonic orders 50 and 51,
// or because they leave the rule, such as the CO2 total.
TEST(XCDriverVarsBuilders, ExamplesOfABuiltTable) {
    XCDriverVarsDevice t;
    buildAnalyser(t);
    // Puts the whole table into the test output, where a wrong row can be looked up next to its
    // neighbours.
    std::cout << printTable(t);

    // The usual flag sets of variables with and without a store column. Rows that differ from
    // both, such as AE with flag 3 added, spell theirs out.
    const std::vector<int> stored = {2, 4, 5, 6}, plain = {2, 4};
    const ExpectedRow rows[] = {
        {L"NAME", 0x1000000u, 0, kNoStore, {2, 4, 5}, XCVSValue::TypeWCHAR, 7, 0, 0},
        {L"DESCRIPTION", 0x2000000u, 0, kNoStore, {2, 4, 5}, XCVSValue::TypeWCHAR, 7, 0, 0},
        {L"VDTTM", 0x3000000u, 0, kNoStore, {2, 4}, XCVSValue::TypeDATE, 7, 13, 0},
        {L"STATUS", 0x4000000u, 0, kNoStore, {2, 4}, XCVSValue::TypeWORD, 7, 0, 0},
        {L"TENGINEEVENTS", 0x5000000u, 0, kNoStore, {23}, kByte, 10, 0, 0},
        // Active power: API1 ... NAPI under 12 to 19 in (phase, balance) order.
        {L"API1", code(1, 1, 0, 0, 0, 0, 0, 7), 0x1000, 12, stored, kDouble, 3, 4, 3},
        {L"NAPI1", code(1, 1, 0, 0, 1, 0, 0, 7), 0x1000, 13, stored, kDouble, 3, 4, 3},
        {L"API2", code(1, 2, 0, 0, 0, 0, 0, 7), 0x1000, 14, stored, kDouble, 3, 4, 3},
        {L"NAPI2", code(1, 2, 0, 0, 1, 0, 0, 7), 0x1000, 15, stored, kDouble, 3, 4, 3},
        {L"API3", code(1, 3, 0, 0, 0, 0, 0, 7), 0x1000, 16, stored, kDouble, 3, 4, 3},
        {L"NAPI3", code(1, 3, 0, 0, 1, 0, 0, 7), 0x1000, 17, stored, kDouble, 3, 4, 3},
        {L"API", code(1, 4, 0, 0, 0, 0, 0, 7), 0x1000, 18, stored, kDouble, 3, 4, 3},
        {L"NAPI", code(1, 4, 0, 0, 1, 0, 0, 7), 0x1000, 19, stored, kDouble, 3, 4, 3},
        {L"PFI1", code(1, 1, 0, 0, 0, 0, 0, 14), 0x1000, 36, stored, kDouble, 132, 128, 0},
        {L"PFI", code(1, 4, 0, 0, 0, 0, 0, 14), 0x1000, 42, stored, kDouble, 132, 128, 0},
        {L"VAI", code(1, 4, 0, 0, 0, 0, 0, 13), 0x1000, 45, stored, kDouble, 3, 3, 3},
        {L"NVAI", code(1, 4, 0, 0, 1, 0, 0, 13), 0x1000, 1022, stored, kDouble, 3, 3, 3},
        {L"HZI", code(1, 4, 0, 0, 0, 0, 0, 6), 0x5000, 44, stored, kDouble, 3, 8, 0},
        {L"HZMX", code(2, 4, 0, 0, 0, 0, 0, 6), 0x5000, 144, stored, kDouble, 1, 8, 0},
        {L"VI1", code(1, 1, 0, 0, 0, 0, 0, 1), 0x1000, 4, stored, kDouble, 3, 1, 0},
        {L"VI3", code(1, 3, 0, 0, 0, 0, 0, 1), 0x1000, 6, stored, kDouble, 3, 1, 0},
        {L"VNI", code(1, 5, 0, 0, 0, 0, 0, 1), 0x1000, 1015, stored, kDouble, 3, 1, 0},
        // Line voltages VI12 ... VI123 under 0 to 3.
        {L"VI12", code(1, 1, 0, 0, 0, 0, 0, 2), 0x1000, 0, stored, kDouble, 3, 1, 0},
        {L"VI23", code(1, 2, 0, 0, 0, 0, 0, 2), 0x1000, 1, stored, kDouble, 3, 1, 0},
        {L"VI31", code(1, 3, 0, 0, 0, 0, 0, 2), 0x1000, 2, stored, kDouble, 3, 1, 0},
        {L"VI123", code(1, 4, 0, 0, 0, 0, 0, 2), 0x1000, 3, stored, kDouble, 3, 1, 0},
        // Harmonic orders ARM1A1 ... ARM31A1 under 650 to 680; ARM51A2 3113.
        {L"ARM1A1", code(0, 1, 0, 0, 0, 0, 1, 17), 0x1000, 650, stored, kDouble, 3, 2, 0},
        {L"ARM2A1", code(0, 1, 0, 0, 0, 0, 2, 17), 0x1000, 651, stored, kDouble, 3, 9, 0},
        {L"ARM31A1", code(0, 1, 0, 0, 0, 0, 31, 17), 0x1000, 680, stored, kDouble, 3, 9, 0},
        {L"ARM50A2", code(0, 2, 0, 0, 0, 0, 50, 17), 0x1000, 749, stored, kDouble, 3, 9, 0},
        {L"ARM51A2", code(0, 2, 0, 0, 0, 0, 51, 17), 0x1000, 3113, stored, kDouble, 3, 9, 0},
        {L"ARM63A2", code(0, 2, 0, 0, 0, 0, 63, 17), 0x1000, 3125, stored, kDouble, 3, 9, 0},
        {L"ARMA1", code(0, 1, 0, 0, 0, 0, 0, 19), 0, kNoStore, {7}, kDouble, 9, 9, 0},
        // Energies: AE 2072 with {2, 3, 4, 5, 6}; the samples are report columns.
        {L"AE", code(0, 4, 0, 0, 0, 0, 0, 20), 0x8000, 2072, {2, 3, 4, 5, 6}, kDouble, 8, 10, 3},
        {L"NAE", code(0, 4, 0, 0, 1, 0, 0, 20), 0x8000, 2076, {2, 3, 4, 5, 6}, kDouble, 8, 10, 3},
        {L"AEB", code(0, 4, 0, 0, 0, 1, 0, 20), 0, kNoStore, {5, 6}, kDouble, 11, 10, 3},
        {L"NAEB", code(0, 4, 0, 0, 1, 1, 0, 20), 0, kNoStore, {5, 6}, kDouble, 11, 10, 3},
        {L"AEE", code(0, 4, 0, 0, 0, 2, 0, 20), 0, kNoStore, {5, 6}, kDouble, 7, 10, 3},
        {L"NAEE", code(0, 4, 0, 0, 1, 2, 0, 20), 0, kNoStore, {5, 6}, kDouble, 7, 10, 3},
        // Demand of powers and of current.
        {L"MDAPIT1", code(1, 4, 1, 0, 0, 0, 0, 35), 0x7000, 2080, stored, kDouble, 12, 4, 3},
        {L"MDAPIT2", code(1, 4, 2, 0, 0, 0, 0, 35), 0x7000, 2086, stored, kDouble, 12, 4, 3},
        {L"MDRPI2", code(1, 2, 0, 0, 0, 0, 0, 39), 0x7000, 2167, stored, kDouble, 12, 18, 3},
        {L"NMDRPI2", code(1, 2, 0, 0, 1, 0, 0, 39), 0x7000, 2171, stored, kDouble, 12, 18, 3},
        {L"MDAI1", code(1, 1, 0, 0, 0, 0, 0, 34), 0x7000, 972, stored, kDouble, 12, 2, 0},
        {L"MDAI3", code(1, 3, 0, 0, 0, 0, 0, 34), 0x7000, 974, stored, kDouble, 12, 2, 0},
        {L"MDAMX1", code(2, 1, 0, 0, 0, 0, 0, 34), 0, kNoStore, plain, kDouble, 1, 2, 0},
        // Analog inputs, counters, commands, quadrants, pulse outputs.
        {L"AIMX2", code(2, 0, 0, 0, 0, 0, 2, 44), 0x7000, 1825, stored, kDouble, 1, 1, 0},
        {L"AIMN2", code(3, 0, 0, 0, 0, 0, 2, 44), 0x7000, 1875, stored, kDouble, 2, 1, 0},
        {L"C1", code(0, 0, 0, 0, 0, 0, 1, 43), 0x7000, 1750, stored, kDouble, 8, 0, 0},
        {L"C2", code(0, 0, 0, 0, 0, 0, 2, 43), 0x7000, 1751, stored, kDouble, 8, 0, 0},
        {L"C1B", code(0, 0, 0, 0, 0, 1, 1, 43), 0, kNoStore, {5, 6}, kDouble, 11, 0, 0},
        {L"RSTTIME", code(0, 0, 0, 0, 0, 0, 1, 52), 0, kNoStore, {3}, kByte, 7, 0, 0},
        {L"RSTCAPACITY", code(0, 0, 0, 0, 0, 0, 2, 52), 0, kNoStore, {3}, kByte, 7, 0, 0},
        {L"QUADRANT1", code(0, 1, 0, 0, 0, 0, 0, 54), 0, kNoStore, plain, kByte, 7, 0, 0},
        {L"QUADRANT", code(0, 4, 0, 0, 0, 0, 0, 54), 0, kNoStore, plain, kByte, 7, 0, 0},
        {L"DOP1", code(0, 0, 0, 0, 0, 0, 1, 99), 0x7000, -1, {2, 3, 4}, kByte, 7, 0, 0},
        {L"DOP4", code(0, 0, 0, 0, 0, 0, 4, 99), 0x7000, -1, {2, 3, 4}, kByte, 7, 0, 0},
        // CO2: the rule gives the counter of tariff 0 3903, the code of the
        // generated counter of tariff 4, which keeps it; the total takes
        // its own. The generated total keeps its 3899.
        {L"KGCO2", code(0, 0, 0, 0, 0, 0, 0, 31), 0x7000, 3928, stored, kDouble, 8, getUserUnitCode(L"KgCO2"),
         3},
        {L"NKGCO2T4", code(0, 0, 4, 0, 1, 0, 0, 31), 0x7000, 3903, stored, kDouble, 8,
         getUserUnitCode(L"KgCO2"), 3},
        {L"NKGCO2", code(0, 0, 0, 0, 1, 0, 0, 31), 0x7000, 3899, stored, kDouble, 8,
         getUserUnitCode(L"KgCO2"), 3},
    };
    for (const ExpectedRow& row : rows)
        expectRow(t, row);

    // No two variables of this table share a stored column.
    const std::vector<XCDriverVars::SharedStorePair> shared = t.findSharedStorePairs();
    // The operands of the message are evaluated only when the check fails, and then the list has
    // at least one entry, so shared[0] exists.
    EXPECT_TRUE(shared.empty()) << shared.size() << " shared, the first " << shared[0].storeCode;
}

// Checks the four variables that createVariables adds, and that calling it again is harmless. The
// order of the expected names is the order of their codes, 0x1000000 to 0x4000000.
TEST(XCDriverVarsBuilders, StandardVariablesOfEveryTable) {
    XCDriverVarsDevice t;
    ASSERT_TRUE(t.createVariables());
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"}));
    uint16_t status = 0;
    // Starts from 0 in the argument, so the expected 4 can only come from the variable itself.
    EXPECT_EQ(t.getVariable(kCodeStatus)->getValueWord(status), 4);
    const std::vector<VariableRow> rows = rowsOf(t);
    EXPECT_EQ(rows[0].description, "<textId>IDS_00355</textId>");
    EXPECT_EQ(rows[1].description, "<textId>IDS_00284</textId>");
    EXPECT_EQ(rows[2].description, "<textStr>VDTTM</textStr>") << "the name stands in";
    for (const VariableRow& r : rows) {
        EXPECT_EQ(r.displayUnitsFactor, 0);
        EXPECT_EQ(r.displayDecimals, 0);
        EXPECT_FALSE(r.stored);
    }

    // A second call, and a call after clear(false), add only what is missing.
    XCVSVariable* name = t.getVariable(kCodeName);
    const std::string before = printTable(t);
    ASSERT_TRUE(t.createVariables());
    EXPECT_EQ(printTable(t), before);
    t.clear(false);
    ASSERT_TRUE(t.createVariables());
    EXPECT_EQ(t.variableCount(), 4u);
    EXPECT_EQ(t.getVariable(kCodeName), name);
}

// Gives the tests of this suite a log that writes warnings to standard error, where they can be
// captured and counted.
class XCDriverVarsBuildersLog : public WarningLogFixture {};

// The name is already used by code 77, so STATUS cannot be added under its own code. That is a
// warning and not an error: the call still returns true and adds the other three, which together
// with the first variable makes four.
TEST_F(XCDriverVarsBuildersLog, StandardNameTakenUnderAnotherCodeIsSkipped) {
    XCDriverVarsDevice t;
    XCVSVariable* squatter = t.addVariable(77, L"STATUS", nullptr, kDouble, 3, 0, 0, 0, 0xc000, -1);
    // Capture begins after the first variable is in place, so the one expected line comes from
    // createVariables.
    startCapture();
    EXPECT_TRUE(t.createVariables());
    EXPECT_EQ(capturedLines().size(), 1u);
    EXPECT_EQ(t.getVariable(kCodeStatus), nullptr);
    EXPECT_EQ(t.findVariableByName(L"STATUS"), squatter);
    EXPECT_EQ(t.variableCount(), 4u);
}

// Each builder runs twice on the same table. The second run meets every one of its variables
// already present, so it must log one warning for each and leave the printed table unchanged. The
// fresh table per builder is what makes variableCount the expected number of lines.
TEST_F(XCDriverVarsBuildersLog, SecondCallAddsNothingAndWarnsPerVariable) {
    const std::vector<std::function<void(XCDriverVarsDevice&)>> builders = {
        [](XCDriverVarsDevice& t) {
            t.addActivePowerVariables(IN | MX, L1 | III, CONSUMED | GENERATED, 2, true, true);
        },
        [](XCDriverVarsDevice& t) { t.addCurrentDistortionVariables(IN, L1 | L2 | N, 1, true); },
        [](XCDriverVarsDevice& t) { t.addCounterVariables(0x3, 1, 3, 0, false, true); },
        [](XCDriverVarsDevice& t) {
            t.addCapacitiveEnergyVariables(L1 | III, CONSUMED, 0x3, 0, 1, 0, 1, 0, true, XCVSFlagSet(), false,
                                           false);
        },
        [](XCDriverVarsDevice& t) { t.addVoltageHarmonicPhaseVariables(L1 | N, 4, 1, 1, true); },
    };
    for (const auto& build : builders) {
        XCDriverVarsDevice t;
        build(t);
        const std::string before = printTable(t);
        // An empty table would satisfy the checks below without testing anything.
        ASSERT_FALSE(before.empty());
        // Google Test allows one capture of standard error at a time. Each start therefore needs
        // the capturedLines call below, which ends it, before the next builder begins.
        startCapture();
        build(t);
        EXPECT_EQ(capturedLines().size(), t.variableCount());
        EXPECT_EQ(printTable(t), before);
    }
}

// A mask with a bit that the builder does not accept raises before the first variable is added,
// even when its other bits are valid. The cases hit the type, the phase and the balance mask, each
// with its own text. N is an ordinary phase for currents and voltages but counts as invalid for
// powers, frequency and energies.
TEST(XCDriverVarsBuilders, InvalidSelectionFlagsRaiseBeforeAnythingIsAdded) {
    const char* const kType = "Unexpected situation detected (non valid type flag value)!";
    const char* const kPhase = "Unexpected situation detected (non valid phase flag value)!";
    const char* const kBalance = "Unexpected situation detected (non valid balance flag value)!";
    const struct {
        std::function<void(XCDriverVarsDevice&)> build;
        const char* text;
    } cases[] = {
        {[](XCDriverVarsDevice& t) { t.addActivePowerVariables(1, L1, CONSUMED, 0, false, false); }, kType},
        {[](XCDriverVarsDevice& t) {
             t.addActivePowerVariables(IN | (1 << 4), L1, CONSUMED, 0, false, false);
         },
         kType},
        {[](XCDriverVarsDevice& t) { t.addActivePowerVariables(IN, L1 | 1, CONSUMED, 0, false, false); },
         kPhase},
        {[](XCDriverVarsDevice& t) { t.addActivePowerVariables(IN, L1 | N, CONSUMED, 0, false, false); },
         kPhase},
        {[](XCDriverVarsDevice& t) { t.addActivePowerVariables(IN, L1, 1 << 2, 0, false, false); }, kBalance},
        {[](XCDriverVarsDevice& t) { t.addFrequencyVariables(IN, N, 0, false, false); }, kPhase},
        {[](XCDriverVarsDevice& t) { t.addCurrentVariables(IN, L1 | (1 << 6), 0, false, false); }, kPhase},
        {[](XCDriverVarsDevice& t) {
             t.addActiveEnergyVariables(N, CONSUMED, 1, 0, 0, 0, 0, 0, false, XCVSFlagSet(), false, false);
         },
         kPhase},
        {[](XCDriverVarsDevice& t) {
             t.addInductiveEnergyVariables(L1, 1 << 3, 1, 0, 0, 0, 0, 0, false, XCVSFlagSet(), false, false);
         },
         kBalance},
    };
    for (const auto& c : cases) {
        XCDriverVarsDevice t;
        try {
            c.build(t);
            // Reached only when the builder did not throw; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const StdRuntimeException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // Checked for each case, since a half-built group would otherwise stay behind in the
        // table.
        EXPECT_EQ(t.variableCount(), 0u);
    }
    // Neutral currents and voltages are allowed; unchecked builders skip bits.
    XCDriverVarsDevice t;
    t.addCurrentVariables(IN, N, 0, false, false);
    // This builder does not check its masks. It passes over bit 0 and N and uses what remains, IN
    // and L1, which gives VI12 alone.
    t.addLineVoltageVariables(1 | IN, 1 | L1 | N, 0, false);
    // VI12 is listed first although it was added last. Its code 0xA4000002 is lower than
    // 0xB4000004, the code of ANI.
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"VI12", L"ANI"}));
}

// A description is a sequence of tagged pieces: text ids, literal text, and text ids with an
// integer parameter. The expected strings are compared whole, so the separating spaces, which are
// pieces of their own, count as well. NAPI1 is the text of API1 followed by a literal minus sign,
// and ARM2A1 carries its order 2 as a parameter.
TEST(XCDriverVarsBuilders, DescriptionsAreTextIdsAndLiteralParts) {
    XCDriverVarsDevice t;
    buildAnalyser(t);
    // These calls add kinds of description that the analyser table lacks, such as contract and
    // tariff parts. Their ranges are mostly a single number, which keeps the table small.
    t.addCfaVariables(MX, L2, 1, false);
    t.addKfaVariables(IN, L1, 1, false);
    t.addFamilyVariable(64, L"HAIM", 39799, 24510, 1, false, 2396);
    t.addTcevqVariables(L1, 0, false);
    t.addAnalogInputStateVariables(1, 1);
    t.addCostVariables(GENERATED, 1 << 1, 2, 2, 0, false);
    // Tariffs come before contracts in the arguments, here 3 and 2, but the name puts the contract
    // first: NMDAPMX1C2T3.
    t.addActiveDemandVariables(MX, L1, GENERATED, 3, 3, 2, 2, 0, false, XCVSFlagSet());
    t.addMaxDemandVariables(MX, III, 2, 2, 1, 1, 0, false);
    t.addActiveEnergyVariables(L2, CONSUMED, 1 << 3, 1, 1, 1, 1, 0, false, XCVSFlagSet(), false, false);
    t.addCurrentHarmonicPhaseVariables(N, 2, 1, 1, false);
    const struct {
        const wchar_t* name;
        const char* description;
    } cases[] = {
        {L"API1", "<textId>IDS_24501</textId><textStr> </textStr><textStr>L1</textStr>"},
        {L"NAPI1",
         "<textId>IDS_24501</textId><textStr> </textStr><textStr>L1</textStr><textStr> -</textStr>"},
        {L"HZI", "<textId>IDS_00135</textId><textStr> </textStr>"},
        {L"VNI", "<textId>IDS_32929</textId>"},
        {L"VI31", "<textId>IDS_00157</textId><textStr> </textStr><textStr>L3</textStr><textStr>L1</textStr>"},
        {L"ARM2A1", "<textParams><textId>IDS_00814</textId><paramInteger>2</paramInteger></textParams>"
                    "<textStr> </textStr><textStr>L1</textStr>"},
        {L"ARM1AN", "<textParams><textId>IDS_33924</textId><paramInteger>1</paramInteger></textParams>"},
        {L"ARMA1", "<textId>IDS_00809</textId><textStr> </textStr><textStr>L1</textStr>"},
        {L"AE", "<textId>IDS_24500</textId><textStr> </textStr><textStr>III</textStr>"},
        {L"NAEB", "<textId>IDS_00207</textId><textStr> </textStr><textStr>III</textStr><textStr> </textStr>"
                  "<textId>IDS_34452</textId>"},
        {L"AE2C1T1INC",
         "<textId>IDS_24500</textId><textStr> </textStr><textStr>C1</textStr><textStr> </textStr>"
         "<textStr>T1</textStr><textStr> </textStr><textId>IDS_34453</textId>"},
        {L"MDAPIT1",
         "<textId>IDS_33929</textId><textStr> </textStr><textStr>III</textStr><textStr> </textStr>"
         "<textStr>T1</textStr>"},
        {L"NMDAPMX1C2T3", "<textId>IDS_33929</textId><textStr> </textStr><textId>IDS_00338</textId>"
                          "<textStr> </textStr><textStr>L1</textStr><textStr> -</textStr><textStr> </textStr>"
                          "<textStr>C2</textStr><textStr> </textStr><textStr>T3</textStr>"},
        {L"NMDRPI2",
         "<textId>IDS_37404</textId><textStr> </textStr><textStr>L2</textStr><textStr> -</textStr>"},
        {L"MDAMXC1T2", "<textId>IDS_33931</textId><textStr> </textStr><textId>IDS_00338</textId>"
                       "<textStr> </textStr><textStr>III</textStr><textStr> </textStr><textStr>C1</textStr>"
                       "<textStr> </textStr><textStr>T2</textStr>"},
        {L"AIMX2", "<textParams><textId>IDS_00576</textId><paramInteger>2</paramInteger></textParams>"},
        {L"AII1ST", "<textParams><textId>IDS_00565</textId><paramInteger>1</paramInteger></textParams>"
                    "<textStr> - </textStr><textId>IDS_24557</textId>"},
        {L"C1B", "<textParams><textId>IDS_32065</textId><paramInteger>1</paramInteger></textParams>"
                 "<textStr> </textStr><textId>IDS_34452</textId>"},
        {L"RSTTIME", "<textId>IDS_24544</textId><textStr> - </textStr><textId>IDS_00666</textId>"},
        {L"RSTCAPACITY", "<textId>IDS_37350</textId>"},
        {L"QUADRANT1", "<textId>IDS_32962</textId><textStr> </textStr><textStr>L1</textStr>"},
        {L"QUADRANT", "<textId>IDS_32962</textId><textStr> </textStr><textStr>III</textStr>"},
        {L"DOP2", "<textId>IDS_34205</textId><textStr> - </textStr>"
                  "<textParams><textId>IDS_00573</textId><paramInteger>2</paramInteger></textParams>"},
        {L"NKGCO2T4", "<textId>IDS_38133</textId><textStr> - </textStr><textId>IDS_35075</textId>"
                      "<textStr> </textStr><textStr>T4</textStr>"},
        {L"NCOSTT2B",
         "<textId>IDS_25010</textId><textStr> - </textStr><textId>IDS_35075</textId>"
         "<textStr> </textStr><textStr>T2</textStr><textStr> </textStr><textId>IDS_34452</textId>"},
        {L"CFAMX2", "<textId>IDS_34331</textId><textStr> - </textStr><textId>IDS_24510</textId>"
                    "<textStr> </textStr><textStr>L2</textStr>"},
        {L"KFAI1", "<textId>IDS_34327</textId><textStr> </textStr><textStr>L1</textStr>"},
        {L"HAIM", "<textId>IDS_39799</textId><textId>IDS_24510</textId>"},
        {L"TCEVQ1", "<textId>IDS_39803</textId><textStr>L1</textStr>"},
    };
    for (const auto& c : cases) {
        XCVSVariable* v = t.findVariableByName(c.name);
        // Ends the test at the first missing name, because the next line dereferences the pointer.
        ASSERT_NE(v, nullptr) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(rowOf(*v).description, c.description) << std::string(c.name, c.name + wcslen(c.name));
    }
}

// Builds several groups with the store flag false. No variable may then have store information,
// and the flags fall back to 2 and 4 for all of them.
TEST(XCDriverVarsBuilders, StoreClearGivesNoStoreInformationAndFlagsTwoAndFour) {
    XCDriverVarsDevice t;
    t.addActivePowerVariables(IN | MX | MN, L1 | L2 | L3 | III, CONSUMED | GENERATED, 2, false, true);
    t.addVoltageVariables(IN | MX | MN, L1 | N, 1, false, false);
    t.addDistortionVariables(IN, L1 | III | N, 1, false);
    t.addCosPhiVariables(IN, L1, CONSUMED | GENERATED, 2, false);
    t.addAnalogInputVariables(IN, 1, 2, 2, false, 1);
    t.addCounterVariables(1, 1, 2, 0, false, false);
    t.addActiveEnergyVariables(III, CONSUMED, 1, 0, 1, 0, 0, 0, false, XCVSFlagSet(), false, false);
    t.addCapacityVariables(CONSUMED | GENERATED, 1, false);
    t.addCurrentHarmonicPhaseVariables(L1, 3, 1, 1, false);
    t.addKaaVariables(IN | MX, 1, false);
    // One term per call, in the order of the calls: 3 types times 4 phases times 2 balances is 24
    // active powers, 3 types times 2 phases is 6 voltages, and so on to 48. The total matters
    // because the loop below would not notice a group that added too little.
    ASSERT_EQ(t.variableCount(), 24u + 6u + 3u + 2u + 2u + 2u + 2u + 2u + 3u + 2u);
    for (const VariableRow& r : rowsOf(t)) {
        EXPECT_FALSE(r.stored) << printTable(t);
        EXPECT_EQ(r.flags, (std::vector<int>{2, 4}));
    }
}

// A range beyond its limit is cut instead of refused, so the call still adds the part that fits.
// The table is emptied between groups, which lets each one be counted on its own.
TEST(XCDriverVarsBuilders, RangesAreClamped) {
    XCDriverVarsDevice t;
    // The cardinal field of a code has 7 bits, so 127 is the highest number it can hold; 128 would
    // pack as 0.
    t.addDigitalInputVariables(1, 200);
    EXPECT_EQ(t.variableCount(), 127u);
    EXPECT_NE(t.findVariableByName(L"DI127"), nullptr);
    EXPECT_EQ(t.findVariableByName(L"DI128"), nullptr);
    t.clear(true);

    // Analog inputs end at 24, so 20 to 30 leaves five of them.
    t.addAnalogInputVariables(IN, 20, 30, 0, true, 0);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"AII20", L"AII21", L"AII22", L"AII23", L"AII24"}));
    // The sum is 2539. These inputs do not simply continue from input 0, whose column is 1773.
    EXPECT_EQ(rowOf(*t.findVariableByName(L"AII20")).storeCode, 1773 + 786 - 20);
    t.clear(true);

    t.addCounterVariables(1, 33, 40, 0, true, false);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"C33", L"C34"}));
    // Counters change their rule as well: C1 has 1750 and C24 has 1773, but C34 has 2133 + 34 =
    // 2167 and not 1783.
    EXPECT_EQ(rowOf(*t.findVariableByName(L"C34")).storeCode, 2133 + 34);
    t.clear(true);

    // Contracts 0 to 5 become 0 to 3, tariffs 0 to 12 become 0 to 9.
    t.addActiveEnergyVariables(III, CONSUMED, 1, 0, 12, 0, 5, 0, true, XCVSFlagSet(), false, false);
    EXPECT_EQ(t.variableCount(), 4u * 10u);
    EXPECT_NE(t.findVariableByName(L"AEC3T9"), nullptr);
    // The terms add up to 10111: 15 for phase III, 6 for contract 3 and 90 for tariff 9, on a base
    // of 10000.
    EXPECT_EQ(rowOf(*t.findVariableByName(L"AEC3T9")).storeCode, 10000 + 15 + 6 + 90);
    t.clear(true);

    t.addCurrentHarmonicPhaseVariables(L3, 70, 1, 1, true);
    EXPECT_EQ(t.variableCount(), 63u);
    // Phase L3 adds 26, two steps of 13, and order 63 adds 62, which gives 3138.
    EXPECT_EQ(rowOf(*t.findVariableByName(L"ARM63A3")).storeCode, 3050 + 26 + 62);
    t.clear(true);

    t.addDOPVariables(3, 2, true);
    EXPECT_EQ(t.variableCount(), 0u) << "first after last adds nothing";
}

// The sample field has two bits, so sample 4 packs as 0 and AEABS gets exactly the code of AE.
// Whichever of the two is added first keeps the code. Asked for together, AE comes first and AEABS
// is refused; asked for alone, AEABS goes in.
TEST(XCDriverVarsBuilders, SamplesThatPackAlikeAreRefused) {
    // The refusals expected here log warnings, and this test does not look at them, so the log is
    // switched off.
    initLogSystem(L"NONE", L"", nullptr);
    XCDriverVarsDevice t;
    t.addActiveEnergyVariables(III, CONSUMED, (1 << 0) | (1 << 4), 0, 0, 0, 0, 0, true, XCVSFlagSet(), false,
                               false);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"AE"})) << "AEABS has the code of AE";
    t.clear(true);
    t.addActiveEnergyVariables(III, CONSUMED, 1 << 4, 0, 0, 0, 0, 0, true, XCVSFlagSet(), false, false);
    ASSERT_EQ(namesOf(t), (std::vector<std::wstring>{L"AEABS"}));
    // The code is that of a sample 0 energy, yet aggregation 7 and flags 5 and 6 show that the
    // variable is not set up like AE.
    const VariableRow abs = rowOf(*t.findVariableByName(L"AEABS"));
    EXPECT_EQ(abs.code, code(0, 4, 0, 0, 0, 0, 0, 20));
    EXPECT_EQ(abs.aggregation, 7);
    EXPECT_EQ(abs.flags, (std::vector<int>{5, 6}));
    t.clear(true);
    // The same clash for counters: sample 4 of C1 and C2 has the codes of C1 and C2 themselves, so
    // two variables remain.
    t.addCounterVariables((1 << 0) | (1 << 4), 1, 2, 0, false, true);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"C1", L"C2"}));
}

// Covers builders and argument combinations that the analyser table does not use, with one or more
// rows for most calls. The groups are picked so that their names and codes do not collide, since a
// refused variable would show up as a missing name or a wrong row.
TEST(XCDriverVarsBuilders, MoreStoreCodesAndUnits) {
    XCDriverVarsDevice t;
    // With tariffs 1 to 2 the total IE is not built. The store code rises by 8 per tariff and by 4
    // for the generated energy: IET1 is 2001, IET2 is 2009 and NIET2 is 2013.
    t.addInductiveEnergyVariables(III, CONSUMED | GENERATED, 1, 1, 2, 0, 0, 0, true, XCVSFlagSet(), false,
                                  false);
    t.addApparentEnergyVariables(L2, GENERATED, 1, 0, 1, 0, true, false);
    t.addReactiveEnergyVariables(III, CONSUMED | GENERATED, 1, 0, 2, 0, true, false);
    t.addApparentDemandVariables(IN | MX, L1 | III, CONSUMED | GENERATED, 0, 1, 0, true);
    t.addCapacitiveDemandVariables(MX, L3, CONSUMED, 2, 2, 0, false, true);
    t.addActiveDemandVariables(IN, L1, GENERATED, 0, 1, 1, 1, 0, true, XCVSFlagSet());
    t.addMaxDemandVariables(IN, L1 | III, 0, 1, 0, 1, 0, true);
    t.addPartialCapacitiveEnergyVariables(III, CONSUMED, 0, 0, 0);
    t.addPartialInductiveEnergyVariables(L1, GENERATED, 1, 1, 0);
    t.addTimeVariables(CONSUMED | GENERATED, 1, 0, 1, 0, true, 16);
    t.addCostVariables(CONSUMED, 1, 1, 1, 0, true);
    t.addRatioKgCO2Variables(GENERATED, 1, 1, 0, true);
    t.addRatioCostVariables(CONSUMED, 0, 0, 0, false);
    t.addCapacityVariables(CONSUMED | GENERATED, 1, true);
    t.addDCCurrentVariables(L2, 1, true);
    t.addDCVoltageVariables(L3, 1, false);
    // The last argument is the store code of L1. L3 lies 100 above it, at 2694.
    t.addPhaseVariables(95, L"OCEVQ", 39800, L1 | L3, 0, true, 2594);
    t.addHaimVariable(1, true);
    t.addPstVariables(MX | MN, L2, 1, true);
    t.addFwaVariables(MN, L3, 1, true);
    t.addKdvVariables(MX, 1, true);
    // The rows of NRPMX2 and RPGI expect store type 0 together with a real store code. Type 0
    // alone therefore does not mean that a variable has no store information.
    t.addReactivePowerVariables(MX, L2, GENERATED, 1, true);
    t.addRPGVariables(IN, III, CONSUMED, 1, true);
    t.addDistortionVariables(MN, L3 | N, 1, true);
    t.addCurrentVariables(MX, L2 | N, 1, true, false);
    t.addVoltageHarmonicPhaseVariables(L2 | N, 52, 1, 1, true);
    // For outputs the flag does not bring a store column. It adds flag 3 instead: DO2 and AOVI1,
    // built with true, expect flags 2, 3 and 4, while AOAI2, built with false, expects 2 and 4.
    t.addDigitalOutputVariables(2, 2, true);
    t.addDigitalInputModeVariables(3, 3, false);
    t.addAnalogOutputVoltageVariables(1, 1, true);
    t.addAnalogOutputCurrentVariables(2, 2, false);
    t.addAnalogOutputValueVariables(MN, 1, 1, 2, true, 9);

    const std::vector<int> stored = {2, 4, 5, 6}, plain = {2, 4};
    // The code of this unit is looked up by its name, while the other units appear in the rows as
    // fixed numbers.
    const int32_t kg = getUserUnitCode(L"KgCO2");
    const ExpectedRow rows[] = {
        {L"IET1", code(0, 4, 1, 0, 0, 0, 0, 21), 0x8000, 2001, stored, kDouble, 8, 11, 3},
        {L"IET2", code(0, 4, 2, 0, 0, 0, 0, 21), 0x8000, 2009, stored, kDouble, 8, 11, 3},
        {L"NIET2", code(0, 4, 2, 0, 1, 0, 0, 21), 0x8000, 2013, stored, kDouble, 8, 11, 3},
        {L"NVAE2", code(0, 2, 0, 0, 1, 0, 0, 24), 0x8000, 3399, stored, kDouble, 8, 15, 3},
        {L"NVAE2T1", code(0, 2, 1, 0, 1, 0, 0, 24), 0x8000, 3309, stored, kDouble, 8, 15, 3},
        {L"RE", code(0, 4, 0, 0, 0, 0, 0, 23), 0x8000, 3168, stored, kDouble, 8, 19, 3},
        {L"NRET2", code(0, 4, 2, 0, 1, 0, 0, 23), 0x8000, 3153, stored, kDouble, 8, 19, 3},
        {L"MDVAI", code(1, 4, 0, 0, 0, 0, 0, 36), 0x7000, 970, stored, kDouble, 12, 3, 3},
        {L"NMDVAIT1", code(1, 4, 1, 0, 1, 0, 0, 36), 0x7000, 2135, stored, kDouble, 12, 3, 3},
        {L"MDVAI1", code(1, 1, 0, 0, 0, 0, 0, 36), 0x7000, 3614, stored, kDouble, 12, 3, 3},
        {L"NMDVAI1T1", code(1, 1, 1, 0, 1, 0, 0, 36), 0x7000, 3509, stored, kDouble, 12, 3, 3},
        {L"MDVAMX", code(2, 4, 0, 0, 0, 0, 0, 36), 0, kNoStore, plain, kDouble, 1, 3, 3},
        {L"MDCPMX3T2", code(2, 3, 2, 0, 0, 0, 0, 38), 0x7000, 2247, stored, kDouble, 1, 6, 3},
        {L"NMDAPI1C1", code(1, 1, 0, 1, 1, 0, 0, 35), 0x7000, 18000, stored, kDouble, 12, 4, 3},
        {L"NMDAPI1C1T1", code(1, 1, 1, 1, 1, 0, 0, 35), 0x7000, 18010, stored, kDouble, 12, 4, 3},
        {L"MDAI1T1", code(1, 1, 1, 0, 0, 0, 0, 34), 0x7000, 2083, stored, kDouble, 12, 2, 0},
        {L"MDAIT1", code(1, 4, 1, 0, 0, 0, 0, 34), 0x7000, 2082, stored, kDouble, 12, 2, 0},
        {L"MDAI", code(1, 4, 0, 0, 0, 0, 0, 34), 0x7000, 975, stored, kDouble, 12, 2, 0},
        {L"PCE", code(0, 4, 0, 0, 0, 0, 0, 27), 0, kNoStore, plain, kDouble, 8, 12, 3},
        {L"PNIE1T1", code(0, 1, 1, 0, 1, 0, 0, 26), 0, kNoStore, plain, kDouble, 8, 11, 3},
        {L"TIME", code(0, 0, 0, 0, 0, 0, 0, 29), 0x7000, 3915, stored, kDouble, 8, 16, 0},
        {L"NTIMET1", code(0, 0, 1, 0, 1, 0, 0, 29), 0x7000, 3920, stored, kDouble, 8, 16, 0},
        {L"COSTT1", code(0, 0, 1, 0, 0, 0, 0, 30), 0x7000, 3912, stored, kDouble, 8, 14, 0},
        {L"NRKGCO2T1", code(0, 0, 1, 0, 1, 0, 0, 33), 0, kNoStore, {2, 3, 4}, kDouble, 7, kg, 3},
        {L"RCOST", code(0, 0, 0, 0, 0, 0, 0, 32), 0, kNoStore, plain, kDouble, 7, 14, 0},
        {L"CAPACITY", code(0, 0, 0, 0, 0, 0, 0, 102), 0x8000, 3988, stored, kDouble, 7, 22, 0},
        {L"NCAPACITY", code(0, 0, 0, 0, 1, 0, 0, 102), 0x8000, 3989, stored, kDouble, 7, 22, 0},
        {L"DCA2", code(0, 2, 0, 0, 0, 0, 0, 50), 0x7000, 2299, stored, kDouble, 3, 2, 0},
        {L"DCV3", code(0, 3, 0, 0, 0, 0, 0, 49), 0, kNoStore, plain, kDouble, 3, 1, 0},
        {L"OCEVQ1", code(0, 1, 0, 0, 0, 0, 0, 95), 0x1000, 2594, stored, kDouble, 7, 0, 0},
        {L"OCEVQ3", code(0, 3, 0, 0, 0, 0, 0, 95), 0x1000, 2694, stored, kDouble, 7, 0, 0},
        {L"HAIM", code(0, 0, 0, 0, 0, 0, 0, 64), 0x5000, 2396, stored, kDouble, 3, 0, 0},
        {L"PSTMX2", code(2, 2, 0, 0, 0, 0, 0, 69), 0x1000, 2386, stored, kDouble, 3, 9, 0},
        {L"PSTMN2", code(3, 2, 0, 0, 0, 0, 0, 69), 0x1000, 2389, stored, kDouble, 3, 9, 0},
        {L"FWAMN3", code(3, 3, 0, 0, 0, 0, 0, 71), 0x1000, 384, stored, kDouble, 3, 17, 0},
        {L"KDVMX", code(2, 0, 0, 0, 0, 0, 0, 55), 0x5000, 1141, stored, kDouble, 1, 0, 0},
        {L"NRPMX2", code(2, 2, 0, 0, 1, 0, 0, 8), 0, 2623, stored, kDouble, 1, 18, 3},
        {L"RPGI", code(1, 4, 0, 0, 0, 0, 0, 10), 0, 2592, stored, kDouble, 3, 18, 3},
        {L"DVMN3", code(3, 3, 0, 0, 0, 0, 0, 3), 0x5000, 254, stored, kDouble, 2, 9, 0},
        {L"DVNMN", code(3, 5, 0, 0, 0, 0, 0, 3), 0x5000, 1239, stored, kDouble, 2, 9, 0},
        {L"AMX2", code(2, 2, 0, 0, 0, 0, 0, 4), 0x1000, 109, stored, kDouble, 1, 2, 0},
        {L"ANMX", code(2, 5, 0, 0, 0, 0, 0, 4), 0x1000, 159, stored, kDouble, 1, 2, 0},
        {L"ARM1V2", code(0, 2, 0, 0, 0, 0, 1, 16), 0x1000, 550, stored, kDouble, 3, 1, 0},
        {L"ARM52V2", code(0, 2, 0, 0, 0, 0, 52, 16), 0x1000, 3874, stored, kDouble, 3, 9, 0},
        {L"ARM1VN", code(0, 5, 0, 0, 0, 0, 1, 16), 0x1000, 1900, stored, kDouble, 3, 1, 0},
        {L"ARM51VN", code(0, 5, 0, 0, 0, 0, 51, 16), 0x1000, 3170, stored, kDouble, 3, 9, 0},
        {L"DO2", code(0, 0, 0, 0, 0, 0, 2, 42), 0, kNoStore, {2, 3, 4}, kByte, 7, 0, 0},
        {L"DI3MODE", code(0, 0, 0, 0, 0, 0, 3, 82), 0, kNoStore, plain, kByte, 7, 0, 0},
        {L"AOVI1", code(1, 0, 0, 0, 0, 0, 1, 47), 0, kNoStore, {2, 3, 4}, kDouble, 3, 1, -3},
        {L"AOAI2", code(1, 0, 0, 0, 0, 0, 2, 48), 0, kNoStore, plain, kDouble, 3, 2, -6},
        {L"AOMN1", code(3, 0, 0, 0, 0, 0, 1, 46), 0, kNoStore, plain, kDouble, 2, 9, 0},
    };
    for (const ExpectedRow& row : rows)
        expectRow(t, row);
}

// A set that is not empty takes the place of the flags the builder would choose, for samples and
// demands alike. The empty XCVSFlagSet() that other tests pass leaves the builder's own choice in
// force.
TEST(XCDriverVarsBuilders, ExtraFlagsReplaceTheFlagsOfEveryMember) {
    XCVSFlagSet extra;
    extra.set(2).set(9);
    XCDriverVarsDevice t;
    t.addActiveEnergyVariables(L1, CONSUMED, 0x3, 0, 0, 0, 0, 0, true, extra, false, true);
    t.addActiveDemandVariables(IN, L1, CONSUMED, 0, 0, 0, 0, 0, true, extra);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"AE1", L"AE1B", L"MDAPI1"}));
    for (const VariableRow& r : rowsOf(t))
        EXPECT_EQ(r.flags, (std::vector<int>{2, 9}));
    // Replacing flags does not touch the store column; the two are set independently.
    EXPECT_TRUE(rowOf(*t.findVariableByName(L"AE1")).stored) << "the store information stays";
}

// Covers the variables that stand for a whole set of harmonics, which carry flag 7 and aggregation
// 9 and have no column, and then the neutral orders, remote variables and engine events. The table
// is emptied between the parts.
TEST(XCDriverVarsBuilders, HarmonicSetsAndSpecialVariables) {
    XCDriverVarsDevice t;
    t.addVoltageHarmonicVariables(L1 | L2 | L3 | N, 1);
    t.addHarmonicVariables(N, 2);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"ARMV1", L"ARMV2", L"ARMV3", L"ARMVN", L"ARMAN"}));
    for (const VariableRow& r : rowsOf(t)) {
        EXPECT_EQ(r.flags, (std::vector<int>{7}));
        EXPECT_FALSE(r.stored);
        EXPECT_EQ(r.aggregation, 9);
    }
    EXPECT_EQ(rowOf(*t.findVariableByName(L"ARMAN")).description, "<textId>IDS_33927</textId>");
    t.clear(true);

    t.addCurrentHarmonicPhaseVariables(N, 2, 1, 1, true);
    EXPECT_EQ(namesOf(t), (std::vector<std::wstring>{L"ARM1AN", L"ARM2AN"}));
    // The neutral has a store range of its own that begins with order 1 at 1950, away from the
    // phase ranges such as 650 for L1.
    EXPECT_EQ(rowOf(*t.findVariableByName(L"ARM1AN")).storeCode, 1950);
    t.clear(true);

    t.addDOPVariables(1, 2, true);
    EXPECT_EQ(t.findVariableByName(L"DOP1")->getKind(), 3) << "remote pulse outputs";
    t.addEngineEventsVariable();
    XCVSVariable* events = t.getVariable(kCodeEngineEvents);
    ASSERT_NE(events, nullptr);
    // The 9 differs from the expected 0, so a call that merely handed the argument back would
    // fail.
    uint8_t value = 9;
    EXPECT_EQ(events->getValueByte(value), 0);
    const std::string before = printTable(t);
    // A second call leaves the one variable alone, so the printed table stays the same.
    t.addEngineEventsVariable();
    EXPECT_EQ(printTable(t), before);

    XCVSVariable* remote =
        t.addRemoteVariable(0x77, L"DEV.VI1", "<textStr>x</textStr>", kDouble, 3, 1, 0, 1, 0x1000, 4);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->getKind(), 3);
    EXPECT_TRUE(rowOf(*remote).stored);
    // The code 0x78 is new but the name is taken, and names must be unique too. The refusal shows
    // as a null result.
    EXPECT_EQ(t.addRemoteVariable(0x78, L"DEV.VI1", nullptr, kDouble, 3, 1, 0, 1, 0xc000, -1), nullptr);
}

} // namespace

namespace {

// Names of the variables of a shared pair, in ascending code.
std::vector<std::wstring> sharers(XCDriverVars& t, int32_t storeType, int32_t storeCode) {
    // Looks for the pair with this store type and code. An empty result means that no two
    // variables share the column, which a test can expect as well.
    for (const XCDriverVars::SharedStorePair& p : t.findSharedStorePairs())
        if (p.storeType == storeType && p.storeCode == storeCode) {
            std::vector<std::wstring> names;
            for (uint32_t c : p.codes)
                names.push_back(t.getVariable(c)->getName().data());
            // Sorted by name, so the expected lists must be written in name order: AE2C1T1 comes
            // before AEC1 because 2 sorts before C.
            std::sort(names.begin(), names.end());
            return names;
        }
    return {};
}

// The numbering rules of the stored columns give some variables of one
// table the same column. Stored data files are laid out by these numbers,
// so they are kept; the table lists them. Groups whose rules give distinct
// columns list nothing.
TEST(XCDriverVarsBuilders, StoredColumnsTheNumberingRulesShare) {
    // The large groups below may refuse variables and log warnings, which are of no interest here.
    initLogSystem(L"NONE", L"", nullptr);
    // P leaves out N because the power and energy builders raise on it. Builders that accept the
    // neutral are given P | N.
    const int32_t T = IN | MX | MN, P = L1 | L2 | L3 | III, B = CONSUMED | GENERATED;
    const XCVSFlagSet none;
    const struct {
        const char* label;
        std::function<void(XCDriverVarsDevice&)> build;
        // Store type of the examples, and shared pairs as (store code,
        // sorted names); no examples: the group shares nothing.
        int32_t storeType;
        // Only examples, not the full list of shared pairs. Names must match completely, though: a
        // third variable on the same column would make the comparison fail. An empty list of names
        // says that this column must not be shared.
        std::vector<std::pair<int32_t, std::vector<std::wstring>>> examples;
    } groups[] = {
        {"powers, currents and voltages",
         [&](XCDriverVarsDevice& t) {
             t.addActivePowerVariables(T, P, B, 0, true, true);
             t.addPowerFactorVariables(T, P, B, 0, true, true);
             t.addApparentPowerVariables(T, P, B, 0, true, true);
             t.addInductivePowerVariables(T, P, B, 0, true, true);
             t.addCapacitivePowerVariables(T, P, B, 0, true, true);
             t.addFrequencyVariables(T, P, 0, true, true);
             t.addCurrentVariables(T, P | N, 0, true, true);
             t.addVoltageVariables(T, P | N, 0, true, true);
             t.addLineVoltageVariables(T, P, 0, true);
             t.addDistortionVariables(T, P | N, 0, true);
             t.addCurrentDistortionVariables(T, P | N, 0, true);
             t.addCosPhiVariables(T, P, B, 0, true);
             t.addReactivePowerVariables(T, P, B, 0, true);
             t.addRPCVariables(T, P, B, 0, true);
             t.addRPGVariables(T, P, B, 0, true);
             t.addDCCurrentVariables(P, 0, true);
             t.addDCVoltageVariables(P, 0, true);
         },
         0,
         {}},
        {"quality factors",
         [&](XCDriverVarsDevice& t) {
             t.addCfaVariables(T, P, 0, true);
             t.addCfvVariables(T, P, 0, true);
             t.addKfaVariables(T, P, 0, true);
             t.addPstVariables(T, P, 0, true);
             t.addFwaVariables(T, P, 0, true);
             t.addKaaVariables(T, 0, true);
             t.addKdaVariables(T, 0, true);
             t.addKavVariables(T, 0, true);
             t.addKdvVariables(T, 0, true);
             t.addTcevqVariables(P, 0, true);
             t.addOcevqVariables(P, 0, true);
             t.addHaimVariable(0, true);
             t.addDvimVariable(0, true);
         },
         0,
         {}},
        {"energies and harmonics",
         [&](XCDriverVarsDevice& t) {
             // The three methods have the same parameters, so one loop can call them through
             // member pointers. A change to one signature alone would stop the list from
             // compiling.
             for (auto add : {&XCDriverVarsDevice::addActiveEnergyVariables,
                              &XCDriverVarsDevice::addInductiveEnergyVariables,
                              &XCDriverVarsDevice::addCapacitiveEnergyVariables})
                 (t.*add)(P, B, 1, 0, 9, 0, 0, 0, true, none, true, false);
             t.addApparentEnergyVariables(P, B, 1, 0, 9, 0, true, true);
             t.addReactiveEnergyVariables(P, B, 1, 0, 9, 0, true, true);
             t.addCapacityVariables(B, 0, true);
             t.addCurrentHarmonicPhaseVariables(L1 | L2 | L3 | N, 63, 0, 0, true);
             t.addVoltageHarmonicPhaseVariables(L1 | L2 | L3 | N, 63, 0, 0, true);
         },
         0,
         {}},
        {"energies by contract",
         [&](XCDriverVarsDevice& t) {
             // Phases are 5 apart and tariffs 10 apart, so a tariff step equals two phase steps.
             // AE1C1T1 is 10000 + 0 + 10 and AE3C1 is 10000 + 10 + 0, both 10010. The active
             // demand by contract collides in the same way at 17010.
             t.addActiveEnergyVariables(P, CONSUMED, 1, 0, 9, 1, 3, 0, true, none, true, false);
         },
         0x8000,
         {{10010, {L"AE1C1T1", L"AE3C1"}}, {10015, {L"AE2C1T1", L"AEC1"}}}},
        {"reactive, capacitive and inductive demand",
         [&](XCDriverVarsDevice& t) {
             // With tariff 0 alone these three families stay apart. With tariffs up to 9 the
             // inductive demand overlaps itself: its codes rise by 8 per tariff, so MDIPI1T3
             // reaches 3956, where NMDIPMX1 lies.
             t.addReactiveDemandVariables(IN | MX, P, B, 0, 0, 0, true, true);
             t.addCapacitiveDemandVariables(IN | MX, P, B, 0, 0, 0, true, true);
             t.addInductiveDemandVariables(IN | MX, P, B, 0, 0, 0, true, true);
         },
         0x7000,
         {}},
        {"inductive demand by tariff",
         [&](XCDriverVarsDevice& t) { t.addInductiveDemandVariables(IN | MX, P, B, 0, 9, 0, true, true); },
         0x7000,
         {{3956, {L"MDIPI1T3", L"NMDIPMX1"}}, {3964, {L"MDIPI1T4", L"NMDIPMX1T1"}}}},
        {"capacitive and reactive demand by tariff",
         [&](XCDriverVarsDevice& t) {
             t.addCapacitiveDemandVariables(IN | MX, P, B, 0, 9, 0, true, true);
             t.addReactiveDemandVariables(IN | MX, P, B, 0, 9, 0, true, true);
         },
         0x7000,
         {}},
        {"apparent demand per phase",
         [&](XCDriverVarsDevice& t) { t.addApparentDemandVariables(IN, P, B, 0, 9, 0, true); },
         0x7000,
         {}},
        {"active demand per phase and contract",
         [&](XCDriverVarsDevice& t) { t.addActiveDemandVariables(IN, P, B, 0, 9, 0, 3, 0, true, none); },
         0x7000,
         {{17010, {L"MDAPI1C1T1", L"MDAPI3C1"}}}},
        // The demand of current of a tariff yields the codes its rule shares
        // with the active and apparent demand, whichever is built first.
        {"demand of current, active and apparent power",
         [&](XCDriverVarsDevice& t) {
             t.addMaxDemandVariables(IN, P, 0, 9, 0, 0, 0, true);
             t.addActiveDemandVariables(IN, III, B, 0, 9, 0, 0, 0, true, none);
             t.addApparentDemandVariables(IN, III, B, 0, 9, 0, true);
         },
         0x7000,
         {}},
        {"active and apparent demand, then the demand of current",
         [&](XCDriverVarsDevice& t) {
             // The same builders as in the group before, with the demand of current last instead
             // of first. Both orders must end without a shared column, so the choice may not
             // depend on what is already in the table when the first variable is added.
             t.addActiveDemandVariables(IN, III, B, 0, 9, 0, 0, 0, true, none);
             t.addApparentDemandVariables(IN, III, B, 0, 9, 0, true);
             t.addMaxDemandVariables(IN, P, 0, 9, 0, 0, 0, true);
         },
         0x7000,
         {}},
        // The totals yield their codes to the fourth tariffs; the tariffs
        // 5 to 9 of one family still lie on the next family's.
        {"CO2, cost and time",
         [&](XCDriverVarsDevice& t) {
             // The families start 4 apart while the tariffs count by one. KGCO2T8 is 3903 + 8 and
             // NCOSTT4 is 3907 + 4, both 3911. Column 3903 is listed with no names, because the
             // CO2 total has moved away and left it to NKGCO2T4.
             t.addTariffVariables(B, 1, 0, 9, 0, true);
             t.addCostVariables(B, 1, 0, 9, 0, true);
             t.addTimeVariables(B, 1, 0, 9, 0, true, 16);
         },
         0x7000,
         {{3903, {}}, {3911, {L"KGCO2T8", L"NCOSTT4"}}, {3919, {L"COSTT8", L"TIMET4"}}}},
        {"CO2, cost and time of tariffs 0 to 4",
         [&](XCDriverVarsDevice& t) {
             // Up to tariff 4 the fourth tariff meets only the total of the next family, and that
             // total moves aside. The calls come in the reverse order of the group above, and
             // nothing may be shared here either.
             t.addTimeVariables(B, 1, 0, 4, 0, true, 16);
             t.addCostVariables(B, 1, 0, 4, 0, true);
             t.addTariffVariables(B, 1, 0, 4, 0, true);
         },
         0x7000,
         {}},
        {"counters and analog input 0",
         [&](XCDriverVarsDevice& t) {
             // Counters start at 1750 for C1, so C24 falls on 1773, the column of analog input 0.
             // Inputs from 1 on do not appear as an example.
             t.addCounterVariables(1, 1, 34, 0, true, false);
             t.addAnalogInputVariables(IN, 0, 24, 0, true, 0);
         },
         0x7000,
         {{1773, {L"AII0", L"C24"}}}},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.label);
        // Each group gets its own table, since columns count as shared only within one table.
        XCDriverVarsDevice t;
        g.build(t);
        // A group that built nothing would have no shared pairs and would pass for the wrong
        // reason.
        ASSERT_GT(t.variableCount(), 0u);
        const std::vector<XCDriverVars::SharedStorePair> shared = t.findSharedStorePairs();
        // Without examples the group claims that nothing at all is shared. With examples only the
        // listed columns are checked, and other shared ones may exist.
        if (g.examples.empty()) {
            EXPECT_TRUE(shared.empty())
                << shared.size() << " shared pairs, the first " << (shared.empty() ? 0 : shared[0].storeCode);
        }
        for (const auto& example : g.examples)
            EXPECT_EQ(sharers(t, g.storeType, example.first), example.second) << example.first;
    }
}

} // namespace
