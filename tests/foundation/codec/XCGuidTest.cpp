/*
 * Checks GUID parsing, formatting, generation and ordering, partly against outside programs. Texts
 * from uuidgen go through parse and back through the formatters, while generated GUIDs are
 * formatted and handed to python's uuid module for judgement. Fixed tables cover the texts that
 * parse must refuse, the unsigned comparison of fields and the cutting of wide text to a buffer
 * size.
 */
#include "foundation/codec/XCGuid.h"

#include "support/RunProgram.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// The lambda takes unsigned char because toupper is undefined for negative values other than EOF,
// which a plain char above 0x7F can become.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

TEST(XCGuid, TextsOfUuidgenRoundTrip) {
    // uuidgen makes random UUIDs with -r and time-based ones with -t, so the fields are not tried
    // with version 4 patterns alone.
    const char* modes[] = {"-r", "-t"};
    for (const char* mode : modes) {
        for (int i = 0; i < 5; ++i) {
            const ProgramResult r = runProgram({"/usr/bin/uuidgen", mode});
            ASSERT_EQ(r.exitCode, 0);
            // Keeps the 36 characters of the UUID and drops the line break that uuidgen prints
            // after it.
            const std::string text = r.output.substr(0, 36);
            XCGuid g;
            g.parse(wide(text).c_str());
            ASSERT_FALSE(g.isNull()) << text;
            char buffer[37];
            EXPECT_EQ(std::string(g.toText(buffer)), upper(text));
            // The groups of 8-4-4-4-12 digits start at 0, 9, 14, 19 and 24. The eight bytes of
            // data4 span the last two groups, so byte 0 is at 19 and byte 7 is at 34, the final
            // two digits.
            EXPECT_EQ(g.data1(), std::stoul(text.substr(0, 8), nullptr, 16));
            EXPECT_EQ(g.data2(), std::stoul(text.substr(9, 4), nullptr, 16));
            EXPECT_EQ(g.data3(), std::stoul(text.substr(14, 4), nullptr, 16));
            EXPECT_EQ(g.data4()[0], std::stoul(text.substr(19, 2), nullptr, 16));
            EXPECT_EQ(g.data4()[7], std::stoul(text.substr(34, 2), nullptr, 16));
            EXPECT_EQ(formatGuidStd(g), wide(upper(text)));
        }
    }
}

TEST(XCGuid, GeneratedGuidsAreDistinctRandomUuids) {
    // Equal texts collapse in the set, so a size of 8 proves that no GUID came twice.
    std::set<std::string> texts;
    // With -c, sys.argv[0] is "-c" itself and the GUIDs follow from index 1. One python run prints
    // a line for each, giving version, variant and whether the upper-case form equals the text it
    // was handed.
    std::vector<std::string> argv = {
        "/usr/bin/python3", "-c",
        "import sys, uuid\n"
        "for a in sys.argv[1:]:\n"
        "    u = uuid.UUID(a)\n"
        "    print(u.version, u.variant == uuid.RFC_4122, str(u).upper() == a)\n"};
    for (int i = 0; i < 8; ++i) {
        XCGuid g;
        EXPECT_TRUE(g.generate());
        texts.insert(formatGuidStdA(g));
        argv.push_back(formatGuidStdA(g));
    }
    EXPECT_EQ(texts.size(), 8u);
    const ProgramResult r = runProgram(argv);
    ASSERT_EQ(r.exitCode, 0);
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += "4 True True\n";
    EXPECT_EQ(r.output, expected);
}

TEST(XCGuid, ParseAcceptsOnlyTheExactForm) {
    // The 36 characters must match exactly, and what follows them matters too: the end of the text
    // or a space is accepted, while a digit, a tab or a closing brace is not. The full-width digit
    // guards against a digit test that accepts more than ASCII.
    struct Case {
        const wchar_t* text;
        const char* parsed; // null: the null GUID
    } cases[] = {
        {L"0123abcd-0001-0002-0304-05060708090a", "0123ABCD-0001-0002-0304-05060708090A"},
        {L"0123ABCD-0001-0002-0304-05060708090A", "0123ABCD-0001-0002-0304-05060708090A"},
        {L"0123abcd-0001-0002-0304-05060708090a and more", "0123ABCD-0001-0002-0304-05060708090A"},
        {L"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
        {L"0123abcd-0001-0002-0304-05060708090", nullptr},   // 35 characters
        {L"0123abcd-0001-0002-0304-05060708090a1", nullptr}, // a digit follows
        {L"0123abcd-0001-0002-0304-05060708090a\t", nullptr},
        {L"{0123abcd-0001-0002-0304-05060708090a}", nullptr},
        {L"0123abcd-0001-0002-0304_05060708090a", nullptr},
        {L"0123abcd0-001-0002-0304-05060708090a", nullptr},
        {L"0123abcg-0001-0002-0304-05060708090a", nullptr},
        {L"0123abcd-0001-0002-0304-0506070809\uFF10a", nullptr}, // full-width digit
        {L" 0123abcd-0001-0002-0304-05060708090a", nullptr},
        {L"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        XCGuid g;
        // Fills the GUID first, so a refused text has to reset it to null; an untouched object
        // would otherwise pass unnoticed.
        g.parse(wide("11111111-2222-3333-4444-555555555555").c_str());
        g.parse(c.text);
        if (!c.parsed) {
            EXPECT_TRUE(g.isNull()) << (c.text ? std::string(c.text, c.text + std::wcslen(c.text)) : "null");
            continue;
        }
        EXPECT_EQ(formatGuidStdA(g), c.parsed);
        EXPECT_FALSE(g.isNull());
    }
    XCGuid fromString;
    fromString.parse(XCWString(L"0123abcd-0001-0002-0304-05060708090a"));
    const uint8_t d4[8] = {3, 4, 5, 6, 7, 8, 9, 10};
    // Both constructors must build the same value, whether the last eight bytes come as an array
    // or one by one.
    EXPECT_EQ(fromString, XCGuid(0x0123ABCD, 1, 2, d4));
    EXPECT_EQ(fromString, XCGuid(0x0123ABCD, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    fromString.setNull();
    EXPECT_TRUE(fromString.isNull());
    EXPECT_EQ(fromString, XCGuid::nullGuid());
    EXPECT_EQ(formatGuidStdA(fromString), "00000000-0000-0000-0000-000000000000");
}

TEST(XCGuid, OrderIsUnsignedFieldByField) {
    // A signed comparison would reverse the first four pairs, since 0x80 as a signed byte is -128.
    // In the pairs that differ before the last byte, the smaller GUID has the larger values
    // afterwards, so the first differing field must decide. The last pair also fails if data4 is
    // compared as a little-endian integer, where its first byte would weigh least.
    struct Case {
        XCGuid smaller;
        XCGuid larger;
    } cases[] = {
        {XCGuid(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F), XCGuid(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80)},
        {XCGuid(0x7FFFFFFF, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9), XCGuid(0x80000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {XCGuid(5, 0x7FFF, 9, 9, 9, 9, 9, 9, 9, 9, 9), XCGuid(5, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {XCGuid(5, 5, 0x7FFF, 9, 9, 9, 9, 9, 9, 9, 9), XCGuid(5, 5, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0)},
        {XCGuid(5, 5, 5, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
         XCGuid(5, 5, 5, 0x02, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.smaller < c.larger) << formatGuidStdA(c.smaller);
        EXPECT_FALSE(c.larger < c.smaller) << formatGuidStdA(c.smaller);
        // A GUID must not be less than itself, as ordered containers such as std::set require.
        EXPECT_FALSE(c.smaller < c.smaller);
        EXPECT_NE(c.smaller, c.larger);
    }
}

TEST(XCGuid, WideTextIsCutToTheBuffer) {
    const XCGuid g(0x0123ABCD, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    // The size counts the terminator: 9 leaves room for eight digits, 36 loses the last digit and
    // 37 is the first size that holds the whole text.
    struct Case {
        size_t size;
        const wchar_t* text;
    } cases[] = {{1, L""},
                 {9, L"0123ABCD"},
                 {36, L"0123ABCD-0001-0002-0304-05060708090"},
                 {37, L"0123ABCD-0001-0002-0304-05060708090A"},
                 {256, L"0123ABCD-0001-0002-0304-05060708090A"}};
    for (const auto& c : cases) {
        wchar_t buffer[260];
        std::wmemset(buffer, L'#', 260);
        EXPECT_EQ(g.toTextW(buffer, c.size), buffer);
        EXPECT_STREQ(buffer, c.text) << c.size;
        // The unit behind the terminator must still be the filler, so a large size such as 256
        // does not lead to padding of the rest.
        EXPECT_EQ(buffer[std::wcslen(c.text) + 1], L'#') << c.size;
    }
}

} // namespace
