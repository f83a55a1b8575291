#pragma once

#include <atomic>

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"

// Typed value of type code 0x3001: a date-time. Starts as the invalid
// date-time with status 0.
//
// It takes a DOUBLE as a Unix time, a compact text DDMMYYYYhhmmss[mmm] and
// any date-time (valid or not), and refuses every other number and a text
// that does not parse. As a number it has only a DOUBLE form (its Unix
// time); the other `get` forms leave their reference untouched and the `as`
// forms give 0. Additions change nothing.
class XCVSValueDATE : public XCVSValue {
public:
    XCVSValueDATE() = default;

    XCVSVALUE_OPERATIONS(override)

    using XCVSValue::operator=;
    XCVSValueDATE& operator=(const XCVSValueDATE& other) {
        XCVSValue::operator=(other);
        return *this;
    }

private:
    // One atomic word of 8 bytes (relaxed: the status orders it).
    XCDateTime load() const { return m_value.load(std::memory_order_relaxed); }

    std::atomic<XCDateTime> m_value{XCDateTime()};
};
