#include "drivers/framework/DriverChannelTypes.h"

#include "foundation/sys/CoreException.h"

#include <gtest/gtest.h>

#include <string>

using Domain::CoreExceptionNS::CoreException;

namespace {

// The code, or the exception's message.
template <typename Lookup>
std::string outcome(Lookup lookup, const wchar_t* name) {
    try {
        return std::to_string(lookup(XCWString(name)));
    } catch (const CoreException& e) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(channelTypeCode, c.name), c.channel);
        EXPECT_EQ(outcome(connectionTypeCode, c.name), c.connection);
    }
}
