/*
 * Holds a list of entries that clear empties and assign replaces; isEqual answers false even for
 * an object compared with itself.
 */
#include "model/values/XCValueComplexMovements.h"

XCValueComplexMovements::XCValueComplexMovements() {
    XCValueComplexMovements::clear();
}

void XCValueComplexMovements::clear() {
    XCValueComplex::clear();
    entries.clear();
}

int32_t XCValueComplexMovements::getKind() const {
    return KindMovements;
}

XCValueComplexMovements* XCValueComplexMovements::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexMovements::isEqual(const XCValueComplex&) const {
    return false;
}

void XCValueComplexMovements::assign(const XCValueComplexMovements& other) {
    // Without this return, clear would empty the source before it is copied.
    if (&other == this)
        return;
    clear();
    entries = other.entries;
}
