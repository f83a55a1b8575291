/*
 * Converts single record fields between numbers and big-endian bytes, choosing the width by type
 * code. Both encoders end in the double version, and the caller's buffer must hold the width of
 * the code.
 */
#include "datafiles/EvaValueCodec.h"

#include "datafiles/StdValueCodes.h"
#include "model/values/XCValue.h"

bool encodeEvaValue(uint16_t code, uint8_t* bytes, double value) {
    // The low bits of the integer, as the stored numbers of the data files.
    const int64_t n = stdTruncate(value);
    switch (code) {
    case 0x1000:
        writeBe32(bytes, static_cast<uint32_t>(n));
        return true;
    case 0x3000:
        // Only the low 8 bits are kept: 300 is stored as 44.
        bytes[0] = static_cast<uint8_t>(n);
        return true;
    case 0x4000:
        writeBe16(bytes, static_cast<uint16_t>(n));
        return true;
    default:
        return false;
    }
}

bool encodeEvaValue(uint16_t code, uint8_t* bytes, const XCValue& value) {
    return encodeEvaValue(code, bytes, value.getDouble());
}

bool decodeEvaValue(uint16_t code, const uint8_t* bytes, XCValue& value) {
    value.clear();
    switch (code) {
    case 0x1000:
        // Read without a sign, so -1 written under this code comes back as 4294967295.
        value.setDouble(readBe32(bytes));
        return true;
    case 0x3000:
        value.setDouble(bytes[0]);
        return true;
    case 0x4000:
        // The cast restores the sign: the bytes FF FE read as -2, not 65534.
        value.setDouble(static_cast<int16_t>(readBe16(bytes)));
        return true;
    default:
        return false;
    }
}
