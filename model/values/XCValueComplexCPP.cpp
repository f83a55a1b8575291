/*
 * Holds event codes and their texts in two lists matched by index, which clear, assign and isEqual
 * treat as one unit.
 */
#include "model/values/XCValueComplexCPP.h"

XCValueComplexCPP::XCValueComplexCPP() {
    XCValueComplexCPP::clear();
}

void XCValueComplexCPP::clear() {
    XCValueComplex::clear();
    codes.clear();
    texts.clear();
}

int32_t XCValueComplexCPP::getKind() const {
    return KindCPP;
}

XCValueComplexCPP* XCValueComplexCPP::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexCPP::isEqual(const XCValueComplex& other) const {
    const XCValueComplexCPP* o = sameKind(*this, other);
    return o && codes == o->codes && texts == o->texts;
}

void XCValueComplexCPP::assign(const XCValueComplexCPP& other) {
    // Self-assignment must stop here, because clear would otherwise destroy the lists about to be
    // copied.
    if (&other == this)
        return;
    clear();
    codes = other.codes;
    texts = other.texts;
}
