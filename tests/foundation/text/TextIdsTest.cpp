#include "foundation/text/TextIds.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>

namespace {

TEST(TextIds, TextFormOfIds) {
    struct Case {
        int32_t id;
        const char* narrow;
        const wchar_t* wide;
    } cases[] = {
        {436, "IDS_00436", L"IDS_00436"},
        {0, "IDS_00000", L"IDS_00000"},
        {123456, "IDS_123456", L"IDS_123456"},
        {-12, "IDS_-0012", L"IDS_-0012"},
        {INT_MIN, "IDS_-2147483648", L"IDS_-2147483648"},
        {INT_MAX, "IDS_2147483647", L"IDS_2147483647"},
    };
    for (const auto& c : cases) {
        XCWString w(L"previous");
        makeStringIdW(c.id, w);
        EXPECT_STREQ(w.data(), c.wide);
        XCString n("previous");
        makeStringId(c.id, n);
        EXPECT_STREQ(n.data(), c.narrow);
        char buffer[16];
        EXPECT_EQ(formatStringIdA(c.id, buffer), buffer);
        EXPECT_STREQ(buffer, c.narrow);
        wchar_t wbuffer[32];
        EXPECT_EQ(formatStringIdW(c.id, wbuffer, 32), wbuffer);
        EXPECT_STREQ(wbuffer, c.wide);
    }
}

TEST(TextIds, WideFormatIsCutToTheCapacity) {
    struct Case {
        size_t capacity;
        const wchar_t* text;
    } cases[] = {{1, L""}, {6, L"IDS_0"}, {9, L"IDS_0043"}, {10, L"IDS_00436"}, {11, L"IDS_00436"}};
    for (const auto& c : cases) {
        wchar_t buffer[12];
        std::wmemset(buffer, L'#', 12);
        formatStringIdW(436, buffer, c.capacity);
        EXPECT_STREQ(buffer, c.text) << c.capacity;
        EXPECT_EQ(buffer[c.capacity], L'#') << "written past the capacity " << c.capacity;
    }
}

TEST(TextIds, StripIdsPrefix) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"IDS_00436", L"00436"}, {L"IDS_x", L"x"}, {L"IDS_", L""}, {L"abc", L""}, {L"", L""},
                 {L"abcdef", L"ef"}};
    for (const auto& c : cases) {
        XCWString out(L"previous");
        stripIdsPrefix(XCWString(c.in), out);
        EXPECT_STREQ(out.data(), c.out) << c.in;
        XCWString same(c.in);
        stripIdsPrefix(same, same);
        EXPECT_STREQ(same.data(), c.out) << c.in;
    }
}

} // namespace
