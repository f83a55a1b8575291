#pragma once

#include "model/values/XCValueComplex.h"

// Kind 9: one extended power-quality event: phases, type and flags as bytes,
// the duration, the nominal values and thresholds of the device, and the
// event's value and previous value, each with a byte telling whether it is
// present.
class XCValueComplexXEVQ : public XCValueComplex {
public:
    XCValueComplexXEVQ();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexXEVQ* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexXEVQ& other);

    uint8_t beginPhase;
    uint8_t endPhase;
    uint8_t eventType;
    double duration; // milliseconds
    uint8_t endForced;
    double previousValue;
    double hzNominal;
    double vNominal;
    double vNominalL1;
    double vNominalL2;
    double vNominalL3;
    double aNominal;
    double pNominal;
    double overvoltageThreshold;
    double sagThreshold;
    double interruptionThreshold;
    double value;
    uint8_t valuePresent;
    uint8_t previousValuePresent;
};
