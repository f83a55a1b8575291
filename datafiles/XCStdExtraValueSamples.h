#pragma once

#include <vector>

#include "datafiles/XCStdExtraValue.h"

// Extra values of kind 2: up to 8 sample sets of equal length with four
// one-decimal numbers N1 to N4 and the number of valid samples per set.
class XCStdFile::XCStdExtraValueSamples : public XCStdFile::XCStdExtraValue {
public:
    struct SampleSet {
        int identifier = 0;
        std::vector<int16_t> samples;
    };
    static constexpr int kMaxSets = 8;

    XCStdExtraValueSamples() = default;
    XCStdExtraValueSamples(const XCStdExtraValueSamples& other) = default;

    int type() const override { return TypeSamples; }
    int encodedSize() const override;
    bool decode(const uint8_t* bytes, int length, const XCStdFile* context) override;
    // Also false when there are no sets or more than 8, or a set does not
    // hold exactly samplesPerSet samples.
    bool encode(uint8_t* buffer, int length, const XCStdFile* context) const override;
    XCStdExtraValue* clone() const override;

    // The samples of the first set with the identifier, or null.
    const std::vector<int16_t>* findSet(int identifier) const;

    double n1 = 0.0;
    double n2 = 0.0;
    double n3 = 0.0;
    double n4 = 0.0;
    int samplesPerSet = 0;
    int validSamples = 0;
    std::vector<SampleSet> sets;
};
