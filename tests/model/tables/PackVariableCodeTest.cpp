/*
 * Checks how variable codes are packed into 32 bits and taken apart again. A table worked out by
 * hand drives the pack functions field by field, random field values make the round trip, and a
 * plain code and the suffix lookups are checked at the end. Read from the top bit down, the cases
 * fix this layout: flag 1 bit, value type 2, phase 3, tariff 4, contract number 3, balance 1,
 * sample 2, cardinal 7 and family 9, which fills all 32 bits.
 */
#include "model/tables/packVariableCode.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <random>

namespace {

struct PackCase {
    int32_t valueType, phase, tariff, contractNumber, balance, sample, cardinal, family;
    // The result with the top bit set, as packStructuredCode gives it. For value type 1, phase 2
    // and family 67 it is 0x80000000 plus 1 << 29, 2 << 26 and 67, so 0xA8000043.
    uint32_t code;
};

// Expected codes written out by hand from the bit layout, one field at a
// time, plus values wider than their fields.
const PackCase kPackCases[] = {
    {0, 0, 0, 0, 0, 0, 0, 42, 0x8000002Au},
    {1, 2, 0, 0, 0, 0, 0, 67, 0xA8000043u},
    {1, 0, 0, 0, 0, 0, 0, 0, 0xA0000000u},
    {0, 1, 0, 0, 0, 0, 0, 0, 0x84000000u},
    {0, 0, 1, 0, 0, 0, 0, 0, 0x80400000u},
    {0, 0, 0, 1, 0, 0, 0, 0, 0x80080000u},
    {0, 0, 0, 0, 1, 0, 0, 0, 0x80040000u},
    {0, 0, 0, 0, 0, 1, 0, 0, 0x80010000u},
    {0, 0, 0, 0, 0, 0, 1, 0, 0x80000200u},
    {0, 0, 0, 0, 0, 0, 0, 1, 0x80000001u},
    {3, 7, 15, 7, 1, 3, 127, 511, 0xFFFFFFFFu},
    // Too wide: only the field's own bits count, neighbours stay clear.
    {0, 0, 0, 0, 0, 0, 128, 0, 0x80000000u},
    {0, 0, 0, 0, 0, 0, 0, 512, 0x80000000u},
    {4, 8, 16, 8, 2, 4, 0, 0, 0x80000000u},
    {0, 0, 0, 0, 0, 4, 3, 43, 0x80000000u | (3u << 9) | 43u},
    {0, -1, 0, 0, 0, 0, 0, 0, 0x9C000000u},
};

// A negative value is cut to its field just like one that is too wide: phase -1 keeps 7 in its
// three bits, and 7 << 26 under the top bit gives 0x9C000000.
TEST(PackVariableCode, PacksEachFieldIntoItsOwnBits) {
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(::testing::Message() << "expected 0x" << std::hex << c.code);
        EXPECT_EQ(packStructuredCode(c.valueType, c.phase, c.tariff, c.contractNumber, c.balance, c.sample,
                                     c.cardinal, c.family),
                  c.code);
        EXPECT_EQ(packVariableCode(1, c.valueType, c.phase, c.tariff, c.contractNumber, c.balance, c.sample,
                                   c.cardinal, c.family),
                  c.code);
        // With flag 0 the code may differ from the structured one in bit 31 only, hence the mask.
        EXPECT_EQ(packVariableCode(0, c.valueType, c.phase, c.tariff, c.contractNumber, c.balance, c.sample,
                                   c.cardinal, c.family),
                  c.code & 0x7FFFFFFFu);
        EXPECT_EQ(packVariableCode(3, c.valueType, c.phase, c.tariff, c.contractNumber, c.balance, c.sample,
                                   c.cardinal, c.family),
                  c.code)
            << "only the flag's lowest bit counts";
    }
    // The short form leaves sample and cardinal 0 and takes its fields in
    // another order.
    EXPECT_EQ(packVariableCodeAlt(35, 1, 4, 1, 2, 3), packStructuredCode(1, 4, 2, 3, 1, 0, 0, 35));
}

TEST(PackVariableCode, UnpackIsTheInverseForValuesThatFit) {
    // The fixed seed draws the same 2000 sets on each run, so a failure can be repeated.
    std::mt19937 random(20240611u);
    for (int i = 0; i < 2000; ++i) {
        // Each mask is exactly as wide as its field. A wider one would let packing drop bits, and
        // the comparison with the unpacked value would fail. Braced initialisers are evaluated
        // left to right, so the draws also reach the fields in a fixed order.
        const VariableCodeFields in = {
            static_cast<int32_t>(random() & 1u),  static_cast<int32_t>(random() & 3u),
            static_cast<int32_t>(random() & 7u),  static_cast<int32_t>(random() & 15u),
            static_cast<int32_t>(random() & 7u),  static_cast<int32_t>(random() & 1u),
            static_cast<int32_t>(random() & 3u),  static_cast<int32_t>(random() & 127u),
            static_cast<int32_t>(random() & 511u)};
        const uint32_t code = packVariableCode(in.flag, in.valueType, in.phase, in.tariff, in.contractNumber,
                                               in.balance, in.sample, in.cardinal, in.family);
        const VariableCodeFields out = unpackVariableCode(code);
        ASSERT_EQ(out.flag, in.flag);
        ASSERT_EQ(out.valueType, in.valueType);
        ASSERT_EQ(out.phase, in.phase);
        ASSERT_EQ(out.tariff, in.tariff);
        ASSERT_EQ(out.contractNumber, in.contractNumber);
        ASSERT_EQ(out.balance, in.balance);
        ASSERT_EQ(out.sample, in.sample);
        ASSERT_EQ(out.cardinal, in.cardinal);
        ASSERT_EQ(out.family, in.family);
        ASSERT_EQ(variableCodeFamily(code), in.family);
        ASSERT_EQ(isStructuredCode(code), in.flag == 1);
    }
}

TEST(PackVariableCode, PlainCodesUnpackToWhatTheirBitsSay) {
    // NAME is bit 24, which lies in the tariff field.
    const VariableCodeFields f = unpackVariableCode(kCodeName);
    EXPECT_EQ(f.flag, 0);
    // The tariff field starts at bit 22, so bit 24 is its third bit and reads as 4.
    EXPECT_EQ(f.tariff, 4);
    EXPECT_EQ(f.valueType + f.phase + f.contractNumber + f.balance + f.sample + f.cardinal + f.family, 0);
}

TEST(PackVariableCode, SuffixesAndAggregations) {
    // One number is tried both as phase and as value type. Numbers without a suffix, such as -1,
    // 0, 5 and 7, give empty text rather than a failure, and their aggregation is 3, the same as
    // for value type 1.
    const struct {
        int32_t value;
        const char* phase;
        const wchar_t* valueType;
        int32_t aggregation;
    } cases[] = {
        {-1, "", L"", 3},    {0, "", L"", 3},    {1, "L1", L"I", 3}, {2, "L2", L"MX", 1},
        {3, "L3", L"MN", 2}, {4, "III", L"", 3}, {5, "", L"", 3},    {7, "", L"", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(phaseSuffix(c.value), c.phase);
        EXPECT_STREQ(valueTypeSuffix(c.value), c.valueType);
        EXPECT_EQ(valueTypeAggregation(c.value), c.aggregation);
    }
}

} // namespace
