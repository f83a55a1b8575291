/*
 * Builds both relay models without any connection and checks their variable tables against literal
 * expectations: names, codes, store codes, units, value ranges and description markup. One test
 * runs the same checks on the two models through their common base pointer; the other loads a
 * small configuration first and looks for its channel names. Both read descriptions through one
 * helper, which goes from variable name to code to info.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The TITO and BAGIK variable tables and the channel names of the
// configuration in their descriptions.

namespace {

// A failed lookup comes back as a marker text instead of an assertion, so the caller's comparison
// prints which of the two steps failed.
std::string titoDescription(XCDriver& relay, const wchar_t* name) {
    XCVSVariable* variable = relay.findVariable(name);
    if (!variable)
        return "<no variable>";
    VariableInfo info;
    if (!relay.getVariableInfoByHandle(variable->getCode(), info) || !info.description)
        return "<no description>";
    return info.description;
}

} // namespace

TEST(TitoTable, VariablesOfBothModels) {
    XCDriverDeviceTITO tito;
    XCDriverDeviceBAGIK bagik;
    for (XCDriverDevice* relay :
         {static_cast<XCDriverDevice*>(&tito), static_cast<XCDriverDevice*>(&bagik)}) {
        SCOPED_TRACE(std::string(XCString(relay->getType()).data()));
        XCDriverVars* table = relay->getVariables();
        // Four standard variables and the model's 50.
        EXPECT_EQ(54u, table->variableCount());
        // Per-channel variables take blocks of eight codes, channel 1 first: ST1 is 8, so ST5 is
        // 12, and RFC2 is 33. The two variables without a channel close the table at 48 and 49.
        const struct {
            const wchar_t* name;
            uint32_t code;
            int32_t storeCode; // -1 not stored
            bool forceable;
        } rows[] = {
            {L"AELI1", 0, 1782, false}, {L"AELI3", 2, 1784, false}, {L"ST1", 8, -1, true},
            {L"AELD8", 23, -1, false},  {L"DO1", 24, -1, false},    {L"RFC2", 33, -1, true},
            {L"HST8", 47, -1, false},   {L"DO0", 48, -1, false},    {L"WM", 49, -1, false},
        };
        for (const auto& r : rows) {
            XCVSVariable* variable = table->getVariable(r.code);
            // Must be fatal, because the lines below dereference the pointer.
            ASSERT_TRUE(variable) << r.code;
            EXPECT_EQ(XCWString(r.name), variable->getName());
            EXPECT_EQ(r.forceable, variable->isForceable()) << r.code;
            const int32_t storeCode =
                variable->getStoreInfo() ? variable->getStoreInfo()->getStoreCode() : -1;
            // No store info and a negative store code both count as not stored.
            EXPECT_EQ(r.storeCode, storeCode < 0 ? -1 : storeCode) << r.code;
        }
        VariableInfo trips;
        ASSERT_TRUE(table->getVariableInfo(42, trips));
        // The unit is the one expectation here that differs between the models.
        EXPECT_EQ(relay == &bagik ? 2 : 0, trips.unit);
        EXPECT_EQ(1, trips.aggregation);
        EXPECT_EQ(3, trips.decimals);
        // With no configuration loaded the name text is blank and the channel number, 3, is the
        // parameter.
        EXPECT_EQ("<textId>IDS_32165</textId><textStr> </textStr><textParams><textId>IDS_32147</textId>"
                  "<paramInteger>3</paramInteger></textParams>",
                  titoDescription(*relay, L"AELI3"));
        EXPECT_EQ("<textId>IDS_32197</textId>", titoDescription(*relay, L"WM"));

        // Shown: states and outputs enumerated, currents ranged; forced: a
        // state offers the command 16 alone, a flag 0 and 1.
        const struct {
            uint32_t code;
            int32_t editType;
            // The expected return value; where it is false, the values column is not compared.
            // Code 16 is answered with no enumerated values.
            bool answered;
            std::vector<int32_t> values;
        } ranges[] = {
            {12, 0, true, {0, 1, 2, 3}}, {12, 1, true, {16}},   {33, 1, true, {0, 1}}, {33, 0, false, {}},
            {24, 0, true, {0, 1}},       {48, 0, true, {0, 1}}, {49, 0, false, {}},    {49, 1, false, {}},
            {42, 0, false, {}},          {16, 0, true, {}},
        };
        for (const auto& r : ranges) {
            VariableInfo info;
            // An input to the query: the same code 12 gives four states for 0 and a single command
            // for 1.
            info.editType = r.editType;
            EXPECT_EQ(r.answered, table->getVariableInfoWithRange(r.code, info))
                << r.code << " " << r.editType;
            if (r.answered) {
                EXPECT_EQ(r.values, info.enumValues) << r.code << " " << r.editType;
            }
        }
        VariableInfo leakage;
        ASSERT_TRUE(table->getVariableInfoWithRange(1, leakage));
        // DBL_MAX leaves the range without a practical upper limit.
        EXPECT_EQ(DBL_MAX, leakage.maximum);
        EXPECT_EQ(0.0, leakage.minimum);
    }
}

TEST(TitoTable, ChannelNamesOfTheConfiguration) {
    XCDriverDeviceTITO relay;
    XmlDocument config;
    // Channel 9 lies beyond the eight channels, yet the load must still succeed. The parser turns
    // the escaped name into "Pump <8>", so the descriptions have to escape it again.
    ASSERT_EQ(1, config.parse("<driver><id>T1</id><name>T1</name><channels>"
                              "<channel><num>8</num><description>Pump &lt;8&gt;</description></channel>"
                              "<channel><num>9</num><description>nine</description></channel>"
                              "</channels></driver>"));
    ASSERT_EQ(1, relay.loadConfig(config.getRoot()));
    for (const wchar_t* name : {L"AELI8", L"ST8", L"AELD8", L"RFC8", L"DO8", L"HST8"})
        EXPECT_NE(std::string::npos, titoDescription(relay, name).find("<textStr>Pump &lt;8&gt;</textStr>"));
    // Channel 7 was given no name, so its description keeps the number.
    EXPECT_NE(std::string::npos, titoDescription(relay, L"ST7").find("<paramInteger>7</paramInteger>"));
}
