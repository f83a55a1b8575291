#pragma once

#include <vector>

#include "model/values/XCValueComplex.h"

// Kind 3: a harmonic spectrum, the values with the harmonic order of each.
class XCValueComplexARM : public XCValueComplex {
public:
    XCValueComplexARM();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexARM* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexARM& other);

    // Appends one harmonic: the value and its order.
    void addHarmonic(double value, int32_t order);

    std::vector<double> values;
    std::vector<int32_t> orders; // same length as values
};
