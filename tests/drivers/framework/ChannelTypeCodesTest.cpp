/*
 * Checks the translation between names and codes of channel and connection types, and the value
 * type chosen for a variable from its data type and factor. Good values are converted in both
 * directions. Bad ones are run through catchCore, which turns the exception into a record of code
 * and message that can be compared like any other result.
 */
#include "drivers/framework/ChannelTypeCodes.h"
#include "drivers/framework/CoreExceptionProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string str(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

TEST(ChannelTypeCodes, ChannelNamesAndCodesBothWays) {
    // The position in this array is the expected code, so the order matters: "UDP" is 0 and
    // "VIRTUAL" is 9.
    const char* names[] = {"UDP", "TCP", "TCPGEPED", "RS", "GSM", "ModbusTCP", "GUDP", "GTCP", "GMBTCP", "VIRTUAL"};
    for (int code = 0; code < 10; ++code) {
        EXPECT_EQ(channelTypeCode(names[code]), code) << names[code];
        EXPECT_EQ(str(channelTypeName(code)), names[code]);
    }
}

TEST(ChannelTypeCodes, ConnectionNamesAndCodesBothWays) {
    EXPECT_EQ(connectionTypeCode("RS"), 0);
    EXPECT_EQ(connectionTypeCode("LINE"), 1);
    EXPECT_EQ(str(connectionTypeName(0)), "RS");
    EXPECT_EQ(str(connectionTypeName(1)), "LINE");
}

TEST(ChannelTypeCodes, UnknownNamesAndCodesThrow) {
    // The calls run while the table is being built, and the loop below only compares what they
    // threw. A failed lookup by name quotes the name in its message, a failed lookup by code does
    // not.
    const struct {
        const char* what;
        ThrownCore thrown;
        const char* message;
    } cases[] = {
        {"lower-case channel", catchCore([] { channelTypeCode("modbustcp"); }),
         "Communication channel type 'modbustcp' not supported!"},
        {"connection name as channel", catchCore([] { channelTypeCode("LINE"); }),
         "Communication channel type 'LINE' not supported!"},
        {"empty channel", catchCore([] { channelTypeCode(""); }), "Communication channel type '' not supported!"},
        {"channel 10", catchCore([] { channelTypeName(10); }), "Communication channel type not supported!"},
        {"channel -1", catchCore([] { channelTypeName(-1); }), "Communication channel type not supported!"},
        {"channel name as connection", catchCore([] { connectionTypeCode("TCP"); }),
         "Connection type 'TCP' not supported!"},
        {"lower-case connection", catchCore([] { connectionTypeCode("rs"); }), "Connection type 'rs' not supported!"},
        {"connection 2", catchCore([] { connectionTypeName(2); }), "Connection type not supported!"},
        {"connection -1", catchCore([] { connectionTypeName(-1); }), "Connection type not supported!"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.thrown.thrown) << c.what;
        EXPECT_EQ(c.thrown.code, 3) << c.what;
        EXPECT_EQ(c.thrown.message, c.message) << c.what;
    }
}

TEST(ChannelTypeCodes, ValueTypeOfJsonVariables) {
    const int INT = 0x1005, UINT = 0x1006, DOUBLE = 0x1008, BYTE = 0x1003;
    // A factor below 1.0 turns the integer types into DOUBLE: type 0 with 0.1 does, type 6 with
    // 10.0 stays UINT. Zero and negative factors count as below 1.0 too. Type 7 stays BYTE
    // whatever its factor.
    const struct {
        int dataType;
        double factor;
        int expected;
    } cases[] = {
        {0, 1.0, INT},      {1, 1.0, UINT},     {2, 1.0, INT},     {3, 1.0, UINT},
        {4, 1.0, DOUBLE},   {5, 1.0, INT},      {6, 1.0, UINT},    {7, 1.0, BYTE},
        {0, 0.1, DOUBLE},   {0, 0.999999, DOUBLE}, {6, 10.0, UINT}, {7, 0.1, BYTE},
        {4, 1000.0, DOUBLE}, {1, -5.0, DOUBLE}, {3, 0.0, DOUBLE},  {2, 1.0000001, INT},
        {1, std::nan(""), UINT}, // not less than 1.0
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueTypeOfJsonVariable(c.dataType, c.factor), c.expected)
            << "type " << c.dataType << " factor " << c.factor;
}

TEST(ChannelTypeCodes, DataTypesOutsideTheTableThrow) {
    // The table ends at 7, so 8 is the first type past it.
    for (int dataType : {8, -1, 1000}) {
        const ThrownCore t = catchCore([&] { valueTypeOfJsonVariable(dataType, 1.0); });
        EXPECT_TRUE(t.thrown) << dataType;
        EXPECT_EQ(t.code, 0);
        EXPECT_EQ(t.message, "<none>");
    }
}

} // namespace
