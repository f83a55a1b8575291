/*
 * Keeps event records made of an id, a state byte and an annotation offset, and creates the files
 * that hold them. The setters change the record buffer in place and then mark it as changed;
 * without a buffer they do nothing.
 */
#include "datafiles/XCEventFile.h"

#include <cstring>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"

namespace {

// Has to agree with the header bytes that createEventFile writes.
const XCTimedRecordFile::HeaderLayout kEventRecordHeaderLayout = {
    XCEventFile::kHeaderLength, -1, 10, 10, 0, 0, 0, 0};

} // namespace

EventFileHeader::EventFileHeader(const char* headerText, int base) : yearBase(base) {
    // A text of ten bytes or more fills the array and leaves no terminator, so it must not be read
    // as a C string. A null pointer leaves it all zeros.
    if (headerText != nullptr)
        std::memcpy(text, headerText, strnlen(headerText, sizeof text));
}

XCEventFile::XCEventFile()
    : XCAnnotatedRecordFile(kEventRecordHeaderLayout, kRecordLength, 21, XCAnnotationFile::EventsVariant) {}

XCEventFile::~XCEventFile() {
    close();
}

void XCEventFile::setEventId(const XCGuid& id) {
    uint8_t* record = recordBytes();
    if (record == nullptr)
        return;
    writeBe32(record + 4, id.data1());
    writeBe16(record + 8, id.data2());
    writeBe16(record + 10, id.data3());
    std::memcpy(record + 12, id.data4(), 8);
    markRecordChanged();
}

XCGuid XCEventFile::getEventId() const {
    const uint8_t* record = recordBytes();
    // A missing buffer gives the same result as a record that stores the null id.
    if (record == nullptr)
        return XCGuid::nullGuid();
    return XCGuid(readBe32(record + 4), readBe16(record + 8), readBe16(record + 10), record + 12);
}

void XCEventFile::setValue(int value) {
    uint8_t* record = recordBytes();
    if (record == nullptr)
        return;
    // No check against StateValue: 0x102 is stored as 2, and -1 as 255.
    record[20] = static_cast<uint8_t>(value & 0xFF);
    markRecordChanged();
}

int XCEventFile::getValue() const {
    const uint8_t* record = recordBytes();
    return record == nullptr ? 0 : record[20];
}

int createEventFile(const XCWString& path, const EventFileHeader& header) {
    uint8_t bytes[XCEventFile::kHeaderLength] = {};
    std::memcpy(bytes, header.text, sizeof header.text);
    writeBe16(bytes + 10, static_cast<uint16_t>(header.yearBase));
    // Comes after the text and year base are in place, because the sum is taken over them. Byte 12
    // stays zero from the initialiser.
    writeSumByte(bytes, sizeof bytes, 0);
    return createDataFileWithHeader(path, bytes, sizeof bytes, XCEventFile::kHeaderLength) ? 1 : 0;
}
