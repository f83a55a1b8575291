/*
 * Keeps dated records of varying length in one data file, in the order they were appended, and
 * reaches them by date through an index file. Opening runs readHeader, which checks the header,
 * accepts or rebuilds the index and cuts a half-written tail. Writing goes newRecord, setField for
 * the fields, then appendRecord; reading goes readRecord or findRecord, then getRecordField. Both
 * ways share m_buffer, where m_used counts the filled bytes without the check byte, so loading a
 * record discards one not yet appended. A record replaced by a later one of its date stays in the
 * data file; only its index entry changes.
 */
#include "datafiles/XCTvvFile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/TvFieldCodes.h"
#include "datafiles/XCTvvIndexFile.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/XCValue.h"

namespace {
constexpr size_t kBufferStep = 1024;
// The smallest complete record: length, date, period and check byte.
constexpr uint32_t kMinimumRecord = 17;

// Rounds up to whole steps, so a growing record does not resize the buffer for each field: 1024
// stays 1024, 1025 becomes 2048.
size_t roundedBuffer(size_t needed) {
    return (needed + kBufferStep - 1) / kBufferStep * kBufferStep;
}
} // namespace

XCTvvFile::XCTvvFile(bool layout) : XCTvBaseFile(layout), m_index(new XCTvvIndexFile) {}

XCTvvFile::~XCTvvFile() = default;

// With m_used at 0, below kFirstFieldOffset, setField refuses until newRecord or a record read
// fills the buffer again.
void XCTvvFile::reset() {
    XCTvBaseFile::reset();
    m_used = 0;
    m_version = 65536;
}

int XCTvvFile::closeFile() {
    m_index->close();
    return XCTvBaseFile::closeFile();
}

// Only a layout object that has no file open may create one; the file is written but not left open
// here.
bool XCTvvFile::create(const XCWString& path) {
    if (!isLayout() || isFileOpen())
        return false;
    std::vector<uint8_t> header(kHeaderLength, 0);
    writeBe32(&header[0], kHeaderLength);
    header[4] = 1;
    putHeaderTail(header.data());
    // Comes last because the check byte covers the length, the marker and the tail set above.
    writeSumByte(header.data(), header.size(), 0);
    if (!writeNewFile(path, header))
        return false;
    return createTvvIndexFile(path);
}

bool XCTvvFile::readHeader() {
    struct stat st;
    uint8_t head[4];
    if (fstat(m_fd, &st) != 0 || !readFullyAt(m_fd, 0, head, 4))
        return false;
    const int64_t length = readBe32(head);
    // The length comes from the file, so it is bounded by the file size before it sets the size of
    // an allocation.
    if (length < kHeaderLength || length > st.st_size)
        return false;
    std::vector<uint8_t> header(static_cast<size_t>(length));
    if (!readFullyAt(m_fd, 0, header.data(), header.size()) ||
        !checkSumByte(header.data(), header.size(), 0) || header[4] != 1)
        return false;
    takeHeaderTail(header.data());
    m_headerLength = length;
    // Gives newRecord room for the date and period at fixed offsets without checking the buffer
    // size.
    m_buffer.assign(kBufferStep, 0);
    m_used = 0;
    if (!m_readOnly)
        removeStaleRewrites(m_path);
    bool indexed = m_index->open(m_path, m_readOnly);
    if (indexed && !indexDescribesRecords()) {
        logMessage(LogWarning, L"Index of TVV file '%ls' does not match its records: rebuilt", m_path.data());
        indexed = false;
    }
    // A missing index and one that fails the check end up here alike; the file fails to open only
    // if the rebuild fails too.
    if (!indexed && !rebuildIndex())
        return false;
    // Must follow the index steps: the end of the good data is worked out from the indexed
    // positions.
    if (!m_readOnly && !cutPartialTail())
        return false;
    m_count = m_index->count();
    m_firstDate = m_index->firstEntryDate();
    m_lastDate = m_index->lastEntryDate();
    return true;
}

// Loads the whole record before judging it. On 0 the bytes are therefore still in m_buffer and
// length is set, which lets rebuildIndex step over a damaged record and deleteRecordRange copy it
// unchanged. On 0 and -1 m_used is left at 0 once the buffer has been touched, so no field can be
// read from it.
int XCTvvFile::readRecordAt(int64_t position, int64_t fileSize, uint32_t& length) {
    uint8_t head[4];
    if (position < m_headerLength || position + 4 > fileSize || !readFullyAt(m_fd, position, head, 4))
        return -1;
    length = readBe32(head);
    // A length that cannot be a record or runs past the end of the file
    // cannot be trusted to find the next record either.
    if (length <= 3 || position + length > fileSize)
        return -1;
    if (m_buffer.size() < length)
        m_buffer.resize(roundedBuffer(length), 0);
    m_used = 0;
    m_current = -1;
    if (!readFullyAt(m_fd, position, m_buffer.data(), length))
        return -1;
    // Lengths 4 to 16 are too short for a record but still tell where the next one starts, so they
    // count as damaged, not as the end.
    if (length < kMinimumRecord || !checkSumByte(m_buffer.data(), length, 0))
        return 0;
    m_used = static_cast<int>(length) - 1;
    return 1;
}

// Walks the data file from the header on and indexes the valid records. The shared buffer is used
// for the walk, so the current record is lost and has to be read again afterwards.
bool XCTvvFile::rebuildIndex() {
    m_index->close();
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    using Entry = XCTvvIndexFile::Entry;
    std::vector<std::pair<Entry, int64_t>> found;
    int64_t pos = m_headerLength;
    uint32_t length = 0;
    int result;
    // The walk stops at the first length that cannot be read (a record cut
    // short at the end); the records before it are indexed.
    while ((result = readRecordAt(pos, st.st_size, length)) >= 0) {
        Entry e;
        if (result == 1 && getRecordDate(e.date)) {
            e.position = static_cast<uint32_t>(pos);
            found.emplace_back(e, pos);
        }
        pos += length;
    }
    // Date order; of records with the same date the one written last wins,
    // as when it was appended.
    std::stable_sort(found.begin(), found.end(),
                     [](const std::pair<Entry, int64_t>& a, const std::pair<Entry, int64_t>& b) {
                         return a.first.date < b.first.date;
                     });
    std::vector<Entry> entries;
    for (const auto& f : found) {
        if (!entries.empty() && entries.back().date == f.first.date)
            entries.back() = f.first;
        else
            entries.push_back(f.first);
    }
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_used = 0;
    m_current = -1;
    return m_index->takeEntries(m_path, entries, m_readOnly);
}

// Reads all index entries but at most three places in the data file, so its cost hardly depends on
// the size of the records.
bool XCTvvFile::indexDescribesRecords() {
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return false;
    const int count = m_index->count();
    int64_t end = m_headerLength;
    int last = -1;
    int64_t lastPosition = -1;
    // The index is in date order, so the record furthest into the file can belong to any entry. An
    // unreadable entry gives -1 and is never picked.
    for (int i = 0; i < count; ++i) {
        const int64_t pos = m_index->readEntry(i);
        if (pos > lastPosition) {
            last = i;
            lastPosition = pos;
        }
    }
    uint32_t length = 0;
    XCDateTime date;
    XCTvvIndexFile::Entry e;
    for (int i : {0, last}) {
        // An empty index matches only if no whole record stands right after the header; end still
        // has the header length then.
        if (count == 0)
            break;
        if (i < 0 || !m_index->readEntry(i, e) || readRecordAt(e.position, st.st_size, length) != 1 ||
            !getRecordDate(date) || !(date == e.date))
            return false;
        end = std::max<int64_t>(end, static_cast<int64_t>(e.position) + length);
    }
    // A whole record after the last indexed one is a record whose entry a
    // crash kept from being written.
    const bool wholeFollows = readRecordAt(end, st.st_size, length) >= 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_used = 0;
    m_current = -1;
    return !wholeFollows;
}

// Expects an index that matches the data file, and a file open for writing.
bool XCTvvFile::cutPartialTail() {
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return false;
    int64_t end = m_headerLength;
    for (int i = 0; i < m_index->count(); ++i) {
        const int64_t pos = m_index->readEntry(i);
        uint8_t head[4];
        // Finds the end of the furthest indexed record. With records of 40 bytes at 14 and 54, end
        // goes from 14 to 54 to 94; an entry positioned before end is skipped, as are unreadable
        // ones at -1.
        if (pos >= end && readFullyAt(m_fd, pos, head, 4))
            end = std::max<int64_t>(end, pos + readBe32(head));
    }
    if (end >= st.st_size)
        return true;
    // Bytes after the last indexed record that hold no whole record belong
    // to a write that was cut short; later appends must not sit behind
    // them. Whole records there (damaged ones) are kept.
    uint32_t length = 0;
    const bool whole = readRecordAt(end, st.st_size, length) >= 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_used = 0;
    m_current = -1;
    if (whole)
        return true;
    if (ftruncate(m_fd, end) != 0)
        return false;
    logMessage(LogWarning, L"Cut %lld bytes of a record cut short off TVV file '%ls'",
               static_cast<long long>(st.st_size - end), m_path.data());
    return true;
}

// Starts a record in the buffer; the length at 0 stays zero until appendRecord knows it. The
// record is not marked dirty yet, so appendRecord without a setField in between returns true and
// writes nothing.
bool XCTvvFile::newRecord(const XCDateTime& date, int periodSeconds) {
    if (!isFileOpen() || m_readOnly || isLayout() || !date.isValid())
        return false;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    encodeTvDate(&m_buffer[4], date);
    writeBe32(&m_buffer[12], static_cast<uint32_t>(periodSeconds));
    m_used = kFirstFieldOffset;
    m_dirty = false;
    m_current = -1;
    return true;
}

// Also works on a record loaded by readRecord: the field is added behind its others, and
// appendRecord then writes a new record of the same date, whose position replaces the old one in
// the index. An id added twice is stored twice, and getRecordField finds the first.
bool XCTvvFile::setField(int id, int type, const XCValue& value, StoredNumber* stored) {
    if (m_used < kFirstFieldOffset || !isFileOpen() || m_readOnly)
        return false;
    int64_t size;
    if (type == -10) {
        if (value.getType() != XCValue::TypeWString)
            return false;
        XCString utf8;
        wideToUtf8(utf8, XCWString(value.getWString()));
        size = utf8.length();
    } else {
        // Codes of 0 and above have no natural size here and are refused.
        size = type < 0 ? tvFieldSize(type) : 0;
        if (size <= 0)
            return false;
    }
    if (!fitsFieldWord(id, size) || m_used + 4 + size + 1 > 0x7FFFFFFF)
        return false;
    // The extra byte keeps room for the check byte that appendRecord puts after the last field.
    const size_t needed = static_cast<size_t>(m_used + 4 + size + 1);
    if (needed > m_buffer.size())
        m_buffer.resize(roundedBuffer(needed), 0);
    uint8_t* at = &m_buffer[static_cast<size_t>(m_used)];
    writeBe32(at, fieldWord(static_cast<uint32_t>(id), static_cast<uint32_t>(size)));
    // An empty text is stored as a field word alone. When encoding fails, m_used has not moved, so
    // the entry is not part of the record and the next field overwrites it.
    if (size > 0 && encodeTvField(type, at + 4, static_cast<int>(size), value, stored) < 0)
        return false;
    // A first field of 4 bytes has its word at 16 and its value at 20, and m_used becomes 24; the
    // record would then be 25 bytes long.
    m_used += 4 + static_cast<int>(size);
    m_dirty = true;
    return true;
}

bool XCTvvFile::appendRecord() {
    if (!m_dirty)
        return true;
    if (m_readOnly || !isFileOpen() || m_used < kFirstFieldOffset)
        return false;
    XCDateTime date;
    if (!getRecordDate(date))
        return false;
    const off_t end = lseek(m_fd, 0, SEEK_END);
    const uint32_t length = static_cast<uint32_t>(m_used) + 1;
    // Index entries hold positions in 32 bits, so the data file may not grow beyond that.
    if (end < 0 || static_cast<uint64_t>(end) + length > 0xFFFFFFFFu)
        return false;
    writeBe32(&m_buffer[0], length);
    writeSumByte(m_buffer.data(), length, 0);
    // The record goes out before its index entry, so the index never names
    // a record that is not there; a failure of either cuts the data file
    // back to its old end.
    if (!XCAtomicFile::writeFully(m_fd, m_buffer.data(), length) ||
        !m_index->appendEntry(date, static_cast<uint32_t>(end), false)) {
        (void)ftruncate(m_fd, end);
        return false;
    }
    // Acknowledged only once both are on disk. A record left behind by a
    // failed sync is one the caller was not told of, as after a crash.
    const bool synced = syncDataFile(m_fd) && m_index->sync();
    if (m_count == 0 || !m_firstDate.isValid() || date < m_firstDate)
        m_firstDate = date;
    if (m_count == 0 || !m_lastDate.isValid() || date > m_lastDate)
        m_lastDate = date;
    // Taken from the index, not counted up: a record of a date already present replaces its entry
    // and leaves the count as it was.
    m_count = m_index->count();
    if (!synced) {
        logMessage(LogErr, L"Could not sync TVV file '%ls' after an append (error %d)!", m_path.data(),
                   errno);
        // The record stays dirty, so calling again appends it once more; being of the same date,
        // the new copy takes over the index entry.
        return false;
    }
    m_dirty = false;
    return true;
}

// The index is a place in date order, not in the data file. A record being built is dropped, even
// when the read then fails.
bool XCTvvFile::readRecord(int index) {
    if (!isFileOpen() || index < 0 || index >= m_count)
        return false;
    if (index == m_current && !m_dirty)
        return true;
    m_dirty = false;
    XCTvvIndexFile::Entry entry;
    struct stat st;
    uint32_t length = 0;
    XCDateTime date;
    if (!m_index->readEntry(index, entry) || fstat(m_fd, &st) != 0 ||
        readRecordAt(entry.position, st.st_size, length) != 1)
        return false;
    if (!getRecordDate(date) || !(date == entry.date)) {
        // A record not of its entry's date belongs to another index: the
        // index is rebuilt and the record read once more.
        logMessage(LogWarning, L"Index of TVV file '%ls' names a record of another date: rebuilt",
                   m_path.data());
        if (!rebuildIndex())
            return false;
        // The rebuild may have changed the number of entries, so the index passed in is checked
        // against the new count.
        m_count = m_index->count();
        m_firstDate = m_index->firstEntryDate();
        m_lastDate = m_index->lastEntryDate();
        if (index >= m_count || !m_index->readEntry(index, entry) ||
            readRecordAt(entry.position, st.st_size, length) != 1 || !getRecordDate(date) ||
            !(date == entry.date))
            return false;
    }
    m_current = index;
    return true;
}

// Walks the entries from word to word, since only the size in each word tells where the next
// begins. An entry that would run past the record ends the search with false.
bool XCTvvFile::getRecordField(int id, int type, XCValue& value) const {
    value.clear();
    size_t at = kFirstFieldOffset;
    const size_t end = static_cast<size_t>(m_used);
    if (end > m_buffer.size())
        return false;
    while (at + 4 <= end) {
        const uint32_t word = readBe32(&m_buffer[at]);
        const size_t size = fieldWordSize(word);
        if (at + 4 + size > end)
            return false;
        if (fieldWordId(word) == static_cast<uint32_t>(id))
            return decodeTvField(type, &m_buffer[at + 4], static_cast<int>(size), value);
        at += 4 + size;
    }
    return false;
}

// Probes go through readRecord, so they replace the current record; read the returned index before
// taking fields from it.
int XCTvvFile::findRecord(const XCDateTime& date, int mode) {
    if (!isFileOpen() || m_count == 0)
        return -1;
    return searchByDate(0, m_count - 1, m_firstDate, m_lastDate, date, mode, false,
                        [this](int i, XCDateTime& d) { return readRecord(i) && getRecordDate(d); });
}

// Returns 1 on success, also when nothing lay in the range, and 0 on failure. The upper bound is
// excluded: from day 10 to day 12 removes days 10 and 11.
int XCTvvFile::deleteRecordRange(const XCDateTime& from, const XCDateTime& to) {
    const int check = checkDeleteRange(from, to);
    if (check <= 0)
        return check == 0 ? 1 : 0;
    std::string host;
    struct stat st;
    if (!widePathToHost(m_path, host) || fstat(m_fd, &st) != 0)
        return 0;
    // The data file is rewritten beside itself without the records dated
    // from <= date < to (whatever their place in the file) and replaced in
    // one rename; the index is then rebuilt from it.
    XCAtomicFile out;
    std::vector<uint8_t> header(static_cast<size_t>(m_headerLength));
    if (!out.open(host, 0600) || !readFullyAt(m_fd, 0, header.data(), header.size()) ||
        !out.write(header.data(), header.size()))
        return 0;
    bool removed = false;
    int64_t pos = m_headerLength;
    uint32_t length = 0;
    int result;
    XCDateTime d;
    while ((result = readRecordAt(pos, st.st_size, length)) >= 0) {
        // Damaged records and those without a readable date are copied as they are, since it is
        // not known whether they fall in the range.
        if (result == 1 && getRecordDate(d) && d >= from && d < to)
            removed = true;
        else if (!out.write(m_buffer.data(), length))
            return 0;
        pos += length;
    }
    m_current = -1;
    m_used = 0;
    if (!removed) {
        out.abandon();
        return 1;
    }
    // The walk stopped at a length it could not read; the bytes from there on are carried over
    // unchanged.
    if (pos < st.st_size) {
        std::vector<uint8_t> rest(static_cast<size_t>(st.st_size - pos));
        if (!readFullyAt(m_fd, pos, rest.data(), rest.size()) || !out.write(rest.data(), rest.size()))
            return 0;
    }
    if (!commitDataRewrite(out, m_path, true))
        return 0;
    // Copied before closing, so that reopening does not depend on what closeFile leaves in the
    // members. The reopening is needed because m_fd still refers to the file from before the
    // rename.
    const XCWString path = m_path;
    const bool readOnly = m_readOnly;
    closeFile();
    return openFile(path, readOnly);
}
