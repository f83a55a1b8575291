/*
 * Keeps one flat record of numbers in step across three methods: clear sets each field to zero,
 * assign copies each one and isEqual compares each one. The constructor relies on clear, because
 * the fields have no initial values in the class. A new field has to be added to all three
 * methods, or it would start indeterminate, get lost in assign or be ignored by isEqual.
 */
#include "model/values/XCValueComplexXEVQ.h"

XCValueComplexXEVQ::XCValueComplexXEVQ() {
    XCValueComplexXEVQ::clear();
}

void XCValueComplexXEVQ::clear() {
    XCValueComplex::clear();
    beginPhase = 0;
    endPhase = 0;
    eventType = 0;
    duration = 0.0;
    endForced = 0;
    previousValue = 0.0;
    hzNominal = 0.0;
    vNominal = 0.0;
    vNominalL1 = 0.0;
    vNominalL2 = 0.0;
    vNominalL3 = 0.0;
    aNominal = 0.0;
    pNominal = 0.0;
    overvoltageThreshold = 0.0;
    sagThreshold = 0.0;
    interruptionThreshold = 0.0;
    value = 0.0;
    valuePresent = 0;
    previousValuePresent = 0;
}

int32_t XCValueComplexXEVQ::getKind() const {
    return KindXEVQ;
}

XCValueComplexXEVQ* XCValueComplexXEVQ::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexXEVQ::isEqual(const XCValueComplex& other) const {
    const XCValueComplexXEVQ* o = sameKind(*this, other);
    // o is tested before any field is read, so a null from sameKind gives false. Doubles are
    // compared exactly, and a NaN in one of them makes even two copies unequal. value and
    // previousValue count even when their present bytes are 0.
    return o && beginPhase == o->beginPhase && endPhase == o->endPhase && eventType == o->eventType &&
           duration == o->duration && endForced == o->endForced && previousValue == o->previousValue &&
           hzNominal == o->hzNominal && vNominal == o->vNominal && vNominalL1 == o->vNominalL1 &&
           vNominalL2 == o->vNominalL2 && vNominalL3 == o->vNominalL3 && aNominal == o->aNominal &&
           pNominal == o->pNominal && overvoltageThreshold == o->overvoltageThreshold &&
           sagThreshold == o->sagThreshold && interruptionThreshold == o->interruptionThreshold &&
           value == o->value && valuePresent == o->valuePresent &&
           previousValuePresent == o->previousValuePresent;
}

void XCValueComplexXEVQ::assign(const XCValueComplexXEVQ& other) {
    // clear would zero the source if both were the same object.
    if (&other == this)
        return;
    clear();
    beginPhase = other.beginPhase;
    endPhase = other.endPhase;
    eventType = other.eventType;
    duration = other.duration;
    endForced = other.endForced;
    previousValue = other.previousValue;
    hzNominal = other.hzNominal;
    vNominal = other.vNominal;
    vNominalL1 = other.vNominalL1;
    vNominalL2 = other.vNominalL2;
    vNominalL3 = other.vNominalL3;
    aNominal = other.aNominal;
    pNominal = other.pNominal;
    overvoltageThreshold = other.overvoltageThreshold;
    sagThreshold = other.sagThreshold;
    interruptionThreshold = other.interruptionThreshold;
    value = other.value;
    valuePresent = other.valuePresent;
    previousValuePresent = other.previousValuePresent;
}
