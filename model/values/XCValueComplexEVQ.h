#pragma once

#include <vector>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValueComplex.h"

// Kind 4: one power-quality event with its value profile. The values are
// relative to the nominal voltage.
class XCValueComplexEVQ : public XCValueComplex {
public:
    XCValueComplexEVQ();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexEVQ* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    // Empties this payload and copies every field and the profile.
    void assign(const XCValueComplexEVQ& other);

    double value;
    int32_t phase;        // counted from 1
    double duration;      // milliseconds; 0 means none is shown
    double averageValue;  // shown as Vm
    double previousValue; // shown as Va
    int32_t eventType;    // 0, 1 or another value: one of three event texts
    uint8_t endForced;    // the duration is a minimum (shown with ">")
    std::vector<XCDateTime> profileTimes;
    std::vector<double> profileValues; // same length as profileTimes
};
