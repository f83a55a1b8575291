#pragma once

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 14: one narrow text; equality looks only up to the first zero byte.
class XCValueComplexString : public XCValueComplex {
public:
    XCValueComplexString();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexString* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexString& other);

    XCString text;
};
