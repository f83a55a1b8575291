#pragma once

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 6: a byte buffer (an image). The bytes keep their length, embedded
// zero bytes included; equality looks only up to the first zero byte.
class XCValueComplexImageBuffer : public XCValueComplex {
public:
    XCValueComplexImageBuffer();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexImageBuffer* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexImageBuffer& other);

    XCString bytes;
};
