/*
 * Builds, negates and compares signed spans held as a second count and a microsecond word. The
 * constructor and negation both go through set, which carries or borrows until the microseconds
 * lie in 0..999999. Comparison relies on that form, since it looks at the two words separately.
 */
#include "foundation/time/XCTimeSpan.h"

namespace {

// Keeps the low 32 bits of a sum, as two's-complement arithmetic on the
// stored word does, without signed overflow in the computation.
int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

} // namespace

XCTimeSpan::XCTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds,
                       int32_t microseconds) {
    set(days, hours, minutes, seconds, milliseconds, microseconds);
}

void XCTimeSpan::set(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds,
                     int32_t microseconds) {
    int64_t secs = ((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
    int64_t ms = milliseconds;
    // Exactly 1000 ms stays here and is carried below as 1000000 microseconds; negative
    // milliseconds also wait for the borrow.
    if (ms > 1000) {
        secs += ms / 1000;
        ms %= 1000;
    }
    const int64_t micro = ms * 1000 + microseconds;
    int64_t us;
    if (micro < 0) {
        secs += micro / 1000000;
        const int64_t r = micro % 1000000;
        // Division truncates toward zero, so a negative remainder borrows one second: -1 s and
        // -500 ms give -500000, stored as -2 and 500000.
        if (r < 0) {
            us = r + 1000000;
            secs -= 1;
        } else {
            us = 0;
        }
    } else if (micro > 999999) {
        secs += micro / 1000000;
        us = micro % 1000000;
    } else {
        us = micro;
    }
    m_seconds = wrap32(secs);
    m_microseconds = static_cast<int32_t>(us);
}

int64_t XCTimeSpan::getTotalMilliseconds() const {
    return static_cast<int64_t>(m_seconds) * 1000 + m_microseconds / 1000;
}

int64_t XCTimeSpan::getTotalMicroseconds() const {
    return static_cast<int64_t>(m_seconds) * 1000000 + m_microseconds;
}

int32_t XCTimeSpan::getMilliseconds() const {
    return static_cast<int32_t>(getTotalMilliseconds() % 1000);
}

int32_t XCTimeSpan::getMicrosecondPart() const {
    return static_cast<int32_t>(getTotalMicroseconds() % 1000);
}

// The constructor normalises again: -2 and 500000 become 2 and -500000, then 1 and 500000.
XCTimeSpan XCTimeSpan::operator-() const {
    // Negating the most negative second count wraps, as the stored word does.
    return XCTimeSpan(0, 0, 0, wrap32(-static_cast<int64_t>(m_seconds)), 0,
                      wrap32(-static_cast<int64_t>(m_microseconds)));
}

XCTimeSpan XCTimeSpan::abs() const {
    if (m_seconds < 0 || (m_seconds == 0 && m_microseconds < 0))
        return -*this;
    return *this;
}

bool XCTimeSpan::operator==(const XCTimeSpan& o) const {
    return m_seconds == o.m_seconds && m_microseconds == o.m_microseconds;
}

bool XCTimeSpan::operator<(const XCTimeSpan& o) const {
    // Microseconds count upward from the seconds, so this order holds for negative spans too.
    if (m_seconds != o.m_seconds)
        return m_seconds < o.m_seconds;
    return m_microseconds < o.m_microseconds;
}
