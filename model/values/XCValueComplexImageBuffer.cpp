/*
 * Owns an image as a counted byte string, copied by length but compared as zero-terminated text.
 */
#include "model/values/XCValueComplexImageBuffer.h"

#include <cstring>

XCValueComplexImageBuffer::XCValueComplexImageBuffer() {
    XCValueComplexImageBuffer::clear();
}

void XCValueComplexImageBuffer::clear() {
    XCValueComplex::clear();
    bytes = XCString();
}

int32_t XCValueComplexImageBuffer::getKind() const {
    return KindImageBuffer;
}

XCValueComplexImageBuffer* XCValueComplexImageBuffer::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexImageBuffer::isEqual(const XCValueComplex& other) const {
    const XCValueComplexImageBuffer* o = sameKind(*this, other);
    // Buffers 1 0 2 and 1 0 3 are equal here, because comparison stops at the zero.
    return o && std::strcmp(bytes.data(), o->bytes.data()) == 0;
}

void XCValueComplexImageBuffer::assign(const XCValueComplexImageBuffer& other) {
    if (&other == this)
        return;
    clear();
    // Passing the length carries over bytes beyond an embedded zero.
    bytes.assignChars(other.bytes.data(), other.bytes.length());
}
