/*
 * Holds a list of entries that compares by content: isEqual first needs a payload of the same
 * kind, then the same entries in the same order.
 */
#include "model/values/XCValueComplexOccupancy.h"

bool XCValueComplexOccupancy::Entry::operator==(const Entry& o) const {
    // The times must match exactly; no tolerance is applied.
    return name == o.name && busyTime == o.busyTime;
}

XCValueComplexOccupancy::XCValueComplexOccupancy() {
    XCValueComplexOccupancy::clear();
}

void XCValueComplexOccupancy::clear() {
    XCValueComplex::clear();
    entries.clear();
}

int32_t XCValueComplexOccupancy::getKind() const {
    return KindOccupancy;
}

XCValueComplexOccupancy* XCValueComplexOccupancy::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexOccupancy::isEqual(const XCValueComplex& other) const {
    const XCValueComplexOccupancy* o = sameKind(*this, other);
    return o && entries == o->entries;
}

void XCValueComplexOccupancy::assign(const XCValueComplexOccupancy& other) {
    // Self-assignment would otherwise lose the entries to clear.
    if (&other == this)
        return;
    clear();
    entries = other.entries;
}
