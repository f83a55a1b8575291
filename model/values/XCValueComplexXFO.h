#pragma once

#include <vector>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 8: a time-stamped sample series with two parameters of the device's
// sample set.
class XCValueComplexXFO : public XCValueComplex {
public:
    XCValueComplexXFO();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexXFO* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexXFO& other);

    double firstParameter;
    double secondParameter; // 0 unless set
    std::vector<double> values;
    std::vector<XCDateTime> times; // same length as values
    // Where the capture lies after the record's time, in milliseconds;
    // -1.0 when not known.
    double offset;
};
