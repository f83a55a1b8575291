#pragma once

#include "model/values/XCVSValueText.h"

// Typed value of type code 0x2001: a narrow text, taken as UTF-8 whenever it
// meets wide text. Starts empty with status 0.
class XCVSValueCHAR : public XCVSValueText<char, XCVSValue::TypeCHAR> {
public:
    XCVSValueCHAR() = default;

    using XCVSValue::operator=;
    XCVSValueCHAR& operator=(const XCVSValueCHAR& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
