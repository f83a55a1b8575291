#pragma once

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 5: an interval between two date-times with the states at its two ends.
class XCValueComplexInterval : public XCValueComplex {
public:
    XCValueComplexInterval();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexInterval* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexInterval& other);

    XCDateTime begin;
    XCDateTime end; // invalid while the interval is open
    int32_t beginState;
    int32_t endState;
};
