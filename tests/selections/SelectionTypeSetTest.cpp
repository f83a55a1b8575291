/*
 * Pins down a set of bits 0 to 33, kept as a 32-bit low word and a two-bit high word, through
 * placing, refusing, overlapping, merging and clearing bits.
 */
#include "selections/SelectionTypeSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

// Bit 31 is the last of the low word; bit 33 lands in the high word as 1 << (33 - 32) = 2.
TEST(SelectionTypeSet, BitsLandInTheirWord) {
    struct Case {
        unsigned bit;
        uint32_t low;
        uint32_t high;
    } cases[] = {
        {0, 0x1u, 0}, {6, 0x40u, 0}, {30, 0x40000000u, 0}, {31, 0x80000000u, 0}, {32, 0, 1u}, {33, 0, 2u},
    };
    for (const auto& c : cases) {
        SelectionTypeSet s;
        EXPECT_TRUE(s.isEmpty());
        s.set(c.bit);
        EXPECT_EQ(s.lowWord(), c.low) << c.bit;
        EXPECT_EQ(s.highWord(), c.high) << c.bit;
        // Runs past 33 because testing bit 34 or 35 must answer false, whereas setting it throws.
        for (unsigned other = 0; other < 36; ++other)
            EXPECT_EQ(s.test(other), other == c.bit) << c.bit << " tested " << other;
    }
}

TEST(SelectionTypeSet, BitsAbove33AreRefused) {
    const unsigned bits[] = {34, 35, 63, 64, UINT_MAX};
    for (unsigned bit : bits) {
        // Starts with a bit in both words, so a refused call that changed either one shows up
        // below.
        SelectionTypeSet s(0x10u, 1u);
        try {
            s.set(bit);
            ADD_FAILURE() << "bit " << bit << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "bitset::set");
        }
        EXPECT_EQ(s, SelectionTypeSet(0x10u, 1u)) << bit;
    }
}

// One common bit in either word is enough, and an empty set meets nothing, not even the full set.
TEST(SelectionTypeSet, SetsMeetWhenTheyShareABit) {
    struct Case {
        SelectionTypeSet a, b;
        bool meet;
    } cases[] = {
        {SelectionTypeSet(0x40u, 0), SelectionTypeSet(0x40u, 0), true},
        {SelectionTypeSet(0x40u, 0), SelectionTypeSet(0x80u, 0), false},
        {SelectionTypeSet(0, 2u), SelectionTypeSet(0x40u, 2u), true},
        {SelectionTypeSet(0x1u, 1u), SelectionTypeSet(0x2u, 2u), false},
        {SelectionTypeSet(), SelectionTypeSet(0xFFFFFFFFu, 3u), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.meets(c.b), c.meet) << c.a.lowWord() << "/" << c.a.highWord();
        EXPECT_EQ(c.b.meets(c.a), c.meet);
    }
}

TEST(SelectionTypeSet, WordsOrTogetherAndTheHighWordHoldsTwoBits) {
    SelectionTypeSet s(0x1u, 1u);
    s |= SelectionTypeSet(0x100u, 2u);
    EXPECT_EQ(s, SelectionTypeSet(0x101u, 3u));
    // The constructor drops excess high bits without throwing: 0xFF keeps only 3.
    EXPECT_EQ(SelectionTypeSet(0, 0xFFu).highWord(), 3u);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
}

} // namespace
