#include "datafiles/StdFileLayout.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"

namespace {

void copyField(uint8_t* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (!text)
        return;
    size_t n = std::strlen(text);
    std::memcpy(field, text, n < size ? n : size);
}

} // namespace

StdFileLayout::StdFileLayout(const char* layoutName, const char* layoutVersion, bool withDate) {
    copyField(name, sizeof name, layoutName);
    copyField(version, sizeof version, layoutVersion);
    if (withDate) {
        addHeaderDouble(0, 300, 2000.0);
        addRecordVariable(0, 313);
    }
}

void StdFileLayout::addHeaderVariable(int typeIndex, int identifier, const XCValue& value) {
    uint16_t code = static_cast<uint16_t>((identifier & 0x0FFF) | stdHeaderTypeCodeBits(typeIndex));
    headerVariables.emplace_back(code, value);
}

void StdFileLayout::addHeaderDouble(int typeIndex, int identifier, double value) {
    XCValue v;
    v.setDouble(value);
    addHeaderVariable(typeIndex, identifier, v);
}

void StdFileLayout::addRecordVariable(int typeIndex, int identifier) {
    recordCodes.push_back(static_cast<uint16_t>((identifier & 0x0FFF) | stdTypeCodeBits(typeIndex)));
}

std::vector<uint8_t> StdFileLayout::buildHeader() const {
    unsigned samples = 0;
    for (const auto& hv : headerVariables)
        if ((hv.first & 0x0FFF) == 426)
            samples = static_cast<unsigned>(stdTruncate(hv.second.getDouble()));

    size_t valuesSize = 0;
    for (const auto& hv : headerVariables)
        valuesSize += static_cast<size_t>(stdCodeSize(hv.first, samples));
    const size_t h = headerVariables.size();
    const size_t r = recordCodes.size();
    std::vector<uint8_t> buf(26 + 2 * h + 2 * r + valuesSize + 2, 0);

    std::memcpy(&buf[0], name, 10);
    std::memcpy(&buf[10], version, 6);
    size_t recordSize = 0;
    for (uint16_t code : recordCodes)
        recordSize += static_cast<size_t>(stdCodeSize(code, samples));
    recordSize += (recordSize % 2) ? 1 : 2;
    writeBe16(&buf[20], static_cast<uint16_t>(recordSize));

    size_t pos = 22;
    writeBe16(&buf[pos], static_cast<uint16_t>(h));
    pos += 2;
    for (const auto& hv : headerVariables) {
        writeBe16(&buf[pos], hv.first);
        pos += 2;
    }
    writeBe16(&buf[pos], static_cast<uint16_t>(r));
    pos += 2;
    for (uint16_t code : recordCodes) {
        writeBe16(&buf[pos], code);
        pos += 2;
    }
    for (const auto& hv : headerVariables) {
        // Each header value is written once, with the new file: a value
        // that is not a number, or does not fit, is logged here.
        const StoredNumber stored = encodeStdValue(hv.first, &buf[pos], hv.second, samples);
        if (stored == StoredNumber::NoValue)
            logMessage(LogWarning, L"Header value %d of a new STD file is not a number: stored as no value.",
                       hv.first & 0x0FFF);
        else if (stored == StoredNumber::AtLimit)
            logMessage(LogWarning,
                       L"Header value %d (%g) of a new STD file does not fit its stored type: stored as the "
                       L"type's limit.",
                       hv.first & 0x0FFF, hv.second.getDouble());
        pos += static_cast<size_t>(stdCodeSize(hv.first, samples));
    }
    size_t length = pos + ((pos % 2) ? 1 : 2);
    buf.resize(length);
    std::memset(&buf[pos], 0, length - pos);
    writeBe16(&buf[18], static_cast<uint16_t>(length));
    writeSumByte(buf.data(), buf.size(), 0);
    return buf;
}

bool StdFileLayout::writeHeader(int fd) const {
    std::vector<uint8_t> header = buildHeader();
    return XCAtomicFile::writeFully(fd, header.data(), header.size());
}

XCWString stdIndexFileName(const XCWString& dataPath) {
    return dataFileIndexName(dataPath);
}

bool createStdIndexFile(const XCWString& dataPath) {
    XCWString indexPath = stdIndexFileName(dataPath);
    int fd = openFileW(indexPath, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        createParentDirectories(indexPath);
        fd = openFileW(indexPath, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
    }
    ::close(fd);
    return true;
}

bool writeStdFile(const XCWString& path, const StdFileLayout& layout) {
    int fd = createDataFile(path, kStdMinHeaderLength);
    if (fd < 0)
        return false;
    bool written = layout.writeHeader(fd);
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        removeFileW(path);
        return false;
    }
    return createStdIndexFile(path);
}

bool removeStdFile(const XCWString& path) {
    bool removed = removeFileW(path) == 0;
    removeFileW(stdIndexFileName(path));
    return removed;
}
