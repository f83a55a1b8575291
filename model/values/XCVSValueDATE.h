#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
    // The date-time is kept as the bits of one atomic 8-byte word (relaxed:
    // the status orders it), which every processor loads and stores whole.
    static_assert(sizeof(XCDateTime) == sizeof(uint64_t) && std::is_trivially_copyable<XCDateTime>::value,
                  "a date-time fits one atomic word");
    XCDateTime load() const {
        const uint64_t bits = m_bits.load(std::memory_order_relaxed);
        XCDateTime value;
        // Trivially copyable (asserted above), so its bytes may be written
        // whole; the void pointer says so to the compiler.
        std::memcpy(static_cast<void*>(&value), &bits, sizeof value);
        return value;
    }
    void put(const XCDateTime& value) { m_bits.store(bitsOf(value), std::memory_order_relaxed); }
    static uint64_t bitsOf(const XCDateTime& value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    std::atomic<uint64_t> m_bits{bitsOf(XCDateTime())};
};
