/*
 * Converts between a list of signed samples and a block that does not store their number: it
 * follows from the length, so 10 bytes hold 4 samples, the last two being the 0x1E and the check
 * byte.
 */
#include "datafiles/XCStdExtraValueVoltage.h"

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"

int XCStdFile::XCStdExtraValueVoltage::encodedSize() const {
    return static_cast<int>(2 * samples.size() + 2);
}

bool XCStdFile::XCStdExtraValueVoltage::decode(const uint8_t* bytes, int length, const XCStdFile*) {
    if (!bytes || length < 2 || !checkSumByte(bytes, static_cast<size_t>(length), 0))
        return false;
    int count = length / 2 - 1;
    for (int i = 0; i < count; ++i)
        samples.push_back(static_cast<int16_t>(readBe16(bytes + 2 * i)));
    return true;
}

bool XCStdFile::XCStdExtraValueVoltage::encode(uint8_t* buffer, int length, const XCStdFile*) const {
    if (!buffer || length != encodedSize())
        return false;
    for (size_t i = 0; i < samples.size(); ++i)
        writeBe16(buffer + 2 * i, static_cast<uint16_t>(samples[i]));
    // This byte has to be in place before writeSumByte runs, which is given the whole block.
    buffer[length - 2] = 0x1E;
    writeSumByte(buffer, static_cast<size_t>(length), 0);
    return true;
}

XCStdFile::XCStdExtraValue* XCStdFile::XCStdExtraValueVoltage::clone() const {
    return new XCStdExtraValueVoltage(*this);
}
