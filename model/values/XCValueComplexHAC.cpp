/*
 * Keeps action codes, user names and office names in three lists where one index describes one
 * action.
 */
#include "model/values/XCValueComplexHAC.h"

XCValueComplexHAC::XCValueComplexHAC() {
    XCValueComplexHAC::clear();
}

void XCValueComplexHAC::clear() {
    XCValueComplex::clear();
    // The three lists are emptied together so that their lengths stay equal; code that fills them
    // must likewise append to all three.
    codes.clear();
    userNames.clear();
    officeNames.clear();
}

int32_t XCValueComplexHAC::getKind() const {
    return KindHAC;
}

XCValueComplexHAC* XCValueComplexHAC::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexHAC::isEqual(const XCValueComplex& other) const {
    const XCValueComplexHAC* o = sameKind(*this, other);
    return o && codes == o->codes && userNames == o->userNames && officeNames == o->officeNames;
}

void XCValueComplexHAC::assign(const XCValueComplexHAC& other) {
    if (&other == this)
        return;
    clear();
    codes = other.codes;
    userNames = other.userNames;
    officeNames = other.officeNames;
}
