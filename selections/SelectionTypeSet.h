#pragma once

#include <cstdint>

// A set of selection types: the kinds of things a client can ask a device
// to be selected for (maximum/minimum values, events, forced values, SCADA,
// reports, each kind of graph and table). A request asks for a set, a
// driver takes part in a set and every variable's property flags carry one.
//
// 34 bits held in two words: bits 0 to 31 in the low word (bit n has the
// value 2 to the power n), bits 32 and 33 in the low bits of the high word.
class SelectionTypeSet {
public:
    enum : unsigned { BitCount = 34 };

    // The empty set.
    SelectionTypeSet() : m_low(0), m_high(0) {}
    // The set of the two words; bits of the high word above bit 1 (set bit
    // 33) are dropped.
    SelectionTypeSet(uint32_t low, uint32_t high) : m_low(low), m_high(high & 3u) {}

    // Adds the bit. A bit above 33 throws std::out_of_range "bitset::set"
    // and leaves the set as it was.
    SelectionTypeSet& set(unsigned bit);
    // Whether the bit is in the set; false for a bit above 33.
    bool test(unsigned bit) const;

    // Two sets meet when they share a bit.
    bool meets(const SelectionTypeSet& other) const {
        return (m_low & other.m_low) != 0 || (m_high & other.m_high) != 0;
    }
    SelectionTypeSet& operator|=(const SelectionTypeSet& other) {
        m_low |= other.m_low;
        m_high |= other.m_high;
        return *this;
    }
    bool operator==(const SelectionTypeSet& other) const {
        return m_low == other.m_low && m_high == other.m_high;
    }
    bool operator!=(const SelectionTypeSet& other) const { return !(*this == other); }

    bool isEmpty() const { return m_low == 0 && m_high == 0; }
    void clear() { m_low = m_high = 0; }
    uint32_t lowWord() const { return m_low; }
    uint32_t highWord() const { return m_high; }

private:
    uint32_t m_low;
    uint32_t m_high;
};
