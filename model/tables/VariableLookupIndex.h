#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class XCVSVariable;

// A hashed index of a variable table by code and by name, kept beside the
// table's ordered maps. A search in an ordered map of thousands of entries
// chases one scattered node per level (and, by name, the key's text at every
// level); here a look-up reads one slot, and by name the one text whose hash
// matched, so it costs about the same on 100 and on 10,000 variables.
//
// Two open-addressed arrays with linear probing, at most half full. Removing
// an entry shifts the entries of its probe run back, so no tombstones build
// up however often a table is changed. The index owns neither the variables
// nor the names: a name is the text of the table's own key, which lives as
// long as the entry. Nothing here allocates on a look-up.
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

    // The hash of a name's wide units up to its terminator (FNV-1a, 64 bits).
    static uint64_t hashName(const wchar_t* name);

private:
    // A free slot holds a null variable.
    struct CodeSlot {
        uint32_t code;
        XCVSVariable* variable;
    };
    struct NameSlot {
        uint64_t hash;
        const wchar_t* name;
        XCVSVariable* variable;
    };

    size_t codeHome(uint32_t code) const;
    size_t nameHome(uint64_t hash) const;
    void placeCode(const CodeSlot& slot);
    void placeName(const NameSlot& slot);
    void eraseCodeAt(size_t at);
    void eraseNameAt(size_t at);
    // Doubles both arrays (or makes the first ones) and places every entry
    // again.
    void grow();

    std::vector<CodeSlot> m_codes;
    std::vector<NameSlot> m_names;
    size_t m_count;
    // 64 minus the base-2 logarithm of the arrays' size: a hash's top bits
    // give its home slot.
    unsigned m_shift;
};
