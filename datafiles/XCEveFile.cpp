/*
 * Stores events in six-byte records with a one-byte code, whose text depends on the name in the
 * file header as well as on the code. Text markup and whole-file operations are handed on to the
 * functions of the eva files.
 */
#include "datafiles/XCEveFile.h"

#include <cstring>
#include <strings.h>

#include "datafiles/XCEvaFile.h"
#include "model/values/XCValue.h"

namespace {

constexpr int kEveRecordLength = 6;

// The name, compared without ASCII case over its own length, is the start
// of the word (an empty name is the start of every word).
bool startsWord(const char* name, const char* word) {
    // The length test rejects names longer than the word: "drvk" matches "DrvKF", but "DrvKF2"
    // does not.
    const size_t n = std::strlen(name);
    return n <= std::strlen(word) && strncasecmp(name, word, n) == 0;
}

} // namespace

XCEveFile::XCEveFile(bool rejectEqualDates)
    : XCTimedRecordFile(kEveRecordLength, 2000, rejectEqualDates, false, true) {}

XCEveFile::~XCEveFile() = default;

void XCEveFile::getCode(XCValue& value) const {
    value.setDouble(code());
}
double XCEveFile::code() const {
    return field(0x3000, 4);
}
void XCEveFile::setCode(const XCValue& value) {
    setCode(value.getDouble());
}
void XCEveFile::setCode(double value) {
    setField(0x3000, 4, value);
}

void XCEveFile::getRecordText(XCValue& value) const {
    setEventTextValue(value, textNumber(getName(), static_cast<unsigned>(code())));
}

int XCEveFile::textNumber(const char* name, unsigned code) {
    // An empty name also lands here, so only codes 0 to 2 have a text then; code 2 gives 33992.
    if (startsWord(name, "DrvKF") || startsWord(name, "DrvLUBUR"))
        return code <= 2 ? 33990 + static_cast<int>(code) : 33800;
    // Code 222, the last one known, gives 33422.
    return code <= 222 ? 33200 + static_cast<int>(code) : 33800;
}

int writeEveFile(const XCWString& path, const EvaFileHeader& header) {
    return writeEvaFile(path, header);
}

int backupEveFile(const XCWString& path) {
    return backupEvaFile(path);
}

int removeEveFile(const XCWString& path) {
    return removeEvaFile(path);
}
