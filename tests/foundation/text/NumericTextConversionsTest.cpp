/*
 * Checks the conversions between text and numbers, mostly in a narrow and a wide form that must
 * agree, and two date helpers. Where the C library has an equivalent, it supplies the expected
 * value; the other results are written out. The writers fill a buffer owned by the caller, whose
 * size follows from the fixed length of the output, while the counted readers take a length and
 * need no terminator. No state passes from one test to another.
 */
#include "foundation/text/NumericTextConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/time/XCDateTime.h"

TEST(NumericTextConversions, HexPairs) {
    EXPECT_EQ(hexPairToByte("00"), 0);
    EXPECT_EQ(hexPairToByte("7F"), 0x7F);
    EXPECT_EQ(hexPairToByte("A5"), 0xA5);
    EXPECT_EQ(hexPairToByteW(L"FF"), 0xFF);
    EXPECT_EQ(hexPairToByteW(L"1C"), 0x1C);

    for (int b = 0; b < 256; ++b) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", b);
        char out[3] = {'x', 'x', 'x'};
        byteToHexPair(static_cast<uint8_t>(b), out);
        EXPECT_EQ(out[0], expected[0]);
        EXPECT_EQ(out[1], expected[1]);
        EXPECT_EQ(out[2], 'x'); // no terminator written
        // An x follows the pair instead of a terminator, so the reader must stop after two
        // characters by itself.
        EXPECT_EQ(hexPairToByte(out), b);

        wchar_t wout[3] = {L'x', L'x', L'x'};
        byteToHexPairW(static_cast<uint8_t>(b), wout);
        EXPECT_EQ(wout[0], static_cast<wchar_t>(expected[0]));
        EXPECT_EQ(wout[1], static_cast<wchar_t>(expected[1]));
        EXPECT_EQ(wout[2], L'x');
        EXPECT_EQ(hexPairToByteW(wout), b);
    }
}

TEST(NumericTextConversions, CountedHexAndDecimalRuns) {
    EXPECT_EQ(hexToInt("1A2B", 4), 6699);
    EXPECT_EQ(hexToIntW(L"1A2B", 4), 6699);
    // What comes back for small letters is left open; the test only rules out 26, so callers must
    // not build on the value.
    EXPECT_NE(hexToInt("1a", 2), 26); // small letters are not digits here
    EXPECT_NE(hexToIntW(L"1a", 2), 26);
    EXPECT_EQ(hexToInt("1A2Bxyz", 2), 0x1A); // only count characters are read
    // Eight digits fill all 32 bits, so the result is signed; a caller who wants the unsigned
    // value has to cast it.
    EXPECT_EQ(hexToInt("FFFFFFFF", 8), -1);
    EXPECT_EQ(hexToInt("123", 0), 0);

    EXPECT_EQ(decToInt("0042", 4), 42);
    EXPECT_EQ(decToIntW(L"0042", 4), 42);
    EXPECT_EQ(decToInt("123456", 3), 123);
    EXPECT_EQ(decToInt("2147483647", 10), 2147483647);

    // Ten digits reach 2^40 - 1, which does not fit an int32_t; longer runs need the double
    // reader.
    EXPECT_DOUBLE_EQ(hexToDouble("FFFFFFFFFF", 10), 1099511627775.0);
    // This value needs 57 bits and a double holds 53, so long runs come out rounded.
    // EXPECT_DOUBLE_EQ compares within a few units of the last place.
    EXPECT_DOUBLE_EQ(hexToDoubleW(L"0123456789ABCDEF", 16), 81985529216486895.0);
    EXPECT_DOUBLE_EQ(hexToDouble("FFFFFFFFFFFFFFFF", 16), 18446744073709551615.0);
}

// The counted readers against strtoul on texts of capital digits.
TEST(NumericTextConversions, CountedReadersAgreeWithStrtoul) {
    // At most eight digits, so each value fits 32 bits. 7FFFFFFF and 80000000 lie on either side
    // of the sign bit.
    const char* texts[] = {"0",      "9",        "A",        "F",        "10",    "FF",
                           "ABCDEF", "7FFFFFFF", "80000000", "DEADBEEF", "0001F4"};
    for (const char* t : texts) {
        const int n = static_cast<int>(std::strlen(t));
        const unsigned long expected = std::strtoul(t, nullptr, 16);
        // Without the cast a negative result such as that of DEADBEEF would be sign-extended when
        // compared with a 64-bit unsigned long.
        EXPECT_EQ(static_cast<uint32_t>(hexToInt(t, n)), expected) << t;
        wchar_t w[16];
        std::mbstowcs(w, t, 16);
        EXPECT_EQ(static_cast<uint32_t>(hexToIntW(w, n)), expected) << t;
        EXPECT_DOUBLE_EQ(hexToDouble(t, n), static_cast<double>(expected)) << t;
    }
    const char* decimals[] = {"0", "7", "10", "0099", "65535", "123456789"};
    for (const char* t : decimals) {
        const int n = static_cast<int>(std::strlen(t));
        EXPECT_EQ(decToInt(t, n), static_cast<int32_t>(std::strtoul(t, nullptr, 10))) << t;
    }
}

TEST(NumericTextConversions, Uint32ToHex) {
    const uint32_t values[] = {0u, 1u, 1048575u, 439041101u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t v : values) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08X", v);
        // Eight digits and the terminator, which is the least that uint32ToHex needs.
        char buf[9];
        // Filled with x so that no stray zero can pass for the terminator.
        std::memset(buf, 'x', sizeof buf);
        // The buffer itself is returned, which lets a call stand directly inside a comparison, as
        // further down.
        EXPECT_EQ(uint32ToHex(buf, v), buf);
        EXPECT_STREQ(buf, expected);

        wchar_t wexpected[16];
        std::swprintf(wexpected, 16, L"%08X", v);
        wchar_t wbuf[9];
        EXPECT_EQ(uint32ToHexW(wbuf, v), wbuf);
        EXPECT_STREQ(wbuf, wexpected);
    }
    char buf[9];
    EXPECT_STREQ(uint32ToHex(buf, 439041101u), "1A2B3C4D");
    EXPECT_STREQ(uint32ToHex(buf, 1048575u), "000FFFFF");
}

TEST(NumericTextConversions, HexDigitTests) {
    for (int c = 0; c < 256; ++c) {
        // strchr also finds the terminating zero of its text, so character 0 has to be excluded
        // separately.
        const bool expected = std::strchr("0123456789ABCDEFabcdef", c) != nullptr && c != 0;
        // Where char is signed, values from 128 up arrive as negative numbers and must still give
        // false.
        EXPECT_EQ(isHexDigit(static_cast<char>(c)), expected) << c;
        EXPECT_EQ(isHexDigit(static_cast<wchar_t>(c)), expected) << c;
    }
    // The low byte is 0x41, the letter A, so a check that cut the character down to a byte would
    // accept it.
    EXPECT_FALSE(isHexDigit(static_cast<wchar_t>(0x10041))); // beyond bytes

    EXPECT_TRUE(isHexTextW(L"1a2B"));
    EXPECT_TRUE(isHexTextW(L""));
    EXPECT_FALSE(isHexTextW(L"12G"));
    EXPECT_FALSE(isHexTextW(L"12 "));
    // This text passes isHexTextW above, yet hexToIntW does not read it as 0x1A2B. Passing the
    // check is not enough for that reader; the letters must be capitals too.
    EXPECT_NE(hexToIntW(L"1a2B", 4), 0x1A2B);
}

TEST(NumericTextConversions, FormatDoubleHex) {
    // Ten digits for 40 bits, and the terminator.
    char buf[11];
    wchar_t wbuf[11];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(formatDoubleHex(buf, 0.0), buf);
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(formatDoubleHexW(wbuf, 0.0), L"");

    EXPECT_STREQ(formatDoubleHex(buf, 1.0), "0000000001");
    EXPECT_STREQ(formatDoubleHex(buf, 256.0), "0000000100");
    // The fraction is cut off, not rounded.
    EXPECT_STREQ(formatDoubleHex(buf, 1.9), "0000000001");
    EXPECT_STREQ(formatDoubleHexW(wbuf, 256.0), L"0000000100");

    // Whole values up to 2^40 - 1 against printf; higher bytes are lost.
    const double values[] = {2.0, 255.0, 65536.0, 1e6, 4294967296.0, 123456789012.0, 1099511627775.0};
    for (double v : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%010llX", static_cast<unsigned long long>(v));
        EXPECT_STREQ(formatDoubleHex(buf, v), expected) << v;
    }
    // Only the low 40 bits are kept: 2^40 + 5 leaves 5.
    EXPECT_STREQ(formatDoubleHex(buf, 1099511627776.0 + 5.0), "0000000005");
    // A negative whole value comes out in 40-bit two's complement.
    EXPECT_STREQ(formatDoubleHex(buf, -1.0), "FFFFFFFFFF");
    // 2^40 - 256 is FFFFFFFF00.
    EXPECT_STREQ(formatDoubleHex(buf, -256.0), "FFFFFFFF00");
    // Not a number has no bytes.
    EXPECT_STREQ(formatDoubleHex(buf, std::nan("")), "0000000000");
}

// The overload with a capacity throws a plain C string, not an exception object, when the ten
// digits and the terminator do not fit: 10 is refused and 11 is enough.
TEST(NumericTextConversions, FormatDoubleHexWithCapacity) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    // Caught by hand because EXPECT_THROW would check the type but not the text.
    try {
        formatDoubleHex(buf, 10u, 1.0);
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "bad destination size");
    }
    EXPECT_EQ(buf[0], 'x'); // nothing written
    // The capacity is checked for the value zero as well.
    EXPECT_THROW(formatDoubleHex(buf, 0u, 0.0), const char*);

    wchar_t wbuf[16];
    EXPECT_THROW(formatDoubleHexW(wbuf, 10u, 1.0), const char*);

    EXPECT_STREQ(formatDoubleHex(buf, 11u, 256.0), "0000000100");
    EXPECT_STREQ(formatDoubleHexW(wbuf, 11u, 256.0), L"0000000100");
}

// Full centuries are leap years only if divisible by 400, hence 29 days in February 2000 but 28 in
// 2100.
TEST(NumericTextConversions, DaysInMonthOfIsGregorian) {
    struct {
        int year, month, days;
    } cases[] = {
        {2100, 2, 28}, {2024, 2, 29}, {2000, 2, 29},  {2023, 2, 28}, {2024, 4, 30},
        {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 1, 31}, {2024, 12, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysInMonthOf(XCDateTime(c.year, c.month, 1, 0, 0, 0, 0, 0)), c.days)
            << c.year << "-" << c.month;
}

// The text is day, month and year, then optional hour, minute, second and milliseconds, without
// separators. A field that lacks a digit counts as absent, while a month of 13 or a day of 0 or 32
// makes the whole date invalid.
TEST(NumericTextConversions, ParseDateTimeLenient) {
    struct {
        const char* text;
        // Fills the absent fields with their last value instead of zero: 0503202407 becomes
        // 07:59:59 rather than 07:00:00. Milliseconds stay 0 either way.
        bool endOfDay;
        bool valid;
        int year, month, day, hour, minute, second, millisecond;
    } cases[] = {
        {"05032024", true, true, 2024, 3, 5, 23, 59, 59, 0},
        {"05032024", false, true, 2024, 3, 5, 0, 0, 0, 0},
        {"0503202407", true, true, 2024, 3, 5, 7, 59, 59, 0},
        {"0503202407", false, true, 2024, 3, 5, 7, 0, 0, 0},
        {"050320240708", true, true, 2024, 3, 5, 7, 8, 59, 0},
        {"05032024070809", true, true, 2024, 3, 5, 7, 8, 9, 0},
        {"05032024070809123", true, true, 2024, 3, 5, 7, 8, 9, 123},
        {"0503202407080912", false, true, 2024, 3, 5, 7, 8, 9, 0}, // two of three ms digits
        {"050320240", true, true, 2024, 3, 5, 23, 59, 59, 0},      // one hour digit
        {"31042024", false, true, 2024, 5, 1, 0, 0, 0, 0},         // day runs on
        {"32012024", false, false, 0, 0, 0, 0, 0, 0, 0},
        {"00012024", false, false, 0, 0, 0, 0, 0, 0, 0},
        {"01132024", false, false, 0, 0, 0, 0, 0, 0, 0},
        {"01011998", false, false, 0, 0, 0, 0, 0, 0, 0},
        {"0101", false, false, 0, 0, 0, 0, 0, 0, 0},
        {"", true, false, 0, 0, 0, 0, 0, 0, 0},
        {"5.032024", false, true, 2024, 3, 5, 0, 0, 0, 0}, // "5." reads 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as a valid date while the wide one starts as a default object. Equal results show
        // that the old value does not matter and that a refused text really makes the date
        // invalid.
        XCDateTime narrow(2020, 1, 1, 0, 0, 0, 0, 0);
        parseDateTimeLenient(c.text, narrow, c.endOfDay);
        wchar_t w[32];
        std::mbstowcs(w, c.text, 32);
        XCDateTime wide;
        parseDateTimeLenient(w, wide, c.endOfDay);
        EXPECT_EQ(narrow, wide);
        ASSERT_EQ(narrow.isValid(), c.valid);
        // The numbers in the rows of refused texts are only fillers and are not compared.
        if (!c.valid)
            continue;
        EXPECT_EQ(narrow, XCDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond, 0));
    }
    XCDateTime fromNull(2020, 1, 1, 0, 0, 0, 0, 0);
    // The cast chooses the wide overload. Null makes a date that was valid before invalid.
    parseDateTimeLenient(static_cast<const wchar_t*>(nullptr), fromNull, false);
    EXPECT_FALSE(fromNull.isValid());
}

// The first argument is the date to come near to, the other two are the candidates, in either
// order.
TEST(NumericTextConversions, PickNearestDate) {
    const XCDateTime t0900(2024, 3, 5, 9, 0, 0, 0, 0);
    const XCDateTime t0930(2024, 3, 5, 9, 30, 0, 0, 0);
    const XCDateTime t1000(2024, 3, 5, 10, 0, 0, 0, 0);
    const XCDateTime t1100(2024, 3, 5, 11, 0, 0, 0, 0);
    const XCDateTime t1200(2024, 3, 5, 12, 0, 0, 0, 0);

    EXPECT_EQ(pickNearestDate(t1000, t0900, t1100), t0900); // equal distance: earlier
    EXPECT_EQ(pickNearestDate(t1000, t1100, t0900), t0900);
    EXPECT_EQ(pickNearestDate(t1000, t0930, t1100), t0930);
    EXPECT_EQ(pickNearestDate(t1000, t1100, t0930), t0930);
    EXPECT_EQ(pickNearestDate(t0900, t1100, t1200), t1100); // before both: earlier
    EXPECT_EQ(pickNearestDate(t1200, t0930, t1100), t1100); // after both: later
    EXPECT_EQ(pickNearestDate(t1000, t1000, t1100), t1000);

    // Microseconds count.
    const XCDateTime a(2024, 3, 5, 10, 0, 0, 0, 1);
    const XCDateTime b(2024, 3, 5, 10, 0, 1, 0, 0);
    // The distances are 499,999 and 500,000 microseconds, so the first date wins by one. Two
    // microseconds later they are 500,001 and 499,998, and the second wins; by whole milliseconds
    // both would be ties.
    EXPECT_EQ(pickNearestDate(XCDateTime(2024, 3, 5, 10, 0, 0, 500, 0), a, b), a);
    EXPECT_EQ(pickNearestDate(XCDateTime(2024, 3, 5, 10, 0, 0, 500, 2), a, b), b);

    // Dates more than 68 years apart.
    const XCDateTime early(1999, 1, 1, 0, 0, 0, 0, 0);
    const XCDateTime late(2130, 1, 1, 0, 0, 0, 0, 0);
    // The distances are 81 and 50 years. A signed 32-bit count of seconds ends at about 68 years
    // and would overflow on the longer one.
    EXPECT_EQ(pickNearestDate(XCDateTime(2080, 1, 1, 0, 0, 0, 0, 0), early, late), late);
    EXPECT_EQ(pickNearestDate(XCDateTime(2050, 1, 1, 0, 0, 0, 0, 0), early, late), early);
}
