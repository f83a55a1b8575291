#pragma once

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 10: one charging record of a charge point. Emptied (and so after
// construction) both date-times are invalid, the three numbers -1.0, the
// plug -1 and the socket text empty.
class XCValueComplexMEKES : public XCValueComplex {
public:
    XCValueComplexMEKES();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexMEKES* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexMEKES& other);

    XCDateTime begin;
    XCDateTime end;
    double energy; // delivered energy
    double tag;    // the identification tag's number
    double serial;
    int32_t plug;
    XCWString socket;
};
