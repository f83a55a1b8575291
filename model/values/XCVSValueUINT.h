#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1006: an unsigned 32-bit integer, alike ULONG but for its type code.
// Starts at 0 with status 0.
class XCVSValueUINT : public XCVSValueNumber<uint32_t, XCVSValue::TypeUINT> {
public:
    XCVSValueUINT() = default;

    using XCVSValue::operator=;
    XCVSValueUINT& operator=(const XCVSValueUINT& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
