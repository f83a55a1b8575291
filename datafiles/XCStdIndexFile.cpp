/*
 * Keeps a sorted list of 16-byte entries on disk that lead from a key of date, microseconds and
 * sub-key to a record position. A scan loads the entry count and the first and last entries, and
 * addEntry and findEntry decide from these bounds before they read further entries. A key after
 * the last one is appended, while an earlier one has the whole index rewritten. The count and the
 * bounds must therefore match the file after each change.
 */
#include "datafiles/XCStdIndexFile.h"

#include <cmath>
#include <cstdio>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/time/PackedTimestamp.h"

namespace {

void encodeEntry(uint8_t* p, const XCStdFile::XCStdIndexFile::Entry& e) {
    writeBe32(p, e.date);
    writeBe32(p + 4, e.micros);
    writeBe32(p + 8, e.subKey);
    writeBe32(p + 12, e.position);
}

// The microseconds are split for the time span: 1234567 becomes 1234 ms and 567 µs. An invalid
// date is returned without them.
XCDateTime entryDate(const XCStdFile::XCStdIndexFile::Entry& e, int yearBase) {
    XCDateTime date(unpackTimestamp(e.date, yearBase));
    if (date.isValid())
        date += XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(e.micros / 1000),
                           static_cast<int32_t>(e.micros % 1000));
    return date;
}

} // namespace

XCStdFile::XCStdIndexFile::XCStdIndexFile() : XCSortedIndexFile(kEntrySize) {}

XCStdFile::XCStdIndexFile::~XCStdIndexFile() {
    close();
}

// The sign is that of the entry against the key: entry date 5 against key date 7 gives -1. The
// fields are compared, not subtracted, because an unsigned difference would wrap.
int XCStdFile::XCStdIndexFile::compare(const Entry& a, uint32_t date, uint32_t micros, uint32_t subKey) {
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.micros != micros)
        return a.micros < micros ? -1 : 1;
    if (a.subKey != subKey)
        return a.subKey < subKey ? -1 : 1;
    return 0;
}

bool XCStdFile::XCStdIndexFile::open(const XCWString& dataPath, bool readOnly) {
    return openIndex(dataFileIndexName(dataPath), readOnly);
}

bool XCStdFile::XCStdIndexFile::scan() {
    if (!countEntries())
        return false;
    // An index with no entries scans successfully without a read. If either bound cannot be read,
    // the count drops to 0, so that no later search runs on a count without its bounds.
    if (m_count > 0) {
        if (!readEntry(0, m_first) || !readEntry(m_count - 1, m_last)) {
            m_count = 0;
            return false;
        }
        m_firstIndex = 0;
        m_lastIndex = m_count - 1;
    }
    return true;
}

// The caller's entry stays untouched when the bytes cannot be read.
bool XCStdFile::XCStdIndexFile::readEntry(int i, Entry& entry) {
    uint8_t bytes[kEntrySize];
    if (!readBytes(i, bytes))
        return false;
    entry.date = readBe32(bytes);
    entry.micros = readBe32(bytes + 4);
    entry.subKey = readBe32(bytes + 8);
    entry.position = readBe32(bytes + 12);
    return true;
}

// The 64-bit result keeps -1 apart from a stored position of 0xFFFFFFFF.
int64_t XCStdFile::XCStdIndexFile::readEntry(int i) {
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

std::vector<uint8_t> XCStdFile::XCStdIndexFile::encodeAll(const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        encodeEntry(&bytes[i * kEntrySize], entries[i]);
    return bytes;
}

bool XCStdFile::XCStdIndexFile::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries) {
    return replaceFile(dataFileIndexName(dataPath), encodeAll(entries));
}

bool XCStdFile::XCStdIndexFile::takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries,
                                            bool readOnly) {
    if (readOnly)
        return holdEntries(dataFileIndexName(dataPath), encodeAll(entries));
    return writeIndexFile(dataPath, entries) && open(dataPath, false);
}

bool XCStdFile::XCStdIndexFile::addEntry(uint32_t date, uint32_t micros, uint32_t subKey, uint32_t position,
                                         bool flush) {
    if (m_fd < 0 || m_readOnly)
        return false;
    Entry added;
    added.date = date;
    added.micros = micros;
    added.subKey = subKey;
    added.position = position;

    // The new key is not after the last one, so it is either a duplicate, which is refused, or
    // belongs somewhere before the end.
    if (m_lastIndex >= 0 && compare(m_last, date, micros, subKey) >= 0) {
        if (compare(m_last, date, micros, subKey) == 0)
            return false;
        // Out of order: the index is rewritten with the entry in its place
        // and replaces the old one in a single rename, so an interruption
        // never loses or doubles entries.
        std::vector<Entry> entries;
        entries.reserve(static_cast<size_t>(m_count) + 1);
        for (int i = 0; i < m_count; ++i) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            int c = compare(e, date, micros, subKey);
            if (c == 0)
                return false;
            // The size equals i only until the new entry has gone in, so it is inserted once,
            // before the first larger key. With keys 10, 20, 30 and a new 15, the size is 1 at i =
            // 1 and 15 goes in before 20; at i = 2 the size is already 3.
            if (c > 0 && entries.size() == static_cast<size_t>(i))
                entries.push_back(added);
            entries.push_back(e);
        }
        if (!replaceAndReopen(encodeAll(entries)))
            return false;
        return scan() && (!flush || sync());
    }

    uint8_t bytes[kEntrySize];
    encodeEntry(bytes, added);
    if (!appendBytes(bytes))
        return false;
    // The count and bounds change only after the append has succeeded, so a failed write leaves
    // them as they were.
    ++m_count;
    m_lastIndex = m_count - 1;
    m_last = added;
    if (m_firstIndex < 0) {
        m_firstIndex = 0;
        m_first = added;
    }
    return !flush || sync();
}

double XCStdFile::XCStdIndexFile::unixOf(uint32_t date) const {
    return unpackTimestamp(date, m_yearBase);
}

int XCStdFile::XCStdIndexFile::findEntry(uint32_t date, uint32_t micros, uint32_t subKey, int mode) {
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    // Distance in time, not in packed words: the packed fields are not a
    // linear count of seconds.
    const double key = unixOf(date) + micros / 1e6;
    // The comparisons with the two bounds need no read. The first callback compares entry i with
    // the key, the second measures its distance in seconds; both return false for an entry that
    // cannot be read.
    return searchEntries(
        compare(m_first, date, micros, subKey), compare(m_last, date, micros, subKey), mode,
        [&](int i, int& c) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            c = compare(e, date, micros, subKey);
            return true;
        },
        [&](int i, double& distance) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            // The sub-key takes no part in the distance, so entries that differ only in it are
            // equally near.
            distance = std::fabs(unixOf(e.date) + e.micros / 1e6 - key);
            return true;
        });
}

// Mode 1 lands at or before the key, so the key exists only if that entry compares equal: with
// keys 10 and 20, a search for 15 finds 10 and gives 0.
int XCStdFile::XCStdIndexFile::containsKey(uint32_t date, uint32_t micros, uint32_t subKey) {
    int i = findEntry(date, micros, subKey, 1);
    if (i < 0)
        return 0;
    Entry e;
    if (!readEntry(i, e))
        return -1;
    return compare(e, date, micros, subKey) == 0 ? 1 : 0;
}

// The reference is to a member that the next call overwrites, so a caller that needs the date
// longer must copy it. An empty index gives a default date.
const XCDateTime& XCStdFile::XCStdIndexFile::firstRecordDate(int yearBase) {
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first, yearBase) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& XCStdFile::XCStdIndexFile::lastRecordDate(int yearBase) {
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last, yearBase) : XCDateTime();
    return m_lastDate;
}
