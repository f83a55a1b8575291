#include "datafiles/XCVirtualIndexFile.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/VirtualFileBytes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"

using Index = XCVirtualFile::XCVirtualIndexFile;

namespace {

void encodeEntry(uint8_t* p, const Index::Entry& e)
{
    writeLeDouble(p, e.date);
    writeBe32(p + 8, static_cast<uint32_t>(e.key1));
    writeBe32(p + 12, static_cast<uint32_t>(e.key2));
    writeBe32(p + 16, e.position);
}

XCDateTime entryDate(const Index::Entry& e)
{
    XCDateTime date(std::floor(e.date));
    if (date.isValid() && e.key1 > 0)
        date += XCTimeSpan(0, 0, 0, 0, e.key1 / 1000, e.key1 % 1000);
    return date;
}

} // namespace

Index::XCVirtualIndexFile() = default;

Index::~XCVirtualIndexFile()
{
    close();
}

double Index::normalise(double date)
{
    XCDateTime d(date);
    return d.isValid() ? d.toUnixTime() : date;
}

int Index::compare(const Entry& a, double date, int32_t key1, int32_t key2)
{
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.key1 != key1)
        return a.key1 < key1 ? -1 : 1;
    if (a.key2 != key2)
        return a.key2 < key2 ? -1 : 1;
    return 0;
}

bool Index::open(const XCWString& dataPath, bool readOnly)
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

void Index::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_count = 0;
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
}

bool Index::reopen()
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

bool Index::scan()
{
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
    m_count = 0;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    if (st.st_size / kEntrySize > 0x7FFFFFFF)
        return false;
    m_count = static_cast<int>(st.st_size / kEntrySize);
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

bool Index::readEntry(int i, Entry& entry)
{
    if (m_fd < 0 || i < 0 || i >= m_count)
        return false;
    if (i == m_cachedIndex) {
        entry = m_cached;
        return true;
    }
    m_cachedIndex = -1;
    uint8_t bytes[kEntrySize];
    if (!readFullyAt(m_fd, static_cast<int64_t>(i) * kEntrySize, bytes, sizeof bytes))
        return false;
    m_cached.date = normalise(readLeDouble(bytes));
    m_cached.key1 = static_cast<int32_t>(readBe32(bytes + 8));
    m_cached.key2 = static_cast<int32_t>(readBe32(bytes + 12));
    m_cached.position = readBe32(bytes + 16);
    m_cachedIndex = i;
    entry = m_cached;
    return true;
}

int64_t Index::readEntry(int i)
{
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

bool Index::readAll(std::vector<Entry>& entries)
{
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

bool Index::writeAt(int i, const Entry& entry)
{
    uint8_t bytes[kEntrySize];
    encodeEntry(bytes, entry);
    if (lseek(m_fd, static_cast<off_t>(i) * kEntrySize, SEEK_SET) < 0)
        return false;
    return XCAtomicFile::writeFully(m_fd, bytes, sizeof bytes);
}

bool Index::replaceFile(const XCWString& indexPath, const std::vector<Entry>& entries)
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

bool Index::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries)
{
    return replaceFile(dataFileIndexName(dataPath), entries);
}

bool Index::addEntry(double date, int32_t key1, int32_t key2, uint32_t position, bool flush)
{
    if (m_fd < 0 || m_readOnly)
        return false;
    Entry added;
    added.date = normalise(date);
    added.key1 = key1;
    added.key2 = key2;
    added.position = position;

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
        while (at < entries.size() && compare(entries[at], added.date, key1, key2) < 0)
            ++at;
        if (at < entries.size() && compare(entries[at], added.date, key1, key2) == 0)
            return false;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), added);
        if (!replaceFile(m_path, entries))
            return false;
        if (!reopen())
            return false;
        if (flush)
            fflush(nullptr);
        return true;
    }

    if (!writeAt(m_count, added)) {
        // A partial entry would shift every later one; cut it off again.
        if (ftruncate(m_fd, static_cast<off_t>(m_count) * kEntrySize) != 0)
            close();
        return false;
    }
    if (flush)
        fflush(nullptr);
    ++m_count;
    m_lastIndex = m_count - 1;
    m_last = added;
    if (m_firstIndex < 0) {
        m_firstIndex = 0;
        m_first = added;
    }
    m_cachedIndex = -1;
    return true;
}

int Index::findEntry(double date, int32_t key1, int32_t key2, int mode)
{
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    if (compare(m_first, date, key1, key2) > 0)
        return mode == 1 ? m_firstIndex : -1;
    if (compare(m_last, date, key1, key2) < 0)
        return mode == 2 ? m_lastIndex : -1;

    int lo = m_firstIndex;
    int hi = m_lastIndex;
    int mid = mode == 2 ? hi : lo;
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
    } else if (mode == 2) {
        for (int i : {lo, mid, hi})
            if (readEntry(i, e) && compare(e, date, key1, key2) >= 0)
                return i;
    }
    return -1;
}

const XCDateTime& Index::firstRecordDate()
{
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& Index::lastRecordDate()
{
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last) : XCDateTime();
    return m_lastDate;
}
