#pragma once

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 19: one closing of a third meter family: seven registers of four
// numbers each, indexed by tariff (0 the total, 1 to 3 the tariffs), and the
// closing date-time.
class XCValueComplexDUFURCLW : public XCValueComplex {
public:
    enum Register { AE = 0, NAE, IE, NIE, CE, NCE, MD, RegisterCount };
    enum { TariffCount = 4 };

    XCValueComplexDUFURCLW();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexDUFURCLW* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexDUFURCLW& other);

    double registers[RegisterCount][TariffCount];
    XCDateTime date;
};
