/*
 * Manages files made of a checked header and fixed-length records that start with a packed time
 * stamp, in time order. Opening verifies the header, counts the records and finds the first and
 * last valid ones; these bounds then steer searching and deleting. A new record goes through
 * newRecord, setRecordTime, setField and appendRecord, all on the one buffer that readRecord fills
 * too, so reading a record drops an unfinished one. Sorted inserts and deletions build a second
 * file that replaces the first by a rename, after which the path must be opened again because the
 * old descriptor still refers to the replaced file.
 */
#include "datafiles/XCTimedRecordFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/EvaFileHeader.h"
#include "datafiles/EvaValueCodec.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/codec/Crc16Modbus.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/values/XCValue.h"

namespace {

// The check of a block by checksum mode: mode 0 the sum byte at its end,
// mode 1 the CRC-16/MODBUS of all but the last two bytes, low byte first.
bool checkBlock(const uint8_t* bytes, size_t size, int mode) {
    if (mode == 1) {
        uint16_t crc = crc16Modbus(bytes, size - 2);
        return bytes[size - 2] == (crc & 0xFF) && bytes[size - 1] == (crc >> 8);
    }
    return checkSumByte(bytes, size, mode);
}

// Writes the check that checkBlock expects, so both must treat a mode alike. In mode 1 a CRC of
// 0x1234 ends the block as the bytes 34 12. It has to follow the last change to the block.
void sealBlock(uint8_t* bytes, size_t size, int mode) {
    if (mode == 1) {
        uint16_t crc = crc16Modbus(bytes, size - 2);
        bytes[size - 2] = static_cast<uint8_t>(crc & 0xFF);
        bytes[size - 1] = static_cast<uint8_t>(crc >> 8);
        return;
    }
    writeSumByte(bytes, size, mode);
}

// The output needs width + 1 bytes: a field may fill its full width, so the terminating zero is
// added behind it.
void copyText(char* out, const uint8_t* field, size_t width) {
    std::memcpy(out, field, width);
    out[width] = 0;
}

int64_t fileSizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

const XCTimedRecordFile::HeaderLayout XCTimedRecordFile::kEvaHeaderLayout = {
    EvaFileHeader::kLength, 28, 30, 10, 10, 6, 16, 12};

// The given year base is also kept as the default, which close restores after an opened file has
// brought its own.
XCTimedRecordFile::XCTimedRecordFile(int recordLength, int yearBase, bool rejectEqualDates, bool acceptsCrc,
                                     bool sortsLateRecords)
    : m_layout(kEvaHeaderLayout), m_headerLength(kEvaHeaderLayout.length), m_recordLength(recordLength),
      m_rejectEqualDates(rejectEqualDates), m_yearBase(yearBase), m_defaultYearBase(yearBase),
      m_acceptsCrc(acceptsCrc), m_sortsLateRecords(sortsLateRecords) {}

// A file with its own layout takes only the sum byte as its check, and a record older than the
// last one is refused, not sorted in.
XCTimedRecordFile::XCTimedRecordFile(const HeaderLayout& layout, int recordLength, int yearBase,
                                     bool rejectEqualDates)
    : m_layout(layout), m_headerLength(layout.length), m_recordLength(recordLength),
      m_rejectEqualDates(rejectEqualDates), m_yearBase(yearBase), m_defaultYearBase(yearBase),
      m_acceptsCrc(false), m_sortsLateRecords(false) {}

// Called by appendRecord just before sealing, so a subclass can fill in the last bytes of the
// record. Returning false gives up the append before anything is written.
bool XCTimedRecordFile::completeRecord(uint8_t*) {
    return true;
}

// Called for the intact records that a deletion keeps. Returning true says that the bytes were
// changed and the record needs a new check.
bool XCTimedRecordFile::adjustKeptRecord(uint8_t*) {
    return false;
}

XCTimedRecordFile::~XCTimedRecordFile() {
    close();
}

// ---------------------------------------------------------------- open

int XCTimedRecordFile::open(const XCWString& path, bool readOnly) {
    // This resets all state, so the search for the first valid record below can rely on
    // m_firstIndex being -1.
    close();
    m_readOnly = readOnly;
    m_fd = readOnly ? openFileW(path, O_RDONLY, 0400) : openFileW(path, O_RDWR, 0600);
    if (m_fd < 0)
        return 0;

    const HeaderLayout& layout = m_layout;
    std::vector<uint8_t> headerBytes(static_cast<size_t>(layout.length));
    uint8_t* header = headerBytes.data();
    const int64_t size = fileSizeOf(m_fd);
    // The mode stays -1 when the header cannot be read in full, so the test below also refuses a
    // file shorter than its header.
    int mode = -1;
    if (size >= 0 && readFullyAt(m_fd, 0, header, headerBytes.size()))
        mode = layout.modeOffset < 0 ? 0 : readBe16(header + layout.modeOffset);
    if (mode < 0 || mode > 1 || (mode == 1 && !m_acceptsCrc) ||
        !checkBlock(header, headerBytes.size(), mode)) {
        close();
        return 0;
    }
    // The division leaves out a cut-short record: 65 bytes with a 24-byte header and 12-byte
    // records give 41 / 12 = 3 records, with 5 bytes over.
    const int64_t count = (size - layout.length) / m_recordLength;
    if (count > INT_MAX) {
        close();
        return 0;
    }
    // A read-only opening leaves such a tail in the file, where the rounded count already keeps it
    // out of reach. For the same reason a failed cut is only logged and the opening goes on.
    if (!readOnly) {
        removeStaleRewrites(path);
        // A record cut short at the end (an append interrupted) is cut off.
        const int64_t whole = layout.length + count * m_recordLength;
        if (whole < size) {
            if (ftruncate(m_fd, static_cast<off_t>(whole)) == 0)
                logMessage(LogWarning, L"Cut %lld bytes of a record cut short off '%ls'",
                           static_cast<long long>(size - whole), path.data());
            else
                logMessage(LogErr, L"Could not cut a record cut short off '%ls' (error %d)!", path.data(),
                           errno);
        }
    }
    copyText(m_name, header, static_cast<size_t>(layout.nameWidth));
    copyText(m_version, header + layout.versionOffset, static_cast<size_t>(layout.versionWidth));
    copyText(m_device, header + layout.deviceOffset, static_cast<size_t>(layout.deviceWidth));
    m_checksumMode = mode;
    // Must be set before the first timeOf call below, which unpacks the stamps with it.
    m_yearBase = EvaFileHeader::yearOfStoredBase(readBe16(header + layout.yearBaseOffset));
    m_headerLength = layout.length;
    m_count = static_cast<int>(count);
    m_buffer.assign(static_cast<size_t>(m_recordLength), 0);
    m_path = path;

    std::vector<uint8_t> probe(static_cast<size_t>(m_recordLength));
    // Damaged records at both ends are stepped over, so the bounds name the first and last records
    // that pass their check. With a single valid record both name that one, and with none both
    // stay -1.
    for (int i = 0; i < m_count && m_firstIndex < 0; ++i)
        if (readRaw(i, probe.data()))
            m_firstIndex = i;
    if (m_firstIndex >= 0) {
        readRaw(m_firstIndex, probe.data());
        m_firstDate = XCDateTime(timeOf(probe.data()));
        m_lastIndex = m_firstIndex;
        m_lastDate = m_firstDate;
        for (int i = m_count - 1; i > m_firstIndex; --i)
            if (readRaw(i, probe.data())) {
                m_lastIndex = i;
                m_lastDate = XCDateTime(timeOf(probe.data()));
                break;
            }
    }
    // The earliest time that appendRecord will accept. In an empty file it is invalid and sets no
    // limit.
    m_floorDate = m_lastDate;
    return 1;
}

// Can be called repeatedly: with no descriptor it only resets the fields. The index -1 stands for
// no record.
void XCTimedRecordFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path = XCWString();
    m_name[0] = m_version[0] = m_device[0] = 0;
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
    m_floorDate = XCDateTime();
    m_count = 0;
    m_current = m_firstIndex = m_lastIndex = -1;
    m_buffer.clear();
    m_dirty = m_newRecord = m_timeSet = false;
    m_checksumMode = 0;
    m_yearBase = m_defaultYearBase;
}

// Gives 0 when no file is open, 1 for a read-only file, which keeps its descriptor, and otherwise
// the new descriptor, or -1 when the path cannot be opened and the object has been closed. Count,
// bounds and buffer are kept, since the file is not scanned again.
int XCTimedRecordFile::reopen() {
    if (m_fd < 0)
        return 0;
    if (m_readOnly)
        return 1;
    ::close(m_fd);
    m_fd = openFileW(m_path, O_RDWR, 0600);
    if (m_fd < 0)
        close();
    return m_fd;
}

// ---------------------------------------------------------------- records

bool XCTimedRecordFile::checkRecord(const uint8_t* bytes) const {
    return checkBlock(bytes, static_cast<size_t>(m_recordLength), m_checksumMode);
}

void XCTimedRecordFile::sealRecord(uint8_t* bytes) const {
    sealBlock(bytes, static_cast<size_t>(m_recordLength), m_checksumMode);
}

// The stamp counts from the year base of the file, so the same four bytes mean another date under
// another base.
double XCTimedRecordFile::timeOf(const uint8_t* bytes) const {
    return unpackTimestamp(readBe32(bytes), m_yearBase);
}

// Reads into the caller's bytes and leaves m_buffer and m_current alone, so records can be probed
// while a new one is being prepared. False covers a failed read as well as a failed check, and the
// output may then hold damaged bytes.
bool XCTimedRecordFile::readRaw(int index, uint8_t* out) const {
    if (m_fd < 0 || index < 0 || index >= m_count)
        return false;
    // The index is widened before the multiplication, which could overflow an int in a large file.
    const int64_t position = m_headerLength + static_cast<int64_t>(index) * m_recordLength;
    return readFullyAt(m_fd, position, out, static_cast<size_t>(m_recordLength)) && checkRecord(out);
}

int XCTimedRecordFile::readRecord(int index) {
    if (m_fd < 0 || index < 0 || index >= m_count)
        return 0;
    // An unchanged record is not read twice. A changed one is read again, which drops the changes.
    if (index == m_current && !m_dirty && !m_newRecord)
        return 1;
    // Cleared before the read, because a failed one may leave damaged bytes in the buffer; no
    // record is then current.
    m_current = -1;
    m_dirty = m_newRecord = m_timeSet = false;
    if (!readRaw(index, m_buffer.data()))
        return 0;
    m_current = index;
    return 1;
}

int XCTimedRecordFile::newRecord() {
    if (m_fd < 0 || m_readOnly)
        return 0;
    const int64_t size = fileSizeOf(m_fd);
    if (size < m_headerLength)
        return 0;
    // The index comes from the present file size, not from m_count. If the file has grown by whole
    // records since it was opened, the two differ and appendRecord refuses the record.
    const int64_t next = (size - m_headerLength) / m_recordLength;
    if (next >= INT_MAX)
        return 0;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_dirty = m_timeSet = false;
    m_newRecord = true;
    m_current = static_cast<int>(next);
    return 1;
}

// The result 0.0 stands for a stored zero as well as for a closed file or a type that cannot be
// decoded. The offset plus the width of the type must fit into the record.
double XCTimedRecordFile::field(uint16_t type, int offset) const {
    XCValue v;
    return !m_buffer.empty() && decodeEvaValue(type, m_buffer.data() + offset, v) ? v.getDouble() : 0.0;
}

void XCTimedRecordFile::setField(uint16_t type, int offset, double value) {
    if (!m_buffer.empty() && encodeEvaValue(type, m_buffer.data() + offset, value))
        m_dirty = true;
}

void XCTimedRecordFile::getRecordTime(XCValue& value) const {
    value.setDouble(recordTime());
}

double XCTimedRecordFile::recordTime() const {
    return m_buffer.empty() ? XCDateTime().toUnixTime() : timeOf(m_buffer.data());
}

int XCTimedRecordFile::getRecordDate(XCDateTime& date) const {
    date = XCDateTime(std::floor(recordTime()));
    return 1;
}

int XCTimedRecordFile::setRecordTime(const XCValue& value) {
    return setRecordTime(value.getDouble());
}

int XCTimedRecordFile::setRecordTime(double unixTime) {
    if (m_buffer.empty())
        return 0;
    // Cleared first, so a refused time also blocks the append of a record whose earlier time had
    // been accepted.
    m_timeSet = false;
    if (!std::isfinite(unixTime))
        return 0;
    const double stamp = packTimestamp(unixTime, m_yearBase);
    // The stamp keeps 6 bits of years; a time it cannot hold would wrap into
    // another date, so it is refused.
    const XCDateTime wanted(std::floor(unixTime));
    // With a year base of 2000 the years 2000 to 2063 pass. The stamp is then unpacked again and
    // must give the same whole second; a fraction of a second is dropped, not refused.
    if (!wanted.isValid() || wanted.getYear() < m_yearBase || wanted.getYear() > m_yearBase + 63 ||
        unpackTimestamp(stamp, m_yearBase) != std::floor(unixTime))
        return 0;
    writeBe32(m_buffer.data(), static_cast<uint32_t>(stamp));
    m_timeSet = true;
    m_dirty = true;
    return 1;
}

// The seek has to come first, as writeFully is given no position.
bool XCTimedRecordFile::writeAt(int64_t position, const uint8_t* bytes, size_t size) {
    return lseek(m_fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position) &&
           XCAtomicFile::writeFully(m_fd, bytes, size);
}

int XCTimedRecordFile::appendRecord() {
    // A record without changes counts as done, so the call succeeds after a plain read.
    if (!m_dirty)
        return 1;
    // Only a record prepared by newRecord, with an accepted time, is
    // written: rewriting a record in place could break the time order.
    if (m_fd < 0 || m_readOnly || !m_newRecord || !m_timeSet || m_current != m_count)
        return 0;
    const double time = recordTime();
    // With a floor of 12:00 a record of 11:59 is refused, and one of exactly 12:00 only where
    // equal dates are rejected.
    if (m_floorDate.isValid()) {
        const double floor = m_floorDate.toUnixTime();
        if (time < floor || (time == floor && m_rejectEqualDates))
            return 0;
    }
    // Has to run before sealing, so that the check covers what it fills in.
    if (!completeRecord(m_buffer.data()))
        return 0;
    sealRecord(m_buffer.data());

    const size_t length = static_cast<size_t>(m_recordLength);
    // Records of this opening later than the new one are moved up behind it,
    // so the file stays in time order. A damaged record stops the scan:
    // nothing is moved across it.
    std::vector<uint8_t> block(m_buffer);
    int moved = 0;
    if (m_sortsLateRecords) {
        std::vector<uint8_t> later;
        std::vector<uint8_t> probe(length);
        // Walks back from the end and stops at the first record that is not later. Records of
        // equal time therefore stay in front of the new one and keep the order in which they were
        // added.
        for (int i = m_count - 1; i >= 0; --i) {
            if (!readRaw(i, probe.data()) || !(timeOf(probe.data()) > time))
                break;
            later.insert(later.begin(), probe.begin(), probe.end());
            ++moved;
        }
        block.insert(block.end(), later.begin(), later.end());
    }
    // With times 10, 20, 30 and a new 20, one record moves and the new one goes to 3 - 1 = 2,
    // behind the existing 20.
    const int insertAt = m_current - moved;
    const int64_t position = m_headerLength + static_cast<int64_t>(insertAt) * m_recordLength;
    const int64_t oldEnd = m_headerLength + static_cast<int64_t>(m_count) * m_recordLength;
    if (moved > 0) {
        // Moving records in place could leave one twice or lost at a crash:
        // the file is rewritten beside itself with the record sorted in and
        // replaced in one rename.
        if (!rewriteWithBlock(position, block))
            return 0;
    } else if (!writeAt(position, block.data(), block.size())) {
        // Cut the file at its old end, so no half record is left behind.
        const int cut = ftruncate(m_fd, static_cast<off_t>(oldEnd));
        static_cast<void>(cut); // the append has failed either way
        return 0;
    }
    // Acknowledged only once the record is on disk.
    if (moved == 0 && !syncDataFile(m_fd)) {
        logMessage(LogErr, L"Could not sync '%ls' after an append (error %d)!", m_path.data(), errno);
        return 0;
    }
    m_dirty = false;
    m_newRecord = false;
    // Raised before updateBounds, which takes the last index from the count.
    ++m_count;
    m_current = insertAt;
    updateBounds(insertAt, time);
    // Without sorting the floor rises with each append. With sorting it stays where open set it,
    // so late records can be placed among those of this opening but not before the older ones.
    if (!m_sortsLateRecords)
        m_floorDate = m_lastDate;
    return 1;
}

// The new file is the old one up to the position, followed by the block. The old bytes from the
// position on are not copied, so the block must hold the new record and all those behind it. A
// failure before the commit leaves the old file and its descriptor as they were.
bool XCTimedRecordFile::rewriteWithBlock(int64_t position, const std::vector<uint8_t>& block) {
    std::string host;
    if (!widePathToHost(m_path, host))
        return false;
    XCAtomicFile out;
    if (!out.open(host, 0600))
        return false;
    std::vector<uint8_t> chunk(4096);
    for (int64_t pos = 0; pos < position;) {
        const size_t n =
            static_cast<size_t>(std::min<int64_t>(position - pos, static_cast<int64_t>(chunk.size())));
        if (!readFullyAt(m_fd, pos, chunk.data(), n) || !out.write(chunk.data(), n))
            return false;
        pos += static_cast<int64_t>(n);
    }
    if (!out.write(block.data(), block.size()) || !commitDataRewrite(out, m_path, false))
        return false;
    // The path now names the new file, while m_fd still refers to the old one. If the new file
    // cannot be opened, the object is closed, because going on with the old descriptor would write
    // to a file that no path leads to.
    const int fd = openFileW(m_path, O_RDWR, 0600);
    if (fd < 0) {
        close();
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    return true;
}

// Expects m_count to include the new record already.
void XCTimedRecordFile::updateBounds(int insertedAt, double time) {
    const XCDateTime date(time);
    // Every record from the insertion point up was moved there and is valid
    // and later, so the last valid record is the file's last one.
    if (m_firstIndex < 0 || insertedAt <= m_firstIndex) {
        m_firstIndex = insertedAt;
        m_firstDate = date;
    }
    // A late record leaves the last date alone and only shifts the index: with 30 last at index 2
    // and a 20 sorted in before it, the date stays 30 and the index becomes 3.
    if (m_lastIndex < 0 || !(date < m_lastDate)) {
        m_lastDate = date;
    }
    m_lastIndex = m_count - 1;
}

// ---------------------------------------------------------------- search

int XCTimedRecordFile::findRecord(const XCDateTime& date, int mode) {
    if (m_fd < 0 || m_firstIndex < 0 || !date.isValid() || (mode != 1 && mode != 2))
        return -1;
    // Outside the bounds the mode decides: a date before the first record gives that record in
    // mode 1 and -1 in mode 2, while a date after the last gives -1 in mode 1 and the last record
    // in mode 2.
    if (date <= m_firstDate)
        return date < m_firstDate && mode != 1 ? -1 : m_firstIndex;
    if (date > m_lastDate)
        return mode == 2 ? m_lastIndex : -1;

    // Lower bound among the valid records: lo is earlier than the date, hi
    // not earlier. Damaged records are stepped over.
    const double wanted = date.toUnixTime();
    std::vector<uint8_t> probe(static_cast<size_t>(m_recordLength));
    int lo = m_firstIndex;
    int hi = m_lastIndex;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        int valid = -1;
        // Looks for a valid record from the middle up to hi, then from the middle down to lo. Both
        // ends are left out, so each round narrows the range and the loop ends.
        for (int i = mid; i < hi && valid < 0; ++i)
            if (readRaw(i, probe.data()))
                valid = i;
        for (int i = mid - 1; i > lo && valid < 0; --i)
            if (readRaw(i, probe.data()))
                valid = i;
        // Only damaged records lie between lo and hi, so hi is already the answer.
        if (valid < 0)
            break;
        // With times 10, 20, 30, 40 and a wanted 25, the middle 20 becomes lo, then 30 becomes hi,
        // and index 2 is returned. An equal time moves hi, which leads to the first of several
        // equal records.
        if (timeOf(probe.data()) < wanted)
            lo = valid;
        else
            hi = valid;
    }
    return hi;
}

// ---------------------------------------------------------------- delete

int XCTimedRecordFile::deleteRecords(const XCDateTime& from, const XCDateTime& to) {
    if (m_fd < 0 || m_readOnly || !from.isValid() || !to.isValid())
        return 0;
    // Both ends are looked up as the first record at or after the date, so the range includes from
    // and excludes to. With times 10, 20, 30, deleting from 15 to 30 gives start 1 and end 2 and
    // removes only the 20.
    const int start = findRecord(from, 1);
    int end = findRecord(to, 1);
    if (start < 0)
        return 1;
    // An end date after the last valid record extends the range to the end of the file, including
    // damaged records behind that one.
    if (end < 0)
        end = to > m_lastDate ? m_count : start;
    // An empty or reversed range deletes nothing and counts as success.
    if (end <= start)
        return 1;
    return removeRecords(start, end - start);
}

int XCTimedRecordFile::removeRecords(int first, int count) {
    // The last test is written as a subtraction because first + count could overflow.
    if (m_fd < 0 || m_readOnly || first < 0 || count < 0 || first > m_count - count)
        return 0;
    if (count == 0)
        return 1;
    const int start = first;
    const int end = first + count;
    std::string host;
    if (!widePathToHost(m_path, host))
        return 0;
    const int64_t size = fileSizeOf(m_fd);
    const int64_t cutFrom = m_headerLength + static_cast<int64_t>(start) * m_recordLength;
    const int64_t cutTo = m_headerLength + static_cast<int64_t>(end) * m_recordLength;
    // The file must still hold every record that is to go; a failed size query, which gives -1,
    // ends here too.
    if (size < cutTo)
        return 0;
    XCAtomicFile out;
    if (!out.open(host, 0600))
        return 0;
    // Comes before the first adjustKeptRecord call, so a subclass can prepare for the records it
    // will be shown.
    beginDeletion();
    // Whole records go through in blocks of about 4096 bytes, so that each
    // kept record can be shown to adjustKeptRecord.
    const int64_t recordLength = m_recordLength;
    // Records of 12 bytes give 341 to a block, or 4092 bytes; a record longer than 4096 bytes gets
    // a block of its own.
    const int64_t perBlock = std::max<int64_t>(1, 4096 / recordLength);
    std::vector<uint8_t> chunk(static_cast<size_t>(perBlock * recordLength));
    // Each call starts at the header or at a record boundary, and the chunk holds whole records,
    // so no record is split between two chunks.
    auto copy = [&](int64_t begin, int64_t stop) {
        for (int64_t pos = begin; pos < stop;) {
            const size_t n =
                static_cast<size_t>(std::min<int64_t>(stop - pos, static_cast<int64_t>(chunk.size())));
            if (!readFullyAt(m_fd, pos, chunk.data(), n))
                return false;
            // Bytes after the header are records, apart from a cut-short
            // tail, which is copied as it is.
            for (int64_t r = pos < m_headerLength ? m_headerLength - pos : 0;
                 r + recordLength <= static_cast<int64_t>(n); r += recordLength) {
                uint8_t* record = chunk.data() + r;
                // A damaged record is copied unchanged: sealing it would give its damaged bytes a
                // valid check.
                if (checkRecord(record) && adjustKeptRecord(record))
                    sealRecord(record);
            }
            if (!out.write(chunk.data(), n))
                return false;
            pos += static_cast<int64_t>(n);
        }
        return true;
    };
    // Leaving out the bytes between cutFrom and cutTo is what deletes the records: with a 24-byte
    // header and 12-byte records, removing 3 from index 2 skips bytes 48 to 83. beforeReplace gets
    // the number of records left and can still stop the deletion while the old file is in place.
    if (!copy(0, m_headerLength) || !copy(m_headerLength, cutFrom) || !copy(cutTo, size) ||
        !beforeReplace(m_count - (end - start)) || !commitDataRewrite(out, m_path, false))
        return 0;
    afterReplace();
    // Copied because close clears m_path, which open still needs.
    const XCWString path = m_path;
    close();
    // Opening again rebuilds the count, the bounds and the floor from the shortened file; no
    // record is current afterwards.
    return open(path, false);
}
