/*
 * Checks the month and day names in the regional settings, which are kept twice, as wide and as
 * narrow UTF-8 text. The English defaults are written first and texts from the language table then
 * replace single names, so a name that nobody replaces stays English. The date pattern formatter
 * reads the same shared settings, which is why both tests hold a RegionalSettingsScope while they
 * change them.
 */
#include "foundation/text/DatePattern.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"

#include "foundation/text/RegionalSettingsScope.h"
#include "foundation/text/StcFixture.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DateNames, EnglishDefaultsInBothHalves) {
    // None of the expectations below contains x or y, so a separator that setDefaultDateNames
    // failed to write would be noticed.
    RegionalSettingsScope scope(L"x", L"y", "x", "y");
    setDefaultDateNames();
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const RegionalSettingsHalf<XCWString>& wide = getRegionalSettings();
    const RegionalSettingsHalf<XCString>& narrow = getRegionalSettingsNarrow();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(n(narrow.monthNames[i]), months[i]);
        // The English names are plain ASCII, so widening them byte by byte gives the right wide
        // text.
        EXPECT_EQ(w(wide.monthNames[i]), std::wstring(months[i], months[i] + std::strlen(months[i])));
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(n(narrow.dayNames[i]), days[i]);
        EXPECT_EQ(w(wide.dayNames[i]), std::wstring(days[i], days[i] + std::strlen(days[i])));
    }
    // Days count from 1 for Sunday, one above their index in dayNames, so 2 is Monday.
    EXPECT_EQ(wide.firstDayOfWeek, 2);
    EXPECT_EQ(narrow.firstDayOfWeek, 2);
    // The process keeps the C locale.
    EXPECT_EQ(w(wide.decimalSeparator), L".");
    EXPECT_EQ(n(narrow.decimalSeparator), ".");
    EXPECT_EQ(w(wide.thousandsSeparator), L"");
    EXPECT_EQ(n(narrow.thousandsSeparator), "");
    EXPECT_EQ(getDecimalSeparatorChar(), '.');
}

class DateNamesFromTable : public StcFixture {};

// Two gaps are deliberate. Id 439 is only a blank in the German table, so April comes from the
// English one, and id 447 is in neither table, so December shows the placeholder IDS_00447.
TEST_F(DateNamesFromTable, MonthAndDayNamesComeFromTheLanguageTable) {
    RegionalSettingsScope scope(L"", L".", "", ".");
    const std::string de = make("telvaro.de.stc", R"({"entries": [
        {"id": 436, "text": "Januar"}, {"id": 437, "text": "Februar"}, {"id": 438, "text": "März"},
        {"id": 439, "text": " "}, {"id": 440, "text": "Mai"}, {"id": 441, "text": "Juni"},
        {"id": 442, "text": "Juli"}, {"id": 443, "text": "August"}, {"id": 444, "text": "September"},
        {"id": 445, "text": "Oktober"}, {"id": 446, "text": "November"},
        {"id": 900, "text": "Dienstag"}]})");
    const std::string en = make("telvaro.en.stc", R"({"entries": [{"id": 439, "text": "April"}]})");
    // The order of the arguments matters: the first table is the preferred language and the second
    // fills its gaps.
    ASSERT_TRUE(loadLanguageTable(de.c_str(), en.c_str()));

    // As the engine starts: English defaults, then months 1 to 12 from 436 to 447.
    setDefaultDateNames();
    // Month 1 reads id 436 and month 12 reads id 447. The defaults must be set before this loop,
    // or they would overwrite the translated names.
    for (int month = 1; month <= 12; ++month)
        setMonthNameFromText(month, 435 + month);
    setDayNameFromText(3, 900);
    setDayNameFromText(8, 900); // no such day: nothing changes
    // Months are numbered from 1, so 0 names no slot and is ignored like day 8 above.
    setMonthNameFromText(0, 436);

    const struct {
        int month;
        const wchar_t* wide;
        const char* utf8;
    } months[] = {{1, L"Januar", "Januar"},
                  {3, L"M\u00e4rz", "März"},
                  {4, L"April", "April"}, // not translated: the English table's text
                  {12, L"IDS_00447", "IDS_00447"}};
    for (const auto& m : months) {
        EXPECT_EQ(w(getRegionalSettings().monthNames[m.month - 1]), m.wide);
        EXPECT_EQ(n(getRegionalSettingsNarrow().monthNames[m.month - 1]), m.utf8);
    }
    EXPECT_EQ(w(getRegionalSettings().dayNames[2]), L"Dienstag");
    EXPECT_EQ(n(getRegionalSettingsNarrow().dayNames[2]), "Dienstag");
    // Day 2 was never set from the table and keeps its English default.
    EXPECT_EQ(w(getRegionalSettings().dayNames[1]), L"Monday");

    // The date pattern writes the translated names; MMM counts characters,
    // not bytes.
    const XCDateTime t(2024, 3, 5, 7, 8, 9, 0, 0); // a Tuesday
    const struct {
        const wchar_t* pattern;
        const wchar_t* expected;
    } patterns[] = {
        {L"d MMM", L"5 M\u00e4r"}, {L"EEEE d. MMMM yyyy", L"Dienstag 5. M\u00e4rz 2024"}, {L"E", L"Die"}};
    // Three letters of the pattern cut the name to three characters: "März" becomes "Mär", which
    // takes four bytes in UTF-8. Four letters write the name in full.
    for (const auto& p : patterns) {
        XCWString out;
        EXPECT_EQ(w(formatDateByPattern(out, XCWString(p.pattern), t)), p.expected) << p.pattern;
    }
}

} // namespace
