#pragma once

#include <ctime>

// Broken-down UTC times for comparing with the C library.
inline struct tm tmOf(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The C library's Unix time of UTC fields (timegm normalises out-of-range
// fields).
inline double timegmOf(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = tmOf(year, month, day, hour, minute, second);
    return static_cast<double>(timegm(&t));
}
