/*
 * Keeps a harmonic spectrum as two parallel lists that are cleared, copied and compared together.
 */
#include "model/values/XCValueComplexARM.h"

XCValueComplexARM::XCValueComplexARM() {
    XCValueComplexARM::clear();
}

void XCValueComplexARM::clear() {
    XCValueComplex::clear();
    values.clear();
    orders.clear();
}

int32_t XCValueComplexARM::getKind() const {
    return KindARM;
}

XCValueComplexARM* XCValueComplexARM::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexARM::isEqual(const XCValueComplex& other) const {
    const XCValueComplexARM* o = sameKind(*this, other);
    // Position counts: the same harmonics added in another order are unequal.
    return o && values == o->values && orders == o->orders;
}

void XCValueComplexARM::assign(const XCValueComplexARM& other) {
    // Without this return, clear would empty the source before its lists are copied.
    if (&other == this)
        return;
    clear();
    values = other.values;
    orders = other.orders;
}

// Appending to both lists keeps index i of each on the same harmonic.
void XCValueComplexARM::addHarmonic(double value, int32_t order) {
    values.push_back(value);
    orders.push_back(order);
}
