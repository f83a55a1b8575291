#pragma once

#include <cstdint>

// A signed interval of time: whole seconds plus microseconds.
//
// Once normalised the microseconds lie in 0..999999 whatever the sign, so a
// negative span has negative seconds and non-negative microseconds: -1.5 s is
// stored as seconds -2, microseconds 500000. A plain value of two 32-bit words.
class XCTimeSpan {
public:
    // The zero span.
    XCTimeSpan() = default;
    XCTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds,
               int32_t microseconds);

    // Sets the span from its parts, which may be out of range or negative;
    // they are summed and the microseconds normalised.
    void set(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds,
             int32_t microseconds);

    // Totals, truncated toward zero.
    int32_t getTotalDays() const { return m_seconds / 86400; }
    int32_t getTotalHours() const { return m_seconds / 3600; }
    int32_t getTotalMinutes() const { return m_seconds / 60; }
    int32_t getTotalSeconds() const { return m_seconds; }
    int64_t getTotalMilliseconds() const;
    int64_t getTotalMicroseconds() const;

    // Components of the whole seconds (signed, truncating).
    int32_t getDays() const { return m_seconds / 86400; }
    int32_t getHours() const { return (m_seconds / 3600) % 24; }
    int32_t getMinutes() const { return (m_seconds / 60) % 60; }
    int32_t getSeconds() const { return m_seconds % 60; }
    // Remainders of the totals, taking the sign of the total (-1.5 s gives
    // -500 and 0).
    int32_t getMilliseconds() const;
    int32_t getMicrosecondPart() const;
    // The stored microseconds word, 0..999999 once normalised.
    int32_t getMicroseconds() const { return m_microseconds; }

    // The span without its sign.
    XCTimeSpan abs() const;
    XCTimeSpan operator-() const;

    bool operator==(const XCTimeSpan& o) const;
    bool operator!=(const XCTimeSpan& o) const { return !(*this == o); }
    bool operator<(const XCTimeSpan& o) const;
    bool operator>(const XCTimeSpan& o) const { return o < *this; }
    bool operator<=(const XCTimeSpan& o) const { return !(o < *this); }
    bool operator>=(const XCTimeSpan& o) const { return !(*this < o); }

private:
    friend class XCDateTime;

    int32_t m_seconds = 0;
    int32_t m_microseconds = 0;
};
