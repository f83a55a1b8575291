#pragma once

#include <vector>

#include "datafiles/XCStdExtraValue.h"

// Extra values of kind 3: three-phase wave forms, a list of channels each
// with a type (0 to 4, which picks its scale factor), a tag and pairs of a
// number and a 32-bit integer.
class XCStdFile::XCStdExtraValueWaveFormX3 : public XCStdFile::XCStdExtraValue {
public:
    struct Channel {
        int channelType = 0;
        uint8_t tag = 0;
        std::vector<double> numbers;
        std::vector<int32_t> integers; // same length as numbers
    };

    XCStdExtraValueWaveFormX3() = default;
    XCStdExtraValueWaveFormX3(const XCStdExtraValueWaveFormX3& other) = default;

    int type() const override { return TypeWaveFormX3; }
    int encodedSize() const override;
    // Also false when a channel's samples would run past the block.
    bool decode(const uint8_t* bytes, int length, const XCStdFile* context) override;
    bool encode(uint8_t* buffer, int length, const XCStdFile* context) const override;
    XCStdExtraValue* clone() const override;

    // Scale factor of a channel type: 0 F320, 1 F321, 2 F466, 3 F393,
    // 4 F479, any other 1; every factor is 1 without a context.
    static double channelFactor(int channelType, const XCStdFile* context);

    std::vector<Channel> channels;
};
