/*
 * Builds the header that starts a new event file and interprets the year base of a stored one. The
 * constructor fits the texts to their fields, encode lays them out as bytes, and write sends those
 * bytes to a descriptor.
 */
#include "datafiles/EvaFileHeader.h"

#include <cstring>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/sys/XCAtomicFile.h"

namespace {

void copyField(char* field, size_t width, const char* text) {
    std::memset(field, 0, width);
    // strnlen looks no further than the field width, so a longer text is cut and the copy never
    // leaves the field.
    if (text)
        std::memcpy(field, text, strnlen(text, width));
}

} // namespace

EvaFileHeader::EvaFileHeader(const char* nameText, const char* versionText, const char* deviceText, int base)
    : yearBase(base) {
    copyField(name, sizeof name, nameText);
    copyField(version, sizeof version, versionText);
    copyField(device, sizeof device, deviceText);
}

void EvaFileHeader::encode(uint8_t bytes[kLength]) const {
    // Also supplies the 0 at byte 32, which nothing below sets.
    std::memset(bytes, 0, kLength);
    std::memcpy(bytes, name, sizeof name);
    std::memcpy(bytes + 10, version, sizeof version);
    std::memcpy(bytes + 16, device, sizeof device);
    writeBe16(bytes + 28, 0);
    writeBe16(bytes + 30, static_cast<uint16_t>(yearBase));
    writeSumByte(bytes, kLength, 0);
}

int EvaFileHeader::write(int fd) const {
    uint8_t bytes[kLength];
    encode(bytes);
    return XCAtomicFile::writeFully(fd, bytes, kLength) ? 1 : 0;
}

int EvaFileHeader::yearOfStoredBase(unsigned stored) {
    if (stored <= 79)
        return 2000 + static_cast<int>(stored);
    // So 24 gives 2024, 99 gives 1999, and 2024 stays 2024.
    if (stored <= 199)
        return 1900 + static_cast<int>(stored);
    return static_cast<int>(stored);
}
