#pragma once

#include <vector>

#include "model/values/XCValueComplex.h"

// Kind 2: a waveform, the sample values with the position of each sample
// (the data files fill the positions with 1, 2, 3 and so on).
class XCValueComplexFO : public XCValueComplex {
public:
    XCValueComplexFO();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexFO* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    // Empties this payload and copies both lists of the other.
    void assign(const XCValueComplexFO& other);

    std::vector<double> values;
    std::vector<double> abscissae; // same length as values
};
