/*
 * Keeps one charging record, resetting its numeric fields to -1 instead of 0 and copying or
 * comparing it field by field.
 */
#include "model/values/XCValueComplexMEKES.h"

XCValueComplexMEKES::XCValueComplexMEKES() {
    XCValueComplexMEKES::clear();
}

void XCValueComplexMEKES::clear() {
    XCValueComplex::clear();
    begin = XCDateTime();
    end = XCDateTime();
    // With -1.0 as the emptied value, a record of 0.0 energy differs from one that was never
    // filled.
    energy = -1.0;
    tag = -1.0;
    serial = -1.0;
    plug = -1;
    socket = XCWString();
}

int32_t XCValueComplexMEKES::getKind() const {
    return KindMEKES;
}

XCValueComplexMEKES* XCValueComplexMEKES::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexMEKES::isEqual(const XCValueComplex& other) const {
    const XCValueComplexMEKES* o = sameKind(*this, other);
    // The inherited number and flags take no part in equality.
    return o && begin == o->begin && end == o->end && energy == o->energy && tag == o->tag &&
           serial == o->serial && plug == o->plug && socket == o->socket;
}

void XCValueComplexMEKES::assign(const XCValueComplexMEKES& other) {
    if (&other == this)
        return;
    clear();
    begin = other.begin;
    end = other.end;
    energy = other.energy;
    tag = other.tag;
    serial = other.serial;
    plug = other.plug;
    socket = other.socket;
}
