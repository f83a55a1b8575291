/*
 * Runs formatDateByPattern over a table of patterns for two fixed dates and compares the whole
 * text. The names and separators are set first because the function does not take them as
 * arguments. A single d gives 5 and dd gives 05, a four-digit year is padded but not cut, and the
 * small h is copied as a literal.
 */
#include "foundation/text/DatePattern.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"

#include "RegionalSettingsScope.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DatePattern, FieldsLiteralsAndNames) {
    RegionalSettingsScope scope(L"", L".", "", ".");
    setDefaultDateNames();
    const XCDateTime march5(2024, 3, 5, 7, 8, 9, 0, 0); // a Tuesday
    const XCDateTime dec31(2099, 12, 31, 23, 59, 5, 0, 0);
    const struct {
        const wchar_t* pattern;
        XCDateTime t;
        const wchar_t* expected;
    } cases[] = {
        {L"dd/MM/yyyy HH:mm", march5, L"05/03/2024 07:08"},
        {L"d MMM", march5, L"5 Mar"},
        {L"d MMMM", march5, L"5 March"},
        {L"'at' HH", march5, L"at 07"},
        {L"yy", march5, L"2024"}, // never cut
        {L"y", march5, L"2024"},
        {L"yyyyy", march5, L"02024"},
        {L"E", march5, L"Tue"},
        {L"EEE", march5, L"Tue"},
        {L"EEEE", march5, L"Tuesday"},
        {L"h:m:s", march5, L"h:8:9"},
        {L"HHmmss", dec31, L"235905"},
        {L"''", march5, L"'"},
        {L"'it''s' d", march5, L"it's 5"},
        {L"'unterminated d", march5, L"unterminated d"},
        {L"M/d", dec31, L"12/31"},
        {L"", march5, L""},
    };
    for (const auto& c : cases) {
        // The text starts as "old", so a call that appended, or wrote nothing, would fail.
        XCWString out(L"old");
        EXPECT_EQ(w(formatDateByPattern(out, XCWString(c.pattern), c.t)), c.expected) << c.pattern;
    }
}

} // namespace
