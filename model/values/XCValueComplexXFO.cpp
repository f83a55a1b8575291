/*
 * Holds two parallel vectors, two parameters and an offset; clear, assign and isEqual each cover
 * all five.
 */
#include "model/values/XCValueComplexXFO.h"

XCValueComplexXFO::XCValueComplexXFO() {
    XCValueComplexXFO::clear();
}

void XCValueComplexXFO::clear() {
    XCValueComplex::clear();
    firstParameter = 0.0;
    secondParameter = 0.0;
    values.clear();
    times.clear();
    // 0.0 would be a real offset, so the unknown state needs a value of its own.
    offset = -1.0;
}

int32_t XCValueComplexXFO::getKind() const {
    return KindXFO;
}

XCValueComplexXFO* XCValueComplexXFO::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexXFO::isEqual(const XCValueComplex& other) const {
    const XCValueComplexXFO* o = sameKind(*this, other);
    // Vectors compare element by element, so length and order count too.
    return o && firstParameter == o->firstParameter && secondParameter == o->secondParameter &&
           values == o->values && times == o->times && offset == o->offset;
}

void XCValueComplexXFO::assign(const XCValueComplexXFO& other) {
    // A self-assignment would lose both vectors in clear.
    if (&other == this)
        return;
    clear();
    firstParameter = other.firstParameter;
    secondParameter = other.secondParameter;
    values = other.values;
    times = other.times;
    offset = other.offset;
}
