/*
 * Reads, appends to and thins out a data file made of one header and fixed-length records, each
 * optionally followed by an extra block. The header yields the variable codes, their offsets and
 * the scale factors, and an index file beside it maps a record's key to its position. Reads, walks
 * and the value getters and setters all share the one buffer m_record, so whatever loads another
 * record there must reset m_currentRecord. Writing goes newRecord, setRecordValue, then
 * appendRecord. Where index and records disagree, the records win and the index is rebuilt from
 * them.
 */
#include "datafiles/XCStdFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdExtraValue.h"
#include "datafiles/XCStdHeaderVariable.h"
#include "datafiles/XCStdIndexFile.h"
#include "datafiles/XCStdRecordVariable.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/values/XCValue.h"

namespace {

// Bounds the buffer readHeader allocates, since the length is taken from the file before the check
// byte has been tested.
constexpr int kMaxHeaderLength = 16384;

// Packs two identifier ranges into one array: 300 to 499 use slots 0 to 199 and 4000 to 4099 slots
// 200 to 299, so 322 is slot 22 and 4013 slot 213. Anything else has no slot (-1).
int factorSlot(int identifier) {
    if (identifier >= 300 && identifier < 500)
        return identifier - 300;
    if (identifier >= 4000 && identifier < 4100)
        return 200 + identifier - 4000;
    return -1;
}

// Header variables whose value is an exponent of ten. readHeader turns them into factors, and
// scaleFactor answers 1 for an identifier outside this list even when it has a slot.
bool isExponentVariable(int id) {
    return id == 320 || id == 321 || id == 322 || (id >= 393 && id <= 425) || id == 466 || id == 475 ||
           id == 479 || id == 480 || (id >= 493 && id <= 495) || id == 4013 || id == 4014 ||
           (id >= 4023 && id <= 4040) || (id >= 4075 && id <= 4084);
}

bool in(int id, int lo, int hi) {
    return id >= lo && id <= hi;
}
// The identifier in [lo, hi], [lo + 100, hi + 100] or [lo + 200, hi + 200].
bool inTriple(int id, int lo, int hi) {
    return in(id, lo, hi) || in(id, lo + 100, hi + 100) || in(id, lo + 200, hi + 200);
}
// The offset k of the identifier in [base, base + n) for any of the bases.
int offsetIn(int id, int n, std::initializer_list<int> bases) {
    for (int b : bases)
        if (id >= b && id < b + n)
            return id - b;
    return -1;
}

// The top four bits of a code are its type. Types 0 to 5 count as integers here, and toStored
// truncates only for them.
bool isIntegerType(uint16_t code) {
    return (code & 0xF000) <= 0x5000;
}

// A packed key of a Unix time: dates beyond the stamp's range sort after
// every record, dates before it before every record.
uint32_t packKey(double unixTime, int yearBase) {
    double v = packTimestamp(unixTime, yearBase);
    // The negated test also catches a NaN; converting a NaN or an out-of-range double to an
    // integer would be undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

// Clamps to the 32-bit range and drops the fraction: 2.9 gives 2, -5 and NaN give 0.
unsigned toUnsigned(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<unsigned>(v);
}

} // namespace

// How a number differs between the record's bytes and the caller's view. toStored and fromStored
// apply it in opposite directions; kind None leaves the number alone.
struct XCStdFile::ScaleRule {
    enum Kind { None, Factor, Power, Date } kind = None;
    double factor = 1.0;   // Factor: written / factor, read * factor
    double writeMul = 1.0; // Power: written * writeMul, read * readMul
    double readMul = 1.0;
    // Makes fromStored fold results above 1 into the negative range.
    bool powerFactor = false;
};

XCStdFile::XCStdFile(bool) : m_index(new XCStdIndexFile()) {
    resetFactors();
}

XCStdFile::~XCStdFile() {
    close();
}

// ---------------------------------------------------------------- factors

void XCStdFile::setFactor(int identifier, double value) {
    int slot = factorSlot(identifier);
    if (slot >= 0)
        m_factors[slot] = value;
}

// Runs in the constructor and again before a header is applied, so no factor of a file opened
// earlier survives into the next. The zeros for 418 to 425 and 4023 to 4039 stand for a factor the
// header did not give: withFallBack in scaleRuleOf replaces them, which keeps toStored from
// dividing by zero.
void XCStdFile::resetFactors() {
    std::fill(std::begin(m_factors), std::end(m_factors), 1.0);
    setFactor(322, 0.001);
    for (int id = 418; id <= 425; ++id)
        setFactor(id, 0.0);
    setFactor(475, 0.1);
    setFactor(480, 0.001);
    setFactor(493, 0.1);
    setFactor(494, 0.1);
    setFactor(495, 0.01);
    setFactor(4013, 0.01);
    setFactor(4014, 0.01);
    for (int id = 4023; id <= 4039; ++id)
        setFactor(id, 0.0);
    setFactor(4040, 0.1);
    m_selector391 = 0;
}

// An identifier such as 4001 has a slot but is no exponent variable, so its factor is 1.
double XCStdFile::scaleFactor(int identifier) const {
    int slot = factorSlot(identifier);
    return slot >= 0 && isExponentVariable(identifier) ? m_factors[slot] : 1.0;
}

// Tests the ranges from top to bottom and the first match wins, so the order matters where ranges
// overlap: 600 also lies in 501 to 799 but must take factor 320 before that range would give it
// 493. The result depends on the header's factors and on m_selector391, so it holds only until the
// next resetFactors or setFactor.
XCStdFile::ScaleRule XCStdFile::scaleRuleOf(int id) const {
    ScaleRule r;
    auto factor = [&](int f) {
        r.kind = ScaleRule::Factor;
        r.factor = scaleFactor(f);
        return r;
    };
    // Tries the variable's own factor, then 4039, then 1, taking the first that is not zero.
    auto withFallBack = [&](int f) {
        r.kind = ScaleRule::Factor;
        r.factor = scaleFactor(f);
        if (r.factor == 0.0)
            r.factor = scaleFactor(4039);
        if (r.factor == 0.0)
            r.factor = 1.0;
        return r;
    };
    auto power = [&](double w, double rd) {
        r.kind = ScaleRule::Power;
        r.writeMul = w;
        r.readMul = rd;
        return r;
    };
    if (inTriple(id, 0, 7))
        return factor(320);
    if (inTriple(id, 8, 11))
        return factor(321);
    if (inTriple(id, 12, 35))
        return factor(322);
    if (inTriple(id, 36, 43)) {
        r.powerFactor = true;
        return factor(495);
    }
    if (inTriple(id, 44, 44))
        return factor(475);
    if (inTriple(id, 45, 51))
        return factor(322);
    if (inTriple(id, 52, 54))
        return factor(494);
    if (inTriple(id, 55, 55))
        return factor(475);
    if (inTriple(id, 56, 58))
        return factor(320);
    if (inTriple(id, 59, 59))
        return factor(393);
    if (in(id, 63, 80) || in(id, 82, 84) || in(id, 182, 184) || in(id, 282, 284))
        return power(100.0, 0.01);
    if (id == 81)
        return factor(322);
    if (in(id, 97, 99))
        return power(10.0, 0.1);
    if (id == 313) {
        r.kind = ScaleRule::Date;
        return r;
    }
    if (id == 500 || id == 550 || id == 600)
        return factor(320);
    if (id == 650 || id == 700 || id == 750)
        return factor(321);
    if (in(id, 501, 799))
        return factor(493);
    if (in(id, 800, 802))
        return factor(320);
    // Header variable 391 picks the factor here, one reason why the rules are worked out only
    // after the header values have been read.
    if (in(id, 817, 823) || in(id, 897, 900))
        return factor(m_selector391 == 11 ? 321 : 322);
    if (in(id, 825, 840) || in(id, 844, 846) || in(id, 851, 866) || in(id, 870, 872) || in(id, 905, 964))
        return power(100.0, 0.01);
    if (id == 847 || id == 873 || id == 976 || id == 977)
        return power(1000.0, 0.001);
    if (in(id, 848, 850) || in(id, 874, 876) || in(id, 879, 880))
        return factor(494);
    if (in(id, 890, 895) || in(id, 968, 971))
        return factor(322);
    if (in(id, 972, 975))
        return factor(321);
    if (inTriple(id, 1003, 1004))
        return factor(322);
    if (inTriple(id, 1005, 1005))
        return factor(321);
    if (inTriple(id, 1006, 1008))
        return factor(320);
    if (inTriple(id, 1009, 1011))
        return factor(322);
    if (inTriple(id, 1012, 1014))
        return factor(494);
    if (inTriple(id, 1015, 1015))
        return factor(466);
    if (inTriple(id, 1016, 1016))
        return factor(480);
    if (inTriple(id, 1017, 1028))
        return factor(322);
    if (inTriple(id, 1029, 1029))
        return factor(4014);
    if (inTriple(id, 1030, 1037)) {
        r.powerFactor = true;
        return factor(495);
    }
    if (inTriple(id, 1039, 1040))
        return factor(494);
    if (inTriple(id, 1041, 1044))
        return factor(4040);
    if (inTriple(id, 1061, 1063))
        return factor(4013);
    if (inTriple(id, 1064, 1065))
        return factor(4014);
    if (in(id, 1300, 1599))
        return power(10.0, 0.1);
    // The three bases share one set of factors: 1752, 1802 and 1852 all have offset 2 and take
    // factor 396.
    int k = offsetIn(id, 24, {1750, 1800, 1850});
    if (k >= 0)
        return factor(394 + k);
    k = offsetIn(id, 8, {1774, 1824, 1874});
    if (k >= 0)
        return withFallBack(418 + k);
    if (in(id, 1782, 1790) || in(id, 1832, 1840) || in(id, 1882, 1890))
        return factor(479);
    if (id == 1900)
        return factor(320);
    if (id == 1950)
        return factor(321);
    if (in(id, 1901, 1949) || in(id, 1951, 1999))
        return factor(493);
    // The variables repeat in groups of six, the first two on factor 322 and the other four on
    // 321: 2080 and 2081 take 322, 2082 to 2085 take 321, and 2086 starts over.
    k = offsetIn(id, 54, {2080, 2180, 2280});
    if (k >= 0)
        return factor(k % 6 < 2 ? 322 : 321);
    k = offsetIn(id, 10, {2158, 2258, 2358});
    if (k >= 0)
        return factor(4075 + k);
    k = offsetIn(id, 16, {2550, 2600, 2650});
    if (k >= 0)
        return withFallBack(4023 + k);
    if (in(id, 2570, 2593) || in(id, 2620, 2643) || in(id, 2670, 2693))
        return factor(322);
    if (in(id, 2700, 3099))
        return factor(493);
    if (in(id, 3500, 3859))
        return factor(322);
    return r;
}

// Uses the rules prepared by readHeader and works one out only where none is prepared. The index
// is not checked here: callers must have tested it against recordVariableCount.
XCStdFile::ScaleRule XCStdFile::recordRule(int index) const {
    const size_t i = static_cast<size_t>(index);
    return i < m_recordRules.size() ? m_recordRules[i] : scaleRuleOf(m_recordVars[i].code & 0x0FFF);
}

// A date or an unscaled variable gives 1, as does an index out of range.
double XCStdFile::recordScale(int index) const {
    if (index < 0 || index >= recordVariableCount())
        return 1.0;
    const ScaleRule rule = recordRule(index);
    switch (rule.kind) {
    case ScaleRule::Factor:
        return rule.factor;
    case ScaleRule::Power:
        return rule.readMul;
    default:
        return 1.0;
    }
}

// The largest number the variable can hold, seen from the caller: the highest raw value times the
// scale, so a highest raw value of 32767 at factor 0.01 gives 327.67. The answer is 0 where no
// such limit applies: a bad index, a date, or a type for which stdIntegerRange finds no range.
double XCStdFile::recordMaximum(int index) const {
    if (index < 0 || index >= recordVariableCount() || recordRule(index).kind == ScaleRule::Date)
        return 0.0;
    int64_t lowest = 0, highest = 0;
    if (!stdIntegerRange(m_recordVars[static_cast<size_t>(index)].code, lowest, highest))
        return 0.0;
    // Type 8 carries a fraction in thousandths on top of its integer part, so its top lies 0.999
    // above the highest integer.
    const bool thousandths = (m_recordVars[static_cast<size_t>(index)].code & 0xF000) == 0x8000;
    return (static_cast<double>(highest) + (thousandths ? 0.999 : 0.0)) * recordScale(index);
}

// Turns the caller's number into the raw one. With factor 0.1 and an integer type, 23.46 becomes
// 234.6 and is cut to 234, which fromStored gives back as 23.4. Dates return early as packed
// stamps, and variables without a rule pass through unchanged.
double XCStdFile::toStored(int index, double number) const {
    const uint16_t code = m_recordVars[static_cast<size_t>(index)].code;
    const ScaleRule rule = recordRule(index);
    double stored = number;
    switch (rule.kind) {
    case ScaleRule::Date:
        return packTimestamp(number, m_yearBase);
    case ScaleRule::Factor:
        stored = number / rule.factor;
        break;
    case ScaleRule::Power:
        stored = number * rule.writeMul;
        break;
    case ScaleRule::None:
        return number;
    }
    // Stored integers are truncated toward zero, without losing a unit to
    // the error of the division.
    return isIntegerType(code) ? truncateScaled(stored) : stored;
}

// The way back from toStored, applied to the number as decoded from the record.
double XCStdFile::fromStored(int index, double stored) const {
    const ScaleRule rule = recordRule(index);
    switch (rule.kind) {
    case ScaleRule::Date:
        return unpackTimestamp(stored, m_yearBase);
    case ScaleRule::Factor: {
        double v = stored * rule.factor;
        // With factor 0.01 a raw 105 becomes 1.05 and is returned as -0.95, while a raw 100 stays
        // 1.0.
        if (rule.powerFactor && v > 1.0)
            v -= 2.0;
        return v;
    }
    case ScaleRule::Power:
        return stored * rule.readMul;
    case ScaleRule::None:
        break;
    }
    return stored;
}

// ---------------------------------------------------------------- open

int XCStdFile::open(const XCWString& path, bool readOnly) {
    // Releases a file opened earlier, so the same object can be opened again. The result is 1 on
    // success and 0 on failure, and after a failure the object is closed.
    close();
    m_readOnly = readOnly;
    m_fd = readOnly ? openFileW(path, O_RDONLY, 0400) : openFileW(path, O_RDWR, 0600);
    if (m_fd < 0) {
        logMessage(LogErr, L"Could not open STD file '%ls' (error %d)!", path.data(), errno);
        return 0;
    }
    // Has to be set before readHeader, which opens the index by this path.
    m_path = path;
    if (!readHeader(true)) {
        close();
        return 0;
    }
    m_periodRuns.load(path);
    return 1;
}

// Can be called on an object that is already closed; open, the destructor and deleteRecords rely
// on that. It clears m_path too, so a caller that wants to open the file again must copy the path
// first.
void XCStdFile::close() {
    // Whatever was opened is released, also after a failed index rebuild.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    dropReadAhead();
    m_lastReadIndex = -1;
    m_index->close();
    m_headerVars.clear();
    m_recordVars.clear();
    m_recordRules.clear();
    m_record.clear();
    m_rawExtra.clear();
    m_path = XCWString();
    m_name[0] = 0;
    m_version[0] = 0;
    m_period = XCTimeSpan();
    m_periodRuns.clear();
    m_indexRebuilt = false;
    m_currentRecord = -1;
    m_dirty = false;
    m_var313 = m_var474 = m_var362 = m_var343 = m_var976 = m_var342 = -1;
    m_extraSizeVar = -1;
}

// Once the index has been rebuilt, the file counts as open only while that index is open too, so
// an index that closes itself after a failed write ends reading and appending.
bool XCStdFile::isOpen() const {
    return m_fd >= 0 && (!m_indexRebuilt || m_index->isOpen());
}

// Parses the header and, when withIndex is set, brings up the index. The variable lists and
// lengths are built in locals and taken over once everything fits, but the name, version, factors
// and sample count are written as they are read. After a false result the object is therefore a
// mixture, and open closes it.
bool XCStdFile::readHeader(bool withIndex) {
    m_extraSizeVar = -1;
    m_currentRecord = -1;
    m_extraType = 0;
    m_dirty = false;
    if (m_fd < 0)
        return false;

    uint8_t start[20];
    if (!readFullyAt(m_fd, 0, start, sizeof start))
        return false;
    // The version also selects how the check byte is computed, for the header here and for each
    // record later.
    const int fileVersion = readBe16(start + 16);
    const int headerLength = readBe16(start + 18);
    if (fileVersion > 2 || headerLength < kStdMinHeaderLength || headerLength > kMaxHeaderLength)
        return false;
    std::vector<uint8_t> header(static_cast<size_t>(headerLength));
    // The whole header is read again from offset 0, because the check runs over the first 20 bytes
    // as well.
    if (!readFullyAt(m_fd, 0, header.data(), header.size()) ||
        !checkSumByte(header.data(), header.size(), fileVersion))
        return false;
    std::memcpy(m_name, &header[0], 10);
    m_name[10] = 0;
    std::memcpy(m_version, &header[10], 6);
    m_version[6] = 0;
    const int recordLength = readBe16(&header[20]);
    // One byte of the record is its check byte, so a length of 1 leaves no room for data.
    if (recordLength <= 1)
        return false;

    // Files with these version marks store twice the number of variables in both counts: a stored
    // 24 means 12 codes.
    const bool doubled = (m_version[0] == 'V' && m_version[1] == 'K') ||
                         (std::strlen(m_version) >= 4 && m_version[2] == 'C' && m_version[3] == 'L');
    // Everything the header describes must lie before its check byte.
    const size_t end = static_cast<size_t>(headerLength) - 1;
    size_t pos = 22;
    size_t h = readBe16(&header[pos]);
    if (doubled)
        h /= 2;
    pos += 2;
    // The extra 2 bytes are the count of record variables, which follows the header codes and is
    // read next.
    if (pos + 2 * h + 2 > end)
        return false;
    std::vector<XCStdHeaderVariable> headerVars;
    for (size_t i = 0; i < h; ++i, pos += 2) {
        uint16_t code = readBe16(&header[pos]);
        // In these files a header variable of type 5 is handled as type 4.
        if (doubled && (code & 0xF000) == 0x5000)
            code = static_cast<uint16_t>((code & 0x0FFF) | 0x4000);
        headerVars.emplace_back(code);
    }
    size_t r = readBe16(&header[pos]);
    if (doubled)
        r /= 2;
    pos += 2;
    if (pos + 2 * r > end)
        return false;
    std::vector<XCStdRecordVariable> recordVars;
    for (size_t i = 0; i < r; ++i, pos += 2)
        recordVars.emplace_back(readBe16(&header[pos]), 0);

    // Must come before the loop, whose header values overwrite these defaults.
    resetFactors();
    m_sampleCount = 0;
    int yearBase = 0;
    double periodSeconds = 0.0;
    int extraType = 0;
    // The values follow both code lists, in the order of the header codes and without gaps, so
    // each one's place is known only after the sizes of those before it.
    for (XCStdHeaderVariable& hv : headerVars) {
        size_t size = static_cast<size_t>(stdCodeSize(hv.code, 0));
        if (pos + size > end)
            return false;
        hv.decode(&header[pos]);
        pos += size;
        // A header variable that does not decode to a number counts as 0 here.
        const double v = hv.value().getType() == XCValue::TypeDouble ? hv.value().getDouble() : 0.0;
        const int id = hv.code & 0x0FFF;
        if (id == 300) {
            int n = static_cast<int>(stdTruncate(v));
            // Two-digit and offset years are widened: 5 gives 2005, 79 gives 2079, 92 gives 1992
            // and 104 gives 2004. From 200 on the number is taken as the year itself.
            yearBase = n <= 79 ? 2000 + n : (n < 200 ? 1900 + n : n);
        } else if (id == 310) {
            periodSeconds = v;
        } else if (id == 322) {
            // This exponent is counted from a thousandth: 0 gives 0.001, the same as the default,
            // and 3 gives 1.
            setFactor(id, std::pow(10.0, v - 3.0));
        } else if (isExponentVariable(id)) {
            setFactor(id, std::pow(10.0, v));
        } else if (id == 426) {
            m_sampleCount = toUnsigned(v);
        } else if (id == 489) {
            extraType = static_cast<int>(stdTruncate(v));
        } else if (id == 391) {
            m_selector391 = static_cast<int>(stdTruncate(v));
        }
    }
    // Reached when the header has no variable 300, which leaves yearBase at 0.
    if (yearBase < 1)
        yearBase = 1992;

    int64_t offset = 0;
    // Record variables lie back to back, so sizes of 4, 2 and 2 bytes give offsets 0, 4 and 6. The
    // size of a series depends on m_sampleCount, which the header loop has just set.
    for (XCStdRecordVariable& rv : recordVars) {
        rv.offset = static_cast<int>(offset);
        offset += stdCodeSize(rv.code, m_sampleCount);
    }
    // The variables must leave room for the check byte.
    if (offset > recordLength - 1)
        return false;

    m_fileVersion = fileVersion;
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    m_headerVars = std::move(headerVars);
    m_recordVars = std::move(recordVars);
    // The rules depend only on the identifiers and the header's factors,
    // which are all known now: worked out once here, not on every value.
    m_recordRules.clear();
    for (const XCStdRecordVariable& rv : m_recordVars)
        m_recordRules.push_back(scaleRuleOf(rv.code & 0x0FFF));
    m_yearBase = yearBase;
    m_period = XCTimeSpan(0, 0, 0, static_cast<int32_t>(stdTruncate(periodSeconds)), 0, 0);
    m_extraType = extraType;
    // Without a kind in variable 489 no extra blocks are expected: variable 896 is then an
    // ordinary value and records follow each other directly.
    if (m_extraType != 0)
        for (size_t i = 0; i < m_recordVars.size(); ++i)
            if ((m_recordVars[i].code & 0x0FFF) == 896)
                m_extraSizeVar = static_cast<int>(i);
    m_record.assign(static_cast<size_t>(recordLength), 0);
    // These positions are looked up once, as recordKey and getRecordDate need them for each
    // record; -1 means the file has no such variable.
    m_var313 = findRecordVariable(313);
    m_var474 = findRecordVariable(474);
    m_var362 = findRecordVariable(362);
    m_var343 = findRecordVariable(343);
    m_var976 = findRecordVariable(976);
    m_var342 = findRecordVariable(342);
    m_index->setYearBase(m_yearBase);

    if (!withIndex)
        return true;
    if (!m_readOnly)
        removeStaleRewrites(m_path);
    // An index that opens but fails the comparison falls through to the rebuild, just like one
    // that cannot be opened.
    if (m_index->open(m_path, m_readOnly)) {
        if (indexDescribesRecords()) {
            // The writer before may have died with entries only in the page
            // cache: they are made durable before any append is added, so
            // that a crash never puts more than the interval at risk.
            if (!m_readOnly && !m_index->sync())
                logMessage(LogErr, L"Could not sync the index of STD file '%ls' (error %d)!", m_path.data(),
                           errno);
            return true;
        }
        logMessage(LogWarning, L"Index of STD file '%ls' does not match its records: rebuilt", m_path.data());
    }
    m_indexRebuilt = rebuildIndex();
    return m_indexRebuilt;
}

// Steps from the end of the header over each whole record with its extra block and calls visit
// with the position, whether the check byte held, and the extra size. During the call m_record
// holds that record, so visitors can use recordKey. The result is where the walk stopped, or -1
// when the file size cannot be read or visit returned false. With a 500-byte header, 100-byte
// records without extra blocks and a 750-byte file, it visits 500 and 600 and stops at 700 with
// cuttable set.
int64_t XCStdFile::walkWholeRecords(const std::function<bool(int64_t, bool, uint32_t)>& visit,
                                    bool& cuttable) {
    cuttable = false;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    const int64_t size = st.st_size;
    int64_t pos = m_headerLength;
    while (pos + m_recordLength <= size) {
        uint32_t extraSize = 0;
        const bool valid = readRecordAt(pos, extraSize, false);
        // A damaged record's size word still says how far the next record
        // lies.
        if (!valid)
            extraSize = m_extraSizeVar >= 0 ? toUnsigned(getRecordDouble(m_extraSizeVar)) : 0;
        if (pos + m_recordLength + static_cast<int64_t>(extraSize) > size) {
            // Only a valid record's size can be trusted to end the file: a
            // damaged one may hide whole records behind it.
            cuttable = valid;
            return pos;
        }
        if (!visit(pos, valid, extraSize))
            return -1;
        pos += m_recordLength + static_cast<int64_t>(extraSize);
    }
    // Fewer bytes than one record are left, which can only be an unfinished append; at the exact
    // end there is nothing to cut.
    cuttable = pos < size;
    return pos;
}

// The position just past the record that entry i names, its extra block included, or -1 when that
// record is missing, damaged or has another key. The tests must keep their order: readRecordAt
// loads m_record, from which recordKey then takes the key to compare. The record loaded before is
// lost.
int64_t XCStdFile::indexedRecordEnd(int i) {
    XCStdIndexFile::Entry e;
    struct stat st;
    uint32_t extraSize = 0;
    uint32_t key[3];
    if (!m_index->readEntry(i, e) || fstat(m_fd, &st) != 0 ||
        static_cast<int64_t>(e.position) + m_recordLength > st.st_size ||
        e.position < static_cast<uint32_t>(m_headerLength) || !readRecordAt(e.position, extraSize, false) ||
        !recordKey(key) || XCStdIndexFile::compare(e, key[0], key[1], key[2]) != 0)
        return -1;
    const int64_t end = static_cast<int64_t>(e.position) + m_recordLength + extraSize;
    return end <= st.st_size ? end : -1;
}

// Decides whether the index as found can be used. It must not hold more entries than the file has
// room for, its latest entries must match their records, and nothing but an unfinished record may
// follow the last indexed one. When all that holds, such a remainder is cut off; a false result
// makes readHeader rebuild the index.
bool XCStdFile::indexDescribesRecords() {
    // A file without a record date has no keys to index or check.
    if (m_var313 < 0)
        return true;
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    const int64_t size = st.st_size;
    const int count = m_index->count();
    // The checks below load other records into m_record, so it no longer holds a current one.
    m_currentRecord = -1;
    // Each record takes at least m_recordLength bytes, so 10 entries of 100-byte records need 1000
    // bytes after the header.
    if (static_cast<int64_t>(count) * m_recordLength > size - m_headerLength)
        return false;
    // The writer syncs its index only every kSyncInterval appends (the data
    // file at every one): each entry written since may be lost or damaged
    // by a crash, so every one of the last kSyncInterval must name its record.
    for (int i = count > XCStdIndexFile::kSyncInterval ? count - XCStdIndexFile::kSyncInterval : 0; i < count;
         ++i)
        if (indexedRecordEnd(i) < 0)
            return false;
    const int64_t end = endOfIndexedRecords(
        count, m_headerLength, size, [this](int i) { return indexedRecordEnd(i); },
        [this](int i, uint32_t& position) {
            XCStdIndexFile::Entry e;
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
    bool cuttable = false;
    bool wholeFollows = false;
    uint32_t extraSize = 0;
    if (end + m_recordLength <= size) {
        const bool valid = readRecordAt(end, extraSize, false);
        // A damaged record here counts as whole, since its size word cannot prove that nothing
        // follows it. The index is then refused and the rebuild walks on behind it.
        wholeFollows = !valid || end + m_recordLength + static_cast<int64_t>(extraSize) <= size;
        cuttable = valid && !wholeFollows;
    } else {
        cuttable = true;
    }
    if (wholeFollows || !cuttable)
        return false;
    cutPartialTail(end, size);
    return true;
}

// A read-only opening leaves the remainder in the file and merely does not count it as a record.
void XCStdFile::cutPartialTail(int64_t at, int64_t fileSize) {
    if (!m_readOnly)
        cutRecordCutShort(m_fd, at, fileSize, L"STD", m_path);
}

// ---------------------------------------------------------------- metadata

const XCDateTime& XCStdFile::firstRecordDate() {
    return m_index->firstRecordDate(m_yearBase);
}
const XCDateTime& XCStdFile::lastRecordDate() {
    return m_index->lastRecordDate(m_yearBase);
}
int XCStdFile::recordCount() {
    return m_index->count();
}
int XCStdFile::headerVariableCount() const {
    return static_cast<int>(m_headerVars.size());
}
int XCStdFile::recordVariableCount() const {
    return static_cast<int>(m_recordVars.size());
}

uint16_t XCStdFile::headerVariableCode(int i) const {
    return i >= 0 && i < headerVariableCount() ? m_headerVars[static_cast<size_t>(i)].code : 0;
}

void XCStdFile::getHeaderValue(int i, XCValue& value) const {
    if (i >= 0 && i < headerVariableCount())
        m_headerVars[static_cast<size_t>(i)].getValue(value);
    else
        value.clear();
}

uint16_t XCStdFile::recordVariableCode(int i) const {
    return i >= 0 && i < recordVariableCount() ? m_recordVars[static_cast<size_t>(i)].code : 0;
}

int XCStdFile::findRecordVariable(int identifier) const {
    for (size_t i = 0; i < m_recordVars.size(); ++i)
        if ((m_recordVars[i].code & 0x0FFF) == identifier)
            return static_cast<int>(i);
    return -1;
}

int XCStdFile::findHeaderVariable(int identifier) const {
    for (size_t i = 0; i < m_headerVars.size(); ++i)
        if ((m_headerVars[i].code & 0x0FFF) == identifier)
            return static_cast<int>(i);
    return -1;
}

// Sample series have type 14 and carry their number in the low eight bits, so code 0xE103 is found
// for n = 3. The bits between are ignored.
int XCStdFile::findSampleVariable(int n) const {
    for (size_t i = 0; i < m_recordVars.size(); ++i)
        if ((m_recordVars[i].code & 0xF000) == 0xE000 && (m_recordVars[i].code & 0xFF) == n)
            return static_cast<int>(i);
    return -1;
}

// The buffer must have room for the whole header length. The result is the number of bytes copied,
// smaller than that when the file ends early or a read fails.
int XCStdFile::readHeaderBytes(uint8_t* buffer) {
    if (!buffer || m_fd < 0)
        return 0;
    int done = 0;
    while (done < m_headerLength) {
        ssize_t n = pread(m_fd, buffer + done, static_cast<size_t>(m_headerLength - done), done);
        // A read interrupted by a signal is repeated, not taken as the end.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

bool XCStdFile::backupFile(const XCWString& path) {
    return backupDataFile(path);
}

// ---------------------------------------------------------------- values

bool XCStdFile::newRecord() {
    // Only a writer may start a record.
    if (m_readOnly)
        return false;
    std::fill(m_record.begin(), m_record.end(), 0);
    m_extra.reset();
    // An appendRecord straight after this has nothing to write and returns true; the first
    // setRecordValue changes that.
    m_dirty = false;
    m_currentRecord = -1;
    return true;
}

// Encodes a value into m_record only; nothing reaches the file before appendRecord. An index out
// of range changes nothing and is reported as Fits.
StoredNumber XCStdFile::setRecordValue(int index, const XCValue& value) {
    if (index < 0 || index >= recordVariableCount())
        return StoredNumber::Fits;
    const XCStdRecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    StoredNumber stored = StoredNumber::Fits;
    // Texts and series go to the encoder as they are; every other value is taken as a number and
    // scaled first.
    if (value.getType() == XCValue::TypeWString || value.getType() == XCValue::TypeComplex) {
        stored = encodeStdValue(rv.code, &m_record[static_cast<size_t>(rv.offset)], value, m_sampleCount);
    } else {
        XCValue number;
        number.setDouble(toStored(index, value.getDouble()));
        stored = encodeStdValue(rv.code, &m_record[static_cast<size_t>(rv.offset)], number, m_sampleCount);
    }
    // Besides arming appendRecord, this makes readRecord load the current index again, so edits to
    // a record that was read do not pass for its stored content.
    m_dirty = true;
    return stored;
}

StoredNumber XCStdFile::setRecordDouble(int index, double value) {
    XCValue v;
    v.setDouble(value);
    return setRecordValue(index, v);
}

void XCStdFile::getRecordValue(int index, XCValue& value) const {
    // With a bad index the caller's value keeps whatever it held.
    if (index < 0 || index >= recordVariableCount())
        return;
    const XCStdRecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    bool decoded = decodeStdValue(rv.code, &m_record[static_cast<size_t>(rv.offset)], value, m_sampleCount);
    // Types 14 and 15 are series and texts, to which no scale applies.
    if ((rv.code & 0xF000) >= 0xE000)
        return;
    // A number that cannot be decoded is treated as a raw 0, which still passes through the
    // variable's rule.
    value.setDouble(fromStored(index, decoded ? value.getDouble() : 0.0));
}

double XCStdFile::getRecordDouble(int index) const {
    // getRecordValue's number without building a value: the history reads
    // call this for every cell.
    if (index < 0 || index >= recordVariableCount())
        return 0.0;
    const XCStdRecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    if ((rv.code & 0xF000) >= 0xE000)
        return 0.0; // a series or a text
    double number = 0.0;
    if (!decodeStdNumber(rv.code, &m_record[static_cast<size_t>(rv.offset)], number))
        number = 0.0;
    return fromStored(index, number);
}

// Takes the raw integer where the type allows it and the decoded double otherwise, then scales and
// truncates: a raw 157 at factor 0.1 gives 15.
int64_t XCStdFile::getRecordInteger(int index) const {
    if (index < 0 || index >= recordVariableCount())
        return 0;
    const XCStdRecordVariable& rv = m_recordVars[static_cast<size_t>(index)];
    int64_t integer = 0;
    if (decodeStdInteger(rv.code, &m_record[static_cast<size_t>(rv.offset)], integer))
        return stdTruncate(fromStored(index, static_cast<double>(integer)));
    return stdTruncate(getRecordDouble(index));
}

// Takes the part of the record time below a second from the first source the file has: variable
// 474, then 976, then 362 divided by a fifth of 343. With 362 at 10 and 343 at 250 the last way
// gives 10 / 50 * 1000 = 200. Without any source it is 0.
unsigned XCStdFile::recordMilliseconds() const {
    if (m_var474 >= 0)
        return toUnsigned(getRecordDouble(m_var474));
    if (m_var976 >= 0)
        return toUnsigned(getRecordDouble(m_var976));
    if (m_var362 >= 0 && m_var343 >= 0) {
        double d = getRecordDouble(m_var343);
        // Guards the division below.
        if (d == 0.0)
            return 0;
        return toUnsigned(getRecordDouble(m_var362) / (d / 5.0) * 1000.0);
    }
    return 0;
}

// Takes bits 12 to 15 of variable 342 and adds one, so 0x2000 gives 3. The results 1 to 16 stay
// apart from 0, which is used for files without that variable.
unsigned XCStdFile::recordSubKey() const {
    if (m_var342 < 0)
        return 0;
    return ((toUnsigned(getRecordDouble(m_var342)) >> 12) & 0xF) + 1;
}

// The result tells only that the file has a record date. The date itself may still be invalid, in
// which case the milliseconds are not added.
bool XCStdFile::getRecordDate(XCDateTime& date) const {
    if (m_var313 < 0) {
        date = XCDateTime();
        return false;
    }
    date = XCDateTime(getRecordDouble(m_var313));
    unsigned ms = recordMilliseconds();
    if (date.isValid() && ms)
        date += XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(ms), 0);
    return true;
}

// Builds the key of whatever m_record holds, so a record must have been loaded or filled in
// before. Its three parts are compared in turn: date, microseconds, sub key.
bool XCStdFile::recordKey(uint32_t key[3]) const {
    if (m_var313 < 0)
        return false;
    // The date is used as the packed number it is stored as, which is why findRecord packs the
    // date it looks for with the same year base.
    key[0] = readBe32(m_record.data() + m_recordVars[static_cast<size_t>(m_var313)].offset);
    key[1] = recordMilliseconds() * 1000u;
    key[2] = recordSubKey();
    return true;
}

// Keeps a copy, so the caller goes on owning its object. The block set before is dropped in any
// case, also when the new one is refused.
void XCStdFile::setExtraValues(const XCStdExtraValue* extra) {
    m_extra.reset();
    if (!extra) {
        logMessage(LogErr, L"Extra values not set (nullptr received) in XCStdFile '%ls'!", m_path.data());
        return;
    }
    int type = extra->type();
    if (type < XCStdExtraValue::TypeVoltage || type > XCStdExtraValue::TypeWaveFormX3) {
        logMessage(LogErr, L"Extra values not set (wrong type of ptr received = %d) in XCStdFile '%ls'!",
                   type, m_path.data());
        return;
    }
    m_extra.reset(extra->clone());
}

// ---------------------------------------------------------------- records

bool XCStdFile::appendRecord() {
    // Nothing was set since the last newRecord, read or append, so there is nothing to write, and
    // that counts as success.
    if (!m_dirty)
        return true;
    if (m_readOnly || m_var313 < 0 || !isOpen())
        return false;

    int n = 0;
    if (m_extraSizeVar >= 0) {
        n = m_extra ? m_extra->encodedSize() : 0;
        // The size belongs to the record and tells readers where the next one starts, so it must
        // be set before the check byte is computed. Without a block it is 0.
        setRecordDouble(m_extraSizeVar, n);
    }
    uint32_t key[3];
    recordKey(key);
    // A key already in the index is refused before anything is written.
    if (m_index->containsKey(key[0], key[1], key[2]) != 0)
        return false;

    // Must follow the last change to m_record, since a later one would make the record fail its
    // check on reading.
    writeSumByte(m_record.data(), m_record.size(), m_fileVersion);
    std::vector<uint8_t> bytes(m_record);
    if (n > 0) {
        bytes.resize(m_record.size() + static_cast<size_t>(n));
        // The owning file is passed along because the wave form block scales its numbers by this
        // file's factors.
        if (!m_extra->encode(&bytes[m_record.size()], n, this))
            return false;
    }
    // Also moves the file position to the end, where writeFully continues. Index entries hold
    // 32-bit positions, so a record that would start beyond 4294967295 is refused.
    const off_t end = lseek(m_fd, 0, SEEK_END);
    if (end < 0 || static_cast<uint64_t>(end) > 0xFFFFFFFFu)
        return false;
    // The record goes out first and its index entry after it, so the index
    // never names a record that is not there; a failure of either cuts the
    // data file back to its old end.
    if (!XCAtomicFile::writeFully(m_fd, bytes.data(), bytes.size()) ||
        !m_index->addEntry(key[0], key[1], key[2], static_cast<uint32_t>(end), false)) {
        if (ftruncate(m_fd, end) != 0)
            logMessage(LogErr, L"Could not cut STD file '%ls' back after a failed append (error %d)!",
                       m_path.data(), errno);
        return false;
    }
    // Acknowledged only once the record is on disk. Its index entry is made
    // durable with every kSyncInterval-th append only: after a crash the
    // opening checks the entries written since against their records and
    // finds a record that follows the last entry, and rebuilds the index
    // from the records when either fails, so a lost entry loses no record.
    // A record left behind by a failed sync is one the caller was not told
    // of, as after a crash.
    if (!syncDataFile(m_fd) || !m_index->syncWhenDue(XCStdIndexFile::kSyncInterval)) {
        logMessage(LogErr, L"Could not sync STD file '%ls' after an append (error %d)!", m_path.data(),
                   errno);
        return false;
    }
    m_dirty = false;
    return true;
}

// Copies the record at this position into m_record from a block kept in memory, reading a new
// block only when the record does not lie wholly inside the old one. With a block kept from
// position 1000 on, a 200-byte record at 1200 costs no read as long as at least 400 bytes are
// kept.
bool XCStdFile::readAheadInto(int64_t position) {
    const int64_t length = static_cast<int64_t>(m_record.size());
    if (m_readAheadStart >= 0 && position >= m_readAheadStart &&
        position + length <= m_readAheadStart + static_cast<int64_t>(m_readAheadSize)) {
        std::memcpy(m_record.data(), m_readAhead.data() + (position - m_readAheadStart), m_record.size());
        return true;
    }
    // The old block is given up before its buffer is overwritten, so a read that fails leaves none
    // that could be taken for valid.
    m_readAheadStart = -1;
    m_readAheadSize = 0;
    if (m_readAhead.size() < kReadAheadBytes)
        m_readAhead.resize(kReadAheadBytes);
    size_t got = 0;
    while (got < m_readAhead.size()) {
        const ssize_t n = pread(m_fd, m_readAhead.data() + got, m_readAhead.size() - got,
                                static_cast<off_t>(position + static_cast<int64_t>(got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Near the end of the file a short block is normal and is kept, as long as it covers the
    // record asked for.
    if (static_cast<int64_t>(got) < length)
        return false;
    m_readAheadStart = position;
    m_readAheadSize = got;
    std::memcpy(m_record.data(), m_readAhead.data(), m_record.size());
    return true;
}

void XCStdFile::dropReadAhead() {
    m_readAheadStart = -1;
    m_readAheadSize = 0;
}

// Loads the record at a position into m_record and tests its check byte; extraSize stays 0 unless
// both succeed. The buffer may be overwritten even on failure, and walkWholeRecords uses this to
// read the size word of a damaged record. Neither m_currentRecord nor the index is touched, so
// that is left to the caller.
bool XCStdFile::readRecordAt(int64_t position, uint32_t& extraSize, bool walking) {
    extraSize = 0;
    // A read-only file read record after record (a history walk) reads
    // ahead: one read then serves the records that follow. Any other read
    // goes to the file itself. Bytes kept from an earlier read that do not
    // check (a record that was still being written then) are read once more
    // from the file.
    if (!walking)
        dropReadAhead();
    // A record larger than a quarter of the block would get fewer than four records out of one
    // read, so it is read directly.
    if (walking && m_readOnly && m_record.size() <= kReadAheadBytes / 4) {
        if (!readAheadInto(position))
            return false;
        if (!checkSumByte(m_record.data(), m_record.size(), m_fileVersion)) {
            dropReadAhead();
            if (!readFullyAt(m_fd, position, m_record.data(), m_record.size()) ||
                !checkSumByte(m_record.data(), m_record.size(), m_fileVersion))
                return false;
        }
    } else if (!readFullyAt(m_fd, position, m_record.data(), m_record.size()) ||
               !checkSumByte(m_record.data(), m_record.size(), m_fileVersion)) {
        return false;
    }
    if (m_extraSizeVar >= 0)
        extraSize = toUnsigned(getRecordDouble(m_extraSizeVar));
    return true;
}

// Makes record index the current one, with its extra block if there is one. When the entry and the
// record disagree, the index is rebuilt and the read tried once more; that second call passes
// retry as false, so a lasting mismatch ends in false and not in endless recursion. After a
// rebuild the same index may name a different record.
bool XCStdFile::readRecord(int index, bool retry) {
    if (!isOpen() || index < 0 || index >= recordCount())
        return false;
    // The record is still in m_record and was not edited, so no read is needed.
    if (index == m_currentRecord && !m_dirty)
        return true;
    const int64_t position = m_index->readEntry(index);
    if (position < 0)
        return false;
    m_extra.reset();
    m_rawExtra.clear();
    // Reset before the buffer is overwritten, so after a failure no index passes for the loaded
    // record.
    m_currentRecord = -1;
    m_dirty = false;

    uint32_t extraSize = 0;
    XCStdIndexFile::Entry entry;
    uint32_t key[3];
    // A record whose key is not its entry's belongs to another index: it is
    // rebuilt like one naming a damaged record.
    const bool walking = m_lastReadIndex >= 0 && index == m_lastReadIndex + 1;
    // Set again only on success, so the read after a failed one does not count as part of a walk.
    m_lastReadIndex = -1;
    if (!readRecordAt(position, extraSize, walking) || !m_index->readEntry(index, entry) || !recordKey(key) ||
        XCStdIndexFile::compare(entry, key[0], key[1], key[2]) != 0) {
        if (!retry)
            return false;
        if (!rebuildIndex())
            return false;
        return readRecord(index, false);
    }
    if (extraSize > 0) {
        // A kind without a class gives null, and the block is then skipped.
        std::unique_ptr<XCStdExtraValue> extra(XCStdExtraValue::create(m_extraType));
        struct stat st;
        const int64_t blockStart = position + m_recordLength;
        // A block that runs past the end of the file or does not decode is left out, and the
        // record itself still counts as read.
        if (extra && fstat(m_fd, &st) == 0 && blockStart + extraSize <= st.st_size) {
            m_rawExtra.resize(extraSize);
            if (readFullyAt(m_fd, blockStart, m_rawExtra.data(), extraSize) &&
                extra->decode(m_rawExtra.data(), static_cast<int>(extraSize), this))
                m_extra = std::move(extra);
            else
                m_rawExtra.clear();
        }
    }
    m_currentRecord = index;
    m_lastReadIndex = index;
    return true;
}

int XCStdFile::findRecord(const XCDateTime& date, int mode) {
    return findRecord(date, 0, mode);
}

// Gives -2 when the file has no record date, which keeps that case apart from the -1 for no match.
int XCStdFile::findRecord(const XCDateTime& date, unsigned subKey, int mode) {
    if (m_var313 < 0)
        return -2;
    // Such a date lies before anything the packed stamp can express, so the index is not asked:
    // the answer is the first record, or -1 in an empty file.
    if (date.getYear() < m_yearBase)
        return recordCount() > 0 ? 0 : -1;
    return m_index->findEntry(packKey(date.toUnixTime(), m_yearBase),
                              static_cast<uint32_t>(date.getMicroseconds()), subKey, mode);
}

// Makes a new index from the records alone, in one walk over the data file. It closes the index
// first and reuses m_record, so afterwards there is no current record and entry numbers obtained
// earlier may no longer hold. Without a record date there are no keys, and it fails.
bool XCStdFile::rebuildIndex() {
    m_lastReadIndex = -1;
    dropReadAhead();
    m_index->close();
    if (m_fd < 0 || m_var313 < 0)
        return false;
    using Entry = XCStdIndexFile::Entry;
    std::vector<Entry> entries;
    bool cuttable = false;
    const int64_t stop = walkWholeRecords(
        [&](int64_t pos, bool valid, uint32_t) {
            // A damaged record gets no entry.
            if (!valid || pos > 0xFFFFFFFFll)
                return true;
            Entry e;
            uint32_t key[3];
            recordKey(key);
            e.date = key[0];
            e.micros = key[1];
            e.subKey = key[2];
            e.position = static_cast<uint32_t>(pos);
            // Finds the place that keeps the list in ascending key order, which the index needs
            // for its searches. Records already in order land at the end, so inserting moves
            // nothing.
            auto at = std::lower_bound(entries.begin(), entries.end(), e, [](const Entry& a, const Entry& b) {
                return XCStdIndexFile::compare(a, b.date, b.micros, b.subKey) < 0;
            });
            // Of two records with one key the later in the file is the one
            // an append acknowledged: an earlier copy can only be a record
            // whose entry a crash kept from being written.
            if (at != entries.end() && XCStdIndexFile::compare(*at, e.date, e.micros, e.subKey) == 0)
                *at = e;
            else
                entries.insert(at, e);
            return true;
        },
        cuttable);
    m_currentRecord = -1;
    if (stop < 0)
        return false;
    struct stat st;
    // The unfinished record is cut before the entries are taken over, so the next append starts
    // right behind the last whole record.
    if (cuttable && fstat(m_fd, &st) == 0)
        cutPartialTail(stop, st.st_size);
    return m_index->takeEntries(m_path, entries, m_readOnly);
}

// Removes the records from `from` up to but not including `to`, by copying everything else into a
// new file that then replaces the old one. For 10:00 to 11:00 a record at 10:00:00 goes and one at
// 11:00:00 stays. The result is 1 on success, also when no record was in the period, and 0 on
// failure.
int XCStdFile::deleteRecords(const XCDateTime& from, const XCDateTime& to) {
    if (!isOpen() || m_readOnly || !from.isValid() || !to.isValid() || m_var313 < 0)
        return 0;
    std::string host;
    if (!widePathToHost(m_path, host))
        return 0;
    const uint64_t fromSeconds = from.toUnixSeconds();
    const uint64_t toSeconds = to.toUnixSeconds();
    // Compares seconds first and microseconds only when the seconds are equal.
    auto before = [](uint64_t s1, uint32_t u1, uint64_t s2, uint32_t u2) {
        return s1 < s2 || (s1 == s2 && u1 < u2);
    };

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
    int64_t stop = walkWholeRecords(
        [&](int64_t pos, bool valid, uint32_t extraSize) {
            if (valid) {
                uint32_t key[3];
                recordKey(key);
                const double unixTime = unpackTimestamp(key[0], m_yearBase);
                const uint64_t seconds = unixTime > 0.0 ? static_cast<uint64_t>(unixTime) : 0;
                if (!before(seconds, key[1], fromSeconds, static_cast<uint32_t>(from.getMicroseconds())) &&
                    before(seconds, key[1], toSeconds, static_cast<uint32_t>(to.getMicroseconds()))) {
                    // Returning true without copying is what drops the record; the walk then goes
                    // on with the next one.
                    removed = true;
                    return true;
                }
            }
            // Kept, damaged records included: nothing outside the period is lost.
            return copyFileRange(m_fd, pos, m_recordLength + static_cast<int64_t>(extraSize), out, chunk);
        },
        cuttable);
    // The walk has left another record in m_record.
    m_currentRecord = -1;
    if (stop < 0)
        return 0;
    // Bytes behind the last whole record are carried over unchanged, so the decision about them
    // stays with the next opening.
    if (stop < fileSize && !copyFileRange(m_fd, stop, fileSize - stop, out, chunk))
        return 0;
    // With nothing to remove, the copy is thrown away and the original file and its index stay as
    // they are.
    if (!removed) {
        out.abandon();
        return 1;
    }
    if (!commitDataRewrite(out, m_path, true))
        return 0;
    // close clears the path, so it is copied first. The descriptor, the index and the kept
    // positions all belong to the old content, and opening again checks the index against the new
    // records and rebuilds it if they differ.
    const XCWString path = m_path;
    const bool readOnly = m_readOnly;
    close();
    return open(path, readOnly);
}
