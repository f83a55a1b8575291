/*
 * Reads and writes CLW data files: a header that lists header and record variables by 16-bit
 * codes, then fixed-length records, each with an optional block of 16-bit samples behind it, found
 * through a separate index file. readHeader derives factors, offsets and the year base and then
 * settles the index; the other operations build on that. One buffer, m_record, serves setting,
 * reading and walking, so a scan of the file overwrites a record being prepared. An append writes
 * the record before its index entry; a deletion writes a new file and opens it again.
 */
#include "datafiles/XCClwFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/ClwValueCodes.h"
#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCClwIndexFile.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/PackedTimestamp.h"

namespace {

// The lower bound guarantees that bytes 20 to 23 exist, which readHeader reads before its first
// length check; the upper bound limits the allocation.
constexpr int kClwMinHeaderLength = 28;
constexpr int kClwMaxHeaderLength = 16384;
constexpr uint8_t kSampleBlockMark = 0x1E;

bool clwIn(int id, int lo, int hi) {
    return id >= lo && id <= hi;
}
// The identifier in [lo, hi], [lo + step, hi + step] or [lo + 2 step, hi + 2 step].
bool clwInTriple(int id, int lo, int hi, int step = 100) {
    // With the default step, 0 to 7 also matches 100 to 107 and 200 to 207; with a step of 50,
    // 1774 also matches 1824 and 1874.
    return clwIn(id, lo, hi) || clwIn(id, lo + step, hi + step) || clwIn(id, lo + 2 * step, hi + 2 * step);
}

// An identifier accepted here is used as the index id - 300 into m_factors, at present 20 to 195.
// One added to this list has to stay within the array.
bool clwIsExponentVariable(int id) {
    return id == 320 || id == 321 || id == 322 || id == 393 || clwIn(id, 418, 425) || id == 466 ||
           id == 475 || id == 479 || id == 480 || clwIn(id, 493, 495);
}

unsigned clwToUnsigned(double v) {
    // Written as a negation so that NaN gives 0 like the negative numbers. Converting a double
    // outside the target's range is undefined, hence both bounds.
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<unsigned>(v);
}

// The packed key of a Unix time: dates beyond the stamp's range sort after
// every record.
uint32_t clwPackKey(double unixTime, int yearBase) {
    const double v = packTimestamp(unixTime, yearBase);
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

} // namespace

// How one variable's number is converted between its real and its stored form. None leaves it
// unchanged, and Date goes through the packed time stamp with the file's year base.
struct XCClwFile::ScaleRule {
    enum Kind { None, Factor, Fixed, Date } kind = None;
    double factor = 1.0;   // Factor: written / factor, read * factor
    double writeMul = 1.0; // Fixed: written * writeMul, read * readMul
    double readMul = 1.0;
};

XCClwFile::XCClwFile() : m_index(new XCClwIndexFile()) {
    resetFactors();
}

XCClwFile::~XCClwFile() {
    close();
}

// ---------------------------------------------------------------- factors

void XCClwFile::resetFactors() {
    // Defaults for variables the header does not give. readHeader starts with this call, so the
    // factors of a file opened before do not carry over.
    std::fill(std::begin(m_factors), std::end(m_factors), 1.0);
    // The same as an exponent of 0 in the header, because readHeader multiplies the power of ten
    // for 322 by 0.001.
    m_factors[322 - 300] = 0.001;
    m_factors[475 - 300] = 0.1;
    m_factors[480 - 300] = 0.001;
    m_factors[493 - 300] = 0.1;
    m_factors[494 - 300] = 0.1;
    m_factors[495 - 300] = 0.01;
}

double XCClwFile::scaleFactor(int identifier) const {
    return clwIsExponentVariable(identifier) ? m_factors[identifier - 300] : 1.0;
}

// Maps an identifier (the low 12 bits of a code) to its scaling; one that matches no range is not
// scaled. Identifier 106, for example, takes the factor of 320: with an exponent of -1 that factor
// is 0.1, so 25.0 is stored as 250 and read back as 250 * 0.1.
XCClwFile::ScaleRule XCClwFile::scaleRuleOf(int id) const {
    ScaleRule r;
    auto factor = [&](int f) {
        r.kind = ScaleRule::Factor;
        r.factor = scaleFactor(f);
        return r;
    };
    auto fixed = [&](double writeMul, double readMul) {
        r.kind = ScaleRule::Fixed;
        r.writeMul = writeMul;
        r.readMul = readMul;
        return r;
    };
    if (clwInTriple(id, 0, 7) || clwInTriple(id, 56, 58))
        return factor(320);
    if (clwInTriple(id, 8, 11))
        return factor(321);
    if (clwInTriple(id, 12, 35) || clwInTriple(id, 45, 51))
        return factor(322);
    // 12.34 is stored as 1234.
    if (clwInTriple(id, 36, 43))
        return fixed(100.0, 0.01);
    if (clwInTriple(id, 44, 44) || clwInTriple(id, 55, 55))
        return factor(475);
    if (clwInTriple(id, 52, 54))
        return factor(494);
    if (clwInTriple(id, 59, 59))
        return factor(393);

    if (clwInTriple(id, 1003, 1004) || clwInTriple(id, 1009, 1011) || clwInTriple(id, 1017, 1028) ||
        clwInTriple(id, 1045, 1060) || clwInTriple(id, 1064, 1065) || clwInTriple(id, 1070, 1071))
        return factor(322);
    if (clwInTriple(id, 1005, 1005) || clwInTriple(id, 1061, 1063) || clwInTriple(id, 1066, 1069) ||
        clwInTriple(id, 1072, 1075))
        return factor(321);
    if (clwInTriple(id, 1006, 1008))
        return factor(320);
    if (clwInTriple(id, 1012, 1014))
        return factor(494);
    if (clwInTriple(id, 1015, 1015))
        return factor(466);
    if (clwInTriple(id, 1016, 1016))
        return factor(480);
    if (clwInTriple(id, 1030, 1037))
        return factor(495);

    // Eight variables with a factor of their own each: k = 2 covers 1776, 1826 and 1876 and uses
    // the factor of 420.
    for (int k = 0; k < 8; ++k)
        if (clwInTriple(id, 1774 + k, 1774 + k, 50))
            return factor(418 + k);
    if (clwInTriple(id, 1782, 1790, 50))
        return factor(479);

    if (clwIn(id, 63, 80) || clwIn(id, 825, 840) || clwIn(id, 844, 846) || clwIn(id, 851, 866) ||
        clwIn(id, 870, 872) || clwIn(id, 905, 964))
        return fixed(100.0, 0.01);
    if (id == 847 || id == 873)
        return fixed(1000.0, 0.001);
    if (clwIn(id, 1300, 1599))
        return fixed(10.0, 0.1);
    if (clwIn(id, 500, 799))
        return factor(493);
    if (clwIn(id, 800, 802))
        return factor(320);
    if (clwIn(id, 817, 823) || clwIn(id, 897, 900)) {
        // The selector is read at each conversion.
        const int s = findHeaderVariable(391);
        const XCValue& v = s >= 0 ? m_headerVars[static_cast<size_t>(s)].value : XCValue();
        // A missing selector, or one that holds no number, counts as not selected and leaves the
        // factor of 322.
        const bool selected = v.getType() == XCValue::TypeDouble && stdTruncate(v.getDouble()) == 11;
        return factor(selected ? 321 : 322);
    }
    if (clwIn(id, 848, 850) || clwIn(id, 874, 876) || clwIn(id, 879, 880))
        return factor(494);
    if (clwIn(id, 890, 895) || clwIn(id, 2108, 2115) || id == 2218 || id == 2219 || id == 2224 ||
        id == 2225 || id == 2230 || id == 2231 || id == 2318 || id == 2319 || clwIn(id, 2324, 2331) ||
        id == 2418 || id == 2419 || clwIn(id, 2424, 2431))
        return factor(322);
    if (id == 313 || id == 3010 || id == 3020) {
        r.kind = ScaleRule::Date;
        return r;
    }
    return r;
}

// The index is not checked here; setRecordValue does that before it calls. Dates and unscaled
// numbers return at once and so skip the truncation below.
double XCClwFile::toStored(int index, double number) const {
    const uint16_t code = m_recordVars[static_cast<size_t>(index)].code;
    const ScaleRule rule = scaleRuleOf(code & 0x0FFF);
    double stored = number;
    switch (rule.kind) {
    case ScaleRule::Date:
        return packTimestamp(number, m_yearBase);
    case ScaleRule::Factor:
        stored = number / rule.factor;
        break;
    case ScaleRule::Fixed:
        stored = number * rule.writeMul;
        break;
    case ScaleRule::None:
        return number;
    }
    // Stored integers are truncated toward zero, without losing a unit to
    // the error of the scaling itself (0.29 * 100 stores 29).
    return isClwIntegerCode(code) ? truncateScaled(stored) : stored;
}

// The inverse of toStored, apart from the fraction that an integer code has lost.
double XCClwFile::fromStored(int index, double stored) const {
    const ScaleRule rule = scaleRuleOf(m_recordVars[static_cast<size_t>(index)].code & 0x0FFF);
    switch (rule.kind) {
    case ScaleRule::Date:
        return unpackTimestamp(stored, m_yearBase);
    case ScaleRule::Factor:
        return stored * rule.factor;
    case ScaleRule::Fixed:
        return stored * rule.readMul;
    case ScaleRule::None:
        break;
    }
    return stored;
}

// ---------------------------------------------------------------- open

int XCClwFile::open(const XCWString& path, bool readOnly) {
    close();
    m_readOnly = readOnly;
    m_fd = readOnly ? openFileW(path, O_RDONLY, 0400) : openFileW(path, O_RDWR, 0600);
    if (m_fd < 0)
        return 0;
    // Set before readHeader, which needs the path to open or rebuild the index.
    m_path = path;
    if (!readHeader()) {
        close();
        return 0;
    }
    return 1;
}

// Also the reset at the start of open, so it has to work on a file that is already closed. The
// factors, the year base and the sample count stay as they are, since readHeader sets them anew.
void XCClwFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_index->close();
    m_headerVars.clear();
    m_recordVars.clear();
    m_record.clear();
    m_samples.clear();
    m_path = XCWString();
    m_name[0] = 0;
    m_version[0] = 0;
    m_period = XCTimeSpan();
    m_currentRecord = -1;
    m_modified = false;
    m_var313 = m_sampleSizeVar = m_var3000 = m_var3001 = -1;
}

// Both the data file and its index have to be open; appending, reading and deleting records check
// this.
bool XCClwFile::isOpen() const {
    return m_fd >= 0 && m_index->isOpen();
}

// Layout, with 16-bit big-endian numbers: name (bytes 0 to 9), version (10 to 15), file version
// (16), header length (18), record length (20), count of header variables (22) and their codes,
// count of record variables and their codes, the header variables' values, and a check byte at the
// end. Variables and offsets are built in local vectors and taken over only when they fit.
bool XCClwFile::readHeader() {
    m_currentRecord = -1;
    m_sampleSizeVar = -1;
    m_modified = false;
    if (m_fd < 0)
        return false;

    // The first 20 bytes give the header's length, which is needed before the whole header can be
    // read and its check byte tested.
    uint8_t start[20];
    if (!readFullyAt(m_fd, 0, start, sizeof start))
        return false;
    std::memcpy(m_name, start, 10);
    // The name may fill its ten bytes without a zero, so the terminator is added here.
    m_name[10] = 0;
    std::memcpy(m_version, start + 10, 6);
    m_version[6] = 0;
    const int fileVersion = readBe16(start + 16);
    const int headerLength = readBe16(start + 18);
    if (fileVersion != 0 || headerLength < kClwMinHeaderLength || headerLength > kClwMaxHeaderLength)
        return false;
    std::vector<uint8_t> header(static_cast<size_t>(headerLength));
    if (!readFullyAt(m_fd, 0, header.data(), header.size()) || !checkSumByte(header.data(), header.size(), 0))
        return false;
    // A record needs at least one byte besides its check byte.
    const int recordLength = readBe16(&header[20]);
    if (recordLength <= 1)
        return false;

    // Everything the header describes must lie before its check byte.
    const size_t end = static_cast<size_t>(headerLength) - 1;
    size_t pos = 22;
    const size_t h = readBe16(&header[pos]);
    pos += 2;
    // The 2 added bytes are the count of record variables behind the codes: with h = 3, bytes 24
    // to 31 have to lie before the check byte.
    if (pos + 2 * h + 2 > end)
        return false;
    std::vector<HeaderVariable> headerVars(h);
    for (size_t i = 0; i < h; ++i, pos += 2)
        headerVars[i].code = readBe16(&header[pos]);
    const size_t r = readBe16(&header[pos]);
    pos += 2;
    if (pos + 2 * r > end)
        return false;
    std::vector<RecordVariable> recordVars(r);
    for (size_t i = 0; i < r; ++i, pos += 2)
        recordVars[i].code = readBe16(&header[pos]);

    resetFactors();
    m_sampleCount = 0;
    int yearBase = 0;
    double periodSeconds = 0.0;
    bool samplesOn = false;
    for (HeaderVariable& hv : headerVars) {
        // Header values are sized with a sample count of 0, because the real count comes from one
        // of these values (426).
        const size_t size = static_cast<size_t>(stdCodeSize(hv.code, 0));
        if (pos + size > end)
            return false;
        decodeClwValue(hv.code, &header[pos], hv.value, 0);
        pos += size;
        const double v = hv.value.getType() == XCValue::TypeDouble ? hv.value.getDouble() : 0.0;
        const int id = hv.code & 0x0FFF;
        if (id == 300) {
            const int64_t n = stdTruncate(v);
            // Two- and three-digit years are completed: 79 gives 2079, 80 gives 1980 and 199 gives
            // 2099, while 1996 stays as it is.
            const int64_t year = n <= 199 ? (n <= 79 ? 2000 + n : 1900 + n) : n;
            // 0 marks an unusable year, which ends up at the default of 1992 just like a header
            // without variable 300.
            yearBase = year > 0 && year < 100000 ? static_cast<int>(year) : 0;
        } else if (id == 310) {
            periodSeconds = v;
        } else if (id == 322) {
            // For 322 the exponent counts from 0.001: 0 gives 0.001 and 3 gives 1.
            m_factors[id - 300] = std::pow(10.0, v) * 0.001;
        } else if (clwIsExponentVariable(id)) {
            m_factors[id - 300] = std::pow(10.0, v);
        } else if (id == 426) {
            m_sampleCount = clwToUnsigned(v);
        } else if (id == 489) {
            samplesOn = v != 0.0;
        }
    }
    if (yearBase <= 0)
        yearBase = 1992;

    // Offsets are running sums of the variables' sizes. The loop stops at the first variable that
    // passes the record's end, so the offsets cast to int stay within the record length. A record
    // of 21 bytes has room for 20 bytes of variables.
    int64_t offset = 0;
    for (RecordVariable& rv : recordVars) {
        rv.offset = static_cast<int>(offset);
        offset += stdCodeSize(rv.code, m_sampleCount);
        if (offset > recordLength)
            break;
    }
    // The variables must leave room for the check byte.
    if (offset > recordLength - 1)
        return false;

    m_fileVersion = fileVersion;
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    m_headerVars = std::move(headerVars);
    m_recordVars = std::move(recordVars);
    m_yearBase = yearBase;
    // Clamped first, because converting a double beyond the 32-bit range would be undefined; a
    // negative period becomes 0.
    const double period = std::max(0.0, std::min(periodSeconds, 2147483647.0));
    m_period = XCTimeSpan(0, 0, 0, static_cast<int32_t>(period), 0, 0);
    // Variable 896 holds the size of the sample block, but counts only when header variable 489 is
    // not 0. Otherwise records are taken to follow each other without blocks.
    if (samplesOn)
        for (size_t i = 0; i < m_recordVars.size(); ++i)
            if ((m_recordVars[i].code & 0x0FFF) == 896)
                m_sampleSizeVar = static_cast<int>(i);
    m_record.assign(static_cast<size_t>(recordLength), 0);
    // 313, 3000 and 3001 form the index key in this order: the date word, then two single bytes.
    m_var313 = findRecordVariable(313);
    // The date word is the variable's four stored bytes.
    if (m_var313 >= 0 && stdCodeSize(m_recordVars[static_cast<size_t>(m_var313)].code, m_sampleCount) != 4)
        m_var313 = -1;
    m_var3000 = findRecordVariable(3000);
    m_var3001 = findRecordVariable(3001);
    // Has to come before the index is opened, as its dates are packed relative to this year.
    m_index->setYearBase(m_yearBase);

    if (!m_readOnly)
        removeStaleRewrites(m_path);
    if (m_index->open(m_path, m_readOnly)) {
        if (indexDescribesRecords())
            return true;
        logMessage(LogWarning, L"Index of CLW file '%ls' does not match its records: rebuilt", m_path.data());
    }
    // Fails without variable 313, so such a file opens only when its index could be opened.
    return rebuildIndex();
}

// The position behind record i and its sample block, or -1 unless the entry points past the
// header, the record lies within the file with a matching check byte, and its key equals the
// entry's.
int64_t XCClwFile::indexedRecordEnd(int i) {
    XCClwIndexFile::Entry e;
    struct stat st;
    // The order of the tests matters: readRecordAt fills m_record, and the key functions after it
    // take their values from there.
    if (!m_index->readEntry(i, e) || fstat(m_fd, &st) != 0 ||
        e.position < static_cast<uint32_t>(m_headerLength) ||
        static_cast<int64_t>(e.position) + m_recordLength > st.st_size || !readRecordAt(e.position) ||
        XCClwIndexFile::compare(e, recordDateWord(), keyByte(m_var3000), keyByte(m_var3001)) != 0)
        return -1;
    const int64_t end = static_cast<int64_t>(e.position) + m_recordLength + sampleBlockSize();
    return end <= st.st_size ? end : -1;
}

bool XCClwFile::indexDescribesRecords() {
    // A file without a record date has no keys to index or check.
    if (m_var313 < 0)
        return true;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    const int64_t size = st.st_size;
    const int count = m_index->count();
    m_currentRecord = -1;
    // A cheap test before any record is read: 10 entries for records of 100 bytes cannot describe
    // 900 bytes of data.
    if (static_cast<int64_t>(count) * m_recordLength > size - m_headerLength)
        return false;
    const int64_t end = endOfIndexedRecords(
        count, m_headerLength, size, [this](int i) { return indexedRecordEnd(i); },
        [this](int i, uint32_t& position) {
            XCClwIndexFile::Entry e;
            if (!m_index->readEntry(i, e))
                return false;
            position = e.position;
            return true;
        });
    if (end < 0)
        return false;
    if (end == size)
        return true;
    // What follows the last indexed record may only be a record cut short.
    if (end + m_recordLength <= size) {
        // A whole record fits behind the last indexed one. If it is damaged, or valid with its
        // block complete, the index is not trusted. With the end at 1000, a record of 100 bytes
        // and a block of 42, a size of 1120 is less than 1142, so this is an append cut short.
        const bool valid = readRecordAt(end);
        if (!valid || end + m_recordLength + sampleBlockSize() <= size)
            return false;
    }
    cutPartialTail(end, size);
    return true;
}

void XCClwFile::cutPartialTail(int64_t at, int64_t fileSize) {
    // A reader leaves the tail on disk; the index does not name it.
    if (!m_readOnly)
        cutRecordCutShort(m_fd, at, fileSize, L"CLW", m_path);
}

// ---------------------------------------------------------------- metadata

const XCDateTime& XCClwFile::firstRecordDate() {
    return m_index->firstRecordDate(m_yearBase);
}
const XCDateTime& XCClwFile::lastRecordDate() {
    return m_index->lastRecordDate(m_yearBase);
}
int XCClwFile::recordCount() {
    return m_index->count();
}

// The first variable with this identifier, compared without the four type bits; -1 when there is
// none.
int XCClwFile::findRecordVariable(int identifier) const {
    for (size_t i = 0; i < m_recordVars.size(); ++i)
        if ((m_recordVars[i].code & 0x0FFF) == identifier)
            return static_cast<int>(i);
    return -1;
}

int XCClwFile::findHeaderVariable(int identifier) const {
    for (size_t i = 0; i < m_headerVars.size(); ++i)
        if ((m_headerVars[i].code & 0x0FFF) == identifier)
            return static_cast<int>(i);
    return -1;
}

int XCClwFile::findSampleVariable(int n) const {
    // Matches the type bits and the low byte alone: 0xE105 is found for n = 5.
    for (size_t i = 0; i < m_recordVars.size(); ++i)
        if ((m_recordVars[i].code & 0xF000) == 0xE000 && (m_recordVars[i].code & 0xFF) == n)
            return static_cast<int>(i);
    return -1;
}

bool XCClwFile::backupFile(const XCWString& path) {
    return backupDataFile(path);
}

// Opens both files again under their names; a closed or read-only file is left alone. The header
// is not read again, so the layout is taken to be unchanged. Returns the new descriptor, negative
// when the opening fails.
int XCClwFile::reopen() {
    if (m_fd < 0 || m_readOnly)
        return m_fd;
    m_index->reopen();
    ::close(m_fd);
    m_fd = openFileW(m_path, O_RDWR, 0600);
    // The buffer may no longer match the file, so the next readRecord has to go to the disk.
    m_currentRecord = -1;
    return m_fd;
}

// ---------------------------------------------------------------- values

bool XCClwFile::clearRecord() {
    if (m_readOnly)
        return false;
    std::fill(m_record.begin(), m_record.end(), 0);
    m_samples.clear();
    // An appendRecord straight after this has nothing to write and returns true; at least one
    // value has to be set first.
    m_modified = false;
    m_currentRecord = -1;
    return true;
}

// An index out of range is ignored and reported as Fits, so the -1 of findRecordVariable can be
// passed on for a variable the file does not have.
StoredNumber XCClwFile::setRecordValue(int index, const XCValue& value) {
    if (index < 0 || index >= static_cast<int>(m_recordVars.size()))
        return StoredNumber::Fits;
    const RecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    uint8_t* at = &m_record[static_cast<size_t>(rv.offset)];
    StoredNumber stored = StoredNumber::Fits;
    // Texts and complex values go to the encoder as they are; other types are taken as a number
    // and scaled first.
    if (value.getType() == XCValue::TypeWString || value.getType() == XCValue::TypeComplex) {
        stored = encodeClwValue(rv.code, at, value, m_sampleCount);
    } else {
        XCValue number;
        number.setDouble(toStored(index, value.getDouble()));
        stored = encodeClwValue(rv.code, at, number, m_sampleCount);
    }
    m_modified = true;
    return stored;
}

StoredNumber XCClwFile::setRecordDouble(int index, double value) {
    XCValue v;
    v.setDouble(value);
    return setRecordValue(index, v);
}

// Just keeps the numbers; appendRecord encodes them and sets the variable that holds the block's
// size.
void XCClwFile::setRecordSamples(const std::vector<double>& samples) {
    m_samples = samples;
    m_modified = true;
}

void XCClwFile::getRecordValue(int index, XCValue& value) const {
    if (index < 0 || index >= static_cast<int>(m_recordVars.size())) {
        value.clear();
        return;
    }
    const RecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    if (!decodeClwValue(rv.code, &m_record[static_cast<size_t>(rv.offset)], value, m_sampleCount))
        return;
    // Codes from 0xE000 up are returned as decoded, without scaling.
    if ((rv.code & 0xF000) >= 0xE000)
        return;
    value.setDouble(fromStored(index, value.getDouble()));
}

// 0.0 also stands for a missing variable or one without a number, so a caller that has to tell
// these apart needs getRecordValue.
double XCClwFile::getRecordDouble(int index) const {
    XCValue v;
    getRecordValue(index, v);
    return v.getType() == XCValue::TypeDouble ? v.getDouble() : 0.0;
}

bool XCClwFile::getRecordDate(XCDateTime& date) const {
    if (m_var313 < 0) {
        date = XCDateTime();
        return false;
    }
    date = XCDateTime(getRecordDouble(m_var313));
    return true;
}

// The date as its four stored bytes, the form in which index keys are compared. Requires m_var313
// >= 0.
uint32_t XCClwFile::recordDateWord() const {
    return readBe32(&m_record[static_cast<size_t>(m_recordVars[static_cast<size_t>(m_var313)].offset)]);
}

uint8_t XCClwFile::keyByte(int variable) const {
    // Keeps the low 8 bits, so 300 gives 44; a missing variable gives 0 and so plays no part in
    // the order of the keys.
    return variable < 0 ? 0 : static_cast<uint8_t>(clwToUnsigned(getRecordDouble(variable)) & 0xFF);
}

// The size in bytes of the block behind the record now in m_record, mark and check byte included.
// A negative, NaN or too large size counts as no block.
int64_t XCClwFile::sampleBlockSize() const {
    if (m_sampleSizeVar < 0)
        return 0;
    const double size = getRecordDouble(m_sampleSizeVar);
    return size > 0.0 && size < 4294967296.0 ? static_cast<int64_t>(size) : 0;
}

// ---------------------------------------------------------------- records

bool XCClwFile::appendRecord() {
    // Nothing was set since the last append or clearing, which counts as success.
    if (!m_modified)
        return true;
    if (m_readOnly || m_var313 < 0 || !isOpen())
        return false;

    std::vector<uint8_t> block;
    if (m_sampleSizeVar >= 0) {
        const size_t n = m_samples.size();
        // Three samples take 2 * 3 + 2 = 8 bytes: the samples, the mark and the check byte.
        // Without samples there is no block at all.
        const double size = n ? 2.0 * static_cast<double>(n) + 2.0 : 0.0;
        setRecordDouble(m_sampleSizeVar, size);
        // A size the variable cannot hold would misplace every later record.
        if (getRecordDouble(m_sampleSizeVar) != size)
            return false;
        if (n) {
            block.assign(2 * n + 2, 0);
            // Unsigned 16-bit samples: a NaN as the highest, the mark, one
            // beyond them at their limit (they used to wrap).
            for (size_t i = 0; i < n; ++i) {
                int64_t sample = 0;
                storeFieldInteger(m_samples[i], 2, false, sample);
                writeBeInteger(&block[2 * i], 2, sample);
            }
            block[2 * n] = kSampleBlockMark;
            // Comes after the samples and the mark, because the check byte covers them.
            writeSumByte(block.data(), block.size(), 0);
        }
    }
    const uint32_t date = recordDateWord();
    const uint8_t key1 = keyByte(m_var3000);
    const uint8_t key2 = keyByte(m_var3001);
    // A key already in the index is refused before anything is written.
    if (m_index->findEntry(date, key1, key2, 0) >= 0)
        return false;

    // Has to follow the setting of the block size above: a later change to the record would no
    // longer match its check byte.
    writeSumByte(m_record.data(), m_record.size(), m_fileVersion);
    std::vector<uint8_t> bytes(m_record);
    bytes.insert(bytes.end(), block.begin(), block.end());
    const off_t end = lseek(m_fd, 0, SEEK_END);
    // The index stores positions in 32 bits, so a file that has grown to 0xFFFFFFFF bytes takes no
    // more records.
    if (end < 0 || static_cast<uint64_t>(end) >= 0xFFFFFFFFu)
        return false;
    // The record goes out first and its index entry after it, so the index
    // never names a record that is not there; a failure of either cuts the
    // data file back to its old end.
    if (!XCAtomicFile::writeFully(m_fd, bytes.data(), bytes.size()) ||
        !m_index->addEntry(date, key1, key2, static_cast<uint32_t>(end), false)) {
        if (ftruncate(m_fd, end) != 0) {
            // The half record cannot be taken back: stop writing to it.
            close();
        }
        return false;
    }
    // Acknowledged only once both are on disk. A record left behind by a
    // failed sync is one the caller was not told of, as after a crash.
    if (!syncDataFile(m_fd) || !m_index->sync()) {
        logMessage(LogErr, L"Could not sync CLW file '%ls' after an append (error %d)!", m_path.data(),
                   errno);
        return false;
    }
    // The buffer keeps its values, so the next record starts from them unless clearRecord is
    // called.
    m_modified = false;
    return true;
}

// Fills m_record even when the check byte does not match; walkRecords uses this to take the block
// size from a damaged record.
bool XCClwFile::readRecordAt(int64_t position) {
    return readFullyAt(m_fd, position, m_record.data(), m_record.size()) &&
           checkSumByte(m_record.data(), m_record.size(), m_fileVersion);
}

bool XCClwFile::readRecord(int index, bool rebuildOnError) {
    if (!isOpen() || index < 0 || index >= recordCount())
        return false;
    // The buffer already holds this record. Values set since then force a new read, which discards
    // them.
    if (index == m_currentRecord && !m_modified)
        return true;
    const int64_t position = m_index->readEntry(index);
    if (position < 0)
        return false;
    m_samples.clear();
    m_currentRecord = -1;
    m_modified = false;

    XCClwIndexFile::Entry entry;
    // A record whose key is not its entry's belongs to another index: it is
    // rebuilt like one naming a damaged record.
    if (!readRecordAt(position) || !m_index->readEntry(index, entry) ||
        XCClwIndexFile::compare(entry, recordDateWord(), keyByte(m_var3000), keyByte(m_var3001)) != 0) {
        // The retry passes false, so the index is rebuilt at most once per call and the recursion
        // ends. As damaged records are left out of the new index, the same number may then name
        // another record.
        if (!rebuildOnError || !rebuildIndex())
            return false;
        return readRecord(index, false);
    }
    const int64_t size = sampleBlockSize();
    struct stat st;
    const int64_t blockStart = position + m_recordLength;
    // A missing, incomplete or damaged block is no error: the record is still returned, with no
    // samples.
    if (size >= 2 && fstat(m_fd, &st) == 0 && blockStart + size <= st.st_size) {
        std::vector<uint8_t> block(static_cast<size_t>(size));
        if (readFullyAt(m_fd, blockStart, block.data(), block.size()) &&
            checkSumByte(block.data(), block.size(), 0)) {
            // Leaves out the mark and the check byte: a block of 8 bytes holds 3 samples.
            const size_t n = block.size() / 2 - 1;
            m_samples.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                // Unsigned 16-bit samples; the highest is the no-value mark.
                m_samples.push_back(fieldIntegerNumber(readBeInteger(&block[2 * i], 2, false), 2, false));
            }
        }
    }
    m_currentRecord = index;
    return true;
}

int XCClwFile::findRecord(const XCDateTime& date, int mode) {
    // The first key byte is taken from the low 8 bits of the date's microseconds, the second is 0.
    return findRecord(date, static_cast<uint8_t>(date.getMicroseconds() & 0xFF), 0, mode);
}

int XCClwFile::findRecord(const XCDateTime& date, uint8_t key1, uint8_t key2, int mode) {
    // -2 tells a file without variable 3020 apart from a search without a result.
    if (findRecordVariable(3020) < 0)
        return -2;
    // A date before the year base lies ahead of what the stamps can express, so the answer is the
    // first record whatever the mode, or -1 in an empty file.
    if (date.getYear() < m_yearBase)
        return recordCount() > 0 ? 0 : -1;
    return m_index->findEntry(clwPackKey(date.toUnixTime(), m_yearBase), key1, key2, mode);
}

// Calls visit with the position, the validity and the block size of each complete record in file
// order, while the record is in m_record. Returns where the complete records end, or -1 when the
// size cannot be read or visit returns false. cuttable tells whether the bytes from there on are
// just a record cut short.
int64_t XCClwFile::walkRecords(const std::function<bool(int64_t, bool, int64_t)>& visit, bool& cuttable) {
    cuttable = false;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    const int64_t size = st.st_size;
    int64_t pos = m_headerLength;
    // The record length is at least 2, so each turn moves forward. With a header of 100 bytes,
    // records of 50 and a size of 230, records are visited at 100 and 150, and the walk stops at
    // 200 with 30 bytes left over.
    while (pos + m_recordLength <= size) {
        const bool valid = readRecordAt(pos);
        // Also a damaged record's size word says how far the next record
        // lies.
        const int64_t block = sampleBlockSize();
        if (pos + m_recordLength + block > size) {
            // Only a valid record's size can be trusted to end the file: a
            // damaged one may hide whole records behind it.
            cuttable = valid;
            return pos;
        }
        if (!visit(pos, valid, block))
            return -1;
        pos += m_recordLength + block;
    }
    // Fewer bytes than one record are left; with none left there is nothing to cut.
    cuttable = pos < size;
    return pos;
}

// Collects the keys of the valid records into a sorted list and hands it to the index. This
// overwrites m_record, so a record being prepared is lost.
bool XCClwFile::rebuildIndex() {
    m_index->close();
    m_currentRecord = -1;
    if (m_fd < 0 || m_var313 < 0)
        return false;
    using Entry = XCClwIndexFile::Entry;
    std::vector<Entry> entries;
    // A partial record at the end (an append cut short) is left out, and
    // cut off when the file is open for writing.
    bool cuttable = false;
    const int64_t stop = walkRecords(
        [&](int64_t pos, bool valid, int64_t) {
            // Returning true goes on with the walk: a damaged record, or one at a position the
            // index cannot hold, stays in the file and just gets no entry.
            if (!valid || pos > 0xFFFFFFFEll)
                return true;
            Entry e;
            e.date = recordDateWord();
            e.key1 = keyByte(m_var3000);
            e.key2 = keyByte(m_var3001);
            e.position = static_cast<uint32_t>(pos);
            // Finds the place by date, then first and second key byte, so the list stays sorted.
            // For records written in date order this is the end, where inserting moves nothing.
            auto at = std::lower_bound(entries.begin(), entries.end(), e, [](const Entry& a, const Entry& b) {
                return XCClwIndexFile::compare(a, b.date, b.key1, b.key2) < 0;
            });
            // Of two records with one key the later in the file is the one an
            // append acknowledged: an earlier copy can only be a record whose
            // entry a crash kept from being written.
            if (at != entries.end() && XCClwIndexFile::compare(*at, e.date, e.key1, e.key2) == 0)
                *at = e;
            else
                entries.insert(at, e);
            return true;
        },
        cuttable);
    // The walk leaves its last record in the buffer, which must not pass for values set by the
    // caller.
    std::fill(m_record.begin(), m_record.end(), 0);
    struct stat st;
    if (stop >= 0 && cuttable && fstat(m_fd, &st) == 0)
        cutPartialTail(stop, st.st_size);
    // A failed walk returns before the index is touched and leaves it closed, so isOpen is then
    // false.
    return stop >= 0 && m_index->takeEntries(m_path, entries, m_readOnly);
}

// Removes the records of the period by copying the others into a new file that replaces the old
// one. Returns 1 on success, also when no record fell into the period, and 0 on failure. A failure
// before the commit leaves the old file in use.
int XCClwFile::deleteRecords(const XCDateTime& from, const XCDateTime& to) {
    if (!isOpen() || !from.isValid() || !to.isValid() || m_readOnly || m_var313 < 0)
        return 0;
    std::string host;
    if (!widePathToHost(m_path, host))
        return 0;
    const double fromTime = from.toUnixTime();
    const double toTime = to.toUnixTime();

    XCAtomicFile out;
    if (!out.open(host, 0600))
        return 0;
    std::vector<uint8_t> chunk;
    if (!copyFileRange(m_fd, 0, m_headerLength, out, chunk))
        return 0;
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return 0;
    const int64_t fileSize = st.st_size;
    bool removed = false;
    bool cuttable = false;
    const int64_t stop = walkRecords(
        [&](int64_t pos, bool valid, int64_t block) {
            if (valid) {
                const double t = unpackTimestamp(recordDateWord(), m_yearBase);
                // The end is exclusive: deleting 00:00 to 01:00 keeps the record of 01:00, so
                // adjoining periods can be deleted one after the other.
                if (t >= fromTime && t < toTime) {
                    removed = true;
                    return true;
                }
            }
            // Kept, damaged records included: nothing outside the period is lost.
            return copyFileRange(m_fd, pos, m_recordLength + block, out, chunk);
        },
        cuttable);
    m_currentRecord = -1;
    // Also reached when copying a kept record failed, because visit passes that result on and ends
    // the walk.
    if (stop < 0)
        return 0;
    // Bytes behind the last complete record are carried over unchanged as well.
    if (stop < fileSize && !copyFileRange(m_fd, stop, fileSize - stop, out, chunk))
        return 0;
    if (!removed) {
        // No record matched, so the old file and its index stay in place and open.
        out.abandon();
        return 1;
    }
    if (!commitDataRewrite(out, m_path, true))
        return 0;
    // close clears both the path and the loaded layout, so the path is copied first. The opening
    // then checks the index against the shortened file and rebuilds it where it does not fit; if
    // the opening fails, the result is 0 and the file stays closed.
    const XCWString path = m_path;
    const bool readOnly = m_readOnly;
    close();
    return open(path, readOnly);
}
