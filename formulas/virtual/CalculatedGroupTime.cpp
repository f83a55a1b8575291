/*
 * Small helpers over dates and spans, in which an invalid date reads as 0 seconds.
 */
#include "formulas/virtual/CalculatedGroupTime.h"

XCTimeSpan secondsSpan(int32_t seconds) {
    return XCTimeSpan(0, 0, 0, seconds, 0, 0);
}

XCDateTime nowUtc() {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

double unixSeconds(const XCDateTime& date) {
    return date.isValid() ? date.toUnixTime() : 0.0;
}

bool spanShorter(const XCTimeSpan& a, const XCTimeSpan& b) {
    // A zero or negative a never counts as shorter.
    return a.getTotalSeconds() > 0 && a.getTotalSeconds() < b.getTotalSeconds();
}
