#include "datafiles/XCStdIndexFile.h"

#include <cmath>
#include <cstdio>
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

void encodeEntry(uint8_t* p, const XCStdFile::XCStdIndexFile::Entry& e)
{
    writeBe32(p, e.date);
    writeBe32(p + 4, e.micros);
    writeBe32(p + 8, e.subKey);
    writeBe32(p + 12, e.position);
}

XCDateTime entryDate(const XCStdFile::XCStdIndexFile::Entry& e, int yearBase)
{
    XCDateTime date(unpackTimestamp(e.date, yearBase));
    if (date.isValid())
        date += XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(e.micros / 1000), static_cast<int32_t>(e.micros % 1000));
    return date;
}

} // namespace

XCStdFile::XCStdIndexFile::XCStdIndexFile() = default;

XCStdFile::XCStdIndexFile::~XCStdIndexFile()
{
    close();
}

int XCStdFile::XCStdIndexFile::compare(const Entry& a, uint32_t date, uint32_t micros, uint32_t subKey)
{
    if (a.date != date)
        return a.date < date ? -1 : 1;
    if (a.micros != micros)
        return a.micros < micros ? -1 : 1;
    if (a.subKey != subKey)
        return a.subKey < subKey ? -1 : 1;
    return 0;
}

bool XCStdFile::XCStdIndexFile::open(const XCWString& dataPath, bool readOnly)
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

void XCStdFile::XCStdIndexFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_count = 0;
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
}

bool XCStdFile::XCStdIndexFile::scan()
{
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
    m_count = 0;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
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

bool XCStdFile::XCStdIndexFile::readEntry(int i, Entry& entry)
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
    m_cached.date = readBe32(bytes);
    m_cached.micros = readBe32(bytes + 4);
    m_cached.subKey = readBe32(bytes + 8);
    m_cached.position = readBe32(bytes + 12);
    m_cachedIndex = i;
    entry = m_cached;
    return true;
}

int64_t XCStdFile::XCStdIndexFile::readEntry(int i)
{
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

bool XCStdFile::XCStdIndexFile::writeEntryAt(int i, const Entry& entry)
{
    uint8_t bytes[kEntrySize];
    encodeEntry(bytes, entry);
    if (lseek(m_fd, static_cast<off_t>(i) * kEntrySize, SEEK_SET) < 0)
        return false;
    return XCAtomicFile::writeFully(m_fd, bytes, sizeof bytes);
}

bool XCStdFile::XCStdIndexFile::replaceIndexFile(const XCWString& indexPath, const std::vector<Entry>& entries)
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

bool XCStdFile::XCStdIndexFile::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries)
{
    return replaceIndexFile(dataFileIndexName(dataPath), entries);
}

bool XCStdFile::XCStdIndexFile::addEntry(uint32_t date, uint32_t micros, uint32_t subKey, uint32_t position,
                                         bool flush)
{
    if (m_fd < 0 || m_readOnly)
        return false;
    Entry added;
    added.date = date;
    added.micros = micros;
    added.subKey = subKey;
    added.position = position;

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
            if (c > 0 && entries.size() == static_cast<size_t>(i))
                entries.push_back(added);
            entries.push_back(e);
        }
        if (!replaceIndexFile(m_path, entries))
            return false;
        int fd = openFileW(m_path, O_RDWR, 0600);
        if (fd < 0) {
            close();
            return false;
        }
        ::close(m_fd);
        m_fd = fd;
        if (flush)
            fflush(nullptr);
        return scan();
    }

    if (!writeEntryAt(m_count, added)) {
        // A partial entry would be ignored by the count but shift the next
        // one; cut it off again.
        if (ftruncate(m_fd, static_cast<off_t>(m_count) * kEntrySize) != 0) {
            close();
        }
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
    return true;
}

double XCStdFile::XCStdIndexFile::unixOf(uint32_t date) const
{
    return unpackTimestamp(date, m_yearBase);
}

int XCStdFile::XCStdIndexFile::findEntry(uint32_t date, uint32_t micros, uint32_t subKey, int mode)
{
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    if (compare(m_first, date, micros, subKey) > 0)
        return mode == 1 ? m_firstIndex : -1;
    if (compare(m_last, date, micros, subKey) < 0)
        return mode == 2 ? m_lastIndex : -1;

    int lo = m_firstIndex;
    int hi = m_lastIndex;
    int mid = mode == 2 ? hi : lo;
    Entry e;
    while (hi - lo > 1) {
        mid = lo + (hi - lo) / 2;
        if (!readEntry(mid, e))
            return -1;
        int c = compare(e, date, micros, subKey);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid;
        else
            hi = mid;
    }
    if (readEntry(lo, e) && compare(e, date, micros, subKey) == 0)
        return lo;
    if (readEntry(hi, e) && compare(e, date, micros, subKey) == 0)
        return hi;

    if (mode == 1) {
        for (int i : {hi, mid, lo})
            if (readEntry(i, e) && compare(e, date, micros, subKey) <= 0)
                return i;
        return -1;
    }
    if (mode == 2) {
        for (int i : {lo, mid, hi})
            if (readEntry(i, e) && compare(e, date, micros, subKey) >= 0)
                return i;
        return -1;
    }
    if (mode == 3) {
        // Distance in time, not in packed words: the packed fields are not
        // a linear count of seconds.
        const double key = unixOf(date) + micros / 1e6;
        int best = -1;
        double bestDistance = 0.0;
        for (int i : {lo, mid, hi}) {
            if (!readEntry(i, e))
                continue;
            double distance = std::fabs(unixOf(e.date) + e.micros / 1e6 - key);
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    return -1;
}

int XCStdFile::XCStdIndexFile::containsKey(uint32_t date, uint32_t micros, uint32_t subKey)
{
    int i = findEntry(date, micros, subKey, 1);
    if (i < 0)
        return 0;
    Entry e;
    if (!readEntry(i, e))
        return -1;
    return compare(e, date, micros, subKey) == 0 ? 1 : 0;
}

const XCDateTime& XCStdFile::XCStdIndexFile::firstRecordDate(int yearBase)
{
    m_firstDate = m_firstIndex >= 0 ? entryDate(m_first, yearBase) : XCDateTime();
    return m_firstDate;
}

const XCDateTime& XCStdFile::XCStdIndexFile::lastRecordDate(int yearBase)
{
    m_lastDate = m_lastIndex >= 0 ? entryDate(m_last, yearBase) : XCDateTime();
    return m_lastDate;
}
