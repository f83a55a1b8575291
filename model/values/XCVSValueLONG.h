#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1001: a signed 32-bit integer. Starts at 0 with status 0.
class XCVSValueLONG : public XCVSValueNumber<int32_t, XCVSValue::TypeLONG> {
public:
    XCVSValueLONG() = default;

    using XCVSValue::operator=;
    XCVSValueLONG& operator=(const XCVSValueLONG& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
