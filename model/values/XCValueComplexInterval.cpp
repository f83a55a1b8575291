/*
 * Holds the two ends of an interval with a state for each, and resets, copies and compares all
 * four fields together.
 */
#include "model/values/XCValueComplexInterval.h"

XCValueComplexInterval::XCValueComplexInterval() {
    // The date-times construct themselves, but the two states have no initializers and become 0
    // through this call.
    XCValueComplexInterval::clear();
}

void XCValueComplexInterval::clear() {
    XCValueComplex::clear();
    begin = XCDateTime();
    end = XCDateTime();
    beginState = 0;
    endState = 0;
}

int32_t XCValueComplexInterval::getKind() const {
    return KindInterval;
}

XCValueComplexInterval* XCValueComplexInterval::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexInterval::isEqual(const XCValueComplex& other) const {
    const XCValueComplexInterval* o = sameKind(*this, other);
    return o && begin == o->begin && end == o->end && beginState == o->beginState && endState == o->endState;
}

void XCValueComplexInterval::assign(const XCValueComplexInterval& other) {
    // Otherwise clear would discard the dates and states before they are copied.
    if (&other == this)
        return;
    clear();
    begin = other.begin;
    end = other.end;
    beginState = other.beginState;
    endState = other.endState;
}
