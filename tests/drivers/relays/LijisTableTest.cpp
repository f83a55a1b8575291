/*
 * Checks what a LIJIS driver object holds before it talks to a relay: no line is opened, so the
 * values come from the driver's own tables. The first test walks the variable table by code, looks
 * at the enumerations, then turns the main output at code 2 into the state of a LIJIS RA; that
 * step comes last because the earlier rows expect DO1 at that code. The second test reads the
 * threshold, delay and reconnection lists of a fresh object, and has the sequence tables built
 * before it reads them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The LIJIS variable table and its change into a LIJIS RA's table, and the
// built-in protection lists.

namespace {

// The std::string copies the characters, so the result stays valid after the temporary XCString is
// gone.
std::string lijisTableText(const XCWString& text) {
    return std::string(XCString(text.data()).data());
}

} // namespace

TEST(LijisTable, VariablesTypesStoreAndEnumerations) {
    XCDriverDeviceLIJIS relay;
    XCDriverVars* table = relay.getVariables();
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t type;
        int32_t decimals;
        bool forceable;
    } rows[] = {
        {L"AELI", 0, XCVSValue::TypeDOUBLE, 3, false}, {L"AELD", 1, XCVSValue::TypeDOUBLE, 1, false},
        {L"DO1", 2, XCVSValue::TypeBYTE, 0, false},    {L"DO0", 3, XCVSValue::TypeBYTE, 0, false},
        {L"RST", 4, XCVSValue::TypeDOUBLE, 0, true},   {L"RCPD", 5, XCVSValue::TypeDOUBLE, 0, false},
        {L"RCTM", 8, XCVSValue::TypeDOUBLE, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(lijisTableText(XCWString(r.name)));
        XCVSVariable* variable = table->getVariable(r.code);
        ASSERT_TRUE(variable);
        EXPECT_EQ(XCWString(r.name), variable->getName());
        VariableInfo info;
        ASSERT_TRUE(table->getVariableInfo(r.code, info));
        EXPECT_EQ(r.type, info.type);
        EXPECT_EQ(r.decimals, info.decimals);
        EXPECT_EQ(r.forceable, variable->isForceable());
        // Only the leakage current goes into the records.
        const bool stored =
            variable->getStoreInfo() != nullptr && variable->getStoreInfo()->getStoreCode() >= 0;
        // A missing store info and a negative store code both count as not stored; of these rows,
        // AELI at code 0 is the one expected to have a store code.
        EXPECT_EQ(r.code == 0, stored);
    }
    EXPECT_EQ(1782, table->getVariable(0)->getStoreInfo()->getStoreCode());
    // Four standard variables and the model's nine.
    EXPECT_EQ(13u, table->variableCount());

    VariableInfo command, leakage;
    ASSERT_TRUE(table->getVariableInfoWithRange(4, command));
    // enumValues and enumTexts run in parallel: index 1 holds the text for value 1.
    EXPECT_EQ((std::vector<int32_t>{0, 1}), command.enumValues);
    ASSERT_EQ(2u, command.enumTexts.size());
    EXPECT_EQ(XCString("<textId>IDS_32180</textId>"), command.enumTexts[1]);
    ASSERT_TRUE(table->getVariableInfoWithRange(0, leakage));
    // Without an enumeration the upper bound stays open at DBL_MAX.
    EXPECT_TRUE(leakage.enumValues.empty());
    EXPECT_EQ(DBL_MAX, leakage.maximum);

    // A LIJIS RA's state takes code 2, a DOUBLE with the outputs'
    // enumeration; made twice, it stays one variable.
    auto* lijisVars = static_cast<XCDriverVarsDeviceLIJIS*>(table);
    lijisVars->replaceMainOutputByState();
    lijisVars->replaceMainOutputByState();
    // ST takes over code 2 from DO1 instead of being added, so the count stays 13 and DO1 is no
    // longer found by name.
    EXPECT_EQ(13u, table->variableCount());
    EXPECT_FALSE(relay.findVariable(L"DO1"));
    ASSERT_TRUE(relay.findVariable(L"ST"));
    VariableInfo state;
    ASSERT_TRUE(table->getVariableInfoWithRange(2, state));
    EXPECT_EQ(XCVSValue::TypeDOUBLE, state.type);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), state.enumValues);
    EXPECT_EQ(XCString("<textId>IDS_00608</textId>"), state.enumTexts[1]);
}

TEST(LijisTable, ViewsGetBuiltInListsBeforeAnyIdentification) {
    XCDriverDeviceLIJIS relay;
    EXPECT_DOUBLE_EQ(0.03, relay.getChannelThreshold());
    EXPECT_EQ(20, relay.getChannelDelay());
    EXPECT_EQ(9u, relay.getThresholdCurrents().size());
    EXPECT_EQ(13u, relay.getDelayTimes().size());
    // The short-circuit row 0 closes after 30 min but reconnects never.
    relay.buildTables(XCDriverDeviceLIJIS::kTablesDifferential | XCDriverDeviceLIJIS::kTablesShortCircuit);
    const std::vector<XCReconnectionSequence> shortCircuit = relay.getShortCircuitSequences();
    ASSERT_EQ(8u, shortCircuit.size());
    EXPECT_EQ(0, shortCircuit[0].reconnections);
    EXPECT_EQ(30, shortCircuit[0].finalMinutes);
    EXPECT_EQ(14u, relay.getDifferentialSequences().size());
    XCWString text;
    // Row 12 reads as 10 attempts in all, 90 s for each of the 10, then 60 minutes; the leading
    // number is the sum of the bracketed ones.
    EXPECT_EQ("10 - 90\" (10) - 60'", lijisTableText(relay.getDifferentialSequences()[12].toText(text)))
        << "firmware 0 takes the first table";
}
