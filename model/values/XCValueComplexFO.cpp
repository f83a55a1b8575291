/*
 * Holds a waveform as sample values and their positions, two lists handled together by index.
 */
#include "model/values/XCValueComplexFO.h"

XCValueComplexFO::XCValueComplexFO() {
    XCValueComplexFO::clear();
}

void XCValueComplexFO::clear() {
    XCValueComplex::clear();
    values.clear();
    abscissae.clear();
}

int32_t XCValueComplexFO::getKind() const {
    return KindFO;
}

XCValueComplexFO* XCValueComplexFO::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexFO::isEqual(const XCValueComplex& other) const {
    const XCValueComplexFO* o = sameKind(*this, other);
    // Positions take part, so equal samples at different abscissae make unequal waveforms.
    return o && values == o->values && abscissae == o->abscissae;
}

void XCValueComplexFO::assign(const XCValueComplexFO& other) {
    // Clearing first would lose both lists if source and target were one object.
    if (&other == this)
        return;
    clear();
    values = other.values;
    abscissae = other.abscissae;
}
