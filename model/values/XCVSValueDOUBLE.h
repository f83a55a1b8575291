#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1008: an IEEE double float. Starts at 0 with status 0.
class XCVSValueDOUBLE : public XCVSValueNumber<double, XCVSValue::TypeDOUBLE> {
public:
    XCVSValueDOUBLE() = default;
    // Holds the value with status 0 (a number literal of a formula).
    explicit XCVSValueDOUBLE(double v) : XCVSValueNumber(v) {}

    using XCVSValue::operator=;
    XCVSValueDOUBLE& operator=(const XCVSValueDOUBLE& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
