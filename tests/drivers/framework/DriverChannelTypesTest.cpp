/*
 * Checks the lookups between type names and numeric codes in both directions, the value type
 * picked for a JSON variable, and access to a record's Modbus blocks by position. Small wrappers
 * turn a result or a thrown CoreException into one string, so a table row can state a success and
 * a refusal in the same form. Each test builds its own data and shares nothing with the others.
 */
#include "model/config/DriverChannelTypes.h"
#include "model/config/DriverConfigRecord.h"

#include "foundation/sys/CoreException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Domain::CoreExceptionNS::CoreException;

namespace {

// The code, or the exception's message.
template <typename Lookup> std::string outcome(Lookup lookup, const wchar_t* name) {
    try {
        return std::to_string(lookup(XCWString(name)));
    } catch (const CoreException& e) {
        // A CoreException may carry no message, as the value type test below shows. Adding a null
        // pointer to a std::string is undefined, so null becomes empty text.
        return std::to_string(e.getCode()) + ": " + (e.getMessage() ? e.getMessage() : "");
    }
}

} // namespace

TEST(DriverChannelTypes, NamesGiveTheirCodesAndOthersAreRefused) {
    const struct {
        const wchar_t* name;
        std::string channel;
        std::string connection;
    } cases[] = {
        {L"UDP", "0", "3: Connection type 'UDP' not supported!"},
        {L"TCP", "1", "3: Connection type 'TCP' not supported!"},
        {L"TCPGEPED", "2", "3: Connection type 'TCPGEPED' not supported!"},
        {L"RS", "3", "0"},
        {L"GSM", "4", "3: Connection type 'GSM' not supported!"},
        {L"ModbusTCP", "5", "3: Connection type 'ModbusTCP' not supported!"},
        {L"GUDP", "6", "3: Connection type 'GUDP' not supported!"},
        {L"GTCP", "7", "3: Connection type 'GTCP' not supported!"},
        {L"GMBTCP", "8", "3: Connection type 'GMBTCP' not supported!"},
        {L"VIRTUAL", "9", "3: Connection type 'VIRTUAL' not supported!"},
        {L"LINE", "3: Communication channel type 'LINE' not supported!", "1"},
        {L"modbustcp", "3: Communication channel type 'modbustcp' not supported!",
         "3: Connection type 'modbustcp' not supported!"},
        {L"", "3: Communication channel type '' not supported!", "3: Connection type '' not supported!"},
        {L"R\u00e9seau", "3: Communication channel type 'R\xc3\xa9seau' not supported!",
         "3: Connection type 'R\xc3\xa9seau' not supported!"},
    };
    // Both lookups get the same name, since their codes are separate sets: RS is channel 3 but
    // connection 0. Matching respects case, and a refused name returns in the message as UTF-8, so
    // the wide é is expected as the bytes C3 A9.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(channelTypeCode, c.name), c.channel);
        EXPECT_EQ(outcome(connectionTypeCode, c.name), c.connection);
    }
}

TEST(DriverChannelTypes, CodesGiveTheirNamesAndOthersAreRefused) {
    const struct {
        int code;
        std::string channel;
        std::string connection;
    } cases[] = {
        {0, "UDP", "RS"},
        {1, "TCP", "LINE"},
        {2, "TCPGEPED", "3: Connection type not supported!"},
        {3, "RS", "3: Connection type not supported!"},
        {5, "ModbusTCP", "3: Connection type not supported!"},
        {9, "VIRTUAL", "3: Connection type not supported!"},
        {10, "3: Communication channel type not supported!", "3: Connection type not supported!"},
        {-1, "3: Communication channel type not supported!", "3: Connection type not supported!"},
    };
    // Takes either lookup as a plain function pointer, both having the same signature. The wide
    // characters are narrowed one by one, which is enough for the ASCII names expected here.
    const auto name = [](XCWString (*lookup)(int32_t), int code) -> std::string {
        try {
            const XCWString n = lookup(code);
            return std::string(n.data(), n.data() + n.length());
        } catch (const CoreException& e) {
            return std::to_string(e.getCode()) + ": " + (e.getMessage() ? e.getMessage() : "");
        }
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(channelTypeName, c.code), c.channel) << c.code;
        EXPECT_EQ(name(connectionTypeName, c.code), c.connection) << c.code;
    }
    // The round trip also covers codes 4, 6, 7 and 8, which the table above leaves out.
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(channelTypeCode(channelTypeName(code)), code);
}

// In the rows below an integer type becomes DOUBLE once the factor is below 1.0: type 0 gives INT
// at 1.0 but DOUBLE at 0.999999. Type 7 stays BYTE even at 0.1. NaN compares false with every
// number, so it does not count as below.
TEST(DriverChannelTypes, ValueTypeOfJsonVariables) {
    const int INT = 0x1005, UINT = 0x1006, DOUBLE = 0x1008, BYTE = 0x1003;
    const struct {
        int dataType;
        double factor;
        int expected;
    } cases[] = {
        {0, 1.0, INT},           {1, 1.0, UINT},        {2, 1.0, INT},    {3, 1.0, UINT},
        {4, 1.0, DOUBLE},        {5, 1.0, INT},         {6, 1.0, UINT},   {7, 1.0, BYTE},
        {0, 0.1, DOUBLE},        {0, 0.999999, DOUBLE}, {6, 10.0, UINT},  {7, 0.1, BYTE},
        {4, 1000.0, DOUBLE},     {1, -5.0, DOUBLE},     {3, 0.0, DOUBLE}, {2, 1.0000001, INT},
        {1, std::nan(""), UINT}, // not below 1.0
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueTypeOfJsonVariable(c.dataType, c.factor), c.expected)
            << "type " << c.dataType << " factor " << c.factor;
    // The refusal differs from that of the name lookups: code 0 with a null message, where those
    // give code 3 with a text.
    for (int dataType : {8, -1, 1000}) {
        try {
            valueTypeOfJsonVariable(dataType, 1.0);
            ADD_FAILURE() << dataType << " was accepted";
        } catch (const CoreException& e) {
            EXPECT_EQ(e.getCode(), 0);
            EXPECT_EQ(e.getMessage(), nullptr);
        }
    }
}

TEST(DriverChannelTypes, BlocksByPosition) {
    DriverConfigRecord record;
    const auto outcome = [&record](int32_t n) -> std::string {
        try {
            return std::to_string(listElementAt(record, n).firstRegister);
        } catch (const CoreException& e) {
            return std::to_string(e.getCode()) + ": " + (e.getMessage() ? e.getMessage() : "");
        }
    };
    EXPECT_EQ(outcome(0), "1: Index 0 is out of bounds!");
    for (int32_t first : {100, 200, 300}) {
        DriverConfigModbusBlock block;
        block.firstRegister = first;
        record.modbusBlocks.push_back(block);
    }
    EXPECT_EQ(outcome(0), "100");
    EXPECT_EQ(outcome(2), "300");
    EXPECT_EQ(outcome(3), "1: Index 3 is out of bounds!");
    EXPECT_EQ(outcome(-1), "1: Index -1 is out of bounds!");
    // Compares addresses: the element itself is returned, not a copy. The vector must not grow in
    // between, as that could move its elements.
    EXPECT_EQ(&listElementAt(record, 1), &record.modbusBlocks[1]);
}
