#include "datafiles/TvFieldCodes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

TEST(TvFieldCodes, NumbersEncodeByCodeAndSize) {
    struct Case {
        int code;
        int size;
        double value;
        const char* hex;
        double back;
    } cases[] = {
        {-4, 1, 200, "c8", 200},
        {-3, 1, -2, "fe", -2},
        {-5, 4, -5.9, "fffffffb", -5}, // truncated toward zero
        {-1, 4, 70000, "00011170", 70000},
        {-6, 4, 4294967295.0, "ffffffff", 4294967295.0},
        {-2, 4, 1, "00000001", 1},
        {-5, 6, 258, "000000000102", 258}, // wider: zeros in front
        {-5, 2, 65538, "0002", 2},         // narrower: the low-order bytes
        {-5, 2, -1, "ffff", -1},           // sign taken from the field width
        {-6, 2, 65538, "0002", 2},
        // Beyond the type: its nearest limit, never the low bits.
        {-6, 4, 4294968000.0, "ffffffff", 4294967295.0},
        {-6, 4, -1, "00000000", 0},
        {-5, 4, 2147483648.0, "7fffffff", 2147483647},
        {-1, 4, -2147483649.0, "80000000", -2147483648.0},
        {-4, 1, 256, "ff", 255},
        {-3, 1, -129, "80", -128},
        {-7, 4, 1.5, "3fc00000", 1.5},
        {-8, 8, 1.5, "000000000000f83f", 1.5}, // little-endian double
        {-8, 10, 1.5, "0000000000000000f83f", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.size));
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0xAA);
        ASSERT_EQ(c.size, encodeTvField(c.code, bytes.data(), c.size, number(c.value)));
        EXPECT_EQ(c.hex, hexOf(bytes));
        XCValue back;
        ASSERT_TRUE(decodeTvField(c.code, bytes.data(), c.size, back));
        EXPECT_EQ(c.back, back.getDouble());
    }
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

    EXPECT_EQ(-2, encodeTvField(-9, bytes.data(), 8, number(NAN)));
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
