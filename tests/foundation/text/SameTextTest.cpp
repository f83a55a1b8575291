#include "support/SameText.h"

#include <gtest/gtest.h>

#include <string>

// The comparison the tests use for whole files and answers: where the texts
// first differ, in a few lines, never the texts or a diff of them.

TEST(SameText, SaysWhereTheTextsFirstDifferWithAShortExcerptOfEach) {
    const std::string file = "<?xml version=\"1.0\"?>\n<main>\n  <name>pump\t1</name>\n</main>\n";
    const struct {
        std::string actual;
        const char* said; // empty: the same
    } cases[] = {
        {file, ""},
        // On the third line, column 10.
        {"<?xml version=\"1.0\"?>\n<main>\n  <name>pomp\t1</name>\n</main>\n",
         "the texts first differ at byte 38 (line 3, column 10) of 59 and 59 bytes\n"
         "  first:  ...\"  <name>pump\\t1</name>\\n</main>\\n\"\n"
         "  second: ...\"  <name>pomp\\t1</name>\\n</main>\\n\""},
        // One text is the start of the other.
        {file.substr(0, 29), "the texts first differ at byte 29 (line 3, column 1) of 59 and 29 bytes: the "
                             "second text ends there\n"
                             "  first:  ...\"  <name>pump\\t1</name>\\n</main>\\n\"\n"
                             "  second: ...\"\""},
        {file + "\r\n",
         "the texts first differ at byte 59 (line 5, column 1) of 59 and 61 bytes: the first text ends "
         "there\n"
         "  first:  ...\"\"\n"
         "  second: ...\"\\r\\n\""},
        // Bytes that are not printable ASCII, quotes and backslashes are
        // shown as escapes.
        {std::string("<?xml version=\"1.0\"?>\n<main>\n  <name>p\xc3\xbc"
                     "mp\"\\\0",
                     45),
         "the texts first differ at byte 38 (line 3, column 10) of 59 and 45 bytes\n"
         "  first:  ...\"  <name>pump\\t1</name>\\n</main>\\n\"\n"
         "  second: ...\"  <name>p\\xc3\\xbcmp\\\"\\\\\\x00\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(c.said, firstTextDifference(file, c.actual));
        EXPECT_EQ(*c.said == 0, static_cast<bool>(sameTextFormat("file", "saved", file, c.actual)));
    }
}

// Two texts of a hundred thousand lines that differ on their first line:
// the failure says so in a few hundred bytes, with the excerpt cut around
// the place, where a diff of their lines would hold both texts many times.
TEST(SameText, AFailureOverLongTextsStaysShort) {
    std::string expected;
    for (int i = 0; i < 100000; ++i)
        expected += "<value>" + std::to_string(i) + "</value>\n";
    std::string actual = expected;
    actual[3] = 'X';
    const ::testing::AssertionResult result = sameTextFormat("before", "now", expected, actual);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_LT(message.size(), 400u) << message;
    EXPECT_EQ(0u, message.find(
                      "first: before\nsecond: now\nthe texts first differ at byte 3 (line 1, column 4) of " +
                      std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
                      " bytes\n  first:  \"<value>0</value>\\n<value>1"))
        << message;
    // Far into a long line, the excerpt starts 40 bytes before the place
    // and stops 60 bytes after it.
    expected += std::string(1000, 'a') + "\n";
    actual = expected;
    actual[actual.size() - 100] = 'X';
    const std::string late = firstTextDifference(expected, actual);
    EXPECT_LT(late.size(), 400u) << late;
    EXPECT_NE(std::string::npos, late.find("(line 100001, column 902)")) << late;
    EXPECT_NE(std::string::npos,
              late.find("  second: ...\"" + std::string(40, 'a') + "X" + std::string(59, 'a') + "\"..."))
        << late;
}
