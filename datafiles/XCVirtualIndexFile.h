#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/XCSortedIndexFile.h"
#include "datafiles/XCVirtualFile.h"

// The index file of a virtual data file: 20-byte entries (date as a
// little-endian double, then big-endian key 1, key 2 and record position)
// in ascending key order, no header. Keys compare by date, then key 1, then
// key 2. The date of an entry read is normalised to whole milliseconds.
class XCVirtualFile::XCVirtualIndexFile : public XCSortedIndexFile {
public:
    struct Entry {
        double date = 0.0;
        int32_t key1 = 0;
        int32_t key2 = 0;
        uint32_t position = 0;
    };
    static constexpr int kEntrySize = 20;

    XCVirtualIndexFile();
    virtual ~XCVirtualIndexFile();
    XCVirtualIndexFile(const XCVirtualIndexFile&) = delete;
    XCVirtualIndexFile& operator=(const XCVirtualIndexFile&) = delete;

    // Opens the existing index file of the data file and scans it; false,
    // and closed, when either fails.
    bool open(const XCWString& dataPath, bool readOnly);
    // Takes the entry count from the file size (a partial entry at the end
    // is ignored) and reads the first and last entries.
    bool scan();
    // A read-write index is closed and opened again.
    bool reopen();

    // Position of entry i, or -1.
    int64_t readEntry(int i);
    bool readEntry(int i, Entry& entry);
    // Every entry in order; false when one cannot be read.
    bool readAll(std::vector<Entry>& entries);
    // Inserts an entry in key order; false when closed, read-only, the key
    // is present or a write fails. An entry out of order rewrites the index
    // beside itself and renames it over the old one.
    bool addEntry(double date, int32_t key1, int32_t key2, uint32_t position, bool flush);
    // Entry index by key: mode 1 at or before, 2 at or after, any other mode
    // only an exact match; -1 when none.
    int findEntry(double date, int32_t key1, int32_t key2, int mode);

    const XCDateTime& firstRecordDate();
    const XCDateTime& lastRecordDate();

    // Replaces the index file of the data file with these entries (already
    // in ascending order) in a single rename.
    static bool writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries);
    // Takes these entries (already in ascending order) as the index of the
    // data file. Read-write: the index file is replaced with them and opened
    // again. Read-only: they are held in memory and nothing is written, so a
    // reader never races the writer over the file.
    bool takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries, bool readOnly);

    static int compare(const Entry& a, double date, int32_t key1, int32_t key2);
    // A date as read back from an entry: through a date-time and back.
    static double normalise(double date);

private:
    bool rescan() override { return scan(); }
    static std::vector<uint8_t> encodeAll(const std::vector<Entry>& entries);

    Entry m_first;
    Entry m_last;
    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
};
