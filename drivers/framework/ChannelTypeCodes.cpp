/*
 * Translates between names and codes through two lookup tables, and derives the value type of a
 * JSON variable. Each vocabulary is written once as an array of rows, from which maps for both
 * directions are filled, so a new entry needs only a new row. The public functions just choose the
 * table and the wording for the error message.
 */
#include "drivers/framework/ChannelTypeCodes.h"

#include <map>

#include "foundation/sys/CoreException.h"
#include "model/values/XCVSValue.h"

namespace {

using Domain::CoreExceptionNS::CoreException;

struct CodeName {
    int32_t code;
    const char* name;
};

const CodeName kChannelTypes[] = {
    {ChannelUDP, "UDP"},       {ChannelTCP, "TCP"},         {ChannelTCPGEPED, "TCPGEPED"},
    {ChannelRS, "RS"},         {ChannelGSM, "GSM"},         {ChannelModbusTCP, "ModbusTCP"},
    {ChannelGUDP, "GUDP"},     {ChannelGTCP, "GTCP"},       {ChannelGMBTCP, "GMBTCP"},
    {ChannelVIRTUAL, "VIRTUAL"},
};

const CodeName kConnectionTypes[] = {
    {ConnectionRS, "RS"},
    {ConnectionLINE, "LINE"},
};

// The two directions of one vocabulary, built together.
struct Vocabulary {
    std::map<XCString, int32_t> byName;
    std::map<int32_t, XCString> byCode;

    template <size_t N>
    explicit Vocabulary(const CodeName (&rows)[N]) {
        // emplace keeps the first entry for a key, so a repeated name or code would not replace
        // the earlier one; both must be unique within an array.
        for (const CodeName& row : rows) {
            byName.emplace(XCString(row.name), row.code);
            byCode.emplace(row.code, XCString(row.name));
        }
    }
};

const Vocabulary& channelTypes() {
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive at once.
    static const Vocabulary table(kChannelTypes);
    return table;
}

const Vocabulary& connectionTypes() {
    static const Vocabulary table(kConnectionTypes);
    return table;
}

int32_t codeOf(const Vocabulary& table, const XCString& name, const char* what) {
    const auto found = table.byName.find(name);
    if (found == table.byName.end()) {
        XCString message(what);
        message += " '";
        message += name;
        message += "' not supported!";
        throw CoreException(3, message.data());
    }
    return found->second;
}

XCString nameOf(const Vocabulary& table, int32_t code, const char* what) {
    const auto found = table.byCode.find(code);
    if (found == table.byCode.end()) {
        XCString message(what);
        message += " not supported!";
        throw CoreException(3, message.data());
    }
    return found->second;
}

const char kChannelWhat[] = "Communication channel type";
const char kConnectionWhat[] = "Connection type";

} // namespace

int32_t channelTypeCode(const XCString& name) {
    return codeOf(channelTypes(), name, kChannelWhat);
}

XCString channelTypeName(int32_t code) {
    return nameOf(channelTypes(), code, kChannelWhat);
}

int32_t connectionTypeCode(const XCString& name) {
    return codeOf(connectionTypes(), name, kConnectionWhat);
}

XCString connectionTypeName(int32_t code) {
    return nameOf(connectionTypes(), code, kConnectionWhat);
}

int32_t valueTypeOfJsonVariable(int32_t dataType, double factor) {
    static const int32_t kValueTypes[8] = {
        XCVSValue::TypeINT,  XCVSValue::TypeUINT,   // INT16, UINT16
        XCVSValue::TypeINT,  XCVSValue::TypeUINT,   // INT32, UINT32
        XCVSValue::TypeDOUBLE,                      // FLOAT32
        XCVSValue::TypeINT,  XCVSValue::TypeUINT,   // INT64, UINT64
        XCVSValue::TypeBYTE,                        // BOOL
    };
    // Must come before the table lookup, since dataType is used as an index into eight entries.
    if (dataType < 0 || dataType > 7)
        throw CoreException(0);
    const int32_t kBool = 7;
    // A factor below 1.0 can give fractions that an integer type would lose: UINT16 with 0.1
    // becomes DOUBLE, with 1.0 it stays UINT. BOOL stays BYTE whatever the factor.
    if (dataType != kBool && factor < 1.0)
        return XCVSValue::TypeDOUBLE;
    return kValueTypes[dataType];
}
