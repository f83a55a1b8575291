/*
 * Converts between names and numeric codes by scanning two constant tables, one for channels and
 * one for connections. The public converters are thin calls into two templates, which take the
 * table and the words that begin the error message. Two further functions choose the value type of
 * a variable and fetch a Modbus block, each checking its index before use.
 */
#include "model/config/DriverChannelTypes.h"

#include "model/config/DriverConfigRecord.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/XCVSValue.h"

#include <string>

namespace {

using Domain::CoreExceptionNS::CoreException;

struct ChannelNamedCode {
    const wchar_t* name;
    int32_t code;
};

const ChannelNamedCode kChannelTypes[] = {
    {L"UDP", ChannelUDP},         {L"TCP", ChannelTCP},   {L"TCPGEPED", ChannelTCPGEPED},
    {L"RS", ChannelRS},           {L"GSM", ChannelGSM},   {L"ModbusTCP", ChannelModbusTCP},
    {L"GUDP", ChannelGUDP},       {L"GTCP", ChannelGTCP}, {L"GMBTCP", ChannelGMBTCP},
    {L"VIRTUAL", ChannelVIRTUAL},
};

const ChannelNamedCode kConnectionTypes[] = {{L"RS", ConnectionRS}, {L"LINE", ConnectionLINE}};

const char kChannelWhat[] = "Communication channel";
const char kConnectionWhat[] = "Connection";

template <size_t N>
int32_t channelCodeOf(const ChannelNamedCode (&table)[N], const XCWString& name, const char* what) {
    // Linear scan in table order; a name that differs only in case, such as "udp", falls through
    // to the exception.
    for (const ChannelNamedCode& entry : table)
        if (name.equals(entry.name))
            return entry.code;
    XCString utf8;
    wideToUtf8(utf8, name);
    const std::string message = std::string(what) + " type '" + utf8.data() + "' not supported!";
    throw CoreException(3, message.c_str());
}

template <size_t N> XCWString nameOf(const ChannelNamedCode (&table)[N], int32_t code, const char* what) {
    for (const ChannelNamedCode& entry : table)
        if (entry.code == code)
            return XCWString(entry.name);
    const std::string message = std::string(what) + " type not supported!";
    throw CoreException(3, message.c_str());
}

} // namespace

int32_t channelTypeCode(const XCWString& name) {
    return channelCodeOf(kChannelTypes, name, kChannelWhat);
}

XCWString channelTypeName(int32_t code) {
    return nameOf(kChannelTypes, code, kChannelWhat);
}

int32_t connectionTypeCode(const XCWString& name) {
    return channelCodeOf(kConnectionTypes, name, kConnectionWhat);
}

XCWString connectionTypeName(int32_t code) {
    return nameOf(kConnectionTypes, code, kConnectionWhat);
}

int32_t valueTypeOfJsonVariable(int32_t dataType, double factor) {
    // Indexed directly by data type number, so the order of the rows must not change.
    static const int32_t kValueTypes[8] = {
        XCVSValue::TypeINT,    // INT16
        XCVSValue::TypeUINT,   // UINT16
        XCVSValue::TypeINT,    // INT32
        XCVSValue::TypeUINT,   // UINT32
        XCVSValue::TypeDOUBLE, // FLOAT32
        XCVSValue::TypeINT,    // INT64
        XCVSValue::TypeUINT,   // UINT64
        XCVSValue::TypeBYTE,   // BOOL
    };
    const int32_t kBool = 7;
    if (dataType < 0 || dataType > kBool)
        throw CoreException(0);
    // A scaled value may have a fraction, so INT16 with factor 0.1 gives DOUBLE, while factor 1.0
    // keeps INT. BOOL skips this test and stays BYTE.
    if (dataType != kBool && factor < 1.0)
        return XCVSValue::TypeDOUBLE;
    return kValueTypes[dataType];
}

const DriverConfigModbusBlock& listElementAt(const DriverConfigRecord& record, int32_t n) {
    // The cast turns a negative n into a huge number (-1 becomes 4294967295), so one comparison
    // covers both ends of the range.
    if (static_cast<uint32_t>(n) < record.modbusBlocks.size())
        return record.modbusBlocks[static_cast<size_t>(n)];
    const std::string message = "Index " + std::to_string(n) + " is out of bounds!";
    throw CoreException(1, message.c_str());
}
