#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class XCVSVariable;

// A hashed index of a variable table by code and by name, kept beside the
// table's ordered maps. A search in an ordered map of thousands of entries
// chases one scattered node per level (and, by name, the key's text at every
// level); here a look-up by code reads one slot, and one by name reads its
// slot and one record of the name pool, so both cost about the same on 100
// and on 10,000 variables.
//
// Open-addressed arrays with linear probing, at most half full. Removing an
// entry shifts the entries of its probe run back, so no tombstones build up
// however often a table is changed. By name, a slot holds 32 bits of the
// name's hash and where the name's record lies in the pool: a probe past
// other names compares no text, and the record (the variable, the length
// and a copy of the text, one byte per character for the names that allow
// it) confirms a match. The slots (8 bytes) and the pool (24 bytes for a
// name of eight characters) are dense, so that a large table's index stays
// in the nearer caches instead of the scattered texts of the map's keys.
// Records of removed names are dropped once they outweigh the live ones.
// The index owns no variable. Nothing here allocates on a look-up.
class VariableLookupIndex {
public:
    VariableLookupIndex();

    // Adds an entry. The caller has checked that neither the code nor the
    // name is indexed; variable and name are not null.
    void insert(uint32_t code, const wchar_t* name, XCVSVariable* variable);
    // Removes the entry of the code and the one of the name; an absent one
    // is left alone.
    void erase(uint32_t code, const wchar_t* name);
    void clear();

    XCVSVariable* findCode(uint32_t code) const;
    // Null for a null name and for an absent one.
    XCVSVariable* findName(const wchar_t* name) const;
    size_t size() const { return m_count; }

private:
    // A free slot holds a null variable.
    struct CodeSlot {
        uint32_t code;
        XCVSVariable* variable;
    };
    // A free slot holds record 0; record r starts at byte 8 * (r - 1) of
    // the pool.
    struct NameSlot {
        uint32_t tag;
        uint32_t record;
    };
    // The 32 bits of a name's hash kept in its slot (FNV-1a over the wide
    // units up to the terminator), and the name's length.
    static uint32_t nameTag(const wchar_t* name, size_t& length);
    size_t codeHome(uint32_t code) const;
    size_t nameHome(uint32_t tag) const;
    void placeCode(const CodeSlot& slot);
    void placeName(const NameSlot& slot);
    void eraseCodeAt(size_t at);
    void eraseNameAt(size_t at);
    // The slot of the name, or -1 (as size_t) when it is not indexed.
    size_t findNameSlot(const wchar_t* name) const;
    // Copies a name's record into the pool (the text in its stored form,
    // whose size the length word gives); its record number.
    uint32_t addRecord(const unsigned char* text, uint32_t lengthWord, XCVSVariable* variable);
    // Stores a name of `length` wide units; its record number.
    uint32_t addName(const wchar_t* name, size_t length, XCVSVariable* variable);
    // Bytes of a record with this length word.
    static size_t recordSize(uint32_t lengthWord);
    const unsigned char* recordAt(uint32_t record) const;
    uint32_t lengthWordAt(uint32_t record) const;
    // Copies the live records into a new pool, dropping the removed ones.
    void compactPool();
    // Doubles both arrays (or makes the first ones) and places every entry
    // again.
    void grow();

    std::vector<CodeSlot> m_codes;
    std::vector<NameSlot> m_names;
    std::vector<unsigned char> m_pool;
    // Bytes of the pool in use, and those of them held by removed names.
    size_t m_poolUsed;
    size_t m_poolDead;
    size_t m_count;
    // 64 minus the base-2 logarithm of the arrays' size: a hash's top bits
    // give its home slot.
    unsigned m_shift;
};
