#include "model/tables/VariableLookupIndex.h"

#include <cwchar>

namespace {

// The first arrays hold 16 slots: a table starts with its four standard
// variables and most driver tables stay below a few hundred.
const unsigned kFirstShift = 64 - 4;

// Fibonacci hashing: the product's top bits spread neighbouring codes (and
// codes that differ only in their high fields) over the whole array.
const uint64_t kSpreadFactor = 0x9E3779B97F4A7C15ull;

} // namespace

VariableLookupIndex::VariableLookupIndex() : m_count(0), m_shift(64) {}

uint64_t VariableLookupIndex::hashName(const wchar_t* name) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const wchar_t* p = name; *p; ++p) {
        hash ^= static_cast<uint32_t>(*p);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

size_t VariableLookupIndex::codeHome(uint32_t code) const {
    return static_cast<size_t>((static_cast<uint64_t>(code) * kSpreadFactor) >> m_shift);
}

size_t VariableLookupIndex::nameHome(uint64_t hash) const {
    return static_cast<size_t>((hash * kSpreadFactor) >> m_shift);
}

void VariableLookupIndex::placeCode(const CodeSlot& slot) {
    const size_t mask = m_codes.size() - 1;
    size_t at = codeHome(slot.code);
    while (m_codes[at].variable)
        at = (at + 1) & mask;
    m_codes[at] = slot;
}

void VariableLookupIndex::placeName(const NameSlot& slot) {
    const size_t mask = m_names.size() - 1;
    size_t at = nameHome(slot.hash);
    while (m_names[at].variable)
        at = (at + 1) & mask;
    m_names[at] = slot;
}

void VariableLookupIndex::grow() {
    std::vector<CodeSlot> codes;
    std::vector<NameSlot> names;
    codes.swap(m_codes);
    names.swap(m_names);
    m_shift = codes.empty() ? kFirstShift : m_shift - 1;
    const size_t size = size_t(1) << (64 - m_shift);
    m_codes.assign(size, CodeSlot{0, nullptr});
    m_names.assign(size, NameSlot{0, nullptr, nullptr});
    for (const CodeSlot& slot : codes)
        if (slot.variable)
            placeCode(slot);
    for (const NameSlot& slot : names)
        if (slot.variable)
            placeName(slot);
}

void VariableLookupIndex::insert(uint32_t code, const wchar_t* name, XCVSVariable* variable) {
    // At most half full, so that a probe run stays a few slots long.
    if (2 * (m_count + 1) > m_codes.size())
        grow();
    placeCode(CodeSlot{code, variable});
    placeName(NameSlot{hashName(name), name, variable});
    ++m_count;
}

// Linear probing without tombstones: after the slot at `at` is freed, every
// later entry of the same run whose home lies at or before the hole moves
// into it, so a search never stops early at a hole in its run.
void VariableLookupIndex::eraseCodeAt(size_t at) {
    const size_t mask = m_codes.size() - 1;
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; m_codes[next].variable; next = (next + 1) & mask) {
        const size_t fromHome = (next - codeHome(m_codes[next].code)) & mask;
        if (fromHome >= ((next - hole) & mask)) {
            m_codes[hole] = m_codes[next];
            hole = next;
        }
    }
    m_codes[hole] = CodeSlot{0, nullptr};
}

void VariableLookupIndex::eraseNameAt(size_t at) {
    const size_t mask = m_names.size() - 1;
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; m_names[next].variable; next = (next + 1) & mask) {
        const size_t fromHome = (next - nameHome(m_names[next].hash)) & mask;
        if (fromHome >= ((next - hole) & mask)) {
            m_names[hole] = m_names[next];
            hole = next;
        }
    }
    m_names[hole] = NameSlot{0, nullptr, nullptr};
}

void VariableLookupIndex::erase(uint32_t code, const wchar_t* name) {
    if (m_count == 0)
        return;
    bool erased = false;
    const size_t codeMask = m_codes.size() - 1;
    for (size_t at = codeHome(code); m_codes[at].variable; at = (at + 1) & codeMask) {
        if (m_codes[at].code == code) {
            eraseCodeAt(at);
            erased = true;
            break;
        }
    }
    if (name) {
        const uint64_t hash = hashName(name);
        const size_t nameMask = m_names.size() - 1;
        for (size_t at = nameHome(hash); m_names[at].variable; at = (at + 1) & nameMask) {
            if (m_names[at].hash == hash && std::wcscmp(m_names[at].name, name) == 0) {
                eraseNameAt(at);
                break;
            }
        }
    }
    if (erased)
        --m_count;
}

void VariableLookupIndex::clear() {
    m_codes.clear();
    m_names.clear();
    m_count = 0;
    m_shift = 64;
}

XCVSVariable* VariableLookupIndex::findCode(uint32_t code) const {
    if (m_count == 0)
        return nullptr;
    const size_t mask = m_codes.size() - 1;
    for (size_t at = codeHome(code);; at = (at + 1) & mask) {
        const CodeSlot& slot = m_codes[at];
        if (!slot.variable || slot.code == code)
            return slot.variable;
    }
}

XCVSVariable* VariableLookupIndex::findName(const wchar_t* name) const {
    if (!name || m_count == 0)
        return nullptr;
    const uint64_t hash = hashName(name);
    const size_t mask = m_names.size() - 1;
    for (size_t at = nameHome(hash);; at = (at + 1) & mask) {
        const NameSlot& slot = m_names[at];
        if (!slot.variable)
            return nullptr;
        if (slot.hash == hash && std::wcscmp(slot.name, name) == 0)
            return slot.variable;
    }
}
