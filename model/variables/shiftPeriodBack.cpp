#include "model/variables/shiftPeriodBack.h"

#include <cstdint>

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
// The first instant after the range of XCDateTime, in microseconds since its
// epoch.
constexpr int64_t kRangeMicros = static_cast<int64_t>(XCDateTime::kInvalidSeconds) * kMicrosPerSecond;

bool isMidnight(const XCDateTime& local) {
    return local.getHour() == 0 && local.getMinute() == 0 && local.getSecond() == 0;
}

// Microseconds since 1999-01-01 00:00:00 of a valid value.
int64_t epochMicros(const XCDateTime& value) {
    const uint32_t seconds = value.toUnixSeconds() - XCDateTime::kUnixEpochOffset;
    return static_cast<int64_t>(seconds) * kMicrosPerSecond + value.getMicroseconds();
}

XCDateTime fromEpochMicros(int64_t micros) {
    if (micros < 0 || micros >= kRangeMicros)
        return XCDateTime();
    XCDateTime value(1999, 1, 1, 0, 0, 0, 0, 0);
    int64_t seconds = micros / kMicrosPerSecond;
    while (seconds > 0) {
        const int32_t step = seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
        value += XCTimeSpan(0, 0, 0, step, 0, 0);
        seconds -= step;
    }
    return value + XCTimeSpan(0, 0, 0, 0, 0, static_cast<int32_t>(micros % kMicrosPerSecond));
}

// A local time on the first of a month, months back on the calendar with its
// time of day kept; the invalid value outside the range.
XCDateTime firstOfMonthBack(const XCDateTime& local, int64_t months) {
    const int64_t index = static_cast<int64_t>(local.getYear()) * 12 + (local.getMonth() - 1) - months;
    if (index < 1999 * 12 || index > 2135 * 12 + 11)
        return XCDateTime();
    return XCDateTime(static_cast<int32_t>(index / 12), static_cast<int32_t>(index % 12) + 1, 1,
                      local.getHour(), local.getMinute(), local.getSecond(), local.getMillisecond(),
                      local.getMicrosecondPart());
}

XCDateTime localStartOfYear(int64_t year) {
    if (year < 1999 || year > 2135)
        return XCDateTime();
    return XCDateTime::localToUtc(XCDateTime(static_cast<int32_t>(year), 1, 1, 0, 0, 0, 0, 0));
}

bool isWholeYear(const XCDateTime& l1, const XCDateTime& l2) {
    return isMidnight(l1) && isMidnight(l2) && l1.getMonth() == 1 && l1.getDay() == 1 && l2.getMonth() == 1 &&
           l2.getDay() == 1 && l2.getYear() == l1.getYear() + 1;
}

bool isWholeQuarter(const XCDateTime& l1, const XCDateTime& l2) {
    if (!isMidnight(l1) || !isMidnight(l2) || l1.getDay() != 1 || l2.getDay() != 1 ||
        (l1.getMonth() - 1) % 3 != 0)
        return false;
    if (l1.getMonth() == 10)
        return l2.getMonth() == 1 && l2.getYear() == l1.getYear() + 1;
    return l2.getMonth() == l1.getMonth() + 3 && l2.getYear() == l1.getYear();
}

bool isWholeMonth(const XCDateTime& l1, const XCDateTime& l2) {
    if (l1.getDay() != 1)
        return false;
    const XCDateTime end = l1 + XCTimeSpan(l1.getDaysInMonth(), 0, 0, 0, 0, 0);
    return end == l2;
}

} // namespace

void shiftPeriodBack(const XCDateTime& from, const XCDateTime& to, int32_t count, XCDateTime& outFrom,
                     XCDateTime& outTo) {
    if (!from.isValid() || !to.isValid()) {
        outFrom = XCDateTime();
        outTo = XCDateTime();
        return;
    }
    const XCDateTime l1 = XCDateTime::utcToLocal(from);
    const XCDateTime l2 = XCDateTime::utcToLocal(to);
    XCDateTime resultFrom;
    XCDateTime resultTo;
    if (l1.isValid() && l2.isValid() && isWholeYear(l1, l2)) {
        resultFrom = localStartOfYear(static_cast<int64_t>(l1.getYear()) - count);
        resultTo = localStartOfYear(static_cast<int64_t>(l1.getYear()) - count + 1);
    } else if (l1.isValid() && l2.isValid() && (isWholeQuarter(l1, l2) || isWholeMonth(l1, l2))) {
        const int64_t months = isWholeQuarter(l1, l2) ? 3 * static_cast<int64_t>(count) : count;
        const int64_t back = months > 0 ? months : 0;
        const XCDateTime startLocal = firstOfMonthBack(l1, back);
        const XCDateTime endLocal = firstOfMonthBack(l2, back);
        resultFrom = startLocal.isValid() ? XCDateTime::localToUtc(startLocal) : XCDateTime();
        resultTo = endLocal.isValid() ? XCDateTime::localToUtc(endLocal) : XCDateTime();
    } else {
        const int64_t start = epochMicros(from);
        const int64_t end = epochMicros(to);
        const int64_t length = end - start;
        const int64_t magnitude = length < 0 ? -length : length;
        if (count <= 0 || length == 0) {
            resultFrom = from;
            resultTo = to;
        } else if (count > kRangeMicros / magnitude) {
            // Further back than the range reaches.
        } else {
            const int64_t shift = static_cast<int64_t>(count) * length;
            resultFrom = fromEpochMicros(start - shift);
            resultTo = fromEpochMicros(end - shift);
        }
    }
    outFrom = resultFrom;
    outTo = resultTo;
}
