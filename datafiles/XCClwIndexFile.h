#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/XCClwFile.h"
#include "datafiles/XCSortedIndexFile.h"

// The index file of a CLW data file: 16-byte big-endian entries (packed
// date, key byte 1, key byte 2, record position, 6 reserved zero bytes) in
// ascending key order, no header. Keys compare by date, then key byte 1,
// then key byte 2, unsigned; no two entries share a key. An entry whose
// position is 0xFFFFFFFF is unreadable.
class XCClwFile::XCClwIndexFile : public XCSortedIndexFile {
public:
    struct Entry {
        uint32_t date = 0;
        uint8_t key1 = 0;
        uint8_t key2 = 0;
        uint32_t position = 0;
    };
    static constexpr int kEntrySize = 16;

    XCClwIndexFile();
    virtual ~XCClwIndexFile();
    XCClwIndexFile(const XCClwIndexFile&) = delete;
    XCClwIndexFile& operator=(const XCClwIndexFile&) = delete;

    // Opens the existing index file of the data file (never creates it) and
    // scans it; false, and closed, when either fails.
    bool open(const XCWString& dataPath, bool readOnly);
    // A read-write index is closed and opened again; false when that fails.
    bool reopen();
    // Counts the entries from the file size (a partial last entry is
    // ignored) and finds the first and the last readable entry; false only
    // when the size cannot be read.
    bool scan();

    // Position of entry i, or -1 (closed, out of range, unreadable).
    int64_t readEntry(int i);
    bool readEntry(int i, Entry& entry);
    // Adds a record's entry in key order; false when closed, read-only, the
    // key is already present or a write fails (the index file is then as it
    // was).
    bool addEntry(uint32_t date, uint8_t key1, uint8_t key2, uint32_t position, bool flush);
    // Entry index by key: mode 1 at or before, 2 at or after, 3 nearest in
    // time, any other exact; -1 when none.
    int findEntry(uint32_t date, uint8_t key1, uint8_t key2, int mode);

    // Date of the first / last readable entry in whole seconds; invalid when
    // there is none.
    const XCDateTime& firstRecordDate(int yearBase);
    const XCDateTime& lastRecordDate(int yearBase);

    // The year base used to measure time distances in the nearest mode.
    void setYearBase(int yearBase) { m_yearBase = yearBase; }

    // Replaces the index file of the data file with these entries (already
    // in ascending order): written beside it and renamed over it.
    static bool writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries);
    // Takes these entries (already in ascending order) as the index of the
    // data file. Read-write: the index file is replaced with them and opened
    // again. Read-only: they are held in memory and nothing is written, so a
    // reader never races the writer over the file.
    bool takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries, bool readOnly);

    static int compare(const Entry& a, uint32_t date, uint8_t key1, uint8_t key2);

private:
    bool rescan() override { return scan(); }
    bool readRaw(int i, Entry& entry);
    bool insertInOrder(const Entry& added);
    static std::vector<uint8_t> encodeAll(const std::vector<Entry>& entries);

    Entry m_first;
    Entry m_last;
    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
    int m_yearBase = 2000;
};
