#include "formulas/SunEvent.h"

#include <cmath>

namespace {

const double kSunDegrees = 3.14159265358979323846 / 180.0;
// cos(90.83 degrees): the sun's centre 50 minutes of arc below the horizon.
const double kCosZenith = -0.014485758093186429;

double sinDegrees(double x) {
    return std::sin(x * kSunDegrees);
}
double cosDegrees(double x) {
    return std::cos(x * kSunDegrees);
}
double tanDegrees(double x) {
    return std::tan(x * kSunDegrees);
}

// Into [0, range) the way the almanac does it: subtract whole ranges when
// above, add whole ranges when below. Doubles throughout, so no value can
// overflow an integer.
double wrapInto(double x, double range) {
    if (x > range)
        x -= range * std::trunc(x / range);
    if (x < 0)
        x += range * std::ceil(-x / range);
    return x;
}

} // namespace

int computeSunEventUtcHours(int dayOfYear, double longitude, double latitude, bool rising, double& hours) {
    hours = 0.0;
    if (!std::isfinite(longitude) || !std::isfinite(latitude))
        return SunNeverRises;
    const double lngHour = longitude / 15.0;
    const double t = dayOfYear + ((rising ? 6.0 : 18.0) - lngHour) / 24.0;
    const double M = 0.9856 * t - 3.289;
    const double L = wrapInto(M + 1.916 * sinDegrees(M) + 0.020 * sinDegrees(2 * M) + 282.634, 360.0);
    double RA = wrapInto(std::atan(0.91764 * tanDegrees(L)) / kSunDegrees, 360.0);
    RA = RA + 90.0 * std::floor(L / 90.0) - 90.0 * std::floor(RA / 90.0);
    RA /= 15.0;
    const double sinDec = 0.39782 * sinDegrees(L);
    const double cosDec = std::cos(std::asin(sinDec));
    const double cosH = (kCosZenith - sinDec * sinDegrees(latitude)) / (cosDec * cosDegrees(latitude));
    if (cosH > 1)
        return SunNeverRises;
    if (cosH < -1)
        return SunNeverSets;
    double H = std::acos(cosH) / kSunDegrees;
    if (rising)
        H = 360.0 - H;
    H /= 15.0;
    const double T = H + RA - 0.06571 * t - 6.622;
    double UT = T - lngHour;
    if (UT > 24)
        UT -= 24.0 * std::trunc(UT / 24.0);
    if (UT < 0)
        UT += 24.0 * std::ceil(-UT / 24.0);
    // The steps above leave exactly 24 as it is (it is midnight at the
    // start of the same date), and rounding can leave a hair outside the
    // day for huge longitudes.
    if (UT >= 24.0)
        UT = std::fmod(UT, 24.0);
    if (!(UT >= 0.0 && UT < 24.0))
        return SunNeverRises;
    hours = UT;
    return SunEventFound;
}
