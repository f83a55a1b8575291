/*
 * Converts between compact date text and epoch seconds through std::tm, in UTC both ways.
 */
#include "support/CompactDateSeconds.h"

#include <ctime>

long long compactDateSeconds(const std::string& text) {
    if (text.size() < 14)
        return -1;
    std::tm t = {};
    t.tm_mday = std::stoi(text.substr(0, 2));
    t.tm_mon = std::stoi(text.substr(2, 2)) - 1;
    // tm counts months from 0 and years from 1900: "17062026" gives tm_mon 5 and tm_year 126.
    t.tm_year = std::stoi(text.substr(4, 4)) - 1900;
    t.tm_hour = std::stoi(text.substr(8, 2));
    t.tm_min = std::stoi(text.substr(10, 2));
    t.tm_sec = std::stoi(text.substr(12, 2));
    return static_cast<long long>(timegm(&t));
}

std::string compactDateOf(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc;
    char text[32];
    std::strftime(text, sizeof text, "%d%m%Y%H%M%S", gmtime_r(&t, &utc));
    return text;
}
