/*
 * Checks that filterXmlChars drops the characters XML 1.0 forbids, and that a new
 * DriverPeriodRecord holds no dates and a zero step.
 */
#include <gtest/gtest.h>

#include <string>

#include "drivers/framework/DriverPeriodRecord.h"
#include "drivers/framework/filterXmlChars.h"

TEST(DriverTextUtilities, OnlyCharactersXmlAllowsAreKept) {
    // The cases sit on both sides of the range edges: 0xD7FF and 0xE000 stay while 0xD800 and
    // 0xDFFF go, and 0x10FFFF stays while 0x110000 goes. Values above 0xFFFF need a 32-bit
    // wchar_t.
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"plain text", L"plain text"},
        {std::wstring(L"a\tb\nc\rd"), L"a\tb\nc\rd"},
        {std::wstring(L"a\x0C"
                      L"b"),
         L"ab"},                                    // form feed
        {std::wstring(1, wchar_t(0)) + L"x", L"x"}, // NUL inside the text
        {std::wstring(L"x") + wchar_t(0x1F) + L"y", L"xy"},
        {std::wstring(L"x") + wchar_t(0xD800) + L"y", L"xy"}, // lone surrogate
        {std::wstring(L"x") + wchar_t(0xDFFF) + wchar_t(0xE000), std::wstring(L"x") + wchar_t(0xE000)},
        {std::wstring(L"x") + wchar_t(0xFFFE) + wchar_t(0xFFFD), std::wstring(L"x") + wchar_t(0xFFFD)},
        {std::wstring(L"x") + wchar_t(0xD7FF) + wchar_t(0xFFFF), std::wstring(L"x") + wchar_t(0xD7FF)},
        {std::wstring(L"x") + wchar_t(0x10000) + wchar_t(0x10FFFF) + wchar_t(0x110000),
         std::wstring(L"x") + wchar_t(0x10000) + wchar_t(0x10FFFF)},
        {L"", L""},
    };
    for (const auto& c : cases) {
        XCWString in;
        // The explicit length carries the NUL case in whole, as two characters.
        in.assignChars(c.in.data(), static_cast<int32_t>(c.in.size()));
        // The old text shows that the output is replaced, not appended to, even when the input is
        // empty.
        XCWString out(L"old text");
        filterXmlChars(out, in);
        EXPECT_EQ(c.out, std::wstring(out.data(), out.length())) << c.in.size();
        // The input may be the output.
        filterXmlChars(in, in);
        EXPECT_EQ(c.out, std::wstring(in.data(), in.length()));
    }
}

TEST(DriverTextUtilities, NewPeriodRecordIsEmpty) {
    DriverPeriodRecord period;
    EXPECT_FALSE(period.start.isValid());
    EXPECT_FALSE(period.end.isValid());
    EXPECT_EQ(0, period.step.getTotalSeconds());
}
