#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1005: a signed 32-bit integer, alike LONG but for its type code.
// Starts at 0 with status 0.
class XCVSValueINT : public XCVSValueNumber<int32_t, XCVSValue::TypeINT> {
public:
    XCVSValueINT() = default;

    using XCVSValue::operator=;
    XCVSValueINT& operator=(const XCVSValueINT& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
