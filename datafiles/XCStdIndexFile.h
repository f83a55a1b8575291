#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/XCSortedIndexFile.h"
#include "datafiles/XCStdFile.h"

// The index file of an STD data file: 16-byte big-endian entries (packed
// date, microseconds, sub-key, record position) in ascending key order, no
// header. Keys compare by date, then microseconds, then sub-key, unsigned.
class XCStdFile::XCStdIndexFile : public XCSortedIndexFile {
public:
    struct Entry {
        uint32_t date = 0;
        uint32_t micros = 0;
        uint32_t subKey = 0;
        uint32_t position = 0;
    };
    static constexpr int kEntrySize = 16;
    // The writer makes its appended entries durable every this many
    // appends, and an opening checks this many entries at the end against
    // their records: after a crash only they can be missing or damaged.
    static constexpr int kSyncInterval = 16;

    XCStdIndexFile();
    virtual ~XCStdIndexFile();
    XCStdIndexFile(const XCStdIndexFile&) = delete;
    XCStdIndexFile& operator=(const XCStdIndexFile&) = delete;

    // Opens the existing index file of the data file and scans it; false,
    // and closed, when either fails.
    bool open(const XCWString& dataPath, bool readOnly);
    // Takes the entry count from the file size (a partial entry at the end
    // is ignored) and forgets the first, last and cached entries.
    bool scan();

    // Position of entry i, or -1.
    int64_t readEntry(int i);
    // The whole entry i; false when it cannot be read.
    bool readEntry(int i, Entry& entry);
    // Inserts an entry in key order; false when closed, read-only, the key
    // is already present or a write fails.
    bool addEntry(uint32_t date, uint32_t micros, uint32_t subKey, uint32_t position, bool flush);
    // Entry index by key: mode 1 at or before, 2 at or after, 3 nearest in
    // time; -1 when none.
    int findEntry(uint32_t date, uint32_t micros, uint32_t subKey, int mode);
    // Whether an entry with exactly this key exists; -1 when the index
    // cannot be read, 1 when present, 0 when absent.
    int containsKey(uint32_t date, uint32_t micros, uint32_t subKey);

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

    static int compare(const Entry& a, uint32_t date, uint32_t micros, uint32_t subKey);

private:
    bool rescan() override { return scan(); }
    static std::vector<uint8_t> encodeAll(const std::vector<Entry>& entries);
    double unixOf(uint32_t date) const;

    Entry m_first;
    Entry m_last;
    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
    int m_yearBase = 2000;
};
