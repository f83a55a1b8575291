/*
 * Picks the block class for a kind number, so that XCStdFile::readRecord can decode a block
 * knowing only header variable 489; an unknown kind gives null, which that caller checks.
 */
#include "datafiles/XCStdExtraValue.h"

#include "datafiles/XCStdExtraValueSamples.h"
#include "datafiles/XCStdExtraValueVoltage.h"
#include "datafiles/XCStdExtraValueWaveFormX3.h"

XCStdFile::XCStdExtraValue::~XCStdExtraValue() = default;

XCStdFile::XCStdExtraValue* XCStdFile::XCStdExtraValue::create(int type) {
    switch (type) {
    case TypeVoltage:
        return new XCStdExtraValueVoltage();
    case TypeSamples:
        return new XCStdExtraValueSamples();
    case TypeWaveFormX3:
        return new XCStdExtraValueWaveFormX3();
    default:
        return nullptr;
    }
}
