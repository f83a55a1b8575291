#include "model/tables/VariableLookupIndex.h"

#include <cstring>

namespace {

// The first arrays hold 16 slots: a table starts with its four standard
// variables and most driver tables stay below a few hundred.
const unsigned kFirstShift = 64 - 4;

// Fibonacci hashing: the product's top bits spread neighbouring codes (and
// codes that differ only in their high fields) over the whole array.
const uint64_t kSpreadFactor = 0x9E3779B97F4A7C15ull;

// A name's record: the variable, the length in wide units with kNarrow set
// when every unit is below 256, then the text without its terminator, one
// byte per unit when narrow (most names are), else as wide units. Records
// start on 8-byte boundaries.
const size_t kRecordVariable = 0;
const size_t kRecordLength = sizeof(XCVSVariable*);
const size_t kRecordText = kRecordLength + sizeof(uint32_t);
const uint32_t kNarrow = 0x80000000u;

// Dropped records are copied away only once they are that many bytes at
// least, so that a small table that changes does not copy its pool at every
// removal.
const size_t kLeastDeadBytes = 4096;

bool isNarrow(const wchar_t* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<uint32_t>(name[i]) > 0xFF)
            return false;
    return true;
}

} // namespace

VariableLookupIndex::VariableLookupIndex() : m_poolUsed(0), m_poolDead(0), m_count(0), m_shift(64) {}

uint32_t VariableLookupIndex::nameTag(const wchar_t* name, size_t& length) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const wchar_t* p = name;
    for (; *p; ++p) {
        hash ^= static_cast<uint32_t>(*p);
        hash *= 0x100000001b3ull;
    }
    length = static_cast<size_t>(p - name);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

size_t VariableLookupIndex::codeHome(uint32_t code) const {
    return static_cast<size_t>((static_cast<uint64_t>(code) * kSpreadFactor) >> m_shift);
}

size_t VariableLookupIndex::nameHome(uint32_t tag) const {
    return static_cast<size_t>((static_cast<uint64_t>(tag) * kSpreadFactor) >> m_shift);
}

size_t VariableLookupIndex::recordSize(uint32_t lengthWord) {
    const size_t length = lengthWord & ~kNarrow;
    const size_t text = lengthWord & kNarrow ? length : length * sizeof(wchar_t);
    return (kRecordText + text + 7) & ~static_cast<size_t>(7);
}

const unsigned char* VariableLookupIndex::recordAt(uint32_t record) const {
    return m_pool.data() + 8 * static_cast<size_t>(record - 1);
}

uint32_t VariableLookupIndex::lengthWordAt(uint32_t record) const {
    uint32_t word;
    std::memcpy(&word, recordAt(record) + kRecordLength, sizeof word);
    return word;
}

uint32_t VariableLookupIndex::addRecord(const unsigned char* text, uint32_t lengthWord,
                                        XCVSVariable* variable) {
    const size_t at = m_poolUsed;
    const size_t size = recordSize(lengthWord);
    if (at + size > m_pool.size())
        m_pool.resize(at + size > 2 * m_pool.size() ? at + size : 2 * m_pool.size());
    unsigned char* record = m_pool.data() + at;
    std::memcpy(record + kRecordVariable, &variable, sizeof variable);
    std::memcpy(record + kRecordLength, &lengthWord, sizeof lengthWord);
    const size_t length = lengthWord & ~kNarrow;
    if (length)
        std::memcpy(record + kRecordText, text, lengthWord & kNarrow ? length : length * sizeof(wchar_t));
    m_poolUsed = at + size;
    return static_cast<uint32_t>(at / 8 + 1);
}

uint32_t VariableLookupIndex::addName(const wchar_t* name, size_t length, XCVSVariable* variable) {
    if (!isNarrow(name, length))
        return addRecord(reinterpret_cast<const unsigned char*>(name), static_cast<uint32_t>(length),
                         variable);
    std::vector<unsigned char> narrow(length);
    for (size_t i = 0; i < length; ++i)
        narrow[i] = static_cast<unsigned char>(name[i]);
    return addRecord(narrow.data(), static_cast<uint32_t>(length) | kNarrow, variable);
}

void VariableLookupIndex::compactPool() {
    std::vector<unsigned char> old;
    old.swap(m_pool);
    m_poolUsed = 0;
    m_poolDead = 0;
    for (NameSlot& slot : m_names) {
        if (!slot.record)
            continue;
        const unsigned char* record = old.data() + 8 * static_cast<size_t>(slot.record - 1);
        XCVSVariable* variable;
        uint32_t lengthWord;
        std::memcpy(&variable, record + kRecordVariable, sizeof variable);
        std::memcpy(&lengthWord, record + kRecordLength, sizeof lengthWord);
        slot.record = addRecord(record + kRecordText, lengthWord, variable);
    }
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
    size_t at = nameHome(slot.tag);
    while (m_names[at].record)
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
    m_names.assign(size, NameSlot{0, 0});
    for (const CodeSlot& slot : codes)
        if (slot.variable)
            placeCode(slot);
    for (const NameSlot& slot : names)
        if (slot.record)
            placeName(slot);
}

void VariableLookupIndex::insert(uint32_t code, const wchar_t* name, XCVSVariable* variable) {
    // At most half full, so that a probe run stays a few slots long.
    if (2 * (m_count + 1) > m_codes.size())
        grow();
    placeCode(CodeSlot{code, variable});
    size_t length = 0;
    const uint32_t tag = nameTag(name, length);
    placeName(NameSlot{tag, addName(name, length, variable)});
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
    for (size_t next = (hole + 1) & mask; m_names[next].record; next = (next + 1) & mask) {
        const size_t fromHome = (next - nameHome(m_names[next].tag)) & mask;
        if (fromHome >= ((next - hole) & mask)) {
            m_names[hole] = m_names[next];
            hole = next;
        }
    }
    m_names[hole] = NameSlot{0, 0};
}

size_t VariableLookupIndex::findNameSlot(const wchar_t* name) const {
    size_t length = 0;
    const uint32_t tag = nameTag(name, length);
    const size_t mask = m_names.size() - 1;
    for (size_t at = nameHome(tag);; at = (at + 1) & mask) {
        const NameSlot& slot = m_names[at];
        if (!slot.record)
            return static_cast<size_t>(-1);
        if (slot.tag != tag)
            continue;
        const unsigned char* record = recordAt(slot.record);
        uint32_t word;
        std::memcpy(&word, record + kRecordLength, sizeof word);
        if ((word & ~kNarrow) != length)
            continue;
        const unsigned char* text = record + kRecordText;
        if (word & kNarrow) {
            // The tags matched, so the texts match as a rule: every unit is
            // compared, without a branch per unit.
            uint32_t differ = 0;
            for (size_t i = 0; i < length; ++i)
                differ |= static_cast<uint32_t>(name[i]) ^ text[i];
            if (!differ)
                return at;
        } else if (std::memcmp(text, name, length * sizeof(wchar_t)) == 0) {
            return at;
        }
    }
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
        const size_t at = findNameSlot(name);
        if (at != static_cast<size_t>(-1)) {
            m_poolDead += recordSize(lengthWordAt(m_names[at].record));
            eraseNameAt(at);
            if (m_poolDead >= kLeastDeadBytes && 2 * m_poolDead > m_poolUsed)
                compactPool();
        }
    }
    if (erased)
        --m_count;
}

void VariableLookupIndex::clear() {
    m_codes.clear();
    m_names.clear();
    m_pool.clear();
    m_poolUsed = 0;
    m_poolDead = 0;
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
    const size_t at = findNameSlot(name);
    if (at == static_cast<size_t>(-1))
        return nullptr;
    XCVSVariable* variable;
    std::memcpy(&variable, recordAt(m_names[at].record) + kRecordVariable, sizeof variable);
    return variable;
}
