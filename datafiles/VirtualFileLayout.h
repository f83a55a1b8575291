#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

// The header of a new virtual data file, as its writer describes it: a name
// and a list of entries, each either a number (an unnamed entry) or a text
// (a named entry). Drivers build the name "1.0", the record period in
// seconds and the driver's name.
class VirtualFileLayout {
public:
    struct Entry {
        int32_t identifier = 0;
        XCWString name; // empty for an unnamed entry
    };

    explicit VirtualFileLayout(const XCWString& name);
    ~VirtualFileLayout();

    // An unnamed entry holding the number.
    void addVariable(int32_t identifier);
    // A named entry; only its text is stored.
    void addNamedVariable(const XCWString& name);

    const XCWString& getName() const { return m_name; }
    const std::vector<Entry>& getEntries() const { return m_entries; }

    // The header bytes: the name's length in 2-byte units (32-bit) and its
    // UTF-16 units, then per entry either its number or its text the same
    // way; integers and units little-endian.
    std::vector<uint8_t> encode() const;

private:
    XCWString m_name;
    std::vector<Entry> m_entries;
};

// Creates a new virtual data file with the layout as its header and an
// empty index file beside it. An existing file is never replaced (only the
// remains of a creation too short to hold any header). A header that cannot
// be written completely removes the new file again. True when both files
// were made.
bool writeVirtualFile(const XCWString& path, const VirtualFileLayout& layout);

// Makes the index file of the data file empty, replacing any old one in a
// single rename.
bool createVirtualIndexFile(const XCWString& path);

// Deletes the data file and then its index file; true when the data file
// was deleted.
bool removeVirtualFile(const XCWString& path);
