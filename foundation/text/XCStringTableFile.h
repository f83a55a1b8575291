#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/XCStringT.h"

// A language string table: one ".stc" file of translated texts, with an
// optional second table (as a rule the English one) for the texts the first
// does not translate.
//
// File layout, integers big-endian: the record count N (16 bits); N index
// records of text id (16 bits), offset of the text from the start of the file
// (signed 32 bits) and length in bytes (16 bits); the CRC-16/MODBUS of the
// count and the index, low byte first; the UTF-8 texts, without terminators,
// at their offsets. Offset -1 or length 0xFFFF mark a missing text; a text of
// one blank marks a text this language leaves to the second table.
//
// Only the index is kept in memory. Both files stay open while the table is
// loaded and each lookup reads its text from the file. Loading and lookups
// are serialised by the table's own lock, so one table serves every thread.
class XCStringTableFile {
public:
    XCStringTableFile();
    virtual ~XCStringTableFile();
    XCStringTableFile(const XCStringTableFile&) = delete;
    XCStringTableFile& operator=(const XCStringTableFile&) = delete;

    // Replaces the whole table by the file at path (a system path), with the
    // file at secondPath, when given and not the same path, as fallback.
    // False when the first file cannot be opened or read or its check value
    // is wrong; the table is then empty. A damaged or missing second file
    // only disables the fallback.
    bool load(const char* path, const char* secondPath);

    // Closes both files and forgets the index.
    void clear();

    // The UTF-8 text for the id, from the first file or, when it is missing
    // there or is a single blank, from the second; true when found. On a miss
    // out is the text id ("IDS_00436") and the result is false.
    bool getString(XCString& out, int32_t id) const;

    // The text id of id in wide characters ("IDS_00436"); always false, as a
    // miss.
    static bool missingIdTextW(XCWString& out, int32_t id);

    // The process-wide table behind the language lookups.
    static XCStringTableFile& instance();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
