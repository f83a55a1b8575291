#include "datafiles/ClwValueCodes.h"

#include "datafiles/StdValueCodes.h"
#include "model/values/XCValue.h"

namespace {

bool holdsNoValue(uint16_t code) {
    const uint16_t type = code & 0xF000;
    return type >= 0x9000 && type <= 0xD000;
}

} // namespace

bool isClwIntegerCode(uint16_t code) {
    return (code & 0xF000) <= 0x6000;
}

StoredNumber encodeClwValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount) {
    if (holdsNoValue(code))
        return StoredNumber::Fits;
    // Type 0x6000 is stored as the STD type 0x0000, a signed 32-bit word.
    if ((code & 0xF000) == 0x6000)
        return encodeStdValue(static_cast<uint16_t>(code & 0x0FFF), bytes, value, sampleCount);
    return encodeStdValue(code, bytes, value, sampleCount);
}

bool decodeClwValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount) {
    if (holdsNoValue(code)) {
        value.clear();
        return false;
    }
    if ((code & 0xF000) == 0x6000) {
        // The STD type 0x0000's number (NaN for its mark) in single precision.
        value.clear();
        double number = 0.0;
        decodeStdNumber(static_cast<uint16_t>(code & 0x0FFF), bytes, number);
        value.setDouble(static_cast<double>(static_cast<float>(number)));
        return true;
    }
    return decodeStdValue(code, bytes, value, sampleCount);
}
