/*
 * Tests an instant against the range: contains leaves the end out, containsTimeOfDay takes it in,
 * on seconds modulo 86400.
 */
#include "foundation/time/XCDateTimeRange.h"

bool XCDateTimeRange::contains(const XCDateTime& t) const {
    return m_begin <= t && t < m_end;
}

bool XCDateTimeRange::containsTimeOfDay(const XCDateTime& t) const {
    const uint32_t begin = m_begin.m_seconds % 86400u;
    const uint32_t end = m_end.m_seconds % 86400u;
    const uint32_t at = t.m_seconds % 86400u;
    return begin <= at && at <= end;
}
