#pragma once

#include <cstdint>

#include "foundation/time/XCTimeSpan.h"

struct tm;
template <typename T> class XCStringT;
typedef XCStringT<wchar_t> XCWString;

// The system's date-time: a UTC instant as whole seconds since
// 1999-01-01 00:00:00 plus microseconds (0..999999 once normalised).
//
// The calendar counts every fourth year from 2000 on as a leap year, 2100
// included, which agrees with the Gregorian calendar up to 2100-02-28. The
// seconds are stored in data files, so the epoch and this calendar are fixed.
// Seconds all ones (4294967295) is the invalid value; the last representable
// instant is 2135-02-06 06:28:14. A plain value of two 32-bit words.
class XCDateTime {
public:
    static constexpr uint32_t kInvalidSeconds = 0xFFFFFFFFu;
    // Unix seconds of 1999-01-01 00:00:00 UTC.
    static constexpr uint32_t kUnixEpochOffset = 915148800u;

    // The invalid value.
    XCDateTime() = default;
    XCDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
               int32_t millisecond, int32_t microsecond);
    explicit XCDateTime(const struct tm& t);
    // From a Unix time; the invalid value when fromUnixTime refuses it.
    explicit XCDateTime(double unixTime);

    // Sets the value from calendar fields. A year outside 1999..2135, a month
    // outside 1..12 or a day outside 1..31 gives the invalid value; a day past
    // the month's end runs into the next month and out-of-range times carry
    // into the larger units. An instant that falls before the epoch or after
    // the last representable one also gives the invalid value.
    void set(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond, int32_t microsecond);
    void setDate(int32_t year, int32_t month, int32_t day);
    // That time of day on 1999-01-01, so that the seconds count from midnight.
    void setTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond, int32_t microsecond);
    // From a C library broken-down time (tm_year + 1900, tm_mon + 1, ...).
    void setFromTm(const struct tm& t);
    // The current UTC time with milliseconds.
    void setToNowUtc();
    // From a Unix time with fraction. The value becomes invalid when the time
    // cannot be broken down and is left as it was when its UTC year is before
    // 2000.
    void fromUnixTime(double unixTime);

    // Fields. None checks validity: the invalid value gives meaningless ones.
    int32_t getHour() const { return static_cast<int32_t>((m_seconds / 3600) % 24); }
    int32_t getMinute() const { return static_cast<int32_t>((m_seconds / 60) % 60); }
    int32_t getSecond() const { return static_cast<int32_t>(m_seconds % 60); }
    int32_t getMillisecond() const { return m_microseconds / 1000; }
    int32_t getMicrosecondPart() const { return m_microseconds % 1000; }
    int32_t getMicroseconds() const { return m_microseconds; }
    int32_t getDay() const;
    int32_t getMonth() const;
    int32_t getYear() const;
    // Length of the value's month (February has 29 days in years divisible
    // by 4).
    int32_t getDaysInMonth() const;
    // 1..7, 1 = Sunday.
    int32_t getDayOfWeek() const;
    // 1..7, 1 = Monday.
    int32_t getIsoDayOfWeek() const;
    // 1..366.
    int32_t getDayOfYear() const;
    // 1..53, week 1 being January 1 to 7.
    int32_t getWeekOfYear() const;
    // 1..53, the ISO 8601 week of the value's date.
    int32_t getIsoWeekOfYear() const;

    // Length of a month (1..12) of a year by this calendar; 0 for another month.
    static int32_t daysInMonth(int32_t month, int32_t year);

    bool isValid() const { return m_seconds != kInvalidSeconds; }
    // A valid value whose fields form a real Gregorian date (this rejects
    // 2100-02-29, which the calendar above produces).
    bool isValidCalendarTime() const;

    // Unix seconds as a 32-bit value (wraps after 2106).
    uint32_t toUnixSeconds() const { return m_seconds + kUnixEpochOffset; }
    // Unix time of the fields with the milliseconds as fraction.
    double toUnixTime() const;

    bool operator==(const XCDateTime& o) const;
    bool operator!=(const XCDateTime& o) const { return !(*this == o); }
    // Seconds unsigned, then microseconds: the invalid value is later than
    // every valid value.
    bool operator<(const XCDateTime& o) const;
    bool operator>(const XCDateTime& o) const { return o < *this; }
    bool operator<=(const XCDateTime& o) const { return !(o < *this); }
    bool operator>=(const XCDateTime& o) const { return !(*this < o); }

    // Shifting by a span: seconds wrap at 32 bits, microseconds carry once.
    // Arithmetic on the invalid value does not keep it invalid.
    XCDateTime operator+(const XCTimeSpan& s) const;
    XCDateTime operator-(const XCTimeSpan& s) const;
    XCDateTime& operator+=(const XCTimeSpan& s);
    XCDateTime& operator-=(const XCTimeSpan& s);
    // The difference; more than about 68 years does not fit.
    XCTimeSpan operator-(const XCDateTime& o) const;

    // Writes "dd/mm/yyyy hh:mm:ss.mmm" and a line feed to standard error.
    void printDebug() const;

    // Local time. The conversions use the process's current zone
    // (getCurrentTimeZone); without a loaded zone local time is UTC,
    // whatever the host's own zone setting (TZ) is.
    // The invalid value, or a result outside the representable range, gives
    // the invalid value.
    static XCDateTime utcToLocal(const XCDateTime& utc);
    static XCDateTime localToUtc(const XCDateTime& local);
    // The first UTC instant whose local time is at or after the local time:
    // of a time the clocks repeat when daylight saving ends its first pass
    // (daylight saving), of a time they skip when it starts the instant the
    // gap ends, else localToUtc's. So later local times never give earlier
    // instants, and a span of local times holds the instants that show them.
    static XCDateTime firstInstantAtLocal(const XCDateTime& local);
    // The same in a zone named by the caller, read into the process's second
    // zone (getSecondTimeZone). When its file cannot be loaded the standard
    // offset of the zone name table is used, plus one hour of daylight saving
    // when applyDst is set: April to September, and March and October from
    // and until the last Sunday of the month at 02:00 standard time; a local
    // time in the hour skipped or repeated there counts as standard time.
    static XCDateTime utcToLocalInZone(const XCDateTime& utc, const XCWString& zoneName, bool applyDst);
    static XCDateTime localToUtcInZone(const XCDateTime& local, const XCWString& zoneName, bool applyDst);
    // The current local time: setToNowUtc, then utcToLocal.
    void setToNowLocal();

    // Period alignment. Only the whole seconds p of the period count:
    //   p <= 0                    no change;
    //   31 days (2678400)         calendar month;
    //   7 days (604800)           week, from the first day of the week of the
    //                             regional settings (Monday while it holds
    //                             no day from 1 to 7);
    //   365 days and more         calendar year;
    //   91 to 364 days            quarter (January, April, July, October);
    //   1 day to under 2 days     day;
    //   anything else             a grid of p seconds.
    // Calendar periods begin at local midnight (the current zone); the value
    // stays UTC. The grid is counted in UTC from 1999-01-01, or from an
    // origin (seconds since then) that is given, valid and not after the
    // value; grid results have no fraction. The invalid value stays invalid.
    //
    // Moves the value down to the start of its period.
    void truncateToPeriod(const XCTimeSpan& period, const uint32_t* originSeconds = nullptr);
    // Moves the value up to the start of the next period unless it lies
    // exactly (fraction included) on a period start, also a start that is
    // not at 00:00:00 local because the clocks skipped midnight; the grid
    // compares whole seconds only and has no origin.
    void roundUpToPeriod(const XCTimeSpan& period);

private:
    friend class XCDateTimeRange;

    struct Fields {
        int32_t year;
        int32_t month;
        int32_t day;
        int32_t dayOfYear; // 0-based
    };
    Fields breakDown() const;
    // The C library's broken-down form of the fields (tm_isdst -1).
    void fillTm(struct tm& t) const;
    void setInvalid();
    // The value moved by a number of seconds, fraction kept; the invalid
    // value when this one is invalid or the result leaves the range.
    XCDateTime shiftedBy(int64_t seconds) const;
    // The kinds of alignment periods, and the local starts of calendar
    // periods.
    enum class PeriodKind : int;
    static PeriodKind periodKind(const XCTimeSpan& period);
    static XCDateTime calendarPeriodStart(PeriodKind kind, const XCDateTime& local);
    static XCDateTime nextCalendarPeriodStart(PeriodKind kind, const XCDateTime& start);

    uint32_t m_seconds = kInvalidSeconds;
    int32_t m_microseconds = 0;
};
