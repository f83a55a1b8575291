/*
 * Keeps the index of a TVV data file: entries of one size, in date order, each giving a record's
 * date and its position in the data file. Changes are written to the index file first, and load
 * then takes the count and the first and last readable entries from what was written. XCTvvFile
 * supplies the entries, either one at a time through appendEntry or all at once through
 * takeEntries after a rebuild. Each entry has its own check byte, so a damaged one can be passed
 * over without giving up the rest.
 */
#include "datafiles/XCTvvIndexFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/TvFieldCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"

using TvvIndex = XCTvvFile::XCTvvIndexFile;

// Parent directories are created only after a first attempt fails, then the write is tried once
// more.
bool createTvvIndexFile(const XCWString& dataPath) {
    const XCWString path = dataFileIndexName(dataPath);
    if (XCSortedIndexFile::replaceFile(path, {}))
        return true;
    createParentDirectories(path);
    return XCSortedIndexFile::replaceFile(path, {});
}

TvvIndex::XCTvvIndexFile() : XCSortedIndexFile(kEntrySize) {}

TvvIndex::~XCTvvIndexFile() {
    close();
}

void TvvIndex::encodeEntry(uint8_t* bytes, const Entry& entry) {
    encodeTvDate(bytes, entry.date);
    writeBe32(bytes + 8, entry.position);
    // The check byte goes in last because it covers the date and position.
    writeSumByte(bytes, kEntrySize, 0);
}

// The position is set only when the check byte and date are both good; on false the entry must not
// be used.
bool TvvIndex::decodeEntry(const uint8_t* bytes, Entry& entry) {
    if (!checkSumByte(bytes, kEntrySize, 0) || !decodeTvDate(bytes, entry.date))
        return false;
    entry.position = readBe32(bytes + 8);
    return true;
}

namespace {

// Keeps the given order, so the caller must pass entries sorted by date and without duplicates, as
// rebuildIndex does.
std::vector<uint8_t> encodeTvvEntries(const std::vector<TvvIndex::Entry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * TvvIndex::kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        TvvIndex::encodeEntry(&bytes[i * TvvIndex::kEntrySize], entries[i]);
    return bytes;
}

} // namespace

bool TvvIndex::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries) {
    return replaceFile(dataFileIndexName(dataPath), encodeTvvEntries(entries));
}

// A read-only index keeps the encoded entries in memory. Otherwise the new file is opened again,
// so that count and end dates come from it.
bool TvvIndex::takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries, bool readOnly) {
    if (readOnly)
        return holdEntries(dataFileIndexName(dataPath), encodeTvvEntries(entries));
    return writeIndexFile(dataPath, entries) && open(dataPath, false);
}

bool TvvIndex::open(const XCWString& dataPath, bool readOnly) {
    return openIndex(dataFileIndexName(dataPath), readOnly);
}

void TvvIndex::forgetEnds() {
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
}

// A read-only index may hold entries from takeEntries that are in no file, so it is left as it is.
bool TvvIndex::reopen() {
    if (m_readOnly)
        return true;
    return openIndex(m_path, false);
}

// Looks for readable entries from both ends. With five entries of which 0 and 4 are damaged, the
// first index becomes 1 and the last 3; with a single readable entry both name it. Having none is
// no failure.
bool TvvIndex::load() {
    if (!countEntries())
        return false;
    forgetEnds();
    Entry e;
    for (int i = 0; i < m_count && m_firstIndex < 0; ++i)
        if (readEntry(i, e)) {
            m_firstIndex = m_lastIndex = i;
            m_firstDate = m_lastDate = e.date;
        }
    for (int i = m_count - 1; m_firstIndex >= 0 && i > m_firstIndex; --i)
        if (readEntry(i, e)) {
            m_lastIndex = i;
            m_lastDate = e.date;
            break;
        }
    return true;
}

bool TvvIndex::readEntry(int i, Entry& entry) {
    uint8_t bytes[kEntrySize];
    return readBytes(i, bytes) && decodeEntry(bytes, entry);
}

// Gives -1 for an unreadable entry, which lies below any real position, so callers can compare
// without a separate test.
int64_t TvvIndex::readEntry(int i) {
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

// Puts an entry at its place by date, replacing one of the same date. XCTvvFile passes false for
// flush because it syncs the index itself, after the data file.
bool TvvIndex::appendEntry(const XCDateTime& date, uint32_t position, bool flush) {
    if (m_fd < 0 || m_readOnly || !date.isValid())
        return false;
    Entry added;
    added.date = date;
    added.position = position;
    uint8_t encoded[kEntrySize];
    encodeEntry(encoded, added);

    bool replaced = false;
    int at = m_count;
    // A date equal to the last also comes here, since it has to replace an entry, not follow it.
    if (m_lastIndex >= 0 && !(m_lastDate < date)) {
        // Out of order: find the place from the end, then replace the whole
        // index in one rename so an interruption never loses or doubles
        // entries.
        at = 0;
        Entry e;
        // For entries dated 1, 3, 5, adding 4 stops at 3 and inserts at place 2, adding 3 replaces
        // place 1, and adding 0 runs through and inserts at 0. An unreadable entry on the way ends
        // the call before anything is written.
        for (int i = m_lastIndex; i >= 0; --i) {
            if (!readEntry(i, e))
                return false;
            if (e.date < date) {
                at = i + 1;
                break;
            }
            if (e.date == date) {
                at = i;
                replaced = true;
                break;
            }
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(m_count) * kEntrySize);
        if (!bytes.empty() && !readFullyAt(m_fd, 0, bytes.data(), bytes.size()))
            return false;
        const size_t offset = static_cast<size_t>(at) * kEntrySize;
        if (replaced)
            std::copy(encoded, encoded + kEntrySize, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        else
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), encoded, encoded + kEntrySize);
        if (!replaceAndReopen(bytes))
            return false;
    } else {
        // A partial entry left by a cut write is overwritten; a failed write
        // cuts the index back.
        if (!appendBytes(encoded))
            return false;
    }
    // Count, first and last entries follow from the file as written.
    return load() && (!flush || sync());
}

int TvvIndex::findEntry(const XCDateTime& date, int mode) {
    if (!isOpen() || m_firstIndex < 0)
        return -1;
    // Searches only between the first and last readable entries, whose dates load has already
    // taken.
    return XCTvBaseFile::searchByDate(m_firstIndex, m_lastIndex, m_firstDate, m_lastDate, date, mode, true,
                                      [this](int i, XCDateTime& d) {
                                          Entry e;
                                          if (!readEntry(i, e))
                                              return false;
                                          d = e.date;
                                          return true;
                                      });
}
