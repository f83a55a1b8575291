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

void encodeClwValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount) {
    if (holdsNoValue(code))
        return;
    if ((code & 0xF000) == 0x6000) {
        writeBe32(bytes, static_cast<uint32_t>(stdTruncate(value.getDouble())));
        return;
    }
    encodeStdValue(code, bytes, value, sampleCount);
}

bool decodeClwValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount) {
    if (holdsNoValue(code)) {
        value.clear();
        return false;
    }
    if ((code & 0xF000) == 0x6000) {
        value.clear();
        value.setDouble(static_cast<double>(static_cast<float>(static_cast<int32_t>(readBe32(bytes)))));
        return true;
    }
    return decodeStdValue(code, bytes, value, sampleCount);
}
