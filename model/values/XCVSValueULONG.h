#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1002: an unsigned 32-bit integer. Starts at 0 with status 0.
class XCVSValueULONG : public XCVSValueNumber<uint32_t, XCVSValue::TypeULONG> {
public:
    XCVSValueULONG() = default;

    using XCVSValue::operator=;
    XCVSValueULONG& operator=(const XCVSValueULONG& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
