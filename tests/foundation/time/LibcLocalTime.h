#pragma once

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

// Values, texts and the C library's local time (under the process's TZ) for
// the tests of local time.

inline XCDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
    return XCDateTime(y, mo, d, h, mi, s, ms, us);
}

inline XCDateTime plusSeconds(const XCDateTime& dt, int32_t seconds) {
    return dt + XCTimeSpan(0, 0, 0, seconds, 0, 0);
}

// The value of a broken-down time, with microseconds.
inline XCDateTime fromTm(const struct tm& t, int us = 0) {
    return XCDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0, us);
}

inline std::string text(const XCDateTime& dt) {
    if (!dt.isValid())
        return "invalid";
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d.%06d", dt.getYear(), dt.getMonth(),
                  dt.getDay(), dt.getHour(), dt.getMinute(), dt.getSecond(), dt.getMicroseconds());
    return buffer;
}

// The C library's UTC instant of local fields, with the daylight-saving
// flag given (1, 0, or -1 for the library's own choice).
inline XCDateTime libcLocalToUtc(const XCDateTime& local, int isDst) {
    struct tm t = {};
    t.tm_year = local.getYear() - 1900;
    t.tm_mon = local.getMonth() - 1;
    t.tm_mday = local.getDay();
    t.tm_hour = local.getHour();
    t.tm_min = local.getMinute();
    t.tm_sec = local.getSecond();
    t.tm_isdst = isDst;
    const time_t u = mktime(&t);
    struct tm back;
    gmtime_r(&u, &back);
    return fromTm(back, local.getMicroseconds());
}

// The C library's local time of a UTC instant, microseconds kept.
inline XCDateTime libcUtcToLocal(const XCDateTime& utc) {
    const time_t t = utc.toUnixSeconds();
    struct tm local;
    localtime_r(&t, &local);
    return fromTm(local, utc.getMicroseconds());
}

// Whether the C library reads a UTC instant back as the given local fields.
inline bool readsBackAs(const XCDateTime& utc, const XCDateTime& local) {
    return libcUtcToLocal(utc) == local;
}

// The C library's readings of a local wall-clock time as daylight-saving
// and as standard time, and the one answer a lookup without a hint gives:
// the reading that exists, or for a time that has two readings (the hour
// repeated when daylight saving ends) or none (the hour skipped when it
// starts) the standard-time reading.
struct LocalReadings {
    XCDateTime asDst;
    XCDateTime asStandard;
    bool twoOrNone;

    explicit LocalReadings(const XCDateTime& local)
        : asDst(libcLocalToUtc(local, 1)), asStandard(libcLocalToUtc(local, 0)) {
        twoOrNone = readsBackAs(asDst, local) == readsBackAs(asStandard, local);
    }
    XCDateTime withoutHint(const XCDateTime& local) const {
        if (twoOrNone || !readsBackAs(asDst, local))
            return asStandard;
        return asDst;
    }
};

inline XCWString wide(const char* s) {
    XCWString w;
    w.assignFromNarrow(s);
    return w;
}

// Collects the disagreements of a sweep; the first few are kept for the
// failure message.
struct Mismatches {
    int count = 0;
    std::ostringstream report;

    void add(const std::string& what) {
        if (++count <= 10)
            report << what << "\n";
    }
};
