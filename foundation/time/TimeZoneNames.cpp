/*
 * Translates time zone names between the IANA and the Windows form and gives a zone's standard
 * offset, all from one constant table. Each public function picks the column to search, lets
 * findRow find the row and returns another column of it. A name that is not in the table is no
 * error: it gives offset 0 or an empty name. Nothing is written after start-up, so the lookups
 * need no lock.
 */
#include "foundation/time/TimeZoneNames.h"

#include <cwchar>

namespace {

// One zone under both of its names. The pointers refer to string literals, so a row owns nothing.
struct ZoneRow {
    const wchar_t* zoneName;
    const wchar_t* windowsName;
    // Seconds to add to UTC for local standard time, positive east of Greenwich: 19800 is 5 hours
    // 30 minutes ahead, -18000 is 5 hours behind. Daylight saving is not included.
    int32_t standardOffset;
};

// Sorted by offset from east to west. The search does not depend on that order, because no name
// occurs twice in its column; a second row with the same name would never be reached. Keeping
// names unique also means that a listed name converted to the other form and back comes out
// unchanged.
const ZoneRow kZones[] = {
    {L"Pacific/Tongatapu", L"Tonga Standard Time", 46800},
    {L"Pacific/Fiji", L"Fiji Standard Time", 43200},
    {L"Pacific/Auckland", L"New Zealand Standard Time", 43200},
    {L"Asia/Magadan", L"Central Pacific Standard Time", 39600},
    {L"Asia/Vladivostok", L"Vladivostok Standard Time", 36000},
    {L"Australia/Hobart", L"Tasmania Standard Time", 36000},
    {L"Pacific/Guam", L"West Pacific Standard Time", 36000},
    {L"Australia/Sydney", L"AUS Eastern Standard Time", 36000},
    {L"Australia/Brisbane", L"E. Australia Standard Time", 36000},
    {L"Australia/Adelaide", L"Cen. Australia Standard Time", 34200},
    {L"Australia/Darwin", L"AUS Central Standard Time", 34200},
    {L"Asia/Yakutsk", L"Yakutsk Standard Time", 32400},
    {L"Asia/Seoul", L"Korea Standard Time", 32400},
    {L"Asia/Tokyo", L"Tokyo Standard Time", 32400},
    {L"Asia/Taipei", L"Taipei Standard Time", 28800},
    {L"Australia/Perth", L"W. Australia Standard Time", 28800},
    {L"Asia/Kuala_Lumpur", L"Singapore Standard Time", 28800},
    {L"Asia/Irkutsk", L"North Asia East Standard Time", 28800},
    {L"Asia/Hong_Kong", L"China Standard Time", 28800},
    {L"Asia/Krasnoyarsk", L"North Asia Standard Time", 25200},
    {L"Asia/Bangkok", L"SE Asia Standard Time", 25200},
    {L"Asia/Rangoon", L"Myanmar Standard Time", 23400},
    {L"Asia/Colombo", L"Sri Lanka Standard Time", 21600},
    {L"Asia/Dhaka", L"Central Asia Standard Time", 21600},
    {L"Asia/Almaty", L"N. Central Asia Standard Time", 21600},
    {L"Asia/Katmandu", L"Nepal Standard Time", 20700},
    {L"Asia/Calcutta", L"India Standard Time", 19800},
    {L"Asia/Karachi", L"West Asia Standard Time", 18000},
    {L"Asia/Yekaterinburg", L"Ekaterinburg Standard Time", 18000},
    {L"Asia/Kabul", L"Afghanistan Standard Time", 16200},
    {L"Asia/Baku", L"Caucasus Standard Time", 14400},
    {L"Asia/Dubai", L"Arabian Standard Time", 14400},
    {L"Asia/Tehran", L"Iran Standard Time", 12600},
    {L"Africa/Nairobi", L"E. Africa Standard Time", 10800},
    {L"Europe/Moscow", L"Russian Standard Time", 10800},
    {L"Asia/Kuwait", L"Arab Standard Time", 10800},
    {L"Asia/Baghdad", L"Arabic Standard Time", 10800},
    {L"Asia/Jerusalem", L"Israel Standard Time", 7200},
    {L"Europe/Helsinki", L"FLE Standard Time", 7200},
    {L"Africa/Harare", L"South Africa Standard Time", 7200},
    {L"Africa/Cairo", L"Egypt Standard Time", 7200},
    {L"Europe/Bucharest", L"E. Europe Standard Time", 7200},
    {L"Europe/Athens", L"GTB Standard Time", 7200},
    {L"Africa/Lagos", L"W. Central Africa Standard Time", 3600},
    {L"Europe/Warsaw", L"Central European Standard Time", 3600},
    {L"Europe/Brussels", L"Romance Standard Time", 3600},
    {L"Europe/Belgrade", L"Central Europe Standard Time", 3600},
    {L"Europe/Amsterdam", L"W. Europe Standard Time", 3600},
    {L"Africa/Casablanca", L"Greenwich Standard Time", 0},
    {L"Europe/Dublin", L"GMT Standard Time", 0},
    {L"Atlantic/Azores", L"Azores Standard Time", -3600},
    {L"Atlantic/Cape_Verde", L"Cape Verde Standard Time", -3600},
    {L"Atlantic/South_Georgia", L"Mid-Atlantic Standard Time", -7200},
    {L"America/Sao_Paulo", L"E. South America Standard Time", -10800},
    {L"America/Buenos_Aires", L"SA Eastern Standard Time", -10800},
    {L"America/Thule", L"Greenland Standard Time", -10800},
    {L"America/St_Johns", L"Newfoundland Standard Time", -12600},
    {L"America/Montreal", L"Atlantic Standard Time", -14400},
    {L"America/Caracas", L"SA Western Standard Time", -14400},
    {L"America/Santiago", L"Pacific SA Standard Time", -14400},
    {L"America/Bogota", L"SA Pacific Standard Time", -18000},
    {L"America/New_York", L"Eastern Standard Time", -18000},
    {L"America/Indianapolis", L"US Eastern Standard Time", -18000},
    {L"America/Costa_Rica", L"Central America Standard Time", -21600},
    {L"America/Chicago", L"Central Standard Time", -21600},
    {L"America/Mexico_City", L"Mexico Standard Time", -21600},
    {L"America/Winnipeg", L"Canada Central Standard Time", -21600},
    {L"America/Phoenix", L"US Mountain Standard Time", -25200},
    {L"America/Tegucigalpa", L"Mexico Standard Time 2", -25200},
    {L"America/Denver", L"Mountain Standard Time", -25200},
    {L"America/Los_Angeles", L"Pacific Standard Time", -28800},
    {L"America/Anchorage", L"Alaskan Standard Time", -32400},
    {L"Pacific/Honolulu", L"Hawaiian Standard Time", -36000},
    {L"Pacific/Apia", L"Samoa Standard Time", -39600},
    {L"Pacific/Kwajalein", L"Dateline Standard Time", -43200},
};

// The column is passed as a pointer to member, so one loop serves both directions. The row
// returned lies in the static table and stays valid for the life of the program; null means that
// no row matched.
const ZoneRow* findRow(const XCWString& text, const wchar_t* ZoneRow::*column) {
    for (const ZoneRow& row : kZones) {
        const wchar_t* candidate = row.*column;
        // Comparing the lengths first demands a match of the whole name: "Mexico Standard Time"
        // has 20 characters and "Mexico Standard Time 2" has 22, so neither can be taken for the
        // other.
        if (static_cast<size_t>(text.length()) == std::wcslen(candidate) && text.equals(candidate))
            return &row;
    }
    return nullptr;
}

} // namespace

// A result of 0 has two meanings: a listed zone on Greenwich time, such as "Europe/Dublin", or a
// name not in the table. ianaToWindowsZoneName tells them apart, as it gives an empty name only
// for the second.
int32_t getStandardOffsetByZoneName(const XCWString& zoneName) {
    const ZoneRow* row = findRow(zoneName, &ZoneRow::zoneName);
    return row ? row->standardOffset : 0;
}

// "Europe/Amsterdam" gives "W. Europe Standard Time". Only the spellings in the table are found;
// other IANA names for the same zone are not resolved to it.
XCWString ianaToWindowsZoneName(const XCWString& zoneName) {
    const ZoneRow* row = findRow(zoneName, &ZoneRow::zoneName);
    return row ? XCWString(row->windowsName) : XCWString();
}

// A Windows name can cover many places, but the table has a single zone for each: "Romance
// Standard Time" gives "Europe/Brussels".
XCWString windowsToIanaZoneName(const XCWString& windowsName) {
    const ZoneRow* row = findRow(windowsName, &ZoneRow::windowsName);
    return row ? XCWString(row->zoneName) : XCWString();
}
