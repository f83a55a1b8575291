#include "drivers/framework/DriverChannelTypes.h"

#include "foundation/sys/CoreException.h"
#include "foundation/text/TextEncoding.h"

#include <string>

namespace {

struct NamedCode {
    const wchar_t* name;
    int32_t code;
};

const NamedCode kChannelTypes[] = {
    {L"UDP", 0},       {L"TCP", 1},  {L"TCPGEPED", 2}, {L"RS", 3},     {L"GSM", 4},
    {L"ModbusTCP", 5}, {L"GUDP", 6}, {L"GTCP", 7},     {L"GMBTCP", 8}, {L"VIRTUAL", 9},
};

const NamedCode kConnectionTypes[] = {{L"RS", 0}, {L"LINE", 1}};

template <size_t N>
int32_t lookUp(const NamedCode (&table)[N], const XCWString& name, const char* what) {
    for (const NamedCode& entry : table)
        if (name.equals(entry.name))
            return entry.code;
    XCString utf8;
    wideToUtf8(utf8, name);
    const std::string message = std::string(what) + " type '" + utf8.data() + "' not supported!";
    throw Domain::CoreExceptionNS::CoreException(3, message.c_str());
}

} // namespace

int32_t channelTypeCode(const XCWString& name) {
    return lookUp(kChannelTypes, name, "Communication channel");
}

int32_t connectionTypeCode(const XCWString& name) {
    return lookUp(kConnectionTypes, name, "Connection");
}
