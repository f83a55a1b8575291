/*
 * Collects the digits in a local buffer from the right, then writes sign, zeros and digits in
 * reading order, with one template for both character types.
 */
#include "foundation/text/formatIntZeroPadded.h"

#include <cstdint>

namespace {

template <typename T> int formatPadded(XCStringT<T>& out, int value, int width) {
    if (width < 0)
        return -1;
    out.assign(static_cast<const T*>(nullptr));

    // 64 bits, so that INT_MIN can be negated without overflow.
    int64_t magnitude = value;
    if (magnitude < 0) {
        out.appendChar(static_cast<T>('-'));
        magnitude = -magnitude;
        // The sign takes one place: -7 at width 3 gives "-07".
        --width;
    }
    // Digits from the least significant up; a value of 0 has one digit.
    T digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<T>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    for (int pad = width - count; pad > 0; --pad)
        out.appendChar(static_cast<T>('0'));
    while (count > 0)
        out.appendChar(digits[--count]);
    return out.length();
}

} // namespace

int formatIntZeroPadded(XCWString& out, int value, int width) {
    return formatPadded(out, value, width);
}

int formatIntZeroPadded(XCString& out, int value, int width) {
    return formatPadded(out, value, width);
}
