/*
 * Checks the number formatters, the format spec parser, the validity check for typed numbers and
 * the removal of thousands separators, each mostly by a table of cases. Except for the spec
 * parser, the functions work with the regional separators, which they do not take as arguments. A
 * test therefore sets up a RegionalSettingsScope before each group of calls, and a result has a
 * meaning only together with the Style it ran under.
 */
#include "foundation/text/NumberFormat.h"

#include "RegionalSettingsScope.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

namespace {

// The formatters answer infinity differently: formatNumber gives the star mask of a number that is
// too long, formatValueText a single # whatever the sign.
const double kInf = std::numeric_limits<double>::infinity();

// The separators under which a case runs, in wide and UTF-8 form.
struct Style {
    // Both forms must name the same separators, since one scope serves the wide and the narrow
    // calls of a case.
    const wchar_t* thousands;
    const wchar_t* decimal;
    const char* thousandsUtf8;
    const char* decimalUtf8;
};
const Style kC = {L"", L".", "", "."};
const Style kEnglish = {L",", L".", ",", "."};
const Style kFrench = {L"\u00a0", L",", "\xc2\xa0", ","}; // no-break space
const Style kNoDecimalSeparator = {L"", L"", "", ""};
// Separators may be longer than one character. The whole text has to match: 1'234dec5 is a valid
// number, 1'234de5 is not.
const Style kLongDecimal = {L"'", L"dec", "'", "dec"};

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Beyond 12 integer digits the
// number is replaced by a star mask that keeps the decimal places: 1e13 with two decimals becomes
// *.** instead of a cut number. With 8 decimals, 1.23456789 is rounded at the sixth and filled up
// with zeros.
TEST(NumberFormat, FormatNumberInWideAndNarrowForm) {
    const struct {
        Style style;
        double value;
        // Zero or more asks for exactly that many decimals. A negative count is an upper limit
        // with trailing zeros dropped: at -3, 1.5 stays 1.5 and 2 gets no decimal separator.
        int32_t decimals;
        bool group;
        const wchar_t* wide;
        const char* utf8;
    } cases[] = {
        {kEnglish, 1234567.891, 2, true, L"1,234,567.89", "1,234,567.89"},
        {kEnglish, 1234567.891, 2, false, L"1234567.89", "1234567.89"},
        {kEnglish, -123456.5, 0, true, L"-123,457", "-123,457"},
        {kEnglish, 999, 0, true, L"999", "999"},
        {kEnglish, 0.5, 0, true, L"1", "1"},
        {kC, 2.5, 0, false, L"3", "3"},
        {kC, -2.5, 0, false, L"-3", "-3"},
        {kC, 1.5, -3, false, L"1.5", "1.5"},
        {kC, 2, -3, false, L"2", "2"},
        {kC, 1000, -3, false, L"1000", "1000"},
        {kC, 0.05, 1, false, L"0.1", "0.1"},
        {kC, 0, 2, false, L"0.00", "0.00"},
        {kC, -0.004, 2, false, L"0.00", "0.00"}, // no minus sign on a value that rounds to zero
        {kC, 1.23456789, 8, false, L"1.23456800", "1.23456800"},
        {kC, 1.5, 15, false, L"1.5000000000", "1.5000000000"}, // at most 10 decimals
        {kC, 1.25, -15, false, L"1.25", "1.25"},
        {kC, 999999999999.4, 0, false, L"999999999999", "999999999999"},
        {kC, 1e13, 2, false, L"*.**", "*.**"},
        {kC, 1e12, 0, false, L"*", "*"}, // 13 integer digits
        {kC, -1e12, 1, false, L"-*.*", "-*.*"},
        {kC, -1e14, 1, false, L"*.*", "*.*"},
        {kC, kInf, 2, false, L"*.**", "*.**"},
        {kC, std::nan(""), -2, false, L"*.**", "*.**"},
        {kFrench, 1234.5, 1, true, L"1\u00a0234,5",
         "1\xc2\xa0"
         "234,5"},
        {kLongDecimal, 1234.5, -2, true, L"1'234dec5", "1'234dec5"},
        {kLongDecimal, 1234, -2, true, L"1'234", "1'234"},
        // Without a decimal separator only the decimals are trimmed.
        {kNoDecimalSeparator, 1000, -3, false, L"1000", "1000"},
        {kNoDecimalSeparator, 1000.5, -3, false, L"10005", "10005"},
    };
    for (const auto& c : cases) {
        // The scope needs a name to live until the end of the pass; a temporary would be gone
        // before the calls below.
        RegionalSettingsScope scope(c.style.thousands, c.style.decimal, c.style.thousandsUtf8,
                                    c.style.decimalUtf8);
        XCWString wide(L"old");
        EXPECT_EQ(formatNumber(wide, c.value, c.decimals, c.group),
                  static_cast<int32_t>(std::wcslen(c.wide)));
        EXPECT_EQ(w(wide), c.wide) << c.value << " " << c.decimals;
        XCString narrow("old");
        // The returned length counts the units of its own form. The French 1234.5 is 7 wide
        // characters but 8 bytes, because the no-break space takes two.
        EXPECT_EQ(formatNumber(narrow, c.value, c.decimals, c.group),
                  static_cast<int32_t>(std::strlen(c.utf8)));
        EXPECT_EQ(n(narrow), c.utf8) << c.value << " " << c.decimals;
    }
}

// A number that does not fit is masked, not cut: 12345.6 with three integer places and one decimal
// gives ***.*.
TEST(NumberFormat, FormatValueText) {
    const struct {
        Style style;
        double value;
        // The largest width of the integer part, where 0 means no limit. With left padding it is
        // the number of digits to fill up to, and the minus sign comes on top: -5 at 3 gives -005.
        int32_t integers;
        // At -1 the number of decimals follows the value, and right padding adds nothing: 1.123456
        // gives 1.12346 either way.
        int32_t decimals;
        bool thousands;
        bool leftPadding;
        // Keeps trailing zeros up to the decimal count: 2.5 at two decimals is 2.50 with it and
        // 2.5 without.
        bool rightPadding;
        const wchar_t* expected;
    } cases[] = {
        {kC, 12345.6, 3, 1, false, false, false, L"***.*"},
        {kC, 12345.6, 0, 1, false, false, false, L"12345.6"},
        {kC, -123.4, 3, 1, false, false, false, L"***.*"}, // the minus sign counts
        {kC, 1234, 3, 0, false, false, false, L"***"},
        {kC, 123, 3, 0, false, false, false, L"123"},
        {kC, 5, 3, 0, false, true, false, L"005"},
        {kC, -5, 3, 0, false, true, false, L"-005"},
        {kC, 5.25, 3, 2, false, true, true, L"005.25"},
        {kC, 2.5, 0, 2, false, false, false, L"2.5"},
        {kC, 2.5, 0, 2, false, false, true, L"2.50"},
        {kC, 2, 0, 2, false, false, false, L"2"},
        {kC, 1.123456, 0, -1, false, false, false, L"1.12346"},
        {kC, 1.123456, 0, -1, false, false, true, L"1.12346"},
        {kC, kInf, 0, 2, false, false, false, L"#"},
        {kC, -kInf, 3, 2, false, false, false, L"#"},
        {kEnglish, 1234567.5, 0, -1, true, false, false, L"1,234,567.5"},
        {kEnglish, -1234.25, 0, 2, true, false, false, L"-1,234.25"},
        {kEnglish, -1234, 6, 0, true, true, false, L"-001,234"},
        {kFrench, 12345.5, 0, 2, true, false, true, L"12\u00a0345,50"},
    };
    for (const auto& c : cases) {
        RegionalSettingsScope scope(c.style.thousands, c.style.decimal, c.style.thousandsUtf8,
                                    c.style.decimalUtf8);
        XCWString out(L"old");
        EXPECT_EQ(w(formatValueText(out, c.value, c.integers, c.decimals, c.thousands, c.leftPadding,
                                    c.rightPadding)),
                  c.expected)
            << c.value << " " << c.integers << "." << c.decimals;
    }
}

// The digit next to the point gives the integer count, so 12.3 yields 2, and a zero before that
// digit asks for left padding, as in 05.2. Without a point, 12 is not read as a count at all: the
// results are -1 and 3.
TEST(NumberFormat, ParseNumberFormatSpec) {
    const struct {
        const wchar_t* spec;
        int32_t integers;
        int32_t decimals;
        bool zeroLeft;
        bool zeroRight;
    } cases[] = {
        {L"05.2", 5, 2, true, false},  {L"3.02", 3, 2, false, true},  {L"4.1", 4, 1, false, false},
        {L"3.", 3, -1, false, false},  {L"", -1, 3, false, false},    {L"12", -1, 3, false, false},
        {L"12.3", 2, 3, false, false}, {L"x.2", -1, 2, false, false}, {L"1.234", 1, 3, false, false},
        {L".0", -1, 0, false, false},  {L"00.00", 0, 0, true, true},
    };
    for (const auto& c : cases) {
        // No case expects 99, and the flags start as true, so an output that the parser leaves
        // unwritten shows up.
        int32_t integers = 99, decimals = 99;
        bool zeroLeft = true, zeroRight = true;
        parseNumberFormatSpec(XCWString(c.spec), integers, decimals, zeroLeft, zeroRight);
        EXPECT_EQ(integers, c.integers) << c.spec;
        EXPECT_EQ(decimals, c.decimals) << c.spec;
        EXPECT_EQ(zeroLeft, c.zeroLeft) << c.spec;
        EXPECT_EQ(zeroRight, c.zeroRight) << c.spec;
    }
}

// Grouping is optional, but once a thousands separator appears, each later group needs three
// digits: 12345,678 passes and 12,34 does not. No separator may follow in the decimals, and a
// leading plus is refused.
TEST(NumberFormat, ValidLocalizedNumbers) {
    const struct {
        Style style;
        const char* text; // ASCII, or UTF-8 for the narrow check only
        // The most decimals allowed, where -1 sets no limit: 1.234 passes at -1 and fails at 2.
        int32_t maxDecimals;
        bool valid;
    } cases[] = {
        {kC, "1234.56", -1, true},
        {kC, "-0.5", -1, true},
        {kC, "1.2.3", -1, false},
        {kC, "12a", -1, false},
        {kC, "1-2", -1, false},
        {kC, "--1", -1, false},
        {kC, "1.23", 2, true},
        {kC, "1.234", 2, false},
        {kC, "15", 0, true},
        {kC, "1.5", 0, false},
        {kC, "1,5", -1, false},
        {kC, "+1", -1, false},
        {kEnglish, "12,345.6", -1, true},
        {kEnglish, "12345,678", -1, true},
        {kEnglish, "1,234,567", -1, true},
        {kEnglish, "12,34", -1, false},
        {kEnglish, "1,2345", -1, false},
        {kEnglish, "1,234,56.7", -1, false},
        {kEnglish, "1,23.4", -1, false},
        {kEnglish, "1.5,000", -1, false},
        {kEnglish, "-1,000.25", 2, true},
        {kLongDecimal, "1'234dec5", -1, true},
        {kLongDecimal, "1'234de5", -1, false},
    };
    for (const auto& c : cases) {
        RegionalSettingsScope scope(c.style.thousands, c.style.decimal, c.style.thousandsUtf8,
                                    c.style.decimalUtf8);
        EXPECT_EQ(isValidLocalizedNumber(c.text, c.maxDecimals), c.valid) << c.text;
        const XCWString wide(c.text);
        EXPECT_EQ(isValidLocalizedNumber(wide.data(), c.maxDecimals), c.valid) << c.text;
    }
    // The no-break space is two bytes in UTF-8 and one wide character, so both forms are written
    // out here instead of being converted from one text.
    RegionalSettingsScope french(kFrench.thousands, kFrench.decimal, kFrench.thousandsUtf8,
                                 kFrench.decimalUtf8);
    EXPECT_TRUE(isValidLocalizedNumber("1\xc2\xa0"
                                       "234,5",
                                       -1));
    // The first byte of the separator alone does not count as the separator.
    EXPECT_FALSE(isValidLocalizedNumber("1\xc2"
                                        "234,5",
                                        -1));
    EXPECT_TRUE(isValidLocalizedNumber(L"1\u00a0234,5", -1));
    // The cast chooses the narrow overload; a bare nullptr would fit both. Null is not a valid
    // number.
    EXPECT_FALSE(isValidLocalizedNumber(static_cast<const char*>(nullptr), -1));
}

TEST(NumberFormat, RemoveThousandsSeparators) {
    {
        // The block ends this scope before the next one begins, so the settings do not overlap.
        RegionalSettingsScope scope(kEnglish.thousands, kEnglish.decimal, kEnglish.thousandsUtf8,
                                    kEnglish.decimalUtf8);
        XCWString out(L"old");
        EXPECT_EQ(w(removeThousandsSeparators(L"1,234,567.5", out)), L"1234567.5");
    }
    {
        // The thousands text is taken as a set of characters, not as one separator: the point, the
        // space and the comma are each removed wherever they stand.
        RegionalSettingsScope scope(L"., ", L"", "., ", "");
        XCWString out;
        EXPECT_EQ(w(removeThousandsSeparators(L"1.234 567,8", out)), L"12345678");
    }
    RegionalSettingsScope scope(kC.thousands, kC.decimal, kC.thousandsUtf8, kC.decimalUtf8);
    XCWString out(L"old");
    EXPECT_EQ(w(removeThousandsSeparators(L"1,234", out)), L"1,234");
    // The text still holds the result of the call above, which a null source must not leave
    // behind.
    EXPECT_EQ(w(removeThousandsSeparators(nullptr, out)), L"");
}

} // namespace
