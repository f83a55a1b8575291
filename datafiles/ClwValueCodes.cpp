#include "datafiles/ClwValueCodes.h"

#include <limits>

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
    if ((code & 0xF000) == 0x6000) {
        // Read back as a signed word: a number beyond it is stored at its
        // limit (it used to come back with its sign turned), a NaN as the
        // signed word's mark.
        int64_t lowest = 0, highest = 0, mark = 0, integer = 0;
        integerFieldRange(4, true, lowest, highest, mark);
        const StoredNumber stored = storeInteger(value.getDouble(), lowest, highest, mark, integer);
        writeBe32(bytes, static_cast<uint32_t>(integer));
        return stored;
    }
    return encodeStdValue(code, bytes, value, sampleCount);
}

bool decodeClwValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount) {
    if (holdsNoValue(code)) {
        value.clear();
        return false;
    }
    if ((code & 0xF000) == 0x6000) {
        value.clear();
        const int32_t word = static_cast<int32_t>(readBe32(bytes));
        value.setDouble(word == INT32_MIN ? std::numeric_limits<double>::quiet_NaN()
                                          : static_cast<double>(static_cast<float>(word)));
        return true;
    }
    return decodeStdValue(code, bytes, value, sampleCount);
}
