/*
 * Formats a valid date from its own fields and fixed English name tables, so the C locale has no
 * influence on the names.
 */
#include "foundation/time/RssDate.h"

#include <cwchar>

#include "foundation/time/XCDateTime.h"

XCWString formatRssDate(const XCDateTime& utc) {
    if (!utc.isValidCalendarTime())
        return XCWString(L"");
    static const wchar_t* const kRssDays[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const kRssMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    const int weekday = utc.getDayOfWeek();
    const int month = utc.getMonth();
    wchar_t text[64];
    // Day and month count from 1, the tables from 0: weekday 1 is "Sun", month 3 is "Mar". A
    // number out of range takes the first entry, so the index stays inside the table.
    std::swprintf(text, 64, L"%ls, %02d %ls %04d %02d:%02d:%02d GMT",
                  kRssDays[(weekday >= 1 && weekday <= 7) ? weekday - 1 : 0], static_cast<int>(utc.getDay()),
                  kRssMonths[(month >= 1 && month <= 12) ? month - 1 : 0], static_cast<int>(utc.getYear()),
                  static_cast<int>(utc.getHour()), static_cast<int>(utc.getMinute()),
                  static_cast<int>(utc.getSecond()));
    return XCWString(text);
}
