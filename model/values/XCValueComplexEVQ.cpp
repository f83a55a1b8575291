/*
 * Carries one quality event and its profile through reset, copy and comparison, field by field.
 */
#include "model/values/XCValueComplexEVQ.h"

XCValueComplexEVQ::XCValueComplexEVQ() {
    // The plain fields have no initializers in the class, so clear sets their starting values.
    XCValueComplexEVQ::clear();
}

void XCValueComplexEVQ::clear() {
    XCValueComplex::clear();
    value = 0.0;
    phase = 0;
    duration = 0.0;
    averageValue = 0.0;
    previousValue = 0.0;
    eventType = 0;
    endForced = 0;
    profileTimes.clear();
    profileValues.clear();
}

int32_t XCValueComplexEVQ::getKind() const {
    return KindEVQ;
}

XCValueComplexEVQ* XCValueComplexEVQ::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexEVQ::isEqual(const XCValueComplex& other) const {
    const XCValueComplexEVQ* o = sameKind(*this, other);
    // Doubles are compared exactly, without a tolerance, so a NaN in any of them, the profile
    // included, makes even a clone unequal to its source.
    return o && value == o->value && phase == o->phase && duration == o->duration &&
           averageValue == o->averageValue && previousValue == o->previousValue &&
           eventType == o->eventType && endForced == o->endForced && profileTimes == o->profileTimes &&
           profileValues == o->profileValues;
}

void XCValueComplexEVQ::assign(const XCValueComplexEVQ& other) {
    if (&other == this)
        return;
    // This also resets the inherited number and flags, which are not copied: a target with flags 3
    // ends with flags 0.
    clear();
    value = other.value;
    phase = other.phase;
    duration = other.duration;
    averageValue = other.averageValue;
    previousValue = other.previousValue;
    eventType = other.eventType;
    endForced = other.endForced;
    profileTimes = other.profileTimes;
    profileValues = other.profileValues;
}
