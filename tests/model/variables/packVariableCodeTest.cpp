/*
 * Pins the layout of the packed 32-bit variable code by passing nine fields per row and comparing
 * the result with a literal word.
 */
#include "model/tables/packVariableCode.h"

#include <gtest/gtest.h>

// From the top bit down the widths are 1, 2, 3, 4, 3, 1, 2, 7 and 9, which fill all 32 bits, so -1
// in each field gives 0xFFFFFFFF. A sample of 7 keeps 7 & 3 = 3 and lands as 3 << 16 = 0x00030000,
// leaving the balance in bit 18 clear.
TEST(PackVariableCode, EachFieldLandsInItsBitsMaskedToItsWidth) {
    const struct {
        int32_t flag, valueType, phase, tariff, contract, balance, sample, cardinal, family;
        uint32_t code;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00000000u},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0x80000000u},
        {0, 3, 0, 0, 0, 0, 0, 0, 0, 0x60000000u},
        {0, 0, 7, 0, 0, 0, 0, 0, 0, 0x1C000000u},
        {0, 0, 0, 15, 0, 0, 0, 0, 0, 0x03C00000u},
        {0, 0, 0, 0, 7, 0, 0, 0, 0, 0x00380000u},
        {0, 0, 0, 0, 0, 1, 0, 0, 0, 0x00040000u},
        {0, 0, 0, 0, 0, 0, 3, 0, 0, 0x00030000u},
        {0, 0, 0, 0, 0, 0, 0, 127, 0, 0x0000FE00u},
        {0, 0, 0, 0, 0, 0, 0, 0, 511, 0x000001FFu},
        // Too wide values keep only their low bits and touch no neighbour.
        {2, 4, 8, 16, 8, 2, 4, 128, 512, 0x00000000u},
        {0, 0, 0, 0, 0, 0, 7, 0, 0, 0x00030000u},
        {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0xFFFFFFFFu},
        // A three-phase maximum of generated active power, tariff 2.
        {1, 2, 4, 2, 0, 1, 0, 0, 7, 0x80000000u | (2u << 29) | (4u << 26) | (2u << 22) | (1u << 18) | 7u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packVariableCode(c.flag, c.valueType, c.phase, c.tariff, c.contract, c.balance, c.sample,
                                   c.cardinal, c.family),
                  c.code)
            << std::hex << c.code;
}
