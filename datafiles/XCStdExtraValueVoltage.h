#pragma once

#include <vector>

#include "datafiles/XCStdExtraValue.h"

// Extra values of kind 1: a voltage profile of signed 16-bit samples, then
// 0x1E and a check byte.
class XCStdFile::XCStdExtraValueVoltage : public XCStdFile::XCStdExtraValue {
public:
    XCStdExtraValueVoltage() = default;
    XCStdExtraValueVoltage(const XCStdExtraValueVoltage& other) = default;

    int type() const override { return TypeVoltage; }
    int encodedSize() const override;
    bool decode(const uint8_t* bytes, int length, const XCStdFile* context) override;
    bool encode(uint8_t* buffer, int length, const XCStdFile* context) const override;
    XCStdExtraValue* clone() const override;

    std::vector<int16_t> samples;
};
