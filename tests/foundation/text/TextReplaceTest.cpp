#include "foundation/text/TextReplace.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XCStringFind, FirstOccurrenceFromAStart) {
    const XCWString s(L"07:08:09");
    const struct {
        const wchar_t* needle;
        int32_t start;
        int32_t expected;
    } cases[] = {
        {L":", 0, 2},     {L":", 3, 5},        {L":", 2, 2},          {L":", 6, -1},
        {L"09", 0, 6},    {L"07:08:09", 0, 0}, {L"07:08:090", 0, -1}, {L"", 0, -1},
        {nullptr, 0, -1}, {L"0", 8, -1},       {L"0", 9, -1},         {L"0", -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.find(c.needle, c.start), c.expected)
            << (c.needle ? c.needle : L"(null)") << " from " << c.start;
    EXPECT_EQ(XCWString().find(L"a"), -1);
    EXPECT_EQ(XCString("abcabc").find("ca"), 2);
}

TEST(TextReplace, ReplaceAll) {
    const struct {
        const wchar_t* text;
        const wchar_t* pattern;
        const wchar_t* replacement;
        bool caseSensitive;
        const wchar_t* expected;
    } cases[] = {
        {L"abcabc", L"b", L"XY", true, L"aXYcaXYc"},
        {L"abcabc", L"B", L"XY", false, L"aXYcaXYc"},
        {L"abcabc", L"B", L"XY", true, L"abcabc"},
        {L"abcabc", L"", L"XY", false, L"abcabc"},
        {L"aaaa", L"aa", L"a", true, L"aa"}, // no overlaps, replacements not searched again
        {L"aaa", L"a", L"aa", true, L"aaaaaa"},
        {L"xAbxab", L"AB", L"-", false, L"x-x-"},
        {L"KeepCase", L"case", L"Word", false, L"KeepWord"},
        {L"ab", L"abc", L"-", true, L"ab"},
        {L"abc", L"abc", L"", true, L""},
    };
    for (const auto& c : cases) {
        XCWString text(c.text);
        replaceAll(text, XCWString(c.pattern), XCWString(c.replacement), c.caseSensitive);
        EXPECT_EQ(w(text), c.expected) << c.text << " / " << c.pattern;
    }
}

} // namespace
