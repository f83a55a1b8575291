#include "datafiles/TvFieldCodes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "StdTestSupport.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"

namespace {

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

XCValue number(double d) {
    XCValue v;
    v.setDouble(d);
    return v;
}

} // namespace

const StoredNumber kFits = StoredNumber::Fits;
const StoredNumber kNoValue = StoredNumber::NoValue;
const StoredNumber kAtLimit = StoredNumber::AtLimit;

// The encoded bytes, how the number went in and the number read back (NaN
// for the no-value mark) of each case, for fields of every width.
struct NumberCase {
    int code;
    int size;
    double value;
    const char* hex;
    StoredNumber stored;
    double back;
};

void checkNumberCases(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.size) + " " + std::to_string(c.value));
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0xAA);
        StoredNumber stored = StoredNumber::Fits;
        ASSERT_EQ(c.size, encodeTvField(c.code, bytes.data(), c.size, number(c.value), &stored));
        EXPECT_EQ(c.hex, hexOf(bytes));
        EXPECT_EQ(static_cast<int>(c.stored), static_cast<int>(stored));
        XCValue back;
        ASSERT_TRUE(decodeTvField(c.code, bytes.data(), c.size, back));
        expectReadBack(c.back, back.getDouble());
    }
}

TEST(TvFieldCodes, NumbersEncodeByCodeAndSize) {
    checkNumberCases({
        {-4, 1, 200, "c8", kFits, 200},
        {-3, 1, -2, "fe", kFits, -2},
        {-5, 4, -5.9, "fffffffb", kFits, -5}, // truncated toward zero
        {-1, 4, 70000, "00011170", kFits, 70000},
        {-6, 4, 4294967294.0, "fffffffe", kFits, 4294967294.0},
        {-2, 4, 1, "00000001", kFits, 1},
        {-5, 6, 258, "000000000102", kFits, 258}, // wider: zeros in front
        {-5, 6, -2, "fffffffffffe", kFits, -2},   // of a negative number, its sign
        {-6, 6, 258, "000000000102", kFits, 258},
        {-5, 2, -1, "ffff", kFits, -1}, // sign taken from the field width
        {-5, 2, 32767, "7fff", kFits, 32767},
        {-6, 2, 65534, "fffe", kFits, 65534},
        {-7, 4, 1.5, "3fc00000", kFits, 1.5},
        {-8, 8, 1.5, "000000000000f83f", kFits, 1.5}, // little-endian double
        {-8, 10, 1.5, "0000000000000000f83f", kFits, 1.5},
    });
}

// A number beyond what a field holds is stored as the field's nearest
// limit, in a narrower field too (65538 in two bytes used to be stored as
// 2), and a NaN as the field's no-value mark, which the limit never is:
// the lowest number of a signed field, the highest of an unsigned one.
TEST(TvFieldCodes, BeyondAFieldItsLimitAndNotANumberItsMark) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    checkNumberCases({
        // Natural widths.
        {-6, 4, 4294967295.0, "fffffffe", kAtLimit, 4294967294.0},
        {-6, 4, 4294968000.0, "fffffffe", kAtLimit, 4294967294.0},
        {-2, 4, -1, "00000000", kAtLimit, 0},
        {-6, 4, nan, "ffffffff", kNoValue, nan},
        {-5, 4, 2147483648.0, "7fffffff", kAtLimit, 2147483647},
        {-1, 4, -2147483648.0, "80000001", kAtLimit, -2147483647},
        {-1, 4, -inf, "80000001", kAtLimit, -2147483647},
        {-5, 4, nan, "80000000", kNoValue, nan},
        {-4, 1, 256, "fe", kAtLimit, 254},
        {-4, 1, 255, "fe", kAtLimit, 254},
        {-4, 1, nan, "ff", kNoValue, nan},
        {-3, 1, -129, "81", kAtLimit, -127},
        {-3, 1, inf, "7f", kAtLimit, 127},
        {-3, 1, nan, "80", kNoValue, nan},
        // Narrower fields hold their own width's range.
        {-5, 2, 65538, "7fff", kAtLimit, 32767},
        {-5, 2, -40000, "8001", kAtLimit, -32767},
        {-5, 2, nan, "8000", kNoValue, nan},
        {-6, 2, 65538, "fffe", kAtLimit, 65534},
        {-6, 2, nan, "ffff", kNoValue, nan},
        {-6, 3, 1e9, "fffffe", kAtLimit, 16777214},
        {-1, 1, 300, "7f", kAtLimit, 127},
        {-2, 1, -5, "00", kAtLimit, 0},
        // Wider fields hold the natural width's range, the sign in front.
        {-5, 6, -3e9, "ffff80000001", kAtLimit, -2147483647},
        {-5, 6, nan, "ffff80000000", kNoValue, nan},
        {-6, 6, 5e9, "0000fffffffe", kAtLimit, 4294967294.0},
        {-6, 6, nan, "0000ffffffff", kNoValue, nan},
        // IEEE fields: NaN as it is, infinities and beyond at the largest.
        {-7, 4, 1e39, "7f7fffff", kAtLimit, 3.4028234663852886e38},
        {-7, 4, -inf, "ff7fffff", kAtLimit, -3.4028234663852886e38},
        {-7, 4, nan, "7fc00000", kNoValue, nan},
        {-8, 8, inf, "ffffffffffffef7f", kAtLimit, 1.7976931348623157e308},
        {-8, 8, nan, "000000000000f87f", kNoValue, nan},
    });
}

TEST(TvFieldCodes, TextsAreRightAlignedAndCut) {
    struct Case {
        const wchar_t* text;
        int size;
        const char* hex;
        const wchar_t* back;
    } cases[] = {
        {L"ab", 5, "0000006162", L"ab"},
        {L"abcdef", 4, "61626364", L"abcd"},
        {L"\u00e9", 3, "00c3a9", L"\u00e9"},
        {L"", 2, "0000", L""},
    };
    for (const Case& c : cases) {
        XCValue v;
        v.setWString(c.text);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0xAA);
        ASSERT_EQ(c.size, encodeTvField(-10, bytes.data(), c.size, v));
        EXPECT_EQ(c.hex, hexOf(bytes));
        XCValue back;
        ASSERT_TRUE(decodeTvField(-10, bytes.data(), c.size, back));
        EXPECT_EQ(XCValue::TypeWString, back.getType());
        EXPECT_STREQ(c.back, back.getWString());
    }
}

TEST(TvFieldCodes, DatesRoundTripAndBadOnesFail) {
    const XCDateTime when(2024, 2, 29, 23, 59, 58, 125, 0);
    std::vector<uint8_t> bytes(8);
    ASSERT_EQ(8, encodeTvField(-9, bytes.data(), 8, number(when.toUnixTime())));
    // 2024, February, 29th, 86398125 ms
    EXPECT_EQ("07e8021d052654ad", hexOf(bytes));
    XCValue back;
    ASSERT_TRUE(decodeTvField(-9, bytes.data(), 8, back));
    EXPECT_DOUBLE_EQ(when.toUnixTime(), back.getDouble());

    // No date: zero bytes, which read as no date.
    StoredNumber stored = StoredNumber::Fits;
    EXPECT_EQ(8, encodeTvField(-9, bytes.data(), 8, number(NAN), &stored));
    EXPECT_EQ("0000000000000000", hexOf(bytes));
    EXPECT_EQ(static_cast<int>(StoredNumber::NoValue), static_cast<int>(stored));
    EXPECT_FALSE(decodeTvField(-9, bytes.data(), 8, back));
    EXPECT_EQ(-2, encodeTvField(-9, bytes.data(), 8, number(-1e12)));
    EXPECT_EQ(-2, encodeTvField(-11, bytes.data(), 8, number(1)));
    EXPECT_EQ(-2, encodeTvField(-5, bytes.data(), 0, number(1)));

    const std::vector<std::vector<uint8_t>> impossible = {
        {0x07, 0xe7, 0x02, 0x1d, 0, 0, 0, 0},             // 2023-02-29
        {0x07, 0xe8, 0x0d, 0x01, 0, 0, 0, 0},             // month 13
        {0x07, 0xe8, 0x01, 0x01, 0x05, 0x26, 0x5c, 0x00}, // 86400000 ms
    };
    for (const auto& b : impossible) {
        EXPECT_FALSE(decodeTvField(-9, b.data(), 8, back)) << hexOf(b);
        EXPECT_EQ(XCValue::TypeEmpty, back.getType());
    }
    EXPECT_FALSE(decodeTvField(-8, bytes.data(), 4, back));
    EXPECT_FALSE(decodeTvField(-5, bytes.data(), 0, back));
}
