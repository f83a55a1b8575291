#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1004: an unsigned 16-bit integer. Starts at 0 with status 0.
class XCVSValueWORD : public XCVSValueNumber<uint16_t, XCVSValue::TypeWORD> {
public:
    XCVSValueWORD() = default;

    using XCVSValue::operator=;
    XCVSValueWORD& operator=(const XCVSValueWORD& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
