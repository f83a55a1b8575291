#include "datafiles/XCTvfFile.h"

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
#include "foundation/sys/logMessage.h"
#include "model/values/XCValue.h"

namespace {
constexpr int kFixedHeader = 22;
constexpr int kFirstFieldOffset = 12;
} // namespace

XCTvfFile::XCTvfFile(bool layout) : XCTvBaseFile(layout) {}

XCTvfFile::~XCTvfFile() = default;

void XCTvfFile::reset() {
    XCTvBaseFile::reset();
    m_fields.clear();
    m_byId.clear();
    m_recordLength = 0;
    m_version = 65536;
}

bool XCTvfFile::addField(int id, int codeOrSize) {
    if (isLayout() && isFileOpen())
        return false;
    const int size = tvFieldSize(codeOrSize);
    if (id <= 0 || size <= 0 || m_byId.count(id) || !fitsFieldWord(id, size))
        return false;
    Field f;
    f.id = id;
    f.position = static_cast<int>(m_fields.size());
    f.size = size;
    f.offset = m_fields.empty() ? kFirstFieldOffset : m_fields.back().offset + m_fields.back().size;
    // The record length must stay a 32-bit number.
    if (static_cast<int64_t>(f.offset) + size + 1 > 0x7FFFFFFF)
        return false;
    m_byId[id] = f.position;
    m_fields.push_back(f);
    return true;
}

bool XCTvfFile::create(const XCWString& path) {
    if (!isLayout() || isFileOpen() || m_fields.empty())
        return false;
    const size_t n = m_fields.size();
    std::vector<uint8_t> header(kFixedHeader + 4 * n, 0);
    writeBe32(&header[0], static_cast<uint32_t>(header.size()));
    header[4] = 0;
    putHeaderTail(header.data());
    writeBe32(&header[13], static_cast<uint32_t>(m_fields.back().offset + m_fields.back().size + 1));
    writeBe32(&header[17], static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i)
        writeBe32(&header[21 + 4 * i],
                  fieldWord(static_cast<uint32_t>(m_fields[i].id), static_cast<uint32_t>(m_fields[i].size)));
    writeSumByte(header.data(), header.size(), 0);
    return writeNewFile(path, header);
}

bool XCTvfFile::readHeader() {
    struct stat st;
    uint8_t head[4];
    if (fstat(m_fd, &st) != 0 || !readFullyAt(m_fd, 0, head, 4))
        return false;
    const int64_t length = readBe32(head);
    // The length must be one of a header with at least one field and lie
    // inside the file.
    if (length < kFixedHeader + 4 || length > st.st_size || (length - kFixedHeader) % 4 != 0)
        return false;
    std::vector<uint8_t> header(static_cast<size_t>(length));
    if (!readFullyAt(m_fd, 0, header.data(), header.size()) || !checkSumByte(header.data(), header.size(), 0))
        return false;
    if (header[4] != 0)
        return false;
    takeHeaderTail(header.data());
    const int64_t recordLength = readBe32(&header[13]);
    const int64_t n = readBe32(&header[17]);
    if (recordLength <= 12 || n < 1 || length != 4 * n + kFixedHeader)
        return false;
    m_fields.clear();
    m_byId.clear();
    for (int64_t i = 0; i < n; ++i) {
        uint32_t word = readBe32(&header[21 + 4 * i]);
        if (!addField(static_cast<int>(fieldWordId(word)), static_cast<int>(fieldWordSize(word))))
            return false;
    }
    if (recordLength != m_fields.back().offset + m_fields.back().size + 1)
        return false;
    m_recordLength = static_cast<int>(recordLength);
    m_headerLength = length;
    m_buffer.assign(static_cast<size_t>(m_recordLength), 0);
    if (!scanRecords())
        return false;
    if (!m_readOnly) {
        removeStaleRewrites(m_path);
        // A record cut short at the end (an append interrupted) is cut off.
        const int64_t whole = m_headerLength + static_cast<int64_t>(m_count) * m_recordLength;
        if (whole < st.st_size) {
            if (ftruncate(m_fd, static_cast<off_t>(whole)) == 0)
                logMessage(LogWarning, L"Cut %lld bytes of a record cut short off TVF file '%ls'",
                           static_cast<long long>(st.st_size - whole), m_path.data());
            else
                logMessage(LogErr, L"Could not cut a record cut short off TVF file '%ls' (error %d)!",
                           m_path.data(), errno);
        }
    }
    return true;
}

bool XCTvfFile::scanRecords() {
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return false;
    // A partial record at the end (a write cut short) is not counted; the
    // next append overwrites it.
    m_count = static_cast<int>((st.st_size - m_headerLength) / m_recordLength);
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
    m_current = -1;
    int first = -1;
    for (int i = 0; i < m_count && first < 0; ++i)
        if (dateOfRecord(i, m_firstDate))
            first = i;
    if (first < 0) {
        m_firstDate = XCDateTime();
        return true;
    }
    m_lastDate = m_firstDate;
    for (int i = m_count - 1; i > first; --i)
        if (dateOfRecord(i, m_lastDate))
            return true;
    m_lastDate = m_firstDate;
    return true;
}

const XCTvfFile::Field* XCTvfFile::findField(int key) const {
    if (key <= 0) {
        size_t at = static_cast<size_t>(-static_cast<int64_t>(key));
        return at < m_fields.size() ? &m_fields[at] : nullptr;
    }
    auto it = m_byId.find(key);
    return it == m_byId.end() ? nullptr : &m_fields[static_cast<size_t>(it->second)];
}

int XCTvfFile::fieldSize(int key) const {
    const Field* f = findField(key);
    return f ? f->size : 0;
}

bool XCTvfFile::newRecord(const XCDateTime& date, int periodSeconds) {
    if (!isFileOpen() || m_readOnly || isLayout() || !date.isValid())
        return false;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    encodeTvDate(&m_buffer[0], date);
    writeBe32(&m_buffer[8], static_cast<uint32_t>(periodSeconds));
    m_dirty = false;
    m_current = -1;
    return true;
}

bool XCTvfFile::setField(int key, int type, const XCValue& value, StoredNumber* stored) {
    const Field* f = findField(key);
    if (!f || m_buffer.size() != static_cast<size_t>(m_recordLength) ||
        encodeTvField(type, &m_buffer[static_cast<size_t>(f->offset)], f->size, value, stored) < 0)
        return false;
    m_dirty = true;
    return true;
}

bool XCTvfFile::appendRecord() {
    if (!m_dirty)
        return true;
    if (m_readOnly || !isFileOpen())
        return false;
    writeSumByte(m_buffer.data(), m_buffer.size(), 0);
    XCDateTime date;
    if (!getRecordDate(date))
        return false;
    const std::vector<uint8_t> record(m_buffer);
    if (m_lastDate.isValid() && date <= m_lastDate) {
        // The records from the new one's date on are replaced by it in one
        // rewrite and rename: cutting them off first and then writing the
        // record would lose them without the record at a crash between the
        // two.
        if (!replaceFrom(date, record))
            return false;
        m_buffer = record;
        m_dirty = false;
        m_current = -1;
        return true;
    }
    const int64_t end = m_headerLength + static_cast<int64_t>(m_count) * m_recordLength;
    // Whatever lies past the last whole record (a cut write) is dropped, and
    // a failed write cuts the file back, so no half record remains.
    if (ftruncate(m_fd, end) != 0 || lseek(m_fd, end, SEEK_SET) != end)
        return false;
    if (!XCAtomicFile::writeFully(m_fd, record.data(), record.size())) {
        (void)ftruncate(m_fd, end);
        return false;
    }
    if (m_count == 0)
        m_firstDate = date;
    ++m_count;
    m_lastDate = date;
    // Acknowledged only once the record is on disk.
    if (!syncDataFile(m_fd)) {
        logMessage(LogErr, L"Could not sync TVF file '%ls' after an append (error %d)!", m_path.data(),
                   errno);
        return false;
    }
    m_dirty = false;
    m_current = -1;
    return true;
}

bool XCTvfFile::replaceFrom(const XCDateTime& date, const std::vector<uint8_t>& record) {
    const int at = date <= m_firstDate ? 0 : findRecord(date, 2);
    std::string host;
    if (at < 0 || !widePathToHost(m_path, host))
        return false;
    const int64_t keep = m_headerLength + static_cast<int64_t>(at) * m_recordLength;
    XCAtomicFile out;
    std::vector<uint8_t> head(static_cast<size_t>(keep));
    if (!out.open(host, 0600) || !readFullyAt(m_fd, 0, head.data(), head.size()) ||
        !out.write(head.data(), head.size()) || !out.write(record.data(), record.size()) ||
        !commitDataRewrite(out, m_path, false))
        return false;
    // The descriptor still names the old file.
    const int fd = openFileW(m_path, O_RDWR, 0600);
    if (fd < 0) {
        closeFile();
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    return scanRecords();
}

bool XCTvfFile::readRecordAt(int index, std::vector<uint8_t>& into) const {
    if (!isFileOpen() || index < 0 || index >= m_count)
        return false;
    into.resize(static_cast<size_t>(m_recordLength));
    return readFullyAt(m_fd, m_headerLength + static_cast<int64_t>(index) * m_recordLength, into.data(),
                       into.size());
}

bool XCTvfFile::readRecord(int index) {
    if (!readRecordAt(index, m_buffer)) {
        m_current = -1;
        return false;
    }
    m_current = index;
    m_dirty = false;
    return true;
}

bool XCTvfFile::dateOfRecord(int index, XCDateTime& date) const {
    std::vector<uint8_t> bytes;
    return readRecordAt(index, bytes) && decodeTvDate(bytes.data(), date);
}

bool XCTvfFile::getRecordField(int key, int type, XCValue& value) const {
    const Field* f = findField(key);
    if (!f || m_buffer.size() != static_cast<size_t>(m_recordLength))
        return false;
    return decodeTvField(type, &m_buffer[static_cast<size_t>(f->offset)], f->size, value);
}

int XCTvfFile::findRecord(const XCDateTime& date, int mode) {
    if (!isFileOpen() || m_count == 0)
        return -1;
    return searchByDate(0, m_count - 1, m_firstDate, m_lastDate, date, mode, false,
                        [this](int i, XCDateTime& d) { return dateOfRecord(i, d); });
}

int XCTvfFile::deleteRecordRange(const XCDateTime& from, const XCDateTime& to) {
    const int check = checkDeleteRange(from, to);
    if (check <= 0)
        return check == 0 ? 1 : 0;
    std::string host;
    if (!widePathToHost(m_path, host))
        return 0;
    // The file is rewritten beside itself without the records dated
    // from <= date < to and then replaced in one rename; records whose date
    // does not decode are kept.
    XCAtomicFile out;
    std::vector<uint8_t> chunk(static_cast<size_t>(m_headerLength));
    if (!out.open(host, 0600) || !readFullyAt(m_fd, 0, chunk.data(), chunk.size()) ||
        !out.write(chunk.data(), chunk.size()))
        return 0;
    bool removed = false;
    XCDateTime d;
    for (int i = 0; i < m_count; ++i) {
        if (!readRecordAt(i, chunk))
            return 0;
        if (decodeTvDate(chunk.data(), d) && d >= from && d < to) {
            removed = true;
            continue;
        }
        if (!out.write(chunk.data(), chunk.size()))
            return 0;
    }
    m_current = -1;
    if (!removed) {
        out.abandon();
        return 1;
    }
    if (!commitDataRewrite(out, m_path, false))
        return 0;
    const XCWString path = m_path;
    const bool readOnly = m_readOnly;
    closeFile();
    return openFile(path, readOnly);
}
