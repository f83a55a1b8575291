/*
 * Holds one text that clear replaces with a new XCString and that isEqual compares byte by byte,
 * case included.
 */
#include "model/values/XCValueComplexString.h"

#include <cstring>

XCValueComplexString::XCValueComplexString() {
    XCValueComplexString::clear();
}

void XCValueComplexString::clear() {
    XCValueComplex::clear();
    text = XCString();
}

int32_t XCValueComplexString::getKind() const {
    return KindString;
}

XCValueComplexString* XCValueComplexString::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexString::isEqual(const XCValueComplex& other) const {
    const XCValueComplexString* o = sameKind(*this, other);
    // Bytes after a zero do not count: "ab" equals "ab" followed by a zero and "c".
    return o && std::strcmp(text.data(), o->text.data()) == 0;
}

void XCValueComplexString::assign(const XCValueComplexString& other) {
    // clear would wipe the text of a self-assigned object.
    if (&other == this)
        return;
    clear();
    text = other.text;
}
