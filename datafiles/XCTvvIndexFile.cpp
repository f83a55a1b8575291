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

using Index = XCTvvFile::XCTvvIndexFile;

namespace {

bool replaceIndexBytes(const XCWString& indexPath, const std::vector<uint8_t>& bytes)
{
    std::string host;
    if (!widePathToHost(indexPath, host))
        return false;
    XCAtomicFile out;
    return out.open(host, 0600) && out.write(bytes.data(), bytes.size()) && out.commit();
}

} // namespace

bool createTvvIndexFile(const XCWString& dataPath)
{
    const XCWString path = dataFileIndexName(dataPath);
    if (replaceIndexBytes(path, {}))
        return true;
    createParentDirectories(path);
    return replaceIndexBytes(path, {});
}

Index::XCTvvIndexFile() = default;

Index::~XCTvvIndexFile()
{
    close();
}

void Index::encodeEntry(uint8_t* bytes, const Entry& entry)
{
    encodeTvDate(bytes, entry.date);
    writeBe32(bytes + 8, entry.position);
    writeSumByte(bytes, kEntrySize, 0);
}

bool Index::decodeEntry(const uint8_t* bytes, Entry& entry)
{
    if (!checkSumByte(bytes, kEntrySize, 0) || !decodeTvDate(bytes, entry.date))
        return false;
    entry.position = readBe32(bytes + 8);
    return true;
}

bool Index::writeIndexFile(const XCWString& dataPath, const std::vector<Entry>& entries)
{
    std::vector<uint8_t> bytes(entries.size() * kEntrySize);
    for (size_t i = 0; i < entries.size(); ++i)
        encodeEntry(&bytes[i * kEntrySize], entries[i]);
    return replaceIndexBytes(dataFileIndexName(dataPath), bytes);
}

bool Index::open(const XCWString& dataPath, bool readOnly)
{
    close();
    m_dataPath = dataPath;
    m_path = dataFileIndexName(dataPath);
    m_readOnly = readOnly;
    m_fd = openFileW(m_path, readOnly ? O_RDONLY : O_RDWR, readOnly ? 0400 : 0600);
    if (m_fd < 0 || !load()) {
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
    m_firstIndex = m_lastIndex = m_currentIndex = -1;
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
}

bool Index::reopen()
{
    if (m_readOnly)
        return true;
    const XCWString dataPath = m_dataPath;
    return open(dataPath, false);
}

bool Index::load()
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    m_count = static_cast<int>(st.st_size / kEntrySize);
    m_firstIndex = m_lastIndex = m_currentIndex = -1;
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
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

bool Index::readEntry(int i, Entry& entry)
{
    if (m_fd < 0 || i < 0 || i >= m_count)
        return false;
    if (i == m_currentIndex) {
        entry = m_current;
        return true;
    }
    uint8_t bytes[kEntrySize];
    if (!readFullyAt(m_fd, static_cast<int64_t>(i) * kEntrySize, bytes, kEntrySize) || !decodeEntry(bytes, entry))
        return false;
    m_current = entry;
    m_currentIndex = i;
    return true;
}

int64_t Index::readEntry(int i)
{
    Entry e;
    return readEntry(i, e) ? static_cast<int64_t>(e.position) : -1;
}

bool Index::replaceWith(const std::vector<uint8_t>& bytes)
{
    if (!replaceIndexBytes(m_path, bytes))
        return false;
    int fd = openFileW(m_path, O_RDWR, 0600);
    if (fd < 0) {
        close();
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    return true;
}

bool Index::appendEntry(const XCDateTime& date, uint32_t position, bool flush)
{
    if (m_fd < 0 || m_readOnly || !date.isValid())
        return false;
    Entry added;
    added.date = date;
    added.position = position;
    uint8_t encoded[kEntrySize];
    encodeEntry(encoded, added);

    bool replaced = false;
    int at = m_count;
    if (m_lastIndex >= 0 && !(m_lastDate < date)) {
        // Out of order: find the place from the end, then replace the whole
        // index in one rename so an interruption never loses or doubles
        // entries.
        at = 0;
        Entry e;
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
        if (!replaceWith(bytes))
            return false;
    } else {
        const int64_t end = static_cast<int64_t>(m_count) * kEntrySize;
        // A partial entry left by a cut write is overwritten; a failed write
        // cuts the index back.
        if (pwrite(m_fd, encoded, kEntrySize, end) != kEntrySize) {
            (void)ftruncate(m_fd, end);
            return false;
        }
        if (ftruncate(m_fd, end + kEntrySize) != 0)
            return false;
    }
    if (flush)
        fflush(nullptr);
    // Count, first and last entries follow from the file as written.
    return load();
}

int Index::findEntry(const XCDateTime& date, int mode)
{
    if (m_fd < 0 || m_firstIndex < 0)
        return -1;
    return XCTvBaseFile::searchByDate(m_firstIndex, m_lastIndex, m_firstDate, m_lastDate, date, mode, true,
                                       [this](int i, XCDateTime& d) {
                                           Entry e;
                                           if (!readEntry(i, e))
                                               return false;
                                           d = e.date;
                                           return true;
                                       });
}
