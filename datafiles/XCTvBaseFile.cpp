#include "datafiles/XCTvBaseFile.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/TvFieldCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/time/XCTimeSpan.h"
#include "model/values/XCValue.h"

XCTvBaseFile::XCTvBaseFile(bool layout) : m_layout(layout) {}

XCTvBaseFile::~XCTvBaseFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int XCTvBaseFile::openFile(const XCWString& path, bool readOnly) {
    closeFile();
    int fd = openFileW(path, readOnly ? O_RDONLY : O_RDWR, readOnly ? 0400 : 0600);
    if (fd < 0)
        return 0;
    m_fd = fd;
    m_readOnly = readOnly;
    m_path = path;
    if (!readHeader()) {
        closeFile();
        return 0;
    }
    return 1;
}

int XCTvBaseFile::closeFile() {
    if (m_fd < 0)
        return 0;
    ::close(m_fd);
    m_fd = -1;
    reset();
    return 1;
}

void XCTvBaseFile::reset() {
    m_fd = -1;
    m_readOnly = false;
    m_path = XCWString();
    m_idBits = 16;
    updateIdMasks();
    m_writerTag = -1;
    m_dirty = false;
    m_buffer.clear();
    m_current = -1;
    m_count = 0;
    m_firstDate = XCDateTime();
    m_lastDate = XCDateTime();
    m_headerLength = 0;
}

void XCTvBaseFile::updateIdMasks() {
    m_sizeMask = (1u << m_idBits) - 1u;
    m_idMask = ~m_sizeMask;
}

bool XCTvBaseFile::setIdBits(int n) {
    if (n < 8 || n > 16 || (m_layout && isFileOpen()))
        return false;
    m_idBits = n;
    updateIdMasks();
    return true;
}

bool XCTvBaseFile::setWriterTag(int32_t tag) {
    if (!m_layout || isFileOpen())
        return false;
    m_writerTag = tag;
    return true;
}

uint32_t XCTvBaseFile::fieldWord(uint32_t id, uint32_t size) const {
    return ((id << m_idBits) & m_idMask) | (size & m_sizeMask);
}

bool XCTvBaseFile::fitsFieldWord(int64_t id, int64_t size) const {
    return id >= 0 && size >= 0 && id <= static_cast<int64_t>(m_idMask >> m_idBits) &&
           size <= static_cast<int64_t>(m_sizeMask);
}

bool XCTvBaseFile::setFieldDouble(int key, int type, double value, StoredNumber* stored) {
    XCValue v;
    v.setDouble(value);
    return setField(key, type, v, stored);
}

void XCTvBaseFile::putHeaderTail(uint8_t* header) const {
    header[5] = static_cast<uint8_t>(m_version >> 16);
    header[6] = static_cast<uint8_t>(m_version >> 8);
    header[7] = static_cast<uint8_t>(m_version);
    writeBe32(&header[8], static_cast<uint32_t>(m_writerTag));
    header[12] = static_cast<uint8_t>(m_idBits);
}

void XCTvBaseFile::takeHeaderTail(const uint8_t* header) {
    m_version = (header[5] << 16) | (header[6] << 8) | header[7];
    m_writerTag = static_cast<int32_t>(readBe32(&header[8]));
    if (header[12] >= 8 && header[12] <= 16) {
        m_idBits = header[12];
        updateIdMasks();
    }
}

bool XCTvBaseFile::getRecordDate(XCDateTime& date) const {
    const size_t at = static_cast<size_t>(dateFieldOffset());
    if (m_buffer.size() < at + 8)
        return false;
    return decodeTvDate(&m_buffer[at], date);
}

int XCTvBaseFile::recordPeriodSeconds() const {
    const size_t at = static_cast<size_t>(periodFieldOffset());
    if (m_buffer.size() < at + 4)
        return -1;
    return static_cast<int32_t>(readBe32(&m_buffer[at]));
}

bool XCTvBaseFile::getRecordStartDate(XCDateTime& date) const {
    if (!getRecordDate(date) || m_buffer.size() < static_cast<size_t>(periodFieldOffset()) + 4)
        return false;
    XCDateTime start(date.toUnixTime() - recordPeriodSeconds());
    if (!start.isValid())
        return false;
    date = start;
    return true;
}

int XCTvBaseFile::searchByDate(int first, int last, const XCDateTime& firstDate, const XCDateTime& lastDate,
                               const XCDateTime& date, int mode, bool strictBounds,
                               const std::function<bool(int, XCDateTime&)>& dateOf) {
    if (first < 0 || last < first || !date.isValid())
        return -1;
    if (date == firstDate)
        return first;
    if (date < firstDate)
        return mode == 1 ? first : -1;
    if (date == lastDate)
        return last;
    if (date > lastDate)
        return mode == 2 ? last : -1;

    int low = first, high = last, probe = -1;
    XCDateTime probeDate, d;
    while (high - low > 1) {
        probe = (low + high) / 2;
        if (!dateOf(probe, probeDate))
            return -1;
        if (probeDate < date)
            low = probe;
        else if (probeDate > date)
            high = probe;
        else
            return probe;
    }
    XCDateTime lowDate = firstDate, highDate = lastDate;
    bool lowRead = dateOf(low, d);
    if (lowRead) {
        lowDate = d;
        if (d == date)
            return low;
    }
    bool highRead = dateOf(high, d);
    if (highRead) {
        highDate = d;
        if (d == date)
            return high;
    }

    switch (mode) {
    case 1:
        if (highDate <= date)
            return strictBounds && !highRead ? -1 : high;
        if (probe >= 0 && probeDate <= date)
            return probe;
        return strictBounds && (!lowRead || lowDate > date) ? -1 : low;
    case 2:
        if (lowDate >= date)
            return strictBounds && !lowRead ? -1 : low;
        if (probe >= 0 && probeDate >= date)
            return probe;
        return strictBounds && (!highRead || highDate < date) ? -1 : high;
    case 3: {
        const double limit = 365.0 * 86400.0;
        const double t = date.toUnixTime();
        int best = -1;
        double bestDistance = limit;
        const struct {
            int index;
            const XCDateTime* when;
        } candidates[] = {{low, &lowDate}, {probe, &probeDate}, {high, &highDate}};
        for (const auto& c : candidates) {
            if (c.index < 0)
                continue;
            double distance = std::fabs(c.when->toUnixTime() - t);
            if (distance < bestDistance) {
                best = c.index;
                bestDistance = distance;
            }
        }
        return best;
    }
    default:
        return -1;
    }
}

int XCTvBaseFile::checkDeleteRange(const XCDateTime& from, const XCDateTime& to) const {
    if (!isFileOpen() || m_readOnly || !from.isValid() || !to.isValid() || to < from)
        return -1;
    if (m_count == 0)
        return 0;
    if (!m_firstDate.isValid() || !m_lastDate.isValid())
        return -1;
    return 1;
}

bool XCTvBaseFile::writeNewFile(const XCWString& path, const std::vector<uint8_t>& header) {
    return createDataFileWithHeader(path, header.data(), header.size(), static_cast<long>(header.size()));
}
