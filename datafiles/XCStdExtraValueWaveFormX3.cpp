/*
 * Converts between channels of scaled number and integer pairs and one block of big-endian bytes.
 * Each channel takes a 6-byte head and 8 bytes for each pair, and two bytes close the block. The
 * numbers are multiplied by the channel's factor on reading and divided by it on writing, so both
 * directions need the same owning file as context.
 */
#include "datafiles/XCStdExtraValueWaveFormX3.h"

#include <cmath>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"

double XCStdFile::XCStdExtraValueWaveFormX3::channelFactor(int channelType, const XCStdFile* context) {
    if (!context)
        return 1.0;
    switch (channelType) {
    case 0:
        return context->scaleFactor(320);
    case 1:
        return context->scaleFactor(321);
    case 2:
        return context->scaleFactor(466);
    case 3:
        return context->scaleFactor(393);
    case 4:
        return context->scaleFactor(479);
    default:
        return 1.0;
    }
}

// One channel with 3 pairs takes 2 + 6 + 24 = 32 bytes.
int XCStdFile::XCStdExtraValueWaveFormX3::encodedSize() const {
    size_t size = 2;
    for (const Channel& c : channels)
        size += 6 + 8 * c.numbers.size();
    return static_cast<int>(size);
}

bool XCStdFile::XCStdExtraValueWaveFormX3::decode(const uint8_t* bytes, int length,
                                                  const XCStdFile* context) {
    if (!bytes || length <= 0 || !checkSumByte(bytes, static_cast<size_t>(length), 0))
        return false;
    // Channels are collected aside, so a block refused halfway leaves the object as it was.
    std::vector<Channel> read;
    int pos = 0;
    // The last two bytes are no channel data, so the loop ends when only they remain.
    while (length - pos > 2) {
        if (length - 2 - pos < 6)
            return false;
        Channel c;
        c.channelType = bytes[pos];
        c.tag = bytes[pos + 1];
        // These are the low 16 bits of the big-endian 32-bit count that encode writes at offset 2
        // of the channel head.
        const int count = readBe16(bytes + pos + 4);
        pos += 6;
        if (static_cast<long>(count) * 8 > length - 2 - pos)
            return false;
        const double factor = channelFactor(c.channelType, context);
        for (int k = 0; k < count; ++k) {
            c.numbers.push_back(static_cast<int32_t>(readBe32(bytes + pos)) * factor);
            c.integers.push_back(static_cast<int32_t>(readBe32(bytes + pos + 4)));
            pos += 8;
        }
        read.push_back(std::move(c));
    }
    channels = std::move(read);
    return true;
}

bool XCStdFile::XCStdExtraValueWaveFormX3::encode(uint8_t* buffer, int length,
                                                  const XCStdFile* context) const {
    if (!buffer || length != encodedSize())
        return false;
    // The loop below indexes integers by the size of numbers, so lists of different length would
    // be read past their end.
    for (const Channel& c : channels)
        if (c.integers.size() != c.numbers.size())
            return false;
    int pos = 0;
    for (const Channel& c : channels) {
        buffer[pos] = static_cast<uint8_t>(c.channelType);
        buffer[pos + 1] = c.tag;
        writeBe32(buffer + pos + 2, static_cast<uint32_t>(c.numbers.size()));
        pos += 6;
        const double factor = channelFactor(c.channelType, context);
        for (size_t k = 0; k < c.numbers.size(); ++k) {
            // A zero factor cannot be divided by; such numbers are stored as 0.
            double scaled = factor != 0.0 ? c.numbers[k] / factor : 0.0;
            writeBe32(buffer + pos, static_cast<uint32_t>(stdTruncate(truncateScaled(scaled))));
            writeBe32(buffer + pos + 4, static_cast<uint32_t>(c.integers[k]));
            pos += 8;
        }
    }
    buffer[pos] = 0x1E;
    writeSumByte(buffer, static_cast<size_t>(length), 0);
    return true;
}

XCStdFile::XCStdExtraValue* XCStdFile::XCStdExtraValueWaveFormX3::clone() const {
    return new XCStdExtraValueWaveFormX3(*this);
}
