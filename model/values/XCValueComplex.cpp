/*
 * Implements kind 1, whose clone goes through cloneOf to assign and whose comparison reads the
 * other object's fields only after sameKind has accepted it.
 */
#include "model/values/XCValueComplex.h"

XCValueComplex::XCValueComplex() : number(0.0), flags(0) {}

XCValueComplex::~XCValueComplex() = default;

void XCValueComplex::clear() {
    number = 0.0;
    flags = 0;
}

int32_t XCValueComplex::getKind() const {
    return KindPlain;
}

XCValueComplex* XCValueComplex::clone() const {
    return cloneOf(*this);
}

bool XCValueComplex::isEqual(const XCValueComplex& other) const {
    // Another kind gives null, which ends the test below as false.
    const XCValueComplex* o = sameKind(*this, other);
    return o && number == o->number && flags == o->flags;
}

void XCValueComplex::assign(const XCValueComplex& other) {
    if (&other == this)
        return;
    number = other.number;
    flags = other.flags;
}
