#pragma once

#include <cstdint>
#include <vector>

#include "datafiles/XCSortedIndexFile.h"
#include "datafiles/XCTvvFile.h"

// The index file of a TVV data file ("x.tvv" -> "x.itvv"): 13-byte entries in
// date order, each the record's date-time (8 bytes), its position in the data
// file (4 bytes, big-endian) and a check byte. No header.
class XCTvvFile::XCTvvIndexFile : public XCSortedIndexFile {
public:
    struct Entry {
        XCDateTime date;
        uint32_t position = 0;
    };
    static constexpr int kEntrySize = 13;

    XCTvvIndexFile();
    virtual ~XCTvvIndexFile();
    XCTvvIndexFile(const XCTvvIndexFile&) = delete;
    XCTvvIndexFile& operator=(const XCTvvIndexFile&) = delete;

    // Opens the existing index of the data file and loads it; false, and
    // closed, when either fails.
    bool open(const XCWString& dataPath, bool readOnly);
    // Entry count from the file size (a partial entry at the end does not
    // count) and the first and last entries whose check byte holds.
    bool load();
    // Closes and opens read-write again; nothing for a read-only index.
    bool reopen();

    int firstValidIndex() const { return m_firstIndex; }
    int lastValidIndex() const { return m_lastIndex; }
    // Position of entry i, or -1 when closed, out of range, short or bad.
    int64_t readEntry(int i);
    bool readEntry(int i, Entry& entry);
    // Adds an entry in date order; an entry of the same date is replaced.
    bool appendEntry(const XCDateTime& date, uint32_t position, bool flush);
    int findEntry(const XCDateTime& date, int mode);
    const XCDateTime& firstEntryDate() const { return m_firstDate; }
    const XCDateTime& lastEntryDate() const { return m_lastDate; }

    static void encodeEntry(uint8_t* bytes, const Entry& entry);
    static bool decodeEntry(const uint8_t* bytes, Entry& entry);
    // Replaces the index of the data file with these entries (already in
    // date order), written beside it and renamed over it.
    static bool writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries);
    // Takes these entries (already in ascending order) as the index of the
    // data file. Read-write: the index file is replaced with them and opened
    // again. Read-only: they are held in memory and nothing is written, so a
    // reader never races the writer over the file.
    bool takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries, bool readOnly);

private:
    bool rescan() override { return load(); }
    void forgetEnds() override;

    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
};

// Creates the empty index file of a data file (an old one is replaced).
bool createTvvIndexFile(const XCWString& dataPath);
