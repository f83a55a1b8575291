#include "datafiles/XCVirtualFile.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/VirtualFileBytes.h"
#include "datafiles/XCVirtualIndexFile.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"

namespace {

constexpr size_t kBufferRoom = 4096;
// Size word plus the date: the smallest record that has a date.
constexpr int64_t kSizeWord = 4;
constexpr int32_t kMinBody = 8;
constexpr int32_t kFormatLength = 3;
// Sub-keys of every entry the system writes.
constexpr int32_t kKey1 = 0;
constexpr int32_t kKey2 = 1;

[[noreturn]] void fail() {
    throw Domain::CoreExceptionNS::CoreException(0);
}

int64_t sizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

const double XCVirtualFile::kNoValue = DBL_MIN;

XCVirtualFile::XCVirtualFile() : m_index(new XCVirtualIndexFile()) {}

XCVirtualFile::~XCVirtualFile() {
    close();
}

// ---------------------------------------------------------------- open

int XCVirtualFile::open(const XCWString& path, bool readOnly) {
    close();
    m_fd = readOnly ? openFileW(path, O_RDONLY, 0400) : openFileW(path, O_RDWR, 0600);
    if (m_fd < 0) {
        if (errno == ENOENT)
            logMessage(LogEmerg, L"File '%ls' doesn't exist", path.data());
        else
            logMessage(LogEmerg, L"Can't open file '%ls' (errno=%d)", path.data(), errno);
        return 0;
    }
    m_path = path;
    m_readOnly = readOnly;
    if (!readHeader()) {
        logMessage(LogEmerg, L"Can't setup file '%ls'", path.data());
        close();
        return 0;
    }
    if (!readOnly)
        trimPartialTail();
    m_periodRuns.load(path);
    return 1;
}

void XCVirtualFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_index->close();
    std::vector<uint8_t>().swap(m_body);
    m_hasBuffer = false;
    m_used = 0;
    m_path = XCWString();
    m_headerLength = 0;
    m_storedPeriod = 0;
    m_periodRuns.clear();
    m_currentRecord = -1;
    m_modified = false;
}

bool XCVirtualFile::isOpen() const {
    return m_fd >= 0 && m_index->isOpen();
}

bool XCVirtualFile::readHeader() {
    m_currentRecord = -1;
    m_modified = false;
    if (m_fd < 0)
        return false;
    const int64_t fileSize = sizeOf(m_fd);
    uint8_t word[4];
    if (!readFullyAt(m_fd, 0, word, 4) || readLeInt32(word) != kFormatLength)
        return false;
    int64_t pos = 4 + 2 * kFormatLength;
    uint8_t fields[8];
    if (!readFullyAt(m_fd, pos, fields, sizeof fields))
        return false;
    const int32_t period = readLeInt32(fields);
    const int64_t nameLength = readLeInt32(fields + 4);
    pos += 8;
    // The name must lie inside the file; its units are never interpreted.
    if (nameLength < 0 || fileSize < 0 || pos + 2 * nameLength > fileSize)
        return false;
    m_storedPeriod = period;
    m_headerLength = static_cast<int>(pos + 2 * nameLength);

    if (m_hasBuffer)
        fail();
    m_body.assign(kBufferRoom, 0);
    m_hasBuffer = true;
    m_used = 0;

    if (!m_readOnly)
        removeStaleRewrites(m_path);
    if (m_index->open(m_path, m_readOnly)) {
        if (indexDescribesRecords())
            return true;
        logMessage(LogWarning, L"Index of '%ls' does not match its records: rebuilt", m_path.data());
    }
    return rebuildIndex();
}

int64_t XCVirtualFile::indexedRecordEnd(int i) {
    XCVirtualIndexFile::Entry e;
    if (!m_index->readEntry(i, e) || e.position < static_cast<uint32_t>(m_headerLength) ||
        !readRecordAt(e.position) || XCVirtualIndexFile::normalise(readLeDouble(m_body.data())) != e.date)
        return -1;
    return static_cast<int64_t>(e.position) + kSizeWord + static_cast<int64_t>(m_used);
}

bool XCVirtualFile::indexDescribesRecords() {
    const int64_t size = sizeOf(m_fd);
    const int count = m_index->count();
    m_currentRecord = -1;
    if (size < 0 || static_cast<int64_t>(count) * (kSizeWord + kMinBody) > size - m_headerLength)
        return false;
    std::vector<XCVirtualIndexFile::Entry> entries;
    const int64_t end = endOfIndexedRecords(
        count, m_headerLength, size, [this](int i) { return indexedRecordEnd(i); },
        [this, &entries, count](int i, uint32_t& position) {
            if (entries.empty() && (!m_index->readAll(entries) || static_cast<int>(entries.size()) < count))
                return false;
            position = entries[static_cast<size_t>(i)].position;
            return true;
        });
    if (count > 0)
        m_used = 0;
    if (end < 0)
        return false;
    // Whole records after the last indexed one are records whose entries a
    // crash kept from being written; a record cut short is cut by the
    // read-write opening.
    return endOfWholeRecords(end, size) == end;
}

int64_t XCVirtualFile::endOfWholeRecords(int64_t from, int64_t fileSize) {
    int64_t pos = from;
    uint8_t word[4];
    while (pos < fileSize) {
        if (!readFullyAt(m_fd, pos, word, 4))
            return pos;
        const int64_t size = readLeInt32(word);
        if (size < kMinBody || pos + kSizeWord + size > fileSize)
            return pos;
        pos += kSizeWord + size;
    }
    return pos;
}

void XCVirtualFile::trimPartialTail() {
    const int64_t fileSize = sizeOf(m_fd);
    if (fileSize < 0)
        return;
    // Records are appended in date order as a rule, so the last entry's
    // record is normally the last one of the file.
    int64_t start = m_headerLength;
    if (m_index->count() > 0) {
        const int64_t last = m_index->readEntry(m_index->count() - 1);
        if (last >= m_headerLength && last < fileSize)
            start = last;
    }
    const int64_t end = endOfWholeRecords(start, fileSize);
    if (end >= fileSize)
        return;
    // Bytes after the last whole record that no index entry names are what
    // an interrupted append left; a new record after them would be lost to
    // every later rebuild.
    std::vector<XCVirtualIndexFile::Entry> entries;
    if (!m_index->readAll(entries))
        return;
    for (const auto& e : entries)
        if (e.position >= end)
            return;
    if (ftruncate(m_fd, static_cast<off_t>(end)) == 0)
        logMessage(LogWarning, L"Cut %lld bytes of a half-written record off '%ls'",
                   static_cast<long long>(fileSize - end), m_path.data());
}

int XCVirtualFile::reopen() {
    if (m_readOnly || m_path.isEmpty())
        return m_fd;
    m_index->reopen();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = openFileW(m_path, O_RDWR, 0600);
    return m_fd;
}

bool XCVirtualFile::backupFile(const XCWString& path) {
    return backupDataFile(path);
}

// ---------------------------------------------------------------- metadata

const XCDateTime& XCVirtualFile::firstRecordDate() {
    return m_index->firstRecordDate();
}
const XCDateTime& XCVirtualFile::lastRecordDate() {
    return m_index->lastRecordDate();
}
int XCVirtualFile::recordCount() {
    return m_index->count();
}

int XCVirtualFile::findRecord(const XCDateTime& date, int mode) {
    if (!date.isValid())
        return -1;
    return m_index->findEntry(date.toUnixTime(), date.getMicroseconds(), kKey2, mode);
}

// ---------------------------------------------------------------- body

void XCVirtualFile::requireBuffer() const {
    if (!m_hasBuffer)
        fail();
}

void XCVirtualFile::setUsedSize(size_t used) {
    if (used > m_body.size())
        m_body.resize(used + kBufferRoom, 0);
    m_used = used;
}

bool XCVirtualFile::newRecord() {
    if (m_readOnly)
        return false;
    m_used = 0;
    m_currentRecord = -1;
    m_modified = false;
    return true;
}

void XCVirtualFile::setRecordDate(double unixTime) {
    requireBuffer();
    const size_t at = m_used;
    setUsedSize(at + 8);
    writeLeDouble(&m_body[at], unixTime);
}

StoredNumber XCVirtualFile::addValue(int32_t identifier, double value) {
    requireBuffer();
    // No pair for a NaN: the identifier reads as kNoValue, the file's mark
    // of no value. An infinity is kept as the largest number of its sign.
    const StoredNumber stored = storeFloating(value, DBL_MAX, value);
    if (stored == StoredNumber::NoValue)
        return stored;
    const size_t at = m_used;
    setUsedSize(at + 12);
    writeLeInt32(&m_body[at], identifier);
    writeLeDouble(&m_body[at + 4], value);
    m_modified = true;
    return stored;
}

double XCVirtualFile::getValue(int32_t identifier) const {
    requireBuffer();
    for (size_t at = kMinBody; at + 12 <= m_used; at += 12)
        if (readLeInt32(&m_body[at]) == identifier)
            return readLeDouble(&m_body[at + 4]);
    return kNoValue;
}

double XCVirtualFile::recordDateValue() const {
    requireBuffer();
    return m_used >= static_cast<size_t>(kMinBody) ? readLeDouble(m_body.data()) : 0.0;
}

bool XCVirtualFile::getRecordDate(XCDateTime& date) const {
    date = XCDateTime(std::floor(recordDateValue()));
    return date.isValid();
}

// ---------------------------------------------------------------- records

bool XCVirtualFile::appendRecord() {
    if (!isOpen())
        fail();
    if (!m_modified)
        return true;
    if (m_readOnly)
        return false;
    requireBuffer();
    const double date = readLeDouble(m_body.data());
    if (m_used < static_cast<size_t>(kMinBody) || !std::isfinite(date))
        return false;
    const off_t end = lseek(m_fd, 0, SEEK_END);
    if (end < 0 || static_cast<uint64_t>(end) > 0xFFFFFFFFu)
        return false;
    // A date already in the file is refused before anything is written.
    if (m_index->findEntry(XCVirtualIndexFile::normalise(date), kKey1, kKey2, 0) >= 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kSizeWord) + m_used);
    writeLeInt32(bytes.data(), static_cast<int32_t>(m_used));
    std::copy(m_body.begin(), m_body.begin() + static_cast<std::ptrdiff_t>(m_used),
              bytes.begin() + kSizeWord);
    // The record goes out first and its index entry after it, so the index
    // never names a record that is not there; a failure of either cuts the
    // data file back to its old end.
    if (!XCAtomicFile::writeFully(m_fd, bytes.data(), bytes.size()) ||
        !m_index->addEntry(date, kKey1, kKey2, static_cast<uint32_t>(end), false)) {
        if (ftruncate(m_fd, end) != 0)
            logMessage(LogErr, L"Could not cut '%ls' back after a failed append (errno=%d)", m_path.data(),
                       errno);
        return false;
    }
    // Acknowledged only once both are on disk. A record left behind by a
    // failed sync is one the caller was not told of, as after a crash.
    if (!syncDataFile(m_fd) || !m_index->sync()) {
        logMessage(LogErr, L"Could not sync '%ls' after an append (errno=%d)", m_path.data(), errno);
        return false;
    }
    m_modified = false;
    return true;
}

bool XCVirtualFile::readRecordAt(int64_t position) {
    const int64_t fileSize = sizeOf(m_fd);
    uint8_t word[4];
    if (fileSize < 0 || !readFullyAt(m_fd, position, word, 4))
        return false;
    const int64_t size = readLeInt32(word);
    if (size < kMinBody || position + kSizeWord + size > fileSize)
        return false;
    requireBuffer();
    setUsedSize(static_cast<size_t>(size));
    if (!readFullyAt(m_fd, position + kSizeWord, m_body.data(), m_used)) {
        m_used = 0;
        return false;
    }
    return true;
}

bool XCVirtualFile::readHeaderBytes(std::vector<uint8_t>& out) const {
    out.clear();
    if (m_fd < 0 || m_headerLength <= 0)
        return false;
    out.resize(static_cast<size_t>(m_headerLength));
    if (!readFullyAt(m_fd, 0, out.data(), out.size())) {
        out.clear();
        return false;
    }
    return true;
}

bool XCVirtualFile::getRecordBytes(std::vector<uint8_t>& out) const {
    out.clear();
    if (m_currentRecord < 0 || m_used == 0)
        return false;
    out.resize(static_cast<size_t>(kSizeWord) + m_used);
    const uint32_t size = static_cast<uint32_t>(m_used);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    std::copy(m_body.begin(), m_body.begin() + static_cast<std::ptrdiff_t>(m_used), out.begin() + kSizeWord);
    return true;
}

bool XCVirtualFile::readRecord(int i, bool rebuildOnError) {
    if (!isOpen() || i < 0 || i >= recordCount())
        return false;
    if (i == m_currentRecord && !m_modified)
        return true;
    XCVirtualIndexFile::Entry entry;
    if (!m_index->readEntry(i, entry))
        return false;
    m_currentRecord = -1;
    m_modified = false;
    // A record whose date is not its entry's belongs to another index: the
    // index is stale and is rebuilt like one naming a missing record.
    if (readRecordAt(entry.position) &&
        XCVirtualIndexFile::normalise(readLeDouble(m_body.data())) == entry.date) {
        m_currentRecord = i;
        return true;
    }
    m_used = 0;
    if (!rebuildOnError || !rebuildIndex())
        return false;
    return readRecord(i, false);
}

bool XCVirtualFile::readFirstRecord() {
    return readRecord(0, true);
}

bool XCVirtualFile::readLastRecord() {
    return readRecord(recordCount() - 1, true);
}

bool XCVirtualFile::rebuildIndex() {
    m_index->close();
    if (m_fd < 0)
        return false;
    const int64_t fileSize = sizeOf(m_fd);
    if (fileSize < 0)
        return false;
    using Entry = XCVirtualIndexFile::Entry;
    std::vector<Entry> entries;
    int64_t pos = m_headerLength;
    if (pos < fileSize)
        requireBuffer();
    // A half record at the end (an interrupted append) ends the walk; the
    // records before it keep their entries.
    while (pos < fileSize && pos <= 0xFFFFFFFF && readRecordAt(pos)) {
        Entry e;
        e.date = XCVirtualIndexFile::normalise(readLeDouble(m_body.data()));
        e.key1 = kKey1;
        e.key2 = kKey2;
        e.position = static_cast<uint32_t>(pos);
        auto at = std::lower_bound(entries.begin(), entries.end(), e, [](const Entry& a, const Entry& b) {
            return XCVirtualIndexFile::compare(a, b.date, b.key1, b.key2) < 0;
        });
        // Of two records with one date the later in the file is the one an
        // append acknowledged: an earlier copy can only be a record whose
        // entry a crash kept from being written.
        if (std::isfinite(e.date) && at != entries.end() &&
            XCVirtualIndexFile::compare(*at, e.date, e.key1, e.key2) == 0)
            *at = e;
        else if (std::isfinite(e.date))
            entries.insert(at, e);
        pos += kSizeWord + static_cast<int64_t>(m_used);
    }
    m_used = 0;
    m_currentRecord = -1;
    m_modified = false;
    return m_index->takeEntries(m_path, entries, m_readOnly);
}

int XCVirtualFile::deleteRecords(const XCDateTime& from, const XCDateTime& to) {
    if (!isOpen() || m_readOnly || !from.isValid() || !to.isValid())
        return 0;
    std::string host;
    const int64_t fileSize = sizeOf(m_fd);
    if (!widePathToHost(m_path, host) || fileSize < 0)
        return 0;
    const double fromDate = from.toUnixTime();
    const double toDate = to.toUnixTime();

    XCAtomicFile out;
    if (!out.open(host, 0600))
        return 0;
    std::vector<uint8_t> chunk;
    if (!copyFileRange(m_fd, 0, m_headerLength, out, chunk))
        return 0;
    bool removed = false;
    int64_t pos = m_headerLength;
    while (pos < fileSize && readRecordAt(pos)) {
        XCVirtualIndexFile::Entry e;
        e.date = XCVirtualIndexFile::normalise(readLeDouble(m_body.data()));
        e.key1 = kKey1;
        e.key2 = kKey2;
        const bool inPeriod =
            XCVirtualIndexFile::compare(e, fromDate, from.getMicrosecondPart(), kKey2) >= 0 &&
            XCVirtualIndexFile::compare(e, toDate, to.getMicrosecondPart(), kKey2) < 0;
        const int64_t length = kSizeWord + static_cast<int64_t>(m_used);
        if (inPeriod) {
            removed = true;
        } else if (!copyFileRange(m_fd, pos, length, out, chunk)) {
            return 0;
        }
        pos += length;
    }
    m_used = 0;
    m_currentRecord = -1;
    m_modified = false;
    // What follows the last whole record is kept as it was.
    if (pos < fileSize && !copyFileRange(m_fd, pos, fileSize - pos, out, chunk))
        return 0;
    if (!removed) {
        out.abandon();
        return 1;
    }
    if (!commitDataRewrite(out, m_path, true))
        return 0;
    const XCWString path = m_path;
    const bool readOnly = m_readOnly;
    close();
    return open(path, readOnly);
}
