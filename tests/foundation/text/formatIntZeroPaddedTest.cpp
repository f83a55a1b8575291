/*
 * Checks the zero-padded integer writer for narrow and wide strings, both the text and the
 * returned length. A sweep over values and widths uses printf as the reference, followed by fixed
 * examples and the negative widths, where the two differ.
 */
#include "foundation/text/formatIntZeroPadded.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

// Against printf's "%0*d", which pads the same way.
TEST(FormatIntZeroPadded, AgreesWithPrintf) {
    // The sign counts towards the width, as in printf: -7 at width 3 becomes "-07". INT_MIN is
    // included because its magnitude does not fit an int.
    const int values[] = {0,    1,     7,        9,          10,      99, 100, 999,   1000,
                          1234, 65535, 99999999, 1000000000, INT_MAX, -1, -7,  -1234, INT_MIN};
    const int widths[] = {0, 1, 2, 3, 4, 5, 8, 12};
    for (int v : values) {
        for (int w : widths) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%0*d", w, v);
            XCString narrow;
            EXPECT_EQ(formatIntZeroPadded(narrow, v, w), static_cast<int>(std::strlen(expected)));
            EXPECT_STREQ(narrow.data(), expected) << v << " " << w;

            wchar_t wexpected[64];
            std::swprintf(wexpected, 64, L"%0*d", w, v);
            // Starting with other text shows that the result replaces it and is not appended.
            XCWString wide(L"old text");
            EXPECT_EQ(formatIntZeroPadded(wide, v, w), static_cast<int>(std::wcslen(wexpected)));
            EXPECT_STREQ(wide.data(), wexpected) << v << " " << w;
        }
    }
}

TEST(FormatIntZeroPadded, Examples) {
    XCWString out;
    EXPECT_EQ(formatIntZeroPadded(out, 7, 3), 3);
    EXPECT_STREQ(out.data(), L"007");
    // The width is a minimum: 1234 at width 2 keeps all four digits and returns 4.
    EXPECT_EQ(formatIntZeroPadded(out, 1234, 2), 4);
    EXPECT_STREQ(out.data(), L"1234");
    EXPECT_EQ(formatIntZeroPadded(out, 0, 0), 1);
    EXPECT_STREQ(out.data(), L"0");
}

// printf would read a negative width as left alignment, so this case stays out of the sweep. Here
// it returns -1 and writes nothing.
TEST(FormatIntZeroPadded, NegativeWidthLeavesOutUnchanged) {
    XCWString wide(L"keep");
    EXPECT_EQ(formatIntZeroPadded(wide, 5, -1), -1);
    EXPECT_STREQ(wide.data(), L"keep");

    XCString narrow("keep");
    EXPECT_EQ(formatIntZeroPadded(narrow, 5, -3), -1);
    EXPECT_STREQ(narrow.data(), "keep");
}
