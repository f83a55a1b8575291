/*
 * Converts single values between XCValue and the byte fields of STD files, with the top four bits
 * of a 16-bit code selecting the encoding. stdCodeSize, encodeStdValue and the decoders each
 * switch on those bits and must agree, because none of them is told the length of the buffer: the
 * caller provides stdCodeSize bytes and passes the same sampleCount throughout. Integers go in
 * through storeFieldInteger and come out as numbers through fieldIntegerNumber, and both take
 * their limits and no-value mark from integerFieldRange, so a clipped number can't be read back as
 * a missing one.
 */
#include "datafiles/StdValueCodes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/sys/StdRuntimeException.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexFO.h"

namespace {

// A type index is a position in its table, so the order is part of the mapping. The two tables
// differ: 0x7000 is index 3 for a record variable but 6 for a header variable, and 0x6000 and
// 0xF000 occur for header variables alone.
const uint16_t kRecordTypes[] = {0x1000, 0x3000, 0x0000, 0x7000, 0x4000, 0x5000, 0x2000, 0x8000, 0xE000};
const uint16_t kHeaderTypes[] = {0x5000, 0x2000, 0x0000, 0x4000, 0x3000, 0x1000,
                                 0x7000, 0xF000, 0x6000, 0x8000, 0xE000};

[[noreturn]] void unexpected() {
    throw StdRuntimeException("Unexpected situation detected!");
}

template <size_t N> uint16_t typeOf(const uint16_t (&table)[N], int index) {
    if (index < 0 || index >= static_cast<int>(N))
        unexpected();
    return table[index];
}

// Compares the whole code, so the caller must have masked off the low 12 bits: 0x7000 is found,
// 0x7001 throws.
template <size_t N> int indexOf(const uint16_t (&table)[N], uint16_t code) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == code)
            return static_cast<int>(i);
    unexpected();
}

// Samples in a series. Exponent 4 gives 16 / 2 = 8 and exponent 15 gives 16384; exponent 0 leaves
// the count to sampleCount.
unsigned seriesCount(uint16_t code, unsigned sampleCount) {
    unsigned n = (code >> 8) & 0xF;
    if (n != 0)
        return (1u << n) / 2;
    // No record or header (16-bit lengths) holds more samples; the cap keeps
    // sizes computed from a damaged count in range.
    return sampleCount < 0x10000u ? sampleCount : 0x10000u;
}

} // namespace

uint16_t stdTypeCodeBits(int typeIndex) {
    return typeOf(kRecordTypes, typeIndex);
}
int stdTypeOfCodeBits(uint16_t typeCode) {
    return indexOf(kRecordTypes, typeCode);
}
uint16_t stdHeaderTypeCodeBits(int typeIndex) {
    return typeOf(kHeaderTypes, typeIndex);
}
int stdHeaderTypeOfCodeBits(uint16_t typeCode) {
    return indexOf(kHeaderTypes, typeCode);
}

uint16_t readBe16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t readBe32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
void writeBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void writeBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

int64_t readBeInteger(const uint8_t* p, int bytes, bool isSigned) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    // Fills the bits above the field with ones when its top bit is set: FF FE in two bytes is
    // 0xFFFE and becomes -2. Eight bytes are left out because they need no filling, and a shift by
    // 64 is undefined.
    if (isSigned && bytes < 8 && (p[0] & 0x80))
        v |= ~uint64_t(0) << (8 * bytes);
    return static_cast<int64_t>(v);
}

void writeBeInteger(uint8_t* p, int bytes, int64_t v) {
    // Shifting the unsigned copy gives the two's complement bytes for negative numbers too: -2 in
    // two bytes is written as FF FE.
    const uint64_t bits = static_cast<uint64_t>(v);
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * (bytes - 1 - i)));
}

int64_t stdTruncate(double v) {
    if (std::isnan(v))
        return 0;
    // The bounds lie a little inside 2^63, about 9.223e18, so the cast below never gets a double
    // outside the int64_t range, which would be undefined behaviour.
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

double truncateScaled(double v) {
    // NaN and infinities pass through unchanged, so that storeFieldInteger can still tell them
    // apart when the number is stored.
    if (!std::isfinite(v))
        return v;
    // One part in 1e12 of the value (at least 1e-9) covers the noise of the
    // division, a few parts in 1e16, and stays far below one stored unit
    // for every count a 32-bit variable holds: at one part in 1e9 a count
    // near 1e9 gained a whole unit (999999990 stored as 999999991).
    const double slack = std::max(1e-9, std::fabs(v) * 1e-12);
    // The slack points away from zero on both sides, so -2.9999999999999996 gives -3 just as its
    // positive twin gives 3.
    return std::trunc(v + (v >= 0 ? slack : -slack));
}

int stdCodeSize(uint16_t code, unsigned sampleCount) {
    switch (code & 0xF000) {
    case 0x0000:
    case 0x1000:
    case 0x6000:
        return 4;
    case 0x2000:
    case 0x3000:
        return 1;
    case 0x4000:
    case 0x5000:
        return 2;
    case 0x7000:
    case 0x8000:
        return 8;
    case 0xE000:
        // Two bytes a sample; the cap in seriesCount keeps this at 131072 or less.
        return static_cast<int>(2 * seriesCount(code, sampleCount));
    case 0xF000:
        // The exponent is the size itself here, not halved as for a series: 0xF300 is a text of 8
        // bytes.
        return 1 << ((code >> 8) & 0xF);
    default:
        return 0;
    }
}

namespace {

// The width and sign of the integer types, and of the time kind's whole
// part; false for the other types.
bool stdIntegerField(uint16_t code, int& bytes, bool& isSigned) {
    switch (code & 0xF000) {
    case 0x0000:
    case 0x8000:
        bytes = 4;
        isSigned = true;
        return true;
    case 0x1000:
        bytes = 4;
        isSigned = false;
        return true;
    case 0x2000:
        bytes = 1;
        isSigned = true;
        return true;
    case 0x3000:
        bytes = 1;
        isSigned = false;
        return true;
    case 0x4000:
        bytes = 2;
        isSigned = true;
        return true;
    case 0x5000:
        bytes = 2;
        isSigned = false;
        return true;
    default:
        return false;
    }
}

// The time kind's no-value mark: a whole part of -2147483648 with no
// thousandths.
constexpr uint32_t kTimeMarkWhole = 0x80000000u;

} // namespace

StoredNumber storeFloating(double number, double largest, double& stored) {
    if (std::isnan(number)) {
        stored = std::numeric_limits<double>::quiet_NaN();
        return StoredNumber::NoValue;
    }
    // Tested in double, before a caller narrows the number to float: 1e39 against FLT_MAX becomes
    // FLT_MAX here, so the later cast can't overflow.
    if (std::fabs(number) > largest) {
        stored = number > 0 ? largest : -largest;
        return StoredNumber::AtLimit;
    }
    stored = number;
    return StoredNumber::Fits;
}

// Relies on the order of the StoredNumber enumerators, Fits below NoValue below AtLimit;
// reordering them changes which outcome wins.
StoredNumber worseStoredNumber(StoredNumber a, StoredNumber b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// Two signed bytes give the mark -32768 and the range -32767 to 32767; one unsigned byte gives the
// mark 255 and the range 0 to 254.
void integerFieldRange(int bytes, bool isSigned, int64_t& lowest, int64_t& highest, int64_t& mark) {
    const int bits = 8 * bytes;
    if (isSigned) {
        mark = -(static_cast<int64_t>(1) << (bits - 1));
        lowest = mark + 1;
        highest = (static_cast<int64_t>(1) << (bits - 1)) - 1;
    } else {
        mark = (static_cast<int64_t>(1) << bits) - 1;
        lowest = 0;
        highest = mark - 1;
    }
}

StoredNumber storeFieldInteger(double number, int bytes, bool isSigned, int64_t& integer) {
    int64_t lowest = 0, highest = 0, mark = 0;
    integerFieldRange(bytes, isSigned, lowest, highest, mark);
    // Must come before the truncation, since stdTruncate turns a NaN into 0, which would pass as
    // an ordinary number.
    if (std::isnan(number)) {
        integer = mark;
        return StoredNumber::NoValue;
    }
    // Infinities leave stdTruncate as the ends of int64_t and are then clipped to the field. In
    // two signed bytes 40000 becomes 32767, and -32768 becomes -32767 because the lowest code is
    // the mark. For an unsigned field -0.9 truncates to 0 and still fits.
    integer = stdTruncate(number);
    if (integer < lowest || integer > highest) {
        integer = integer < lowest ? lowest : highest;
        return StoredNumber::AtLimit;
    }
    return StoredNumber::Fits;
}

double fieldIntegerNumber(int64_t integer, int bytes, bool isSigned) {
    int64_t lowest = 0, highest = 0, mark = 0;
    integerFieldRange(bytes, isSigned, lowest, highest, mark);
    // The width must be the one the number was stored with: 255 is the mark of one unsigned byte
    // but a plain number in two.
    if (integer == mark)
        return std::numeric_limits<double>::quiet_NaN();
    return isSigned ? static_cast<double>(integer) : static_cast<double>(static_cast<uint64_t>(integer));
}

bool stdIntegerRange(uint16_t code, int64_t& lowest, int64_t& highest) {
    int bytes = 0;
    bool isSigned = false;
    if (!stdIntegerField(code, bytes, isSigned))
        return false;
    int64_t mark = 0;
    integerFieldRange(bytes, isSigned, lowest, highest, mark);
    return true;
}

// The result covers the numeric kinds and the samples of a series. Text, and codes without an
// encoding, report Fits, and for the latter no byte is written.
StoredNumber encodeStdValue(uint16_t code, uint8_t* bytes, const XCValue& value, unsigned sampleCount) {
    const double number = value.getDouble();
    StoredNumber stored = StoredNumber::Fits;
    switch (code & 0xF000) {
    case 0x0000:
    case 0x1000:
    case 0x2000:
    case 0x3000:
    case 0x4000:
    case 0x5000: {
        // Never with its high bits cut off (4,294,968,000 in 32 unsigned
        // bits read back as 704), and never as a made-up number for a NaN.
        int size = 0;
        bool isSigned = false;
        stdIntegerField(code, size, isSigned);
        int64_t integer = 0;
        stored = storeFieldInteger(number, size, isSigned, integer);
        writeBeInteger(bytes, size, integer);
        break;
    }
    case 0x6000: {
        double within = 0.0;
        stored = storeFloating(number, FLT_MAX, within);
        float f = static_cast<float>(within);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // Shifting the bits out lowest byte first makes the file little-endian whatever the byte
        // order of the host.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        break;
    }
    case 0x7000: {
        double within = 0.0;
        stored = storeFloating(number, DBL_MAX, within);
        uint64_t bits;
        std::memcpy(&bits, &within, 8);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        break;
    }
    case 0x8000: {
        if (std::isnan(number)) {
            writeBe32(bytes, kTimeMarkWhole);
            writeBe32(bytes + 4, 0);
            stored = StoredNumber::NoValue;
            break;
        }
        // The value is rounded to the nearest thousandth first and then
        // split, both parts carrying the value's sign: truncating the
        // fraction stored 1234.56 as 1234.559, and rounding it alone
        // turned x.9995 into a thousandths part of 1000. The whole part
        // -2147483648 is left to the mark.
        int64_t thousandths = stdTruncate(std::round(number * 1000.0));
        const int64_t most = static_cast<int64_t>(INT32_MAX) * 1000 + 999;
        // The lowest whole part is -2147483647, which gives -2147483647999 thousandths, the mirror
        // image of the upper limit.
        const int64_t least = (static_cast<int64_t>(INT32_MIN) + 1) * 1000 - 999;
        if (thousandths > most || thousandths < least) {
            thousandths = thousandths > most ? most : least;
            stored = StoredNumber::AtLimit;
        }
        writeBe32(bytes, static_cast<uint32_t>(thousandths / 1000));
        writeBe32(bytes + 4, static_cast<uint32_t>(thousandths % 1000));
        break;
    }
    case 0xE000: {
        unsigned count = seriesCount(code, sampleCount);
        // Zeroed first, so positions beyond the given samples, or the whole field when the value
        // has no KindFO payload, hold the number 0 and not the no-value mark.
        std::memset(bytes, 0, 2 * static_cast<size_t>(count));
        const XCValueComplex* payload = value.getComplex();
        if (payload && payload->getKind() == XCValueComplex::KindFO) {
            const auto& samples = static_cast<const XCValueComplexFO*>(payload)->values;
            for (unsigned i = 0; i < count && i < samples.size(); ++i) {
                int64_t sample = 0;
                // One result stands for the whole series: a single clipped sample makes it AtLimit
                // even if the others fit.
                stored = worseStoredNumber(stored, storeFieldInteger(samples[i], 2, true, sample));
                writeBeInteger(bytes + 2 * i, 2, sample);
            }
        }
        break;
    }
    case 0xF000: {
        size_t size = static_cast<size_t>(1) << ((code >> 8) & 0xF);
        std::memset(bytes, 0, size);
        if (value.getType() == XCValue::TypeWString) {
            XCString utf8;
            wideToUtf8(utf8, XCWString(value.getWString()));
            size_t n = static_cast<size_t>(utf8.length());
            // A text that fills the field has no NUL after it; the decoder therefore stops at the
            // field size as well as at a NUL.
            std::memcpy(bytes, utf8.data(), n < size ? n : size);
        }
        break;
    }
    default:
        break;
    }
    return stored;
}

bool decodeStdInteger(uint16_t code, const uint8_t* bytes, int64_t& integer) {
    int size = 0;
    bool isSigned = false;
    // The time kind is refused because stdIntegerField would accept it and its thousandths would
    // be lost. The mark stays a number here: byte 0x80 under 0x2000 gives -128, where
    // decodeStdNumber gives NaN.
    if ((code & 0xF000) == 0x8000 || !stdIntegerField(code, size, isSigned))
        return false;
    integer = readBeInteger(bytes, size, isSigned);
    return true;
}

bool decodeStdNumber(uint16_t code, const uint8_t* bytes, double& number) {
    int size = 0;
    bool isSigned = false;
    if ((code & 0xF000) != 0x8000 && stdIntegerField(code, size, isSigned)) {
        number = fieldIntegerNumber(readBeInteger(bytes, size, isSigned), size, isSigned);
        return true;
    }
    switch (code & 0xF000) {
    case 0x6000: {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        number = f;
        return true;
    }
    case 0x7000: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        double d;
        std::memcpy(&d, &bits, 8);
        number = d;
        return true;
    }
    case 0x8000:
        // Both words must match; the same whole part with other thousandths is read as a number.
        if (readBe32(bytes) == kTimeMarkWhole && readBe32(bytes + 4) == 0) {
            number = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        // The thousandths carry their own sign, so adding is right on both sides of zero: -1 and
        // -500 give -1.5.
        number = static_cast<int32_t>(readBe32(bytes)) + static_cast<int32_t>(readBe32(bytes + 4)) / 1000.0;
        return true;
    default:
        return false;
    }
}

bool decodeStdValue(uint16_t code, const uint8_t* bytes, XCValue& value, unsigned sampleCount) {
    value.clear();
    switch (code & 0xF000) {
    case 0xE000: {
        unsigned count = seriesCount(code, sampleCount);
        XCValueComplexFO series;
        series.values.reserve(count);
        series.abscissae.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            // Signed 16-bit samples; the lowest is the no-value mark.
            series.values.push_back(fieldIntegerNumber(readBeInteger(bytes + 2 * i, 2, true), 2, true));
            // Abscissae are the sample positions counted from 1, since the field stores none.
            series.abscissae.push_back(i + 1.0);
        }
        value.setComplex(series);
        return true;
    }
    case 0xF000: {
        size_t size = static_cast<size_t>(1) << ((code >> 8) & 0xF);
        size_t n = 0;
        while (n < size && bytes[n] != 0)
            ++n;
        XCWString text;
        utf8ToWideN(text, reinterpret_cast<const char*>(bytes), static_cast<int32_t>(n));
        value.setWString(text.data());
        return true;
    }
    default: {
        double number;
        if (!decodeStdNumber(code, bytes, number))
            return false;
        value.setDouble(number);
        return true;
    }
    }
}
