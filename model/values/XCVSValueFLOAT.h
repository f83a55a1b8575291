#pragma once

#include "model/values/XCVSValueNumber.h"

// Typed value of type code 0x1007: an IEEE single float. Starts at 0 with status 0.
class XCVSValueFLOAT : public XCVSValueNumber<float, XCVSValue::TypeFLOAT> {
public:
    XCVSValueFLOAT() = default;

    using XCVSValue::operator=;
    XCVSValueFLOAT& operator=(const XCVSValueFLOAT& other) {
        XCVSValue::operator=(other);
        return *this;
    }
};
