#include "model/variables/XCVSVariableModBusNumeric.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "model/variables/ModbusRegisterAccess.h"
#include "model/values/XCVSValueInfo.h"

namespace {

int16_t asSigned16(uint32_t word) {
    return static_cast<int16_t>(static_cast<uint16_t>(word));
}
uint32_t lowWord(uint32_t d) {
    return d & 0xFFFFu;
}
uint32_t highWord(uint32_t d) {
    return d >> 16;
}

// The bit pattern of v truncated toward zero in a register field of the
// given width (16, 32 or 64 bits). A value beyond what the field holds as a
// signed or an unsigned number becomes the nearest one it holds; NaN gives
// 0.
uint64_t truncatedBits(double v, int bits) {
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    const double lowest = -std::ldexp(1.0, bits - 1);
    const double beyondHighest = std::ldexp(1.0, bits);
    uint64_t pattern;
    if (t <= lowest)
        pattern = static_cast<uint64_t>(bits == 64 ? INT64_MIN : static_cast<int64_t>(lowest));
    else if (t >= beyondHighest)
        pattern = bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
    else if (t < 0)
        pattern = static_cast<uint64_t>(static_cast<int64_t>(t));
    else
        pattern = static_cast<uint64_t>(t);
    return bits == 64 ? pattern : pattern & ((uint64_t(1) << bits) - 1);
}

void putWord(uint8_t* p, uint64_t word) {
    p[0] = static_cast<uint8_t>((word >> 8) & 0xFF);
    p[1] = static_cast<uint8_t>(word & 0xFF);
}

// Writes the words of pattern (words of 16 bits, the most significant
// first) into buffer, or the least significant first with littleEndian.
void putWords(uint8_t* buffer, uint64_t pattern, int words, bool littleEndian) {
    for (int i = 0; i < words; ++i) {
        const int shift = 16 * (littleEndian ? i : words - 1 - i);
        putWord(buffer + 2 * i, pattern >> shift);
    }
}

} // namespace

XCVSVariableModBusNumeric::XCVSVariableModBusNumeric(const wchar_t* name, uint32_t code,
                                                     const wchar_t* description)
    : XCVSVariableModBus(name, code, description), m_registerCount(0), m_format(0), m_scale(1.0),
      m_maximum(DBL_MAX), m_groupAddress(-1), m_groupRegisterCount(0) {}

XCVSVariableModBusNumeric::~XCVSVariableModBusNumeric() = default;

bool XCVSVariableModBusNumeric::createValueInfo(int32_t typeCode, int32_t aggregation, int32_t unitCode,
                                                int32_t unitsFactor, int32_t decimals,
                                                const XCVSFlagSet& flags) {
    XCVSVariableModBus::createValueInfo(typeCode, aggregation, unitCode, unitsFactor, decimals, flags);
    if (hasFormat(FORMAT_IEEE754))
        m_scale = 1.0;
    else if (const XCVSValueInfo* info = getValueInfoConst())
        m_scale = 1.0 / std::pow(10.0, info->getDecimals());
    return true;
}

bool XCVSVariableModBusNumeric::isNumeric() const {
    return true;
}

int32_t XCVSVariableModBusNumeric::getRegisterCount() const {
    return m_registerCount;
}

void XCVSVariableModBusNumeric::configure(int32_t registerCount, int32_t groupAddress,
                                          int32_t groupRegisterCount, bool isSigned, bool ieee754,
                                          bool incremental, bool counter, bool littleEndian, bool byteSwap,
                                          bool mod10k, bool grouped) {
    m_registerCount = registerCount;
    m_groupAddress = groupAddress;
    m_groupRegisterCount = groupRegisterCount;
    m_format =
        static_cast<uint8_t>((isSigned ? FORMAT_SIGNED : 0) | (ieee754 ? FORMAT_IEEE754 : 0) |
                             (incremental ? FORMAT_INCREMENTAL : 0) | (counter ? FORMAT_COUNTER : 0) |
                             (littleEndian ? FORMAT_LITTLE_ENDIAN : 0) | (byteSwap ? FORMAT_BYTE_SWAP : 0) |
                             (mod10k ? FORMAT_MOD10K : 0) | (grouped ? FORMAT_GROUPED : 0));
    if (ieee754)
        m_scale = 1.0;
    setReadsRunningTotal(incremental || counter);
}

double XCVSVariableModBusNumeric::decodeRegisters(const ModbusRegisterAccess& transaction) const {
    if (m_registerCount < 1 || m_registerCount > 4)
        return kNoReading;
    uint32_t r[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < m_registerCount; ++i) {
        uint32_t word = transaction.getRegister(getAddress() + i);
        if (hasFormat(FORMAT_BYTE_SWAP))
            word = ((word & 0xFF) << 8) | (word >> 8);
        r[i] = word;
    }
    const bool little = hasFormat(FORMAT_LITTLE_ENDIAN);
    const bool ieee = hasFormat(FORMAT_IEEE754);
    const bool mod10k = hasFormat(FORMAT_MOD10K);
    double value = 0.0;
    switch (m_registerCount) {
    case 1:
        value = hasFormat(FORMAT_SIGNED) ? static_cast<double>(asSigned16(r[0])) : static_cast<double>(r[0]);
        break;
    case 2: {
        const uint32_t d = little ? r[1] * 65536u + r[0] : r[0] * 65536u + r[1];
        if (ieee) {
            float f;
            std::memcpy(&f, &d, sizeof f);
            value = f;
        } else if (mod10k) {
            value = asSigned16(lowWord(d)) * 1e4 + asSigned16(highWord(d));
        } else if (hasFormat(FORMAT_SIGNED)) {
            value = static_cast<int32_t>(d);
        } else {
            value = d;
        }
        break;
    }
    case 3: {
        const uint32_t a = little ? r[2] * 65536u + r[1] : r[0] * 65536u + r[1];
        const uint32_t c = little ? r[0] : r[2];
        if (mod10k)
            value = asSigned16(c) * 1e8 + asSigned16(lowWord(a)) * 1e4 + asSigned16(highWord(a));
        else
            value = static_cast<double>(a) * 65536.0 + c;
        break;
    }
    default: {
        const uint32_t hi = little ? r[3] * 65536u + r[2] : r[0] * 65536u + r[1];
        const uint32_t lo = little ? r[1] * 65536u + r[0] : r[2] * 65536u + r[3];
        if (ieee) {
            const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            value = d;
        } else if (mod10k) {
            value = asSigned16(lowWord(lo)) * 1e12 + asSigned16(highWord(lo)) * 1e8 +
                    asSigned16(lowWord(hi)) * 1e4 + asSigned16(highWord(hi));
        } else {
            value = static_cast<double>(hi) * 4294967296.0 + lo;
        }
        break;
    }
    }
    return ieee ? value : value * m_scale;
}

bool XCVSVariableModBusNumeric::readFromTransaction(const ModbusRegisterAccess& transaction) {
    const double value = decodeRegisters(transaction);
    if (std::isnan(value) || value == kNoReading)
        return false;
    return XCVSVariable::setValueDouble(value);
}

int32_t XCVSVariableModBusNumeric::encodeForcedValue(uint8_t* buffer) {
    if (!buffer || !hasForcedValue())
        return -1;
    double v = 0.0;
    getForcedDouble(v);
    const bool ieee = hasFormat(FORMAT_IEEE754);
    if (!ieee)
        v /= m_scale;
    const bool little = hasFormat(FORMAT_LITTLE_ENDIAN);
    switch (m_registerCount) {
    case 1:
        putWord(buffer, truncatedBits(v, 16));
        return 2;
    case 2: {
        uint64_t pattern;
        if (ieee) {
            // A finite value beyond the single range is the infinity of its
            // sign, as rounding to single gives it.
            const float f = std::isfinite(v) && std::fabs(v) > FLT_MAX ? (v > 0 ? INFINITY : -INFINITY)
                                                                       : static_cast<float>(v);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            pattern = bits;
        } else {
            pattern = truncatedBits(v, 32);
        }
        putWords(buffer, pattern, 2, little);
        return 4;
    }
    case 4: {
        uint64_t pattern;
        if (ieee)
            std::memcpy(&pattern, &v, sizeof pattern);
        else
            pattern = truncatedBits(v, 64);
        putWords(buffer, pattern, 4, little);
        return 8;
    }
    default:
        clearForcedValue();
        return -1;
    }
}

bool XCVSVariableModBusNumeric::writeToTransaction(int32_t unitAddress, ModbusRegisterAccess& transaction) {
    uint8_t bytes[8];
    if (encodeForcedValue(bytes) < 0)
        return false;
    transaction.buildWriteRegisters(unitAddress, getAddress(), m_registerCount, bytes,
                                    getWriteFunctionCode());
    return true;
}
