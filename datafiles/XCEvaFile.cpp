/*
 * Stores monthly event records of ten bytes and turns each record's group and code into a
 * translatable text number. The accessors work on the current record through the base class's
 * field functions, and getRecordText feeds the group and code to textNumber, then wraps the result
 * with setEventTextValue. The free functions at the end create, back up and remove whole files
 * without needing an open object; the eve files share them.
 */
#include "datafiles/XCEvaFile.h"

#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/EvaFileHeader.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/text/TextIds.h"
#include "model/values/XCValue.h"

namespace {

// Doubles as the "no match" marker between the lookup helpers, so no table entry may use this
// number as a real text.
constexpr int kUnknownText = 33800;
constexpr int kEvaRecordLength = 10;

// The text of a code listed in `codes`, at the same position in `texts`.
int listed(uint16_t code, std::initializer_list<int> codes, std::initializer_list<int> texts) {
    // Both lists are walked in step, so texts must hold at least as many numbers as codes or the
    // iterator runs off its end.
    auto t = texts.begin();
    for (int c : codes) {
        if (c == code)
            return *t;
        ++t;
    }
    return kUnknownText;
}

// first + (code - low) for a code in [low, high].
int run(uint16_t code, int low, int high, int first) {
    // For example, code 6 in the run 4 to 23 starting at 36809 gives 36811.
    return code >= low && code <= high ? first + (code - low) : kUnknownText;
}

// The candidates are all computed before the call; the first one that is not the unknown number
// wins, so order matters only where ranges overlap.
int firstKnown(std::initializer_list<int> numbers) {
    for (int n : numbers)
        if (n != kUnknownText)
            return n;
    return kUnknownText;
}

} // namespace

XCEvaFile::XCEvaFile(bool rejectEqualDates) : XCEvaFile(rejectEqualDates, 2000) {}

XCEvaFile::XCEvaFile(bool rejectEqualDates, int yearBase)
    : XCTimedRecordFile(kEvaRecordLength, yearBase, rejectEqualDates, true, false) {}

XCEvaFile::~XCEvaFile() = default;

void XCEvaFile::getGroup(XCValue& value) const {
    value.setDouble(group());
}
double XCEvaFile::group() const {
    return field(0x4000, 4);
}
void XCEvaFile::getCode(XCValue& value) const {
    value.setDouble(code());
}
double XCEvaFile::code() const {
    return field(0x4000, 6);
}
void XCEvaFile::setGroup(const XCValue& value) {
    setGroup(value.getDouble());
}
void XCEvaFile::setGroup(double value) {
    setField(0x4000, 4, value);
}
void XCEvaFile::setCode(const XCValue& value) {
    setCode(value.getDouble());
}
void XCEvaFile::setCode(double value) {
    setField(0x4000, 6, value);
}

void XCEvaFile::getRecordText(XCValue& value) const {
    // The code goes through int before it becomes unsigned: a negative double cast straight to
    // uint16_t would be undefined, while -32768 by way of int becomes 0x8000 and keeps its bit
    // pattern for textNumber.
    setEventTextValue(value,
                      textNumber(static_cast<int>(group()), static_cast<uint16_t>(static_cast<int>(code()))));
}

int XCEvaFile::textNumber(int group, uint16_t code) {
    const bool bit15 = (code & 0x8000) != 0;
    const bool bit14 = (code & 0x4000) != 0;
    switch (group) {
    case 0:
        return listed(code, {0, 1}, {33200, 33201});
    case 1:
        return listed(code, {0, 2, 6, 1, 3, 7}, {33222, 33223, 33224, 33225, 33226, 33227});
    case 3:
        return firstKnown({run(code, 0, 2, 33204), run(code, 3, 3, 34424), run(code, 4, 23, 36809)});
    case 4:
        // Code 16384 is listed last although its text number, 36829, comes just before that of
        // code 8.
        return listed(code, {0, 1, 2, 3, 4, 5, 6, 7, 8, 16384},
                      {33207, 33213, 33215, 33218, 33221, 33289, 33370, 33371, 36830, 36829});
    case 5:
        return firstKnown({run(code, 0, 1, 33208), run(code, 2, 3, 36831)});
    case 6:
        return run(code, 0, 0, 33210);
    case 7:
        return run(code, 0, 1, 33211);
    case 8:
        return run(code, 0, 1, 34438);
    case 9:
        return firstKnown({run(code, 0, 2, 34435), run(code, 3, 4, 33287), run(code, 5, 5, 36859),
                           run(code, 4098, 4098, 36033),
                           listed(code, {8194, 12290, 16386, 20482, 24578, 28674},
                                  {36851, 36852, 36853, 36854, 36855, 36856})});
    case 10:
        return firstKnown({run(code, 0, 1, 33202), run(code, 2, 7, 36862)});
    case 11: {
        // Only bits 15, 14 and 0 to 4 count here. With bit 15 set each e owns two neighbouring
        // numbers and bit 14 picks the second; from e = 2 on, everything shifts by one because
        // 33377 is left out. So 0xC001 gives 33376 and 0x8002 gives 33378.
        if (bit15) {
            const int e = code & 0x1F;
            if (e > 19)
                return kUnknownText;
            return 33373 + 2 * e + (e >= 2 ? 1 : 0) + (bit14 ? 1 : 0);
        }
        const int e = code & 0x1F;
        if (e > 8)
            return kUnknownText;
        return (bit14 ? 36994 : 34425) + e;
    }
    case 12:
        return firstKnown({run(code, 0, 3, 34430), run(code, 4, 6, 36894)});
    case 13: {
        int n =
            firstKnown({run(code, 0, 7, 33290), run(code, 4096, 4103, 33298), run(code, 8192, 8199, 33306)});
        // Seven further blocks of eight codes lie 256 apart, while their text numbers follow on
        // without gaps. Code 8706 falls in the block for k = 256, which starts at 8704 and 33322,
        // and so gives 33324.
        for (int k = 0; k <= 1536 && n == kUnknownText; k += 256)
            n = run(code, 8448 + k, 8455 + k, 33314 + 8 * (k / 256));
        return n;
    }
    case 14:
        return listed(code, {0, 1}, {34434, 36868});
    case 15:
        return run(code, 0, 6, 36869);
    case 16:
        return run(code, 0, 3, 36876);
    case 17:
        // An odd code with any of its top four bits set gives 33801, not the unknown number; an
        // even one gives 33800.
        if (code & 1)
            return (code & 0xF000) == 0 ? 36035 : 33801;
        return (code & 0xF000) == 0 ? 36034 : kUnknownText;
    case 18:
        return run(code, 0, 1, 36897);
    case 19:
        return run(code, 0, 4, 36899);
    case 20: {
        // Bits 6 to 14 are ignored. Without bit 15, the value 6 must be tested before the range up
        // to 19, which would otherwise claim it; e = 20 gives 36969.
        const int e = code & 0x3F;
        if (bit15)
            return e <= 35 ? 36933 + e : kUnknownText;
        if (e == 6)
            return 36985;
        if (e <= 19)
            return 36914 + e;
        return e <= 35 ? 36949 + e : kUnknownText;
    }
    default:
        return kUnknownText;
    }
}

void setEventTextValue(XCValue& value, int textNumber) {
    XCString id;
    makeStringId(textNumber, id);
    XCString text("<textId>");
    text.append(id);
    text.append("</textId>");
    value.setString(text.data());
}

int writeEvaFile(const XCWString& path, const EvaFileHeader& header) {
    const int fd = createDataFile(path, EvaFileHeader::kLength);
    // Returns without removing anything, because the path may belong to an existing file that this
    // call did not create.
    if (fd < 0)
        return 0;
    int written = header.write(fd);
    // A failed close counts as a failed write, since the system may report a write error only
    // then.
    if (::close(fd) != 0)
        written = 0;
    if (!written)
        removeFileW(path);
    return written;
}

int backupEvaFile(const XCWString& path) {
    return backupDataFile(path) ? 1 : 0;
}

int removeEvaFile(const XCWString& path) {
    return removeFileW(path) == 0 ? 1 : 0;
}
