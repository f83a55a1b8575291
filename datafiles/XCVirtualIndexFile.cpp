/*
 * Keeps a sorted index of fixed 20-byte entries, each a date, two sub-keys and a record position,
 * and converts them between bytes and memory. Dates are normalised on the way in and out, and one
 * comparison settles the order for adding and searching. The count and copies of the first and
 * last entry are held in memory: scan sets them from the stored entries and addEntry keeps them in
 * step, so appends and searches can test the ends without a read.
 */
#include "datafiles/XCVirtualIndexFile.h"

#include <cmath>
#include <cstdio>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/VirtualFileBytes.h"

using VirtualIndex = XCVirtualFile::XCVirtualIndexFile;

namespace {

// Mixed byte order: the date is a little-endian double at offset 0, while the sub-keys and the
// position are big-endian at 8, 12 and 16. readEntry must mirror this layout.
void encodeEntry(uint8_t* p, const VirtualIndex::Entry& e) {
    writeLeDouble(p, e.date);
    writeBe32(p + 8, static_cast<uint32_t>(e.key1));
    writeBe32(p + 12, static_cast<uint32_t>(e.key2));
    writeBe32(p + 16, e.position);
}

XCDateTime entryDate(const VirtualIndex::Entry& e) {
    XCDateTime date(std::floor(e.date));
    // The first sub-key counts microseconds, split into milliseconds and a remainder: 250125 adds
    // 250 ms and 125 us.
    if (date.isValid() && e.key1 > 0)
        date += XCTimeSpan(0, 0, 0, 0, e.key1 / 1000, e.key1 % 1000);
    return date;
}

} // namespace

VirtualIndex::XCVirtualIndexFile() : XCSortedIndexFile(kEntrySize) {}

VirtualIndex::~XCVirtualIndexFile() {
    close();
}

// Sends the date through XCDateTime and back, so that two doubles for the same moment become equal
// under the exact comparison in compare. A date XCDateTime finds invalid comes back unchanged.
double VirtualIndex::normalise(double date) {
    XCDateTime d(date);
    return d.isValid() ? d.toUnixTime() : date;
}

// Orders by date, then first sub-key, then second. A NaN date would give 1 whichever side it is
// on, which is no order at all; appendRecord and rebuildIndex keep non-finite dates out of the
// index.
int VirtualIndex::compare(const Entry& a, double date, int32_t key1, int32_t key2) {
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.key1 != key1)
        return a.key1 < key1 ? -1 : 1;
    if (a.key2 != key2)
        return a.key2 < key2 ? -1 : 1;
    return 0;
}

bool VirtualIndex::open(const XCWString& dataPath, bool readOnly) {
    return openIndex(dataFileIndexName(dataPath), readOnly);
}

bool VirtualIndex::reopen() {
    if (m_readOnly || m_path.isEmpty())
        return isOpen();
    return reopenIndex();
}

bool VirtualIndex::scan() {
    if (!countEntries())
        return false;
    if (m_count > 0) {
        if (!readEntry(0, m_first) || !readEntry(m_count - 1, m_last)) {
            // With an end unreadable the count is dropped too, so no caller walks entries of a
            // failed scan.
            m_count = 0;
            return false;
        }
        m_firstIndex = 0;
        m_lastIndex = m_count - 1;
    }
    return true;
}

bool VirtualIndex::readEntry(int i, Entry& entry) {
    uint8_t bytes[kEntrySize];
    if (!readBytes(i, bytes))
        return false;
    entry.date = normalise(readLeDouble(bytes));
    entry.key1 = static_cast<int32_t>(readBe32(bytes + 8));
    entry.key2 = static_cast<int32_t>(readBe32(bytes + 12));
    entry.position = readBe32(bytes + 16);
    return true;
}

// The 64-bit result leaves room for -1 beside every 32-bit position.
int64_t VirtualIndex::readEntry(int i) {
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

bool VirtualIndex::readAll(std::vector<Entry>& entries) {
    entries.clear();
    entries.reserve(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        Entry e;
        if (!readEntry(i, e))
            return false;
        entries.push_back(e);
    }
    return true;
}

std::vector<uint8_t> VirtualIndex::encodeAll(const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        encodeEntry(&bytes[i * kEntrySize], entries[i]);
    return bytes;
}

bool VirtualIndex::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries) {
    return replaceFile(dataFileIndexName(dataPath), encodeAll(entries));
}

// The entries must already be in order, as nothing here sorts them.
bool VirtualIndex::takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries, bool readOnly) {
    if (readOnly)
        return holdEntries(dataFileIndexName(dataPath), encodeAll(entries));
    return writeIndexFile(dataPath, entries) && open(dataPath, false);
}

bool VirtualIndex::addEntry(double date, int32_t key1, int32_t key2, uint32_t position, bool flush) {
    if (m_fd < 0 || m_readOnly)
        return false;
    Entry added;
    added.date = normalise(date);
    added.key1 = key1;
    added.key2 = key2;
    added.position = position;

    // An empty index, or a date past the last entry, skips this branch and is simply appended.
    if (m_lastIndex >= 0 && compare(m_last, added.date, key1, key2) >= 0) {
        if (compare(m_last, added.date, key1, key2) == 0)
            return false;
        // Out of order: the whole index is written again with the entry in
        // its place and replaces the old one in a single rename, so an
        // interruption never loses or doubles entries.
        std::vector<Entry> entries;
        if (!readAll(entries))
            return false;
        size_t at = 0;
        // Adding 200 to 100, 300 stops at index 1 and gives 100, 200, 300.
        while (at < entries.size() && compare(entries[at], added.date, key1, key2) < 0)
            ++at;
        if (at < entries.size() && compare(entries[at], added.date, key1, key2) == 0)
            return false;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), added);
        // The scan afterwards renews the count and both remembered ends, which the insertion may
        // have changed.
        if (!replaceAndReopen(encodeAll(entries)) || !scan())
            return false;
        return !flush || sync();
    }

    uint8_t bytes[kEntrySize];
    encodeEntry(bytes, added);
    if (!appendBytes(bytes))
        return false;
    ++m_count;
    m_lastIndex = m_count - 1;
    m_last = added;
    if (m_firstIndex < 0) {
        m_firstIndex = 0;
        m_first = added;
    }
    return !flush || sync();
}

// The date is compared as given, so callers pass it already normalised.
int VirtualIndex::findEntry(double date, int32_t key1, int32_t key2, int mode) {
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    // No nearest mode here: anything but before or after is an exact match.
    return searchEntries(
        compare(m_first, date, key1, key2), compare(m_last, date, key1, key2), mode,
        [&](int i, int& c) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            c = compare(e, date, key1, key2);
            return true;
        },
        nullptr);
}

// The returned reference is to a member that the next call overwrites.
const XCDateTime& VirtualIndex::firstRecordDate() {
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& VirtualIndex::lastRecordDate() {
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last) : XCDateTime();
    return m_lastDate;
}
