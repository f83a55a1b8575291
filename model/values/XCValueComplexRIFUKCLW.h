/*
 * Declares a payload that carries its closing records in a public vector, with a total and a
 * tariff figure side by side for each quantity.
 */
#pragma once

#include <vector>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 13: closing records of a second meter family. Two such payloads never
// compare equal.
class XCValueComplexRIFUKCLW : public XCValueComplex {
public:
    // Every number starts at 0, so a new record counts as the total one until tariff is set. There
    // is no operator==, so vectors of it cannot be compared with ==.
    struct Closing {
        int32_t contract = 0;
        int32_t tariff = 0; // 0 the total
        int32_t activeTotal = 0;
        int32_t activeTariff = 0;
        int32_t inductiveTotal = 0;
        int32_t inductiveTariff = 0;
        int32_t capacitiveTotal = 0;
        int32_t capacitiveTariff = 0;
        int32_t maxDemandTotal = 0;
        int32_t maxDemandTariff = 0;
        XCDateTime closingTime;
    };

    XCValueComplexRIFUKCLW();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexRIFUKCLW* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexRIFUKCLW& other);

    std::vector<Closing> closings;
};
