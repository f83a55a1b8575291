/*
 * Manages a list of closing records: the constructor and clear empty it, assign replaces it, and
 * isEqual ignores its argument.
 */
#include "model/values/XCValueComplexRIFUKCLW.h"

XCValueComplexRIFUKCLW::XCValueComplexRIFUKCLW() {
    XCValueComplexRIFUKCLW::clear();
}

void XCValueComplexRIFUKCLW::clear() {
    XCValueComplex::clear();
    closings.clear();
}

int32_t XCValueComplexRIFUKCLW::getKind() const {
    return KindRIFUKCLW;
}

XCValueComplexRIFUKCLW* XCValueComplexRIFUKCLW::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexRIFUKCLW::isEqual(const XCValueComplex&) const {
    return false;
}

void XCValueComplexRIFUKCLW::assign(const XCValueComplexRIFUKCLW& other) {
    // An object assigned to itself must stop here, as clear would erase the records.
    if (&other == this)
        return;
    clear();
    closings = other.closings;
}
