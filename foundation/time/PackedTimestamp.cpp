/*
 * Moves date fields between a Unix time and the bits of a 32-bit word, leaving the calendar
 * arithmetic in both directions to XCDateTime.
 */
#include "foundation/time/PackedTimestamp.h"

#include <cstdint>

#include "foundation/time/XCDateTime.h"

namespace {

// The stamp as an unsigned 32-bit word, keeping the low 32 bits of its whole
// part; NaN and values no integer can hold give 0.
uint32_t stampWord(double stamp) {
    // Written as a negated range test because every comparison with NaN is false; the bounds also
    // keep the cast to int64_t defined.
    if (!(stamp > -9.0e18 && stamp < 9.0e18))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(stamp)));
}

} // namespace

double unpackTimestamp(double stamp, int baseYear) {
    const uint32_t w = stampWord(stamp);
    XCDateTime dt;
    // With base year 2000, the stamp 1623880201 holds 24, 3, 5, 7, 8 and 9: 5 March 2024,
    // 07:08:09. Six year bits reach 63 years past the base.
    dt.set(baseYear + static_cast<int32_t>(w >> 26), static_cast<int32_t>((w >> 22) & 0x0F),
           static_cast<int32_t>((w >> 17) & 0x1F), static_cast<int32_t>((w >> 12) & 0x1F),
           static_cast<int32_t>((w >> 6) & 0x3F), static_cast<int32_t>(w & 0x3F), 0, 0);
    return dt.toUnixTime();
}

double packTimestamp(double unixTime, int baseYear) {
    XCDateTime dt;
    dt.fromUnixTime(unixTime);
    const uint32_t w = (static_cast<uint32_t>(dt.getYear() - baseYear) << 26) |
                       (static_cast<uint32_t>(dt.getMonth()) << 22) |
                       (static_cast<uint32_t>(dt.getDay()) << 17) |
                       (static_cast<uint32_t>(dt.getHour()) << 12) |
                       (static_cast<uint32_t>(dt.getMinute()) << 6) | static_cast<uint32_t>(dt.getSecond());
    return static_cast<double>(w);
}
