/*
 * Keeps a list of six-text records, copied whole by assign and compared record by record.
 */
#include "model/values/XCValueComplexFire.h"

// The list comparison in isEqual depends on this operator; a text left out here would be ignored
// there.
bool XCValueComplexFire::Entry::operator==(const Entry& o) const {
    return description == o.description && address == o.address && pointType == o.pointType &&
           pointText == o.pointText && zone == o.zone && zoneText == o.zoneText;
}

XCValueComplexFire::XCValueComplexFire() {
    XCValueComplexFire::clear();
}

void XCValueComplexFire::clear() {
    XCValueComplex::clear();
    entries.clear();
}

int32_t XCValueComplexFire::getKind() const {
    return KindFire;
}

XCValueComplexFire* XCValueComplexFire::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexFire::isEqual(const XCValueComplex& other) const {
    const XCValueComplexFire* o = sameKind(*this, other);
    return o && entries == o->entries;
}

void XCValueComplexFire::assign(const XCValueComplexFire& other) {
    // The source must not be this object, since clear empties entries before the copy.
    if (&other == this)
        return;
    clear();
    entries = other.entries;
}
