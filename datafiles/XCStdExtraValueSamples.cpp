/*
 * Turns a group of sample sets into one block of big-endian bytes and back. A block opens with a
 * head (set count, identifiers, the four numbers and the two sample counts, closed by its own
 * check), and the sets follow at a fixed stride, each closed by two bytes. encode insists on the
 * length encodedSize gives, and decode recomputes the same length from the head, so the two
 * formulas must change together.
 */
#include "datafiles/XCStdExtraValueSamples.h"

#include <cmath>
#include <cstring>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"

namespace {

// One decimal stored as tenths, truncated.
uint16_t tenths(double v) {
    // 12.34 is stored as 123 and comes back as 12.3.
    return static_cast<uint16_t>(stdTruncate(truncateScaled(v * 10.0)));
}

} // namespace

int XCStdFile::XCStdExtraValueSamples::encodedSize() const {
    // Two sets of 100 samples take 2 * (10 + 2 * 102) = 428 bytes: a head of 24 and two sets of
    // 202.
    return static_cast<int>(
        2 * (10 + sets.size() * (static_cast<size_t>(samplesPerSet > 0 ? samplesPerSet : 0) + 2)));
}

bool XCStdFile::XCStdExtraValueSamples::decode(const uint8_t* bytes, int length, const XCStdFile*) {
    if (!bytes || length < 2)
        return false;
    const int s = readBe16(bytes);
    if (s < 1 || s > kMaxSets || length < 2 * (s + 10))
        return false;
    const int head = 2 * (s + 10);
    if (!checkSumByte(bytes, static_cast<size_t>(head), 0))
        return false;
    const uint8_t* p = bytes + 2 + 2 * s;
    const double a = readBe16(p) / 10.0;
    const int32_t perSet = static_cast<int32_t>(readBe32(p + 2));
    const double b = readBe16(p + 6) / 10.0;
    const double c = readBe16(p + 8) / 10.0;
    const int32_t valid = static_cast<int32_t>(readBe32(p + 10));
    const double d = readBe16(p + 14) / 10.0;
    // The limit on perSet also keeps the length formula below well within an int, even with 8
    // sets.
    if (perSet < 0 || perSet > 0xFFFF || valid < 0 || valid > perSet)
        return false;
    if (length != 2 * (10 + s * (perSet + 2)))
        return false;

    // The object changes only from here on, after the last test, so a refused block leaves the
    // earlier content in place.
    sets.clear();
    const uint8_t* block = bytes + head;
    for (int i = 0; i < s; ++i) {
        SampleSet set;
        set.identifier = readBe16(bytes + 2 + 2 * i);
        // Only the valid samples are kept, while the step to the next set still spans all perSet
        // stored ones.
        for (int k = 0; k < valid; ++k)
            set.samples.push_back(static_cast<int16_t>(readBe16(block + 2 * k)));
        sets.push_back(std::move(set));
        block += 2 * perSet + 2;
    }
    n1 = a;
    n2 = b;
    n3 = c;
    n4 = d;
    samplesPerSet = perSet;
    validSamples = valid;
    // Each set now holds just the valid samples; without lowering samplesPerSet to match, encode
    // would refuse the decoded object.
    if (validSamples < samplesPerSet)
        samplesPerSet = validSamples;
    if (n3 < n1)
        n1 = n3;
    if (n4 < n2)
        n2 = n4;
    return true;
}

bool XCStdFile::XCStdExtraValueSamples::encode(uint8_t* buffer, int length, const XCStdFile*) const {
    const int s = static_cast<int>(sets.size());
    if (!buffer || s < 1 || s > kMaxSets || samplesPerSet < 0 || length != encodedSize())
        return false;
    for (const SampleSet& set : sets)
        if (set.samples.size() != static_cast<size_t>(samplesPerSet))
            return false;
    // Bytes that no field below covers come out as zero.
    std::memset(buffer, 0, static_cast<size_t>(length));
    writeBe16(buffer, static_cast<uint16_t>(s));
    for (int i = 0; i < s; ++i)
        writeBe16(buffer + 2 + 2 * i, static_cast<uint16_t>(sets[i].identifier));
    uint8_t* p = buffer + 2 + 2 * s;
    writeBe16(p, tenths(n1));
    writeBe32(p + 2, static_cast<uint32_t>(samplesPerSet));
    writeBe16(p + 6, tenths(n2));
    writeBe16(p + 8, tenths(n3));
    writeBe32(p + 10, static_cast<uint32_t>(validSamples));
    writeBe16(p + 14, tenths(n4));
    const int head = 2 * (s + 10);
    writeSumByte(buffer, static_cast<size_t>(head), 0);
    uint8_t* block = buffer + head;
    const size_t blockSize = 2 * static_cast<size_t>(samplesPerSet) + 2;
    for (const SampleSet& set : sets) {
        for (size_t k = 0; k < set.samples.size(); ++k)
            writeBe16(block + 2 * k, static_cast<uint16_t>(set.samples[k]));
        writeSumByte(block, blockSize, 0);
        block += blockSize;
    }
    return true;
}

XCStdFile::XCStdExtraValue* XCStdFile::XCStdExtraValueSamples::clone() const {
    return new XCStdExtraValueSamples(*this);
}

const std::vector<int16_t>* XCStdFile::XCStdExtraValueSamples::findSet(int identifier) const {
    for (const SampleSet& set : sets)
        if (set.identifier == identifier)
            return &set.samples;
    return nullptr;
}
