/*
 * Checks the RALON driver with no relay and no line: a driver object is made, sometimes given an
 * XML configuration, and asked what its variable table says. Lookups go by code through the table
 * and by name through the driver. Channel names travel from parsed XML back into marked-up
 * description text, so their escaping is part of what is compared. The last test leaves the table
 * aside and formats sequences and delays under fixed separators.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "../../foundation/text/RegionalSettingsScope.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The RALON variable table, the channel names of the configuration in the
// variables' descriptions, and the texts of sequences and delays.

namespace {

// A failed lookup comes back as a marker text, not as a test failure, so the comparison at the
// caller prints which step went wrong. The variable's code serves as the handle for the info.
std::string ralonDescription(XCDriverDeviceRALON& relay, const wchar_t* name) {
    XCVSVariable* variable = relay.findVariable(name);
    if (!variable)
        return "<no variable>";
    VariableInfo info;
    if (!relay.getVariableInfoByHandle(variable->getCode(), info) || !info.description)
        return "<no description>";
    return info.description;
}

// Narrows the text into a std::string of its own, which outlives the temporary XCString and prints
// readably when a comparison fails.
std::string ralonText(const XCWString& text) {
    return std::string(XCString(text.data()).data());
}

} // namespace

TEST(RalonTable, VariablesDescriptionsAndEnumerations) {
    XCDriverDeviceRALON relay;
    XCDriverVars* table = relay.getVariables();
    // Codes run in blocks of four, one per channel, so a code is the block's start plus the
    // channel minus one: AELD2 is 4 + 2 - 1 = 5, ST4 is 12 + 4 - 1 = 15. DO0 stands alone at 20,
    // after RST4.
    const struct {
        const wchar_t* name;
        uint32_t code;
        int32_t type;
        bool stored;
        bool forceable;
    } rows[] = {
        {L"AELI1", 0, XCVSValue::TypeDOUBLE, true, false},  {L"AELI4", 3, XCVSValue::TypeDOUBLE, true, false},
        {L"AELD2", 5, XCVSValue::TypeDOUBLE, false, false}, {L"DO3", 10, XCVSValue::TypeDOUBLE, false, false},
        {L"ST4", 15, XCVSValue::TypeDOUBLE, false, false},  {L"RST1", 16, XCVSValue::TypeDOUBLE, false, true},
        {L"RST4", 19, XCVSValue::TypeDOUBLE, false, true},  {L"DO0", 20, XCVSValue::TypeBYTE, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(ralonText(XCWString(r.name)));
        XCVSVariable* variable = table->getVariable(r.code);
        ASSERT_TRUE(variable);
        EXPECT_EQ(XCWString(r.name), variable->getName());
        VariableInfo info;
        ASSERT_TRUE(table->getVariableInfo(r.code, info));
        EXPECT_EQ(r.type, info.type);
        EXPECT_EQ(r.forceable, variable->isForceable());
        EXPECT_EQ(r.stored,
                  variable->getStoreInfo() != nullptr && variable->getStoreInfo()->getStoreCode() >= 0);
    }
    // Store codes follow the channel as the variable codes do: channel 4 lies three above channel
    // 1.
    EXPECT_EQ(1782 + 3, table->getVariable(3)->getStoreInfo()->getStoreCode());
    // Four standard variables and the model's 21.
    EXPECT_EQ(25u, table->variableCount());
    // Before any configuration: the default channel text with the channel
    // number.
    EXPECT_EQ("<textId>IDS_00546</textId><textStr> </textStr><textParams><textId>IDS_32147</textId>"
              "<paramInteger>2</paramInteger></textParams>",
              ralonDescription(relay, L"AELI2"));
    EXPECT_EQ("<textId>IDS_32203</textId>", ralonDescription(relay, L"DO0"));

    // Code 17 is RST2, a command with the two states 0 and 1. Code 1 is AELI2, a measurement,
    // which has no list of states and no upper limit.
    VariableInfo command, leakage, output;
    ASSERT_TRUE(table->getVariableInfoWithRange(17, command));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), command.enumValues);
    ASSERT_EQ(2u, command.enumTexts.size());
    EXPECT_EQ(XCString("<textId>IDS_32180</textId>"), command.enumTexts[1]);
    ASSERT_TRUE(table->getVariableInfoWithRange(1, leakage));
    EXPECT_TRUE(leakage.enumValues.empty());
    EXPECT_EQ(DBL_MAX, leakage.maximum);
    ASSERT_TRUE(table->getVariableInfoWithRange(20, output));
    EXPECT_EQ(XCString("<textId>IDS_00608</textId>"), output.enumTexts[1]);
}

TEST(RalonTable, ChannelNamesOfTheConfiguration) {
    XCDriverDeviceRALON relay;
    XmlDocument config;
    // Channel 1 named with markup, channel 2 with a name that looks like a
    // text element, channel 3 without a name; numbers 0 and 9 are no
    // channels.
    ASSERT_EQ(
        1, config.parse("<driver><id>R1</id><name>R1</name><channels>"
                        "<channel><num>0</num><description>zero</description></channel>"
                        "<channel><num>1</num><description>Pump &lt;A&gt; &amp; 'B'</description></channel>"
                        "<channel><num>2</num><description>&lt;textId&gt;IDS_1&lt;/textId&gt;</description>"
                        "</channel><channel><num>3</num></channel>"
                        "<channel><num>9</num><description>nine</description></channel>"
                        "</channels></driver>"));
    ASSERT_EQ(1, relay.loadConfig(config.getRoot()));
    // Parsing turns the entities into plain characters, so the description has to escape them
    // again. The apostrophe, plain in the configuration, comes out escaped too.
    EXPECT_EQ("<textId>IDS_00546</textId><textStr> </textStr>"
              "<textStr>Pump &lt;A&gt; &amp; &apos;B&apos;</textStr>",
              ralonDescription(relay, L"AELI1"));
    EXPECT_EQ("<textId>IDS_24544</textId><textStr> </textStr>"
              "<textStr>Pump &lt;A&gt; &amp; &apos;B&apos;</textStr>",
              ralonDescription(relay, L"RST1"));
    // Once parsed, this name reads as a text element. Unescaped it would pass for a text id;
    // escaped inside textStr it stays a name.
    EXPECT_EQ("<textId>IDS_32896</textId><textStr> </textStr>"
              "<textStr>&lt;textId&gt;IDS_1&lt;/textId&gt;</textStr>",
              ralonDescription(relay, L"DO2"));
    EXPECT_EQ("<textId>IDS_32198</textId><textStr> </textStr><textParams><textId>IDS_32147</textId>"
              "<paramInteger>3</paramInteger></textParams>",
              ralonDescription(relay, L"ST3"));
    // Number 9 must not spill over onto the last channel, nor number 0 onto the common output
    // checked next.
    EXPECT_EQ(std::string::npos, ralonDescription(relay, L"AELD4").find("nine"));
    EXPECT_EQ("<textId>IDS_32203</textId>", ralonDescription(relay, L"DO0"));

    // Without "channels" the descriptions stay as they are.
    XCDriverDeviceRALON plain;
    // A second driver is used because the first one already carries channel names.
    ASSERT_EQ(1, config.parse("<driver><id>R2</id><name>R2</name></driver>"));
    ASSERT_EQ(1, plain.loadConfig(config.getRoot()));
    EXPECT_NE(std::string::npos, ralonDescription(plain, L"AELI1").find("<paramInteger>1</paramInteger>"));
}

TEST(RalonTable, SequenceAndDelayTexts) {
    // The separators are fixed for the test, since the expected 1,234.567 s depends on them.
    RegionalSettingsScope regional(L",", L".", ",", ".");
    // A step is a number of attempts and a time in seconds. Whole minutes are shown as minutes,
    // anything else as seconds: 300 gives 5', 115 stays 115". Without steps both dashes remain, 0
    // reconnections give a text id, and -1 gives an empty text even with a step.
    const struct {
        int reconnections, finalMinutes;
        std::vector<std::pair<int, int>> steps;
        const char* text;
    } sequences[] = {
        {10, 30, {{10, 60}}, "10 - 1' (10) - 30'"},
        {6, 15, {{1, 59}, {1, 115}, {4, 300}}, "6 - 59\" (1), 115\" (1), 5' (4) - 15'"},
        {2, 5, {{2, 0}}, "2 - 0' (2) - 5'"},
        {3, 15, {}, "3 -  - 15'"},
        {0, 30, {}, "IDS_00358"},
        {-1, 30, {{1, 60}}, ""},
    };
    for (const auto& s : sequences) {
        XCReconnectionSequence sequence(s.reconnections, s.finalMinutes);
        for (const auto& step : s.steps)
            EXPECT_EQ(1, sequence.addStep(step.first, step.second));
        XCWString text;
        EXPECT_EQ(s.text, ralonText(sequence.toText(text)));
    }
    // Delays 1 and 2 have texts of their own. From 1000 on the value is shown in seconds: 1500 /
    // 1000 = 1.5 s, while 750 stays in ms.
    const struct {
        int delay;
        const char* text;
    } delays[] = {{1, "IDS_32171"}, {2, "IDS_32148"}, {20, "20 ms"},   {750, "750 ms"},
                  {1000, "1 s"},    {1500, "1.5 s"},  {10000, "10 s"}, {1234567, "1,234.567 s"}};
    for (const auto& d : delays) {
        XCWString text;
        EXPECT_EQ(d.text, ralonText(formatDelayTimeText(d.delay, text))) << d.delay;
    }
}
