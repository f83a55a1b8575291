/*
 * Checks the FINID driver without a relay or a serial line: the asserted values come from tables
 * built in memory and from XML built in the test. The first two tests create a variable table by
 * itself and call createVariables() before looking anything up. The other two use a whole driver
 * object, whose variables and built-in lists are available without identification. Codes go in
 * through finidTableCode, and texts come out through finidTableText, so that they can be compared
 * and printed as narrow strings.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "drivers/relays/XCDriverDeviceFINID.h"
#include "drivers/relays/XCDriverVarsDeviceFINID.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The FINID variable table (the names under the packed codes the driver
// feeds, the protection variables and their enumerations), the record-code
// mapping, the built-in protection lists, the delay texts and the unit
// set-up.

namespace {

// Puts the family first and lets the trailing fields default to 0, while packStructuredCode takes
// the family last. For example, finidTableCode(7, 2, 2, 1) becomes packStructuredCode(2, 2, 0, 0,
// 1, 0, 0, 7), the code of NAPMX2. Swapping two arguments still compiles, since all six are int.
uint32_t finidTableCode(int family, int kind, int phase, int direction = 0, int index = 0, int reading = 0) {
    return packStructuredCode(kind, phase, 0, 0, direction, reading, index, family);
}

// The narrow XCString is a temporary; std::string copies its characters before it is destroyed at
// the end of the statement.
std::string finidTableText(const XCWString& text) {
    return std::string(XCString(text.data()).data());
}

} // namespace

TEST(FinidTable, NamesUnderTheCodesTheDriverFeeds) {
    XCDriverVarsDeviceFINID table;
    ASSERT_TRUE(table.createVariables());
    // The last four rows give their code as a plain number, because the protection variables lie
    // at 0 to 10 and are not built from family, kind and phase.
    const struct {
        uint32_t code;
        const wchar_t* name;
    } cases[] = {
        {finidTableCode(1, 1, 1), L"VI1"},
        {finidTableCode(1, 3, 3), L"VMN3"},
        {finidTableCode(2, 2, 3), L"VMX31"},
        {finidTableCode(4, 1, 5), L"ANI"},
        {finidTableCode(7, 1, 4, 1), L"NAPI"},
        {finidTableCode(7, 2, 2, 1), L"NAPMX2"},
        {finidTableCode(13, 3, 4), L"VAMN"},
        {finidTableCode(14, 1, 1, 1), L"NPFI1"},
        {finidTableCode(15, 1, 4), L"COSI"},
        {finidTableCode(6, 1, 4), L"HZI"},
        {finidTableCode(3, 2, 2), L"DVMX2"},
        {finidTableCode(5, 1, 3), L"DAI3"},
        {finidTableCode(35, 2, 4, 1), L"NMDAPMX"},
        {finidTableCode(36, 1, 4), L"MDVAI"},
        {finidTableCode(37, 2, 4), L"MDIPMX"},
        {finidTableCode(38, 1, 4, 1), L"NMDCPI"},
        {finidTableCode(34, 1, 2), L"MDAI2"},
        {finidTableCode(20, 0, 4), L"AE"},
        {finidTableCode(20, 0, 4, 0, 0, 1), L"AEB"},
        {finidTableCode(24, 0, 4, 1, 0, 2), L"NVAEE"},
        {finidTableCode(16, 0, 1, 0, 1), L"ARM1V1"},
        {finidTableCode(17, 0, 3, 0, 31), L"ARM31A3"},
        {finidTableCode(18, 0, 2), L"ARMV2"},
        {finidTableCode(19, 0, 1), L"ARMA1"},
        {finidTableCode(42, 0, 0, 0, 1), L"DO1"},
        {finidTableCode(80, 0, 0, 0, 1), L"ALARMSTATE1"},
        {finidTableCode(54, 0, 0), L"QUADRANT"},
        {finidTableCode(52, 0, 0, 0, 2), L"RSTMAXDEMAND"},
        {0, L"AELI"},
        {4, L"RST"},
        {10, L"DOST"},
        {9, L"RCTT"},
    };
    for (const auto& c : cases) {
        XCVSVariable* v = table.getVariable(c.code);
        // A null result has to end the test here, because the next line dereferences v.
        ASSERT_TRUE(v) << finidTableText(XCWString(c.name));
        EXPECT_EQ(XCWString(c.name), v->getName());
    }
    // One alarm output and its state; no neutral voltage.
    for (const wchar_t* absent : {L"DO2", L"ALARMSTATE2", L"VIN", L"VNI"})
        EXPECT_EQ(nullptr, table.findVariableByName(absent)) << finidTableText(XCWString(absent));

    // Of the protection variables only AELI is stored; RST alone is
    // forceable.
    for (uint32_t code = 0; code <= 10; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_TRUE(v) << code;
        // Having store information is not enough to count as stored: with a negative store code
        // the variable is taken as not stored.
        const bool stored = v->getStoreInfo() != nullptr && v->getStoreInfo()->getStoreCode() >= 0;
        EXPECT_EQ(code == 0, stored) << code;
        EXPECT_EQ(code == 4, v->isForceable()) << code;
    }
    EXPECT_EQ(1782, table.getVariable(0)->getStoreInfo()->getStoreCode());
    EXPECT_EQ(0x7000, table.getVariable(0)->getStoreInfo()->getStoreType());
}

TEST(FinidTable, EnumerationsAndRanges) {
    XCDriverVarsDeviceFINID table;
    ASSERT_TRUE(table.createVariables());
    const struct {
        uint32_t code;
        // Compared as whole vectors, so the order counts: kCommand lists 2 before 1.
        std::vector<int32_t> values;
    } cases[] = {
        {XCDriverVarsDeviceFINID::kState, {0, 1}},
        {XCDriverVarsDeviceFINID::kCommand, {2, 1}},
        {XCDriverVarsDeviceFINID::kProtectionState, {1, 2}},
        // Builder variables lose what the base gave them.
        {finidTableCode(42, 0, 0, 0, 1), {}},
        {finidTableCode(52, 0, 0, 0, 1), {}},
    };
    for (const auto& c : cases) {
        // A fresh object for each code, so that values left from the previous enumeration cannot
        // pass for this one's.
        VariableInfo info;
        ASSERT_TRUE(table.getVariableInfoWithRange(c.code, info)) << c.code;
        EXPECT_EQ(c.values, info.enumValues) << c.code;
        EXPECT_EQ(c.values.size(), info.enumTexts.size()) << c.code;
        // Without an enumeration the range is open upwards: minimum 0 and maximum DBL_MAX.
        if (c.values.empty()) {
            EXPECT_EQ(DBL_MAX, info.maximum);
            EXPECT_EQ(0.0, info.minimum);
        }
    }
    VariableInfo state;
    ASSERT_TRUE(table.getVariableInfoWithRange(XCDriverVarsDeviceFINID::kProtectionState, state));
    // Texts go by position, not by value: position 0 belongs to the first value listed above,
    // which is 1. Only a part of the text is looked for.
    EXPECT_NE(std::string::npos, std::string(state.enumTexts[0].data()).find("REC LOCKED ON"));
}

TEST(FinidTable, RecordCodesBuiltInListsAndDelayTexts) {
    XCDriverDeviceFINID relay;
    // Each pair is a code and what it maps to. The shift is not uniform: 3906 goes down to 3902,
    // but 3900 goes up to 3904. A code without a mapping, such as 100, comes back unchanged.
    const std::pair<uint32_t, uint32_t> codes[] = {{3906, 3902}, {3914, 3910}, {3900, 3904},
                                                   {890, 2072},  {895, 2078},  {100, 100}};
    for (const auto& c : codes)
        EXPECT_EQ(c.second, relay.mapVariableCode(c.first)) << c.first;

    // Before any identification a view gets the built-in lists: index 0 of
    // each, 30 mA and the first delay code.
    EXPECT_DOUBLE_EQ(0.03, relay.getFiredCurrent());
    EXPECT_EQ(0, relay.getFiredDelay());
    relay.buildDefaultTables(XCDriverDeviceFINID::kTablesAll);
    // These are whole milliamperes, while getFiredCurrent answers in amperes: entry 0 is 30 here
    // and 0.03 above.
    EXPECT_EQ((std::vector<int>{30, 100, 300, 500, 1000}), relay.getThresholdCurrents());
    EXPECT_EQ((std::vector<int>{0, 1, 100, 200, 300, 400, 500, 750, 1000}), relay.getDelayTimes());
    const auto differential = relay.getDifferentialSequences();
    const auto shortCircuit = relay.getShortCircuitSequences();
    // Both sizes are asserted before rows 12 and 5 are read, since a shorter list would be indexed
    // past its end.
    ASSERT_EQ(14u, differential.size());
    ASSERT_EQ(8u, shortCircuit.size());
    XCWString text;
    // The leading number is the sum of the counts in brackets: 1 + 1 + 29 = 31.
    EXPECT_EQ("31 - 2' (1), 4' (1), 6' (29) - 60'", finidTableText(differential[12].toText(text)));
    EXPECT_EQ("2 - 3' (2) - 30'", finidTableText(shortCircuit[5].toText(text)));

    // Delays 0 and 1 have texts of their own in the language table. The other two are formatted
    // from the number, 750 in milliseconds and 1000 in whole seconds.
    const struct {
        int delay;
        std::string text;
    } delays[] = {{0, finidTableText(getLanguageString(32171))},
                  {1, finidTableText(getLanguageString(32148))},
                  {750, "750 ms"},
                  {1000, "1 s"}};
    // The same text object goes into each call, so a result must not keep anything the previous
    // call left there.
    for (const auto& d : delays)
        EXPECT_EQ(d.text, finidTableText(formatFiredDelayText(d.delay, text))) << d.delay;
}

// A unit set-up naming only "IP" sets the inductive powers and leaves the
// capacitive ones alone.
TEST(FinidTable, UnitSetupByFamily) {
    XCDriverDeviceFINID relay;
    XmlDocument units;
    XmlNode* unit = units.createRoot(L"units")->addChild(L"unit");
    unit->setChildText(L"name", L"IP");
    unit->setChildText(L"factor", L"3");
    unit->setChildText(L"decimals", L"1");
    XCVSVariable* inductive = relay.findVariable(L"IPI");
    XCVSVariable* capacitive = relay.findVariable(L"CPI");
    ASSERT_TRUE(inductive && capacitive);
    // Read before applyUnits, so the comparison at the end holds whatever the default number of
    // decimals is.
    const int capacitiveDecimals = capacitive->getDisplayDecimals();
    // Takes the root, with the unit elements as its children, not a single unit.
    relay.applyUnits(units.getRoot());
    EXPECT_EQ(3, inductive->getDisplayUnitsFactor());
    EXPECT_EQ(1, inductive->getDisplayDecimals());
    EXPECT_EQ(capacitiveDecimals, capacitive->getDisplayDecimals());
}
