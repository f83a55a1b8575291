#pragma once

#include "model/values/XCVSValueText.h"

// Typed value of type code 0x2002: a wide text. Starts empty with status 0.
class XCVSValueWCHAR : public XCVSValueText<wchar_t, XCVSValue::TypeWCHAR> {
public:
    XCVSValueWCHAR() = default;
    // Holds a copy of the text with status 0 (a text literal of a formula).
    explicit XCVSValueWCHAR(const XCWString& text) : XCVSValueText(text) {}

    using XCVSValue::operator=;
    XCVSValueWCHAR& operator=(const XCVSValueWCHAR& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
