/*
 * Checks the fixed text forms of a date and time: the compact digits, the text with chosen
 * separators and field order, the GMT text and the ISO 8601 texts. Writers are checked against
 * literal rows, readers also against malformed and out-of-range input, and the compact pair
 * against each other in a round trip. The GMT, ISO and compact writers are then compared with
 * Python's datetime on random instants. Fixed seeds keep the random inputs the same from run to
 * run.
 */
#include "foundation/time/DateTimeTexts.h"

#include "foundation/time/XCDateTime.h"

#include "support/RunProgram.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Milliseconds and microseconds are separate parts that add up: 250 and 400 together make 250400
// microseconds.
XCDateTime textAt(int y, int mo, int d, int h, int mi, int s, int ms = 0, int us = 0) {
    return XCDateTime(y, mo, d, h, mi, s, ms, us);
}

// The narrow and wide writers treat the fraction differently. The narrow one adds three digits
// when there are milliseconds and six when there are further microseconds, without being asked.
// The wide one adds digits only when a flag forces them, so 250 ms and 400 us with forceMs gives
// "250400" narrow but "250" wide.
TEST(DateTimeTexts, CompactWriters) {
    const struct {
        XCDateTime t;
        bool forceMs;
        bool forceUs;
        const char* narrow;
        const wchar_t* wide;
    } cases[] = {
        {textAt(2024, 3, 5, 7, 8, 9), false, false, "05032024070809", L"05032024070809"},
        {textAt(2024, 3, 5, 7, 8, 9, 250), false, false, "05032024070809250", L"05032024070809"},
        {textAt(2024, 3, 5, 7, 8, 9, 250, 400), false, false, "05032024070809250400", L"05032024070809"},
        {textAt(2024, 3, 5, 7, 8, 9, 0, 400), false, false, "05032024070809000400", L"05032024070809"},
        {textAt(2024, 3, 5, 7, 8, 9), true, false, "05032024070809000", L"05032024070809000"},
        {textAt(2024, 3, 5, 7, 8, 9), false, true, "05032024070809000000", L"05032024070809000000"},
        {textAt(2024, 3, 5, 7, 8, 9, 250, 400), true, false, "05032024070809250400", L"05032024070809250"},
        {textAt(1999, 1, 1, 0, 0, 0), false, false, "01011999000000", L"01011999000000"},
        {textAt(2135, 2, 6, 6, 28, 14), false, false, "06022135062814", L"06022135062814"},
    };
    for (const auto& c : cases) {
        // Both outputs start with old text, which a successful call must replace.
        XCString narrow("old");
        EXPECT_EQ(formatDateTimeCompact(narrow, c.t, c.forceMs, c.forceUs), 1);
        EXPECT_EQ(n(narrow), c.narrow);
        XCWString wide(L"old");
        EXPECT_EQ(formatDateTimeCompactWide(wide, c.t, c.forceMs, c.forceUs), 1);
        EXPECT_EQ(w(wide), c.wide);
    }
    XCString narrow("old");
    XCWString wide(L"old");
    // An invalid time returns 0 and empties the output, even when both flags ask for a fraction.
    EXPECT_EQ(formatDateTimeCompact(narrow, XCDateTime(), true, true), 0);
    EXPECT_EQ(formatDateTimeCompactWide(wide, XCDateTime(), true, true), 0);
    EXPECT_EQ(n(narrow), "");
    EXPECT_EQ(w(wide), L"");
    // This variant writes whole seconds only, so the 250 ms are dropped.
    EXPECT_EQ(formatDateTimeCompactStd(textAt(2024, 3, 5, 7, 8, 9, 250)), "05032024070809");
}

// The readers accept exactly 14 digits, or 17 with milliseconds. The 20 digits that the narrow
// writer produces for microseconds are refused. Fields must be in range and nothing carries:
// second 60 or 31 April fails. The date must also lie between the start of 1999 and 6 February
// 2135.
TEST(DateTimeTexts, CompactReaders) {
    const XCDateTime invalid;
    const struct {
        const char* text;
        bool ok;
        XCDateTime expected;
    } cases[] = {
        {"29022024120000", true, textAt(2024, 2, 29, 12, 0, 0)},
        {"29022023120000", false, invalid},
        {"31122099235959", true, textAt(2099, 12, 31, 23, 59, 59)},
        {"01011999000000", true, textAt(1999, 1, 1, 0, 0, 0)},
        {"01011998000000", false, invalid},
        {"05032024070809250", true, textAt(2024, 3, 5, 7, 8, 9, 250)},
        {"05032024070809250400", false, invalid},
        {"0503202407080925", false, invalid},
        {"050320240708092500", false, invalid},
        {"", false, invalid},
        {"31042024000000", false, invalid},
        {"00032024000000", false, invalid},
        {"05132024000000", false, invalid},
        {"05032024240000", false, invalid},
        {"05032024236000", false, invalid},
        {"05032024235960", false, invalid},
        {"07022135000000", false, invalid}, // after the last representable instant
        {"0503202407080a", false, invalid},
        {"05032024 70809", false, invalid},
        {"0503202407080/", false, invalid}, // '/' is one below '0'
    };
    for (const auto& c : cases) {
        // The output starts with a valid time, so the rows that fail also prove that the reader
        // replaces it with the invalid value.
        XCDateTime narrowOut = textAt(2020, 1, 1, 0, 0, 0);
        EXPECT_EQ(parseDateTimeCompactNarrow(c.text, narrowOut), c.ok) << c.text;
        EXPECT_EQ(narrowOut, c.expected) << c.text;
        const XCWString wide(c.text);
        XCDateTime wideOut = textAt(2020, 1, 1, 0, 0, 0);
        EXPECT_EQ(parseDateTimeCompact(wide.data(), wideOut), c.ok) << c.text;
        EXPECT_EQ(wideOut, c.expected) << c.text;
    }
    XCDateTime out = textAt(2020, 1, 1, 0, 0, 0);
    // Null text counts as a failed read and invalidates the output too.
    EXPECT_FALSE(parseDateTimeCompactNarrow(nullptr, out));
    EXPECT_FALSE(out.isValid());
}

TEST(DateTimeTexts, CompactTextsRoundTrip) {
    std::mt19937 gen(11);
    // The count starts at 1999-01-01, and adding kUnixEpochOffset turns it into the Unix time that
    // the constructor takes. The upper limit stays below 2^32, the size of the stored seconds
    // word.
    std::uniform_int_distribution<uint32_t> seconds(0, 4000000000u);
    std::uniform_int_distribution<int> millis(0, 999);
    for (int i = 0; i < 500; ++i) {
        XCDateTime t(static_cast<double>(seconds(gen)) + XCDateTime::kUnixEpochOffset);
        if (!t.isValid())
            continue;
        // The time is rebuilt with milliseconds but no microseconds, since a microsecond part
        // would lengthen the text to 20 digits, which the reader refuses. Zero milliseconds gives
        // 14 digits and other values give 17, so both readable lengths can occur.
        t = textAt(t.getYear(), t.getMonth(), t.getDay(), t.getHour(), t.getMinute(), t.getSecond(),
                   millis(gen));
        XCString text;
        ASSERT_EQ(formatDateTimeCompact(text, t, false, false), 1);
        XCDateTime back;
        ASSERT_TRUE(parseDateTimeCompactNarrow(text.data(), back)) << n(text);
        EXPECT_EQ(back, t) << n(text);
    }
}

// Order 0 writes month, day, year; 1 day, month, year; 2 year, month, day. With 3 or -1 the date
// is left out. The ms flag adds milliseconds and microseconds as two more fields after the time
// separator. Null separators act like empty ones, while the space between date and time stays.
TEST(DateTimeTexts, DateTimeTextWithSeparatorsAndOrders) {
    const XCDateTime t = textAt(2024, 3, 5, 7, 8, 9, 250, 400);
    const struct {
        int32_t order;
        bool ms;
        const wchar_t* dateSep;
        const wchar_t* timeSep;
        const wchar_t* expected;
    } cases[] = {
        {0, false, L"/", L":", L"03/05/2024 07:08:09"},
        {1, false, L"/", L":", L"05/03/2024 07:08:09"},
        {2, false, L"-", L":", L"2024-03-05 07:08:09"},
        {2, true, L"-", L":", L"2024-03-05 07:08:09:250:400"},
        {3, false, L"-", L":", L"07:08:09"},
        {-1, true, L"-", L".", L"07.08.09.250.400"},
        {1, false, L" / ", L"h", L"05 / 03 / 2024 07h08h09"},
        {1, false, L"", L"", L"05032024 070809"},
        {1, false, nullptr, nullptr, L"05032024 070809"},
    };
    for (const auto& c : cases) {
        XCWString out(L"old");
        formatDateTimeText(out, t, c.order, c.ms, c.dateSep, c.timeSep);
        EXPECT_EQ(w(out), c.expected);
    }
}

// The order numbers differ from the writer's: here 0 means year first. There are three outcomes: a
// new value, the invalid value, or an output left as it was. The 18-character text ending in
// "07:08:0" is left alone, while the short fields of "7:8:9" are read when spaces pad the text to
// 20 characters. Minute 70 carries to 08:10, but month 13 makes the result invalid.
TEST(DateTimeTexts, ReadDateTimeText) {
    const XCDateTime unchanged = textAt(2001, 2, 3, 4, 5, 6);
    const struct {
        const wchar_t* text;
        int32_t order;
        XCDateTime expected;
    } cases[] = {
        {L"2024-03-05 07:08:09", 0, textAt(2024, 3, 5, 7, 8, 9)},
        {L"05/03/2024 07:08:09:250:400", 1, textAt(2024, 3, 5, 7, 8, 9, 250, 400)},
        {L"2024-03-05 07:08:09:250", 0, textAt(2024, 3, 5, 7, 8, 9, 250)},
        {L"2024-03-05T07:08:09", 0, textAt(2024, 3, 5, 0, 0, 0)},
        {L"2024-03-05 07:08:0", 0, unchanged},
        {L"2024-13-05 07:08:09", 0, XCDateTime()},
        {L"2024-03-05 07:70:09", 0, textAt(2024, 3, 5, 8, 10, 9)}, // carries as XCDateTime::set does
        {L"2024-03-05 7:8:9    ", 0, textAt(2024, 3, 5, 7, 8, 9)},
        {L"2024-03-05 xx:08:09", 0, textAt(2024, 3, 5, 0, 8, 9)},
        {L"05/03/2024 07:08:09", 7, XCDateTime()}, // an order without date fields
    };
    for (const auto& c : cases) {
        // Each row starts from a known valid value, which tells "left unchanged" apart from "made
        // invalid".
        XCDateTime out = unchanged;
        parseDateTimeText(out, c.text, c.order);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    XCDateTime out = unchanged;
    parseDateTimeText(out, nullptr, 0);
    EXPECT_EQ(out, unchanged);

    const XCWString s(L"07:08:09");
    // The colons are at 2 and 5. A search from 3 passes the first one, and the result is counted
    // from the start of the string, not from the search position. An empty search text is never
    // found.
    EXPECT_EQ(findTextFrom(s, L":", 3), 5);
    EXPECT_EQ(findTextFrom(s, L"", 0), -1);
}

// Random instants from 2000 to 2099 against python's datetime: the GMT text
// of feeds, the ISO texts and the compact text.
TEST(DateTimeTexts, FixedTextsAgreeWithPython) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int64_t> seconds(946684800, 4102444799); // 2000-01-01 .. 2099-12-31
    std::uniform_int_distribution<int> micros(0, 999999);
    std::vector<XCDateTime> values;
    std::ostringstream input;
    for (int i = 0; i < 300; ++i) {
        const int64_t s = seconds(gen);
        const int us = micros(gen);
        XCDateTime t(static_cast<double>(s));
        ASSERT_TRUE(t.isValid());
        // The double carried whole seconds only. The fraction is added through integer fields,
        // such as 123456 as 123 ms and 456 us, so no rounding of a double can change it.
        t = textAt(t.getYear(), t.getMonth(), t.getDay(), t.getHour(), t.getMinute(), t.getSecond(),
                   us / 1000, us % 1000);
        values.push_back(t);
        input << s << " " << us << "\n";
    }
    // One Python run handles all the values. Its input ends with a line break, so splitting leaves
    // an empty last piece, which [:-1] drops before the numbers are read.
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", "-c",
         "import sys, datetime\n"
         "for line in sys.stdin.read().split('\\n')[:-1]:\n"
         "    s, us = map(int, line.split())\n"
         "    d = datetime.datetime.fromtimestamp(s, datetime.timezone.utc).replace(microsecond=us)\n"
         "    print(d.strftime('%a %d %b %Y %H:%M:%S GMT') + '|' + d.strftime('%a %d %b %y %H:%M:%S GMT') + "
         "'|' +\n"
         "          d.strftime('%Y-%m-%dT%H:%M:%SZ') + '|' + d.strftime('%Y-%m-%dT%H:%M:%S.') + '%03dZ' % "
         "(us // 1000) +\n"
         "          '|' + d.strftime('%d%m%Y%H%M%S') + '%06d' % us)\n"},
        input.str());
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.output);
    std::string line;
    for (const XCDateTime& t : values) {
        // Python answers in input order, so the next line belongs to the next value. A missing
        // line stops the test here.
        ASSERT_TRUE(std::getline(lines, line));
        XCWString gmt4, gmt2;
        formatGmtDateText(gmt4, t, true);
        formatGmtDateText(gmt2, t, false);
        XCString compact;
        // Both flags are forced so that the fraction has six digits even when it is zero, matching
        // Python's %06d.
        formatDateTimeCompact(compact, t, true, true);
        const std::wstring iso = formatIso8601StdW(t);
        const std::wstring isoMs = formatIso8601MillisStdW(t);
        // The five texts are joined in the order in which Python prints them. The ISO text is pure
        // ASCII, so narrowing it character by character loses nothing.
        const std::string mine = std::string(XCString().assignFromWide(gmt4).data()) + "|" +
                                 XCString().assignFromWide(gmt2).data() + "|" + formatIso8601Std(t) + "|" +
                                 std::string(isoMs.begin(), isoMs.end()) + "|" + n(compact);
        EXPECT_EQ(mine, line);
        EXPECT_EQ(std::string(iso.begin(), iso.end()), formatIso8601Std(t));
    }
}

TEST(DateTimeTexts, IsoMillisecondsRefuseAnImpossibleMicrosecondsWord) {
    // Overwriting part of the object with memcpy below is only defined for a trivially copyable
    // type.
    static_assert(std::is_trivially_copyable<XCDateTime>::value, "plain value");
    const XCDateTime valid = textAt(2024, 3, 5, 7, 8, 9, 250);
    EXPECT_EQ(formatIso8601MillisStdW(valid), L"2024-03-05T07:08:09.250Z");
    // 1000000 and -1 lie just outside the valid range of 0 to 999999, and INT32_MIN is the far
    // extreme.
    for (int32_t word : {1000000, -1, INT32_MIN}) {
        XCDateTime bad = valid;
        // The value is two 32-bit words, seconds then microseconds.
        std::memcpy(reinterpret_cast<char*>(&bad) + sizeof(uint32_t), &word, sizeof word);
        // Confirms that the microseconds word was the one overwritten. Otherwise the exception
        // below could have another cause.
        ASSERT_EQ(bad.getMicroseconds(), word);
        EXPECT_THROW(formatIso8601MillisStdW(bad), std::exception) << word;
    }
}

TEST(DateTimeTexts, DebugPrint) {
    testing::internal::CaptureStderr();
    // Milliseconds are padded to three digits: 25 prints as .025, not .25.
    textAt(2024, 3, 5, 7, 8, 9, 25).printDebug();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "05/03/2024 07:08:09.025\n");
}

} // namespace
