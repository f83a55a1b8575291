#include "foundation/time/PackedTimestamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "foundation/time/LibcTime.h"
#include "foundation/time/XCDateTime.h"

namespace {

// The stamp of the C library's breakdown of a Unix time, built field by field.
uint32_t libcStamp(time_t ut, int baseYear) {
    struct tm t;
    gmtime_r(&ut, &t);
    return ((((static_cast<uint32_t>(t.tm_year + 1900 - baseYear) * 16 + (t.tm_mon + 1)) * 32 + t.tm_mday) *
                 32 +
             t.tm_hour) *
                64 +
            t.tm_min) *
               64 +
           t.tm_sec;
}

} // namespace

TEST(PackedTimestamp, KnownStamp) {
    const uint32_t stamp = (5u << 26) | (6u << 22) | (15u << 17) | (12u << 12) | (30u << 6) | 45u;
    const double ut = timegmOf(2005, 6, 15, 12, 30, 45);
    EXPECT_DOUBLE_EQ(unpackTimestamp(stamp, 2000), ut);
    EXPECT_DOUBLE_EQ(packTimestamp(ut, 2000), stamp);
    // Milliseconds are dropped.
    EXPECT_DOUBLE_EQ(packTimestamp(ut + 0.75, 2000), stamp);
    // The same fields under another base year.
    EXPECT_DOUBLE_EQ(unpackTimestamp(stamp, 2010), timegmOf(2015, 6, 15, 12, 30, 45));
}

// Packing agrees with the C library's fields and unpacking gives back the
// whole second, over the 64 years a stamp can hold (one instant about every
// nine days, at a changing time of day, including dates after 2038).
TEST(PackedTimestamp, RoundTripsOverTheStampRange) {
    const int base = 2000;
    const int64_t first = static_cast<int64_t>(timegmOf(2000, 1, 1, 0, 0, 0));
    const int64_t end = static_cast<int64_t>(timegmOf(2064, 1, 1, 0, 0, 0));
    int n = 0;
    for (int64_t ut = first + 1; ut < end; ut += 9 * 86400 + 3907) {
        const uint32_t expected = libcStamp(static_cast<time_t>(ut), base);
        const double packed = packTimestamp(static_cast<double>(ut) + 0.5, base);
        ASSERT_DOUBLE_EQ(packed, expected) << ut;
        ASSERT_DOUBLE_EQ(unpackTimestamp(packed, base), static_cast<double>(ut)) << ut;
        ++n;
    }
    EXPECT_GT(n, 2000);
}

TEST(PackedTimestamp, ImpossibleStampGivesTheInvalidValuesUnixTime) {
    const double invalidUnix = XCDateTime().toUnixTime();
    const uint32_t month0 = (5u << 26) | (0u << 22) | (15u << 17);
    const uint32_t day0 = (5u << 26) | (6u << 22) | (0u << 17);
    const uint32_t month13 = (5u << 26) | (13u << 22) | (1u << 17);
    EXPECT_DOUBLE_EQ(unpackTimestamp(month0, 2000), invalidUnix);
    EXPECT_DOUBLE_EQ(unpackTimestamp(day0, 2000), invalidUnix);
    EXPECT_DOUBLE_EQ(unpackTimestamp(month13, 2000), invalidUnix);
    // Base year 1990 puts a stamp with year field 0 before the epoch.
    EXPECT_DOUBLE_EQ(unpackTimestamp((6u << 22) | (1u << 17), 1990), invalidUnix);
}

TEST(PackedTimestamp, UnpackCarriesOutOfRangeTimeFields) {
    // Hour 24 and minute 60 fit the bit fields and carry into the next units.
    const uint32_t stamp = (5u << 26) | (6u << 22) | (15u << 17) | (24u << 12) | (60u << 6);
    EXPECT_DOUBLE_EQ(unpackTimestamp(stamp, 2000), timegmOf(2005, 6, 16, 1, 0, 0));
}
