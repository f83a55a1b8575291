#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1003: an unsigned 8-bit integer. Starts at 0 with status 0.
class XCVSValueBYTE : public XCVSValueNumber<uint8_t, XCVSValue::TypeBYTE> {
public:
    XCVSValueBYTE() = default;

    using XCVSValue::operator=;
    XCVSValueBYTE& operator=(const XCVSValueBYTE& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
