#include "selections/SelectionTypeSet.h"

#include <stdexcept>

SelectionTypeSet& SelectionTypeSet::set(unsigned bit) {
    if (bit >= BitCount)
        throw std::out_of_range("bitset::set");
    if (bit < 32)
        m_low |= 1u << bit;
    else
        m_high |= 1u << (bit - 32);
    return *this;
}

bool SelectionTypeSet::test(unsigned bit) const {
    if (bit >= BitCount)
        return false;
    return bit < 32 ? (m_low >> bit) & 1u : (m_high >> (bit - 32)) & 1u;
}
