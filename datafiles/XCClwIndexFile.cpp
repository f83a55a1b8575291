#include "datafiles/XCClwIndexFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/time/PackedTimestamp.h"

namespace {

constexpr uint32_t kUnreadablePosition = 0xFFFFFFFFu;

void encodeEntry(uint8_t* p, const XCClwFile::XCClwIndexFile::Entry& e)
{
    std::memset(p, 0, XCClwFile::XCClwIndexFile::kEntrySize);
    writeBe32(p, e.date);
    p[4] = e.key1;
    p[5] = e.key2;
    writeBe32(p + 6, e.position);
}

XCDateTime entryDate(uint32_t date, int yearBase)
{
    // Packed stamps hold whole seconds only.
    return XCDateTime(unpackTimestamp(date, yearBase));
}

} // namespace

XCClwFile::XCClwIndexFile::XCClwIndexFile() = default;

XCClwFile::XCClwIndexFile::~XCClwIndexFile()
{
    close();
}

int XCClwFile::XCClwIndexFile::compare(const Entry& a, uint32_t date, uint8_t key1, uint8_t key2)
{
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.key1 != key1)
        return a.key1 < key1 ? -1 : 1;
    if (a.key2 != key2)
        return a.key2 < key2 ? -1 : 1;
    return 0;
}

bool XCClwFile::XCClwIndexFile::open(const XCWString& dataPath, bool readOnly)
{
    close();
    m_path = dataFileIndexName(dataPath);
    m_readOnly = readOnly;
    m_fd = readOnly ? openFileW(m_path, O_RDONLY, 0400) : openFileW(m_path, O_RDWR, 0600);
    if (m_fd < 0)
        return false;
    if (!scan()) {
        close();
        return false;
    }
    return true;
}

void XCClwFile::XCClwIndexFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_count = 0;
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
}

bool XCClwFile::XCClwIndexFile::reopen()
{
    if (m_readOnly || m_path.isEmpty())
        return isOpen();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = openFileW(m_path, O_RDWR, 0600);
    if (m_fd < 0 || !scan()) {
        close();
        return false;
    }
    return true;
}

bool XCClwFile::XCClwIndexFile::scan()
{
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
    m_count = 0;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    m_count = static_cast<int>(st.st_size / kEntrySize);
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

bool XCClwFile::XCClwIndexFile::readRaw(int i, Entry& entry)
{
    if (m_fd < 0 || i < 0 || i >= m_count)
        return false;
    if (i != m_cachedIndex) {
        m_cachedIndex = -1;
        uint8_t bytes[kEntrySize];
        if (!readFullyAt(m_fd, static_cast<int64_t>(i) * kEntrySize, bytes, sizeof bytes))
            return false;
        m_cached.date = readBe32(bytes);
        m_cached.key1 = bytes[4];
        m_cached.key2 = bytes[5];
        m_cached.position = readBe32(bytes + 6);
        m_cachedIndex = i;
    }
    entry = m_cached;
    return true;
}

bool XCClwFile::XCClwIndexFile::readEntry(int i, Entry& entry)
{
    return readRaw(i, entry) && entry.position != kUnreadablePosition;
}

int64_t XCClwFile::XCClwIndexFile::readEntry(int i)
{
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

bool XCClwFile::XCClwIndexFile::replaceIndexFile(const XCWString& indexPath, const std::vector<Entry>& entries)
{
    std::string host;
    if (!widePathToHost(indexPath, host))
        return false;
    std::vector<uint8_t> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        encodeEntry(&bytes[i * kEntrySize], entries[i]);
    XCAtomicFile file;
    if (!file.open(host, 0600))
        return false;
    if (!bytes.empty())
        file.write(bytes.data(), bytes.size());
    return file.commit();
}

bool XCClwFile::XCClwIndexFile::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries)
{
    return replaceIndexFile(dataFileIndexName(dataPath), entries);
}

bool XCClwFile::XCClwIndexFile::insertInOrder(const Entry& added)
{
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
    if (!replaceIndexFile(m_path, entries))
        return false;
    const int fd = openFileW(m_path, O_RDWR, 0600);
    if (fd < 0) {
        close();
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    return scan();
}

bool XCClwFile::XCClwIndexFile::addEntry(uint32_t date, uint8_t key1, uint8_t key2, uint32_t position, bool flush)
{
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
        const off_t at = static_cast<off_t>(m_count) * kEntrySize;
        if (lseek(m_fd, at, SEEK_SET) < 0 || !XCAtomicFile::writeFully(m_fd, bytes, sizeof bytes)) {
            // A partial entry would shift the next one: cut it off again.
            if (ftruncate(m_fd, at) != 0)
                close();
            return false;
        }
        ++m_count;
        m_lastIndex = m_count - 1;
        m_last = added;
        if (m_firstIndex < 0) {
            m_firstIndex = m_lastIndex;
            m_first = added;
        }
        m_cachedIndex = -1;
    }
    if (flush)
        fflush(nullptr);
    return true;
}

int XCClwFile::XCClwIndexFile::findEntry(uint32_t date, uint8_t key1, uint8_t key2, int mode)
{
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    if (compare(m_first, date, key1, key2) > 0)
        return mode == 1 ? m_firstIndex : -1;
    if (compare(m_last, date, key1, key2) < 0)
        return mode == 2 ? m_lastIndex : -1;

    int lo = m_firstIndex;
    int hi = m_lastIndex;
    int mid = lo;
    Entry e;
    while (hi - lo > 1) {
        mid = lo + (hi - lo) / 2;
        if (!readEntry(mid, e))
            return -1;
        const int c = compare(e, date, key1, key2);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid;
        else
            hi = mid;
    }
    if (readEntry(lo, e) && compare(e, date, key1, key2) == 0)
        return lo;
    if (readEntry(hi, e) && compare(e, date, key1, key2) == 0)
        return hi;

    if (mode == 1) {
        for (int i : {hi, mid, lo})
            if (readEntry(i, e) && compare(e, date, key1, key2) <= 0)
                return i;
        return -1;
    }
    if (mode == 2) {
        for (int i : {lo, mid, hi})
            if (readEntry(i, e) && compare(e, date, key1, key2) >= 0)
                return i;
        return -1;
    }
    if (mode == 3) {
        // Distance in time, not in packed words: the packed fields are not
        // a linear count of seconds.
        const double key = unpackTimestamp(date, m_yearBase);
        int best = -1;
        double bestDistance = 0.0;
        for (int i : {lo, mid, hi}) {
            if (!readEntry(i, e))
                continue;
            const double distance = std::fabs(unpackTimestamp(e.date, m_yearBase) - key);
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    return -1;
}

const XCDateTime& XCClwFile::XCClwIndexFile::firstRecordDate(int yearBase)
{
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first.date, yearBase) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& XCClwFile::XCClwIndexFile::lastRecordDate(int yearBase)
{
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last.date, yearBase) : XCDateTime();
    return m_lastDate;
}
