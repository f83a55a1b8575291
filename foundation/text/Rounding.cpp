#include "foundation/text/Rounding.h"

#include "foundation/time/XCDateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

double powerOfTen(int32_t decimals) {
    return std::pow(10.0, static_cast<double>(decimals));
}

} // namespace

double roundHalfTowardZero(double x) {
    const double t = std::trunc(x);
    const double f = x - t;
    if (std::fabs(f) > 0.5)
        return x >= 0 ? t + 1 : t - 1;
    return t;
}

int32_t roundToInt(double x) {
    return truncateToInt(roundHalfTowardZero(x));
}

int32_t truncateToInt(double x) {
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

double roundAwayFromZero(double x, int32_t decimals) {
    const bool scale = decimals != -1;
    const double p = scale ? powerOfTen(decimals) : 1.0;
    const double y = scale ? x * p : x;
    double w;
    const double fraction = std::modf(y, &w);
    double r = w;
    if (fraction != 0)
        r = y >= 0 ? w + 1 : w - 1;
    return scale ? r / p : r;
}

double roundHalfUp(double x, int32_t decimals) {
    if (decimals == -1)
        return x;
    const double p = powerOfTen(decimals);
    const double y = x * p;
    const double f = std::floor(y);
    double r;
    if (y >= 0) {
        r = (y - f) >= 0.5 ? f + 1 : f;
    } else {
        double whole;
        const double fraction = std::modf(y, &whole); // negative or zero
        if (fraction == 0)
            r = y;
        else
            r = fraction >= -0.5 ? f + 1 : f;
    }
    return r / p;
}

int32_t countSignificantDecimals(double x) {
    // Large enough for "%f" of the largest double.
    char text[400];
    std::snprintf(text, sizeof text, "%f", x);
    const char* point = std::strchr(text, '.');
    if (!point)
        return 0;
    int32_t last = 0;
    for (int32_t i = 1; point[i] >= '0' && point[i] <= '9'; ++i)
        if (point[i] != '0')
            last = i;
    return last;
}

double alignToPeriodStart(double value, double period) {
    if (!(period > 0))
        return value;
    if (period == 31) {
        const XCDateTime t(value);
        if (!t.isValid())
            return value;
        XCDateTime start;
        start.set(t.getYear(), t.getMonth(), 1, 0, 0, 0, 0, 0);
        return start.isValid() ? start.toUnixTime() : value;
    }
    const double q = value / period;
    double w;
    const double fraction = std::modf(q, &w);
    if (fraction > 0.999999)
        w += 1;
    return w * period;
}
