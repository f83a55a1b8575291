#include "foundation/time/XCDateTime.h"

#include "foundation/text/RegionalSettings.h"
#include "platform/XCClock.h"

#include <cmath>
#include <ctime>

namespace {

const int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const int32_t kFirstYear = 1999;
const int32_t kLastYear = 2135;

// Days from 1999-01-01 to January 1 of the year kFirstYear + y. Every fourth
// year from 2000 on (y mod 4 = 1) is a leap year.
int64_t daysBeforeYear(int64_t y) {
    return 365 * y + (y + 2) / 4;
}

bool isLeapYearIndex(int64_t y) {
    return y % 4 == 1;
}

// One carry step after adding or subtracting microseconds (given as the
// 32-bit result of that sum): the seconds word takes the carry or borrow and
// the microseconds that remain are returned. Operands are expected
// normalised, so one step is enough.
int32_t carryMicroseconds(uint32_t& seconds, uint32_t microSum) {
    int32_t us = static_cast<int32_t>(microSum);
    if (us < 0) {
        us += 1000000;
        seconds -= 1;
    } else if (us > 999999) {
        us -= 1000000;
        seconds += 1;
    }
    return us;
}

bool isGregorianLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

XCDateTime::XCDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t millisecond, int32_t microsecond) {
    set(year, month, day, hour, minute, second, millisecond, microsecond);
}

XCDateTime::XCDateTime(const struct tm& t) {
    setFromTm(t);
}

XCDateTime::XCDateTime(double unixTime) {
    fromUnixTime(unixTime);
}

void XCDateTime::setInvalid() {
    m_seconds = kInvalidSeconds;
    m_microseconds = 0;
}

void XCDateTime::set(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                     int32_t millisecond, int32_t microsecond) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) {
        setInvalid();
        return;
    }
    const int64_t y = year - kFirstYear;
    int64_t days = daysBeforeYear(y) + (day - 1);
    if (isLeapYearIndex(y) && month > 2)
        days += 1;
    for (int32_t m = 1; m < month; ++m)
        days += kMonthLengths[m - 1];

    // Computed wide so that out-of-range times carry instead of overflowing.
    int64_t secs = ((days * 24 + hour) * 60 + minute) * 60 + second;
    const int64_t micro = static_cast<int64_t>(millisecond) * 1000 + microsecond;
    int64_t us;
    if (micro < 0) {
        secs -= (-micro) / 1000000;
        const int64_t r = (-micro) % 1000000;
        if (r != 0) {
            us = 1000000 - r;
            secs -= 1;
        } else {
            us = 0;
        }
    } else if (micro > 999999) {
        secs += micro / 1000000;
        us = micro % 1000000;
    } else {
        us = micro;
    }

    // An instant before the epoch or past the last representable second
    // would wrap into an unrelated date; it has no value of its own.
    if (secs < 0 || secs >= static_cast<int64_t>(kInvalidSeconds)) {
        setInvalid();
        return;
    }
    m_seconds = static_cast<uint32_t>(secs);
    m_microseconds = static_cast<int32_t>(us);
}

void XCDateTime::setDate(int32_t year, int32_t month, int32_t day) {
    set(year, month, day, 0, 0, 0, 0, 0);
}

void XCDateTime::setTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                         int32_t microsecond) {
    set(kFirstYear, 1, 1, hour, minute, second, millisecond, microsecond);
}

void XCDateTime::setFromTm(const struct tm& t) {
    set(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0, 0);
}

void XCDateTime::setToNowUtc() {
    // One reading of the wall clock gives both the seconds and the
    // milliseconds, so the two cannot come from different seconds. The wall
    // clock is the platform's, which tests can replace.
    const int64_t us = XCClock::wallUs();
    const time_t seconds = static_cast<time_t>(us >= 0 ? us / 1000000 : (us - 999999) / 1000000);
    const int64_t micros = us - static_cast<int64_t>(seconds) * 1000000;
    // Until 2100-03-01 this calendar (a leap year every fourth year) and
    // the Gregorian one agree: the value is the Unix time less that of
    // 1999-01-01, without a breakdown into fields (every poll takes a date).
    const int64_t kGregorianAgreesUntil = 4107542400; // 2100-03-01 00:00:00 UTC
    if (seconds >= static_cast<time_t>(kUnixEpochOffset) && seconds < kGregorianAgreesUntil) {
        m_seconds = static_cast<uint32_t>(seconds - static_cast<time_t>(kUnixEpochOffset));
        m_microseconds = static_cast<int32_t>(micros / 1000 * 1000);
        return;
    }
    struct tm t;
    if (gmtime_r(&seconds, &t) == nullptr) {
        setInvalid();
        return;
    }
    set(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
        static_cast<int32_t>(micros / 1000), 0);
}

void XCDateTime::fromUnixTime(double unixTime) {
    // Whole seconds in 64 bits, so that instants from 2038 on are kept. NaN
    // and values too large for that count as a failed breakdown.
    if (!(unixTime > -9.0e18 && unixTime < 9.0e18)) {
        setInvalid();
        return;
    }
    const int64_t whole = static_cast<int64_t>(unixTime);
    const time_t t = static_cast<time_t>(whole);
    struct tm fields;
    if (static_cast<int64_t>(t) != whole || gmtime_r(&t, &fields) == nullptr) {
        setInvalid();
        return;
    }
    if (fields.tm_year + 1900 < 2000)
        return;
    const double fraction = unixTime - static_cast<double>(whole);
    const int32_t ms = static_cast<int32_t>(fraction * 1000.0);
    const int32_t us = static_cast<int32_t>(fraction * 1000000.0) - ms * 1000;
    set(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
        fields.tm_sec, ms, us);
}

XCDateTime::Fields XCDateTime::breakDown() const {
    const int64_t d = m_seconds / 86400u;
    int64_t y = d / 365;
    int64_t start = daysBeforeYear(y);
    if (start > d) {
        y -= 1;
        start = daysBeforeYear(y);
    }
    Fields f;
    f.year = static_cast<int32_t>(kFirstYear + y);
    int64_t n = d - start;
    f.dayOfYear = static_cast<int32_t>(n);
    int32_t month = 1;
    while (month < 12) {
        int32_t len = kMonthLengths[month - 1];
        if (month == 2 && isLeapYearIndex(y))
            len = 29;
        if (n < len)
            break;
        n -= len;
        ++month;
    }
    f.month = month;
    f.day = static_cast<int32_t>(n + 1);
    return f;
}

int32_t XCDateTime::getDay() const {
    return breakDown().day;
}

int32_t XCDateTime::getMonth() const {
    return breakDown().month;
}

int32_t XCDateTime::getYear() const {
    return breakDown().year;
}

int32_t XCDateTime::getDayOfYear() const {
    return breakDown().dayOfYear + 1;
}

int32_t XCDateTime::daysInMonth(int32_t month, int32_t year) {
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && year % 4 == 0)
        return 29;
    return kMonthLengths[month - 1];
}

int32_t XCDateTime::getDaysInMonth() const {
    const Fields f = breakDown();
    return daysInMonth(f.month, f.year);
}

int32_t XCDateTime::getDayOfWeek() const {
    return static_cast<int32_t>((m_seconds / 86400u + 5) % 7 + 1);
}

int32_t XCDateTime::getIsoDayOfWeek() const {
    return static_cast<int32_t>((m_seconds / 86400u + 4) % 7 + 1);
}

int32_t XCDateTime::getWeekOfYear() const {
    return (getDayOfYear() - 1) / 7 + 1;
}

int32_t XCDateTime::getIsoWeekOfYear() const {
    const Fields f = breakDown();
    XCDateTime jan1;
    jan1.setDate(f.year + 1, 1, 1);
    const int32_t a = jan1.getIsoDayOfWeek();
    if (f.month == 12 && a >= 2 && a <= 4 && f.day > 32 - a)
        return 1;

    jan1.setDate(f.year, 1, 1);
    const int32_t b = jan1.getIsoDayOfWeek();
    if (f.month == 1 && b >= 5 && f.day <= 8 - b) {
        // January 1 to 3 of 1999 lie in the last week of 1998, which began
        // on a Thursday and so had 53 weeks; December 31 of 1998 itself is
        // before the epoch.
        if (f.year == kFirstYear)
            return 53;
        XCDateTime dec31;
        dec31.setDate(f.year - 1, 12, 31);
        return dec31.getIsoWeekOfYear();
    }
    const int32_t doy = f.dayOfYear + 1;
    if (b <= 4)
        return (doy + b - 2) / 7 + 1;
    return (doy + b - 9) / 7 + 1;
}

bool XCDateTime::isValidCalendarTime() const {
    if (!isValid())
        return false;
    const Fields f = breakDown();
    const int32_t hour = getHour();
    const int32_t minute = getMinute();
    const int32_t second = getSecond();
    if (minute < 0 || minute > 59 || second < 0 || second > 59 || hour < 0 || hour > 23)
        return false;
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31)
        return false;
    if (f.year < 1971 || f.year > 9999)
        return false;
    if (f.day == 31 && (f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11))
        return false;
    if (f.month == 2) {
        if (f.day > 29)
            return false;
        if (f.day == 29 && !isGregorianLeapYear(f.year))
            return false;
    }
    return true;
}

void XCDateTime::fillTm(struct tm& t) const {
    const Fields f = breakDown();
    t = tm();
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = getHour();
    t.tm_min = getMinute();
    t.tm_sec = getSecond();
    t.tm_isdst = -1;
}

double XCDateTime::toUnixTime() const {
    struct tm t;
    fillTm(t);
    const time_t whole = timegm(&t);
    return static_cast<double>(whole) + static_cast<double>(m_microseconds / 1000) / 1000.0;
}

bool XCDateTime::operator==(const XCDateTime& o) const {
    return m_seconds == o.m_seconds && m_microseconds == o.m_microseconds;
}

bool XCDateTime::operator<(const XCDateTime& o) const {
    if (m_seconds != o.m_seconds)
        return m_seconds < o.m_seconds;
    return m_microseconds < o.m_microseconds;
}

XCDateTime& XCDateTime::operator+=(const XCTimeSpan& s) {
    m_seconds += static_cast<uint32_t>(s.m_seconds);
    m_microseconds = carryMicroseconds(m_seconds, static_cast<uint32_t>(m_microseconds) +
                                                      static_cast<uint32_t>(s.m_microseconds));
    return *this;
}

XCDateTime& XCDateTime::operator-=(const XCTimeSpan& s) {
    m_seconds -= static_cast<uint32_t>(s.m_seconds);
    m_microseconds = carryMicroseconds(m_seconds, static_cast<uint32_t>(m_microseconds) -
                                                      static_cast<uint32_t>(s.m_microseconds));
    return *this;
}

XCDateTime XCDateTime::operator+(const XCTimeSpan& s) const {
    XCDateTime r(*this);
    r += s;
    return r;
}

XCDateTime XCDateTime::operator-(const XCTimeSpan& s) const {
    XCDateTime r(*this);
    r -= s;
    return r;
}

XCTimeSpan XCDateTime::operator-(const XCDateTime& o) const {
    uint32_t seconds = m_seconds - o.m_seconds;
    XCTimeSpan r;
    r.m_microseconds = carryMicroseconds(seconds, static_cast<uint32_t>(m_microseconds) -
                                                      static_cast<uint32_t>(o.m_microseconds));
    r.m_seconds = static_cast<int32_t>(seconds);
    return r;
}

XCDateTime XCDateTime::shiftedBy(int64_t seconds) const {
    if (!isValid())
        return XCDateTime();
    const int64_t to = static_cast<int64_t>(m_seconds) + seconds;
    if (to < 0 || to >= static_cast<int64_t>(kInvalidSeconds))
        return XCDateTime();
    XCDateTime r(*this);
    r.m_seconds = static_cast<uint32_t>(to);
    return r;
}

void XCDateTime::setToNowLocal() {
    setToNowUtc();
    *this = utcToLocal(*this);
}

enum class XCDateTime::PeriodKind : int { None, Month, Week, Year, Quarter, Day, Grid };

namespace {

const int32_t kSecondsPerDay = 86400;

} // namespace

// The period that a length stands for, by its whole seconds; the tests run
// in this order.
XCDateTime::PeriodKind XCDateTime::periodKind(const XCTimeSpan& period) {
    const int32_t p = period.getTotalSeconds();
    if (p <= 0)
        return PeriodKind::None;
    if (p == 31 * kSecondsPerDay)
        return PeriodKind::Month;
    if (p == 7 * kSecondsPerDay)
        return PeriodKind::Week;
    if (p >= 365 * kSecondsPerDay)
        return PeriodKind::Year;
    if (p >= 91 * kSecondsPerDay)
        return PeriodKind::Quarter;
    if (p / kSecondsPerDay == 1)
        return PeriodKind::Day;
    return PeriodKind::Grid;
}

namespace {

// The first day of the week of the regional settings, 1 = Sunday; Monday
// while the settings hold no valid day.
int32_t firstDayOfWeek() {
    const int32_t first = getRegionalSettings().firstDayOfWeek;
    return first >= 1 && first <= 7 ? first : 2;
}

XCDateTime localDate(int32_t year, int32_t month, int32_t day) {
    return XCDateTime(year, month, day, 0, 0, 0, 0, 0);
}

XCDateTime firstOfQuarter(const XCDateTime& local) {
    return localDate(local.getYear(), (local.getMonth() - 1) / 3 * 3 + 1, 1);
}

} // namespace

// The local start of the calendar period that holds a local value.
XCDateTime XCDateTime::calendarPeriodStart(PeriodKind kind, const XCDateTime& local) {
    if (!local.isValid())
        return XCDateTime();
    const int32_t year = local.getYear();
    const XCDateTime midnight = localDate(year, local.getMonth(), local.getDay());
    switch (kind) {
    case PeriodKind::Month:
        return localDate(year, local.getMonth(), 1);
    case PeriodKind::Week: {
        const int32_t daysIn = ((local.getDayOfWeek() - firstDayOfWeek()) % 7 + 7) % 7;
        return midnight.shiftedBy(-static_cast<int64_t>(daysIn) * kSecondsPerDay);
    }
    case PeriodKind::Year:
        return localDate(year, 1, 1);
    case PeriodKind::Quarter:
        return firstOfQuarter(local);
    default:
        return midnight;
    }
}

// The local start of the calendar period after the one that begins at start.
XCDateTime XCDateTime::nextCalendarPeriodStart(PeriodKind kind, const XCDateTime& start) {
    if (!start.isValid())
        return XCDateTime();
    const int32_t year = start.getYear();
    const int32_t month = start.getMonth();
    switch (kind) {
    case PeriodKind::Month:
        return month == 12 ? localDate(year + 1, 1, 1) : localDate(year, month + 1, 1);
    case PeriodKind::Week:
        return start.shiftedBy(7 * kSecondsPerDay);
    case PeriodKind::Year:
        return localDate(year + 1, 1, 1);
    case PeriodKind::Quarter:
        return month > 9 ? localDate(year + 1, 1, 1) : localDate(year, month + 3, 1);
    default:
        return start.shiftedBy(kSecondsPerDay);
    }
}

void XCDateTime::truncateToPeriod(const XCTimeSpan& period, const uint32_t* originSeconds) {
    const PeriodKind kind = periodKind(period);
    if (kind == PeriodKind::None || !isValid())
        return;
    if (kind == PeriodKind::Grid) {
        const uint32_t p = static_cast<uint32_t>(period.getTotalSeconds());
        if (originSeconds != nullptr && *originSeconds != kInvalidSeconds && *originSeconds <= m_seconds)
            m_seconds -= (m_seconds - *originSeconds) % p;
        else
            m_seconds = m_seconds / p * p;
        m_microseconds = 0;
        return;
    }
    *this = localToUtc(calendarPeriodStart(kind, utcToLocal(*this)));
}

void XCDateTime::roundUpToPeriod(const XCTimeSpan& period) {
    const PeriodKind kind = periodKind(period);
    if (kind == PeriodKind::None || !isValid())
        return;
    if (kind == PeriodKind::Grid) {
        const uint32_t p = static_cast<uint32_t>(period.getTotalSeconds());
        if (m_seconds % p == 0)
            return;
        const uint64_t next = static_cast<uint64_t>(m_seconds / p) * p + p;
        if (next >= kInvalidSeconds) {
            setInvalid();
            return;
        }
        m_seconds = static_cast<uint32_t>(next);
        m_microseconds = 0;
        return;
    }
    const XCDateTime local = utcToLocal(*this);
    const XCDateTime start = calendarPeriodStart(kind, local);
    if (!start.isValid()) {
        setInvalid();
        return;
    }
    // A value on its period start stays. Where the clocks skip midnight the
    // period begins at the first local time after the gap, which is not
    // 00:00:00 but is the instant that truncateToPeriod gives.
    if (start == local || localToUtc(start) == *this)
        return;
    *this = localToUtc(nextCalendarPeriodStart(kind, start));
}
