#include "datafiles/XCClwIndexFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/time/PackedTimestamp.h"

namespace {

constexpr uint32_t kUnreadablePosition = 0xFFFFFFFFu;

void encodeEntry(uint8_t* p, const XCClwFile::XCClwIndexFile::Entry& e) {
    std::memset(p, 0, XCClwFile::XCClwIndexFile::kEntrySize);
    writeBe32(p, e.date);
    p[4] = e.key1;
    p[5] = e.key2;
    writeBe32(p + 6, e.position);
}

XCDateTime entryDate(uint32_t date, int yearBase) {
    // Packed stamps hold whole seconds only.
    return XCDateTime(unpackTimestamp(date, yearBase));
}

} // namespace

XCClwFile::XCClwIndexFile::XCClwIndexFile() : XCSortedIndexFile(kEntrySize) {}

XCClwFile::XCClwIndexFile::~XCClwIndexFile() {
    close();
}

int XCClwFile::XCClwIndexFile::compare(const Entry& a, uint32_t date, uint8_t key1, uint8_t key2) {
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.key1 != key1)
        return a.key1 < key1 ? -1 : 1;
    if (a.key2 != key2)
        return a.key2 < key2 ? -1 : 1;
    return 0;
}

bool XCClwFile::XCClwIndexFile::open(const XCWString& dataPath, bool readOnly) {
    return openIndex(dataFileIndexName(dataPath), readOnly);
}

bool XCClwFile::XCClwIndexFile::reopen() {
    if (m_readOnly || m_path.isEmpty())
        return isOpen();
    return reopenIndex();
}

bool XCClwFile::XCClwIndexFile::scan() {
    if (!countEntries())
        return false;
    for (int i = 0; i < m_count; ++i)
        if (readEntry(i, m_first)) {
            m_firstIndex = i;
            break;
        }
    for (int i = m_count - 1; i >= m_firstIndex && m_firstIndex >= 0; --i)
        if (readEntry(i, m_last)) {
            m_lastIndex = i;
            break;
        }
    return true;
}

bool XCClwFile::XCClwIndexFile::readRaw(int i, Entry& entry) {
    uint8_t bytes[kEntrySize];
    if (!readBytes(i, bytes))
        return false;
    entry.date = readBe32(bytes);
    entry.key1 = bytes[4];
    entry.key2 = bytes[5];
    entry.position = readBe32(bytes + 6);
    return true;
}

bool XCClwFile::XCClwIndexFile::readEntry(int i, Entry& entry) {
    return readRaw(i, entry) && entry.position != kUnreadablePosition;
}

int64_t XCClwFile::XCClwIndexFile::readEntry(int i) {
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

std::vector<uint8_t> XCClwFile::XCClwIndexFile::encodeAll(const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        encodeEntry(&bytes[i * kEntrySize], entries[i]);
    return bytes;
}

bool XCClwFile::XCClwIndexFile::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries) {
    return replaceFile(dataFileIndexName(dataPath), encodeAll(entries));
}

bool XCClwFile::XCClwIndexFile::takeEntries(const XCWString& dataPath, const std::vector<Entry>& entries,
                                            bool readOnly) {
    if (readOnly)
        return holdEntries(dataFileIndexName(dataPath), encodeAll(entries));
    return writeIndexFile(dataPath, entries) && open(dataPath, false);
}

bool XCClwFile::XCClwIndexFile::insertInOrder(const Entry& added) {
    // The whole index is written again with the entry in its place and
    // renamed over the old one, so an interruption never loses or doubles
    // entries.
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(m_count) + 1);
    bool placed = false;
    for (int i = 0; i < m_count; ++i) {
        Entry e;
        if (!readRaw(i, e))
            return false;
        const int c = compare(e, added.date, added.key1, added.key2);
        if (c == 0)
            return false;
        if (c > 0 && !placed) {
            entries.push_back(added);
            placed = true;
        }
        entries.push_back(e);
    }
    if (!placed)
        entries.push_back(added);
    return replaceAndReopen(encodeAll(entries)) && scan();
}

bool XCClwFile::XCClwIndexFile::addEntry(uint32_t date, uint8_t key1, uint8_t key2, uint32_t position,
                                         bool flush) {
    if (m_fd < 0 || m_readOnly)
        return false;
    Entry added;
    added.date = date;
    added.key1 = key1;
    added.key2 = key2;
    added.position = position;

    if (m_lastIndex >= 0 && compare(m_last, date, key1, key2) >= 0) {
        if (compare(m_last, date, key1, key2) == 0 || !insertInOrder(added))
            return false;
    } else {
        uint8_t bytes[kEntrySize];
        encodeEntry(bytes, added);
        if (!appendBytes(bytes))
            return false;
        ++m_count;
        m_lastIndex = m_count - 1;
        m_last = added;
        if (m_firstIndex < 0) {
            m_firstIndex = m_lastIndex;
            m_first = added;
        }
    }
    return !flush || sync();
}

int XCClwFile::XCClwIndexFile::findEntry(uint32_t date, uint8_t key1, uint8_t key2, int mode) {
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    // Distance in time, not in packed words: the packed fields are not a
    // linear count of seconds.
    const double key = unpackTimestamp(date, m_yearBase);
    return searchEntries(
        compare(m_first, date, key1, key2), compare(m_last, date, key1, key2), mode,
        [&](int i, int& c) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            c = compare(e, date, key1, key2);
            return true;
        },
        [&](int i, double& distance) {
            Entry e;
            if (!readEntry(i, e))
                return false;
            distance = std::fabs(unpackTimestamp(e.date, m_yearBase) - key);
            return true;
        });
}

const XCDateTime& XCClwFile::XCClwIndexFile::firstRecordDate(int yearBase) {
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first.date, yearBase) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& XCClwFile::XCClwIndexFile::lastRecordDate(int yearBase) {
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last.date, yearBase) : XCDateTime();
    return m_lastDate;
}
