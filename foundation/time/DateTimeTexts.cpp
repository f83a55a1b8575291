/*
 * Converts date-times to and from fixed text layouts, and fills the regional settings with default
 * names. The writers print the fields an XCDateTime reports; the readers cut fields out of the
 * text, turn them into numbers and hand them to XCDateTime::set. Of the writers, only
 * formatDateTimeCompact and its wide twin ask whether the value is valid; the rest print whatever
 * fields it reports. The functions that change month names and separators write settings shared by
 * the process and take no lock here, and the formatters in this code do not read those settings.
 */
#include "foundation/time/DateTimeTexts.h"

#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/formatIntZeroPadded.h"
#include "foundation/time/XCDateTime.h"

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <exception>

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
// Sunday first, as XCDateTime::getDayOfWeek counts.
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
// Monday in the count that starts with Sunday as 1.
const int32_t kMonday = 2;

// The first three letters of an English name, wide.
std::wstring shortName(const char* name) {
    // Needs a name of at least three letters, which "May" just meets. Widening char by char works
    // because the names are ASCII.
    return std::wstring(name, name + 3);
}

// The three-letter month name of the GMT text; "???" for a month that a value
// without a valid date may give.
std::wstring gmtMonth(int32_t month) {
    return month >= 1 && month <= 12 ? shortName(kMonthNames[month - 1]) : L"???";
}

// The three-letter day name of an ISO day of the week (1 = Monday).
std::wstring gmtDay(int32_t isoDay) {
    // The remainder turns ISO Sunday, 7, into index 0, where the table has Sunday; 1 to 6 stay as
    // they are.
    return isoDay >= 1 && isoDay <= 7 ? shortName(kDayNames[isoDay % 7]) : L"???";
}

void appendPadded(XCWString& out, int32_t value, int32_t width) {
    XCWString digits;
    formatIntZeroPadded(digits, value, width);
    out.append(digits);
}

template <typename T> bool isDigit(T c) {
    return c >= T('0') && c <= T('9');
}

// Two overloads under one name let parseCompact be written once for both character types.
int32_t digitsValue(const char* p, int count) {
    return decToInt(p, count);
}
int32_t digitsValue(const wchar_t* p, int count) {
    return decToIntW(p, count);
}

template <typename T> bool parseCompact(const T* text, XCDateTime& out) {
    // Reset first, so that each early return below leaves the invalid value in out.
    out = XCDateTime();
    if (!text)
        return false;
    int32_t length = 0;
    // Counting stops at 18, which is enough to reject a longer text without scanning it to its
    // end.
    while (length <= 17 && text[length])
        ++length;
    if (length != 14 && length != 17)
        return false;
    // All characters are checked before any conversion, so a sign, blank or separator inside a
    // field is refused instead of being read as part of a number.
    for (int32_t i = 0; i < length; ++i)
        if (!isDigit(text[i]))
            return false;
    // "05032024070809" is cut into 05, 03, 2024, 07, 08 and 09, that is 5 March 2024, 07:08:09.
    // With 17 digits the last three are the milliseconds.
    const int32_t day = digitsValue(text, 2);
    const int32_t month = digitsValue(text + 2, 2);
    const int32_t year = digitsValue(text + 4, 4);
    const int32_t hour = digitsValue(text + 8, 2);
    const int32_t minute = digitsValue(text + 10, 2);
    const int32_t second = digitsValue(text + 12, 2);
    const int32_t millisecond = length == 17 ? digitsValue(text + 14, 3) : 0;
    // The month range is tested before daysInMonth is called, so that function only sees months 1
    // to 12. It catches days such as 30 February, which pass the plain 1 to 31 test.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1999 || year > 2135 ||
        day > XCDateTime::daysInMonth(month, year))
        return false;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    XCDateTime t;
    t.set(year, month, day, hour, minute, second, millisecond, 0);
    out = t;
    return t.isValid();
}

// The number that wcstod reads from count characters of s at start,
// truncated toward zero; 0 when they do not begin a number.
int32_t readField(const XCWString& s, int32_t start, int32_t count) {
    XCWString part;
    part.assignSubstring(s, start, count);
    // wcstod stops at the first character that cannot continue the number, so a field cut as "7:"
    // still gives 7.
    return truncateToInt(std::wcstod(part.data(), nullptr));
}

std::string isoText(const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.getYear(), t.getMonth(), t.getDay(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return text;
}

// S is the string type of the half being filled; both are built from the same narrow English
// names.
template <typename S> void fillDefaults(RegionalSettingsHalf<S>& half) {
    for (int i = 0; i < 12; ++i)
        half.monthNames[i] = S(kMonthNames[i]);
    half.firstDayOfWeek = kMonday;
    for (int i = 0; i < 7; ++i)
        half.dayNames[i] = S(kDayNames[i]);
}

} // namespace

int32_t formatDateTimeCompact(XCString& out, const XCDateTime& t, bool forceMilliseconds,
                              bool forceMicroseconds) {
    out.setGrowthPolicy(XCString::GrowthSmall);
    out.assign(static_cast<const char*>(nullptr));
    if (!t.isValid())
        return 0;
    char text[32];
    // Any microseconds force the milliseconds out as well, even when these are 0, because a reader
    // tells the fields apart by position. Without flags, 07:08:09.250 on 5 March 2024 gives
    // "05032024070809250", and exactly 07:08:09 gives "05032024070809".
    if (t.getMicrosecondPart() != 0 || forceMicroseconds)
        std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d%03d%03d", t.getDay(), t.getMonth(),
                      t.getYear(), t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond(),
                      t.getMicrosecondPart());
    else if (t.getMillisecond() == 0 && !forceMilliseconds)
        std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond());
    else
        std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d%03d", t.getDay(), t.getMonth(),
                      t.getYear(), t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond());
    out.assign(text);
    return 1;
}

int32_t formatDateTimeCompactWide(XCWString& out, const XCDateTime& t, bool forceMilliseconds,
                                  bool forceMicroseconds) {
    out.setGrowthPolicy(XCWString::GrowthSmall);
    out.assign(static_cast<const wchar_t*>(nullptr));
    if (!t.isValid())
        return 0;
    wchar_t text[32];
    // With both flags set, the microseconds win, and their form includes the milliseconds.
    if (forceMicroseconds)
        std::swprintf(text, 32, L"%02d%02d%04d%02d%02d%02d%03d%03d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond(), t.getMicrosecondPart());
    else if (forceMilliseconds)
        std::swprintf(text, 32, L"%02d%02d%04d%02d%02d%02d%03d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond());
    else
        std::swprintf(text, 32, L"%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond());
    out.assign(text);
    return 1;
}

bool parseDateTimeCompact(const wchar_t* text, XCDateTime& out) {
    return parseCompact(text, out);
}

bool parseDateTimeCompactNarrow(const char* text, XCDateTime& out) {
    return parseCompact(text, out);
}

// Fractions of a second are cut off, not rounded: 07:08:09.999 is written as 070809.
std::string formatDateTimeCompactStd(const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return text;
}

void formatDateTimeText(XCWString& out, const XCDateTime& t, int32_t dateOrder, bool withMilliseconds,
                        const wchar_t* dateSeparator, const wchar_t* timeSeparator) {
    // A null separator counts as empty, so the fields then run together, as in "05032024 070809"
    // for date order 1.
    const XCWString dateSep(dateSeparator ? dateSeparator : L"");
    const XCWString timeSep(timeSeparator ? timeSeparator : L"");
    struct Field {
        int32_t value;
        int32_t width;
    };
    const Field day = {t.getDay(), 2}, month = {t.getMonth(), 2}, year = {t.getYear(), 4};
    // The pointers hold the fields in writing order. When dateOrder matches no case they stay
    // null, and the test of order[0] then skips both the date and its blank.
    const Field* order[3] = {nullptr, nullptr, nullptr};
    if (dateOrder == 0) {
        order[0] = &month, order[1] = &day, order[2] = &year;
    } else if (dateOrder == 1) {
        order[0] = &day, order[1] = &month, order[2] = &year;
    } else if (dateOrder == 2) {
        order[0] = &year, order[1] = &month, order[2] = &day;
    }
    XCWString text;
    if (order[0]) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                text.append(dateSep);
            appendPadded(text, order[i]->value, order[i]->width);
        }
        text.appendChar(L' ');
    }
    // Milliseconds and microseconds are ordinary fields here, joined by the same separator as the
    // others: with ":" the time reads "07:08:09:250:000".
    const Field time[5] = {{t.getHour(), 2},
                           {t.getMinute(), 2},
                           {t.getSecond(), 2},
                           {t.getMillisecond(), 3},
                           {t.getMicrosecondPart(), 3}};
    const int fields = withMilliseconds ? 5 : 3;
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            text.append(timeSep);
        appendPadded(text, time[i].value, time[i].width);
    }
    out = text;
}

void parseDateTimeText(XCDateTime& out, const wchar_t* text, int32_t dateOrder) {
    const XCWString s(text ? text : L"");
    // 19 is the length of a full date and time to the second, such as "05/03/2024 07:08:09". The
    // fixed date positions below all lie within it.
    if (s.length() < 19)
        return;
    int32_t year = 0, month = 0, day = 0;
    // Each start position steps over one separator character without reading it: "05/03/2024" has
    // its day at 0, month at 3 and year at 6.
    if (dateOrder == 0) {
        year = readField(s, 0, 4);
        month = readField(s, 5, 2);
        day = readField(s, 8, 2);
    } else if (dateOrder == 1) {
        day = readField(s, 0, 2);
        month = readField(s, 3, 2);
        year = readField(s, 6, 4);
    }
    // Hour after the first blank, then each further field after the next ":".
    int32_t time[5] = {0, 0, 0, 0, 0};
    const int32_t widths[5] = {2, 2, 2, 3, 3};
    const int32_t blank = findTextFrom(s, L" ", 0);
    if (blank >= 0) {
        time[0] = readField(s, blank + 1, widths[0]);
        // The search for ":" starts at the hour itself, so an hour of one digit, as in "7:08:09",
        // does not shift the later fields.
        int32_t from = blank + 1;
        for (int i = 1; i < 5; ++i) {
            const int32_t colon = findTextFrom(s, L":", from);
            // Fields after the last ":" keep their 0. In "07:08:09.250" the seconds are cut as
            // "09" and no further ":" follows, so the fraction is not read; "07:08:09:250:125"
            // fills all five.
            if (colon < 0)
                break;
            time[i] = readField(s, colon + 1, widths[i]);
            from = colon + 1;
        }
    }
    out.set(year, month, day, time[0], time[1], time[2], time[3], time[4]);
}

void formatGmtDateText(XCWString& out, const XCDateTime& t, bool fourDigitYear) {
    wchar_t text[64];
    const std::wstring day = gmtDay(t.getIsoDayOfWeek());
    const std::wstring month = gmtMonth(t.getMonth());
    if (fourDigitYear)
        std::swprintf(text, 64, L"%ls %02d %ls %04d %02d:%02d:%02d GMT", day.c_str(), t.getDay(),
                      month.c_str(), t.getYear(), t.getHour(), t.getMinute(), t.getSecond());
    else
        std::swprintf(text, 64, L"%ls %02d %ls %02d %02d:%02d:%02d GMT", day.c_str(), t.getDay(),
                      month.c_str(), t.getYear() % 100, t.getHour(), t.getMinute(), t.getSecond());
    out = text;
}

std::string formatIso8601Std(const XCDateTime& t) {
    return isoText(t);
}

std::wstring formatIso8601StdW(const XCDateTime& t) {
    const std::string s = isoText(t);
    // The ISO text is made of ASCII characters only, so copying it char by char into wide
    // characters changes nothing.
    return std::wstring(s.begin(), s.end());
}

std::wstring formatIso8601MillisStdW(const XCDateTime& t) {
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and is refused.
    if (static_cast<uint32_t>(t.getMicroseconds()) > 999999u)
        throw std::exception();
    wchar_t text[32];
    // getMicroseconds is the whole fraction of the second here, so the division by 1000 leaves the
    // milliseconds, truncated: 250999 gives 250.
    std::swprintf(text, 32, L"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.getYear(), t.getMonth(), t.getDay(),
                  t.getHour(), t.getMinute(), t.getSecond(), t.getMicroseconds() / 1000);
    return text;
}

void setDefaultDateNames() {
    RegionalSettingsHalf<XCWString>& wide = getRegionalSettings();
    RegionalSettingsHalf<XCString>& narrow = getRegionalSettingsNarrow();
    fillDefaults(wide);
    fillDefaults(narrow);
    // The separators follow the C locale in force at the time of the call; a later setlocale does
    // not change them unless this runs again. In the "C" locale they are "." and an empty text.
    const struct lconv* c = std::localeconv();
    const char* point = c && c->decimal_point ? c->decimal_point : ".";
    const char* thousands = c && c->thousands_sep ? c->thousands_sep : "";
    narrow.decimalSeparator = point;
    narrow.thousandsSeparator = thousands;
    wide.decimalSeparator = XCWString(point);
    wide.thousandsSeparator = XCWString(thousands);
}

void setMonthNameFromText(int32_t month, int32_t textId) {
    // A month outside 1 to 12 is ignored, which keeps month - 1 inside the twelve names.
    if (month < 1 || month > 12)
        return;
    getLanguageString(textId, getRegionalSettings().monthNames[month - 1]);
    getLanguageStringUtf8(textId, getRegionalSettingsNarrow().monthNames[month - 1]);
}

int32_t findTextFrom(const XCWString& s, const wchar_t* needle, int32_t start) {
    return s.find(needle, start);
}

// Goes to standard error in the order day, month, year, without a check for validity.
void XCDateTime::printDebug() const {
    std::fprintf(stderr, "%02d/%02d/%04d %02d:%02d:%02d.%03d\n", getDay(), getMonth(), getYear(), getHour(),
                 getMinute(), getSecond(), getMillisecond());
}

int formatDurationHms(int64_t seconds, XCString& out) {
    // Emptied before the sign test, so a negative duration leaves an empty text, though the result
    // is still 1.
    out = "";
    if (seconds < 0)
        return 1;
    char text[64];
    // 3725 seconds give 1 hour and a rest of 125, which is 2 minutes and 5 seconds: "1h 2m 5s".
    // Even the largest 64-bit duration fits the buffer, so used stays below its size.
    const long long hours = static_cast<long long>(seconds / 3600);
    const long long rest = static_cast<long long>(seconds % 3600);
    int used = 0;
    if (hours != 0)
        used += std::snprintf(text + used, sizeof text - used, "%lldh ", hours);
    // Once there are hours, the minutes are written even when 0: 3605 seconds give "1h 0m 5s".
    if (hours > 0 || rest / 60 > 0)
        used += std::snprintf(text + used, sizeof text - used, "%lldm ", rest / 60);
    // The seconds have no condition, so a duration of 0 gives "0s".
    std::snprintf(text + used, sizeof text - used, "%llds", rest % 60);
    out = text;
    return 1;
}
