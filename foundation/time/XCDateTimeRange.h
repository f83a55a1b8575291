#pragma once

#include "foundation/time/XCDateTime.h"

// A pair of instants: the begin belongs to the range, the end does not.
class XCDateTimeRange {
public:
    // Both ends invalid.
    XCDateTimeRange() = default;
    XCDateTimeRange(const XCDateTime& begin, const XCDateTime& end) : m_begin(begin), m_end(end) {}

    XCDateTime& getBegin() { return m_begin; }
    const XCDateTime& getBegin() const { return m_begin; }
    XCDateTime& getEnd() { return m_end; }
    const XCDateTime& getEnd() const { return m_end; }

    // Both ends valid.
    bool isValid() const { return m_begin.isValid() && m_end.isValid(); }

    // begin <= t < end. Since the invalid value is later than every valid
    // one, a range with an invalid end holds every valid value from its begin.
    bool contains(const XCDateTime& t) const;

    // Compares only the whole second of the day (UTC) of the three values,
    // both bounds included; the dates play no part. A range whose begin lies
    // later in the day than its end holds no time of day: it does not wrap
    // past midnight.
    bool containsTimeOfDay(const XCDateTime& t) const;

private:
    XCDateTime m_begin;
    XCDateTime m_end;
};
