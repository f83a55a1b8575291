/*
 * Exercises XCStringT in its wide form XCWString and its narrow form XCString. Three storage
 * states run through the cases: the shared empty text, a caller's text that is only attached, and
 * a block the string owns. Writing to a string in one of the first two states moves it to the
 * third. The growth policy stays beside the text and decides how much spare room a new block gets,
 * which the cases read back through spareCount(), data() and ownsBuffer().
 */
#include "foundation/text/XCStringT.h"
#include "foundation/sys/StdRuntimeException.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The whole flags word is compared, so a fresh string may have no bit set above the low byte that
// carries the policy.
TEST(XCStringT, FreshEmptyStringsShareTheEmptyTextAndAllocateNothing) {
    struct Case {
        XCWString::GrowthPolicy policy;
        uint32_t lowByte;
    } cases[] = {
        {XCWString::GrowthNone, 0x10}, {XCWString::GrowthSmall, 0x30}, {XCWString::GrowthLarge, 0x31}};
    // The temporary is gone after this statement, yet the pointer stays usable because the empty
    // text belongs to no single string.
    const wchar_t* shared = XCWString().data();
    for (const auto& c : cases) {
        XCWString s(c.policy);
        EXPECT_EQ(s.flags(), c.lowByte);
        EXPECT_EQ(s.length(), 0);
        EXPECT_EQ(s.data(), shared);
        EXPECT_EQ(s.data()[0], L'\0');
    }
}

// An empty text however it is given (a copy of an empty text, zero units,
// an empty assignment over an owned text) takes no block: it is the shared
// empty text, and the string grows again from there with its policy.
TEST(XCStringT, EmptyAssignmentsShareTheEmptyText) {
    const wchar_t* shared = XCWString().data();
    XCWString fromText(L"");
    EXPECT_EQ(fromText.data(), shared);
    EXPECT_FALSE(fromText.ownsBuffer());

    XCWString s(XCWString::GrowthSmall);
    s.assign(L"owned text");
    EXPECT_TRUE(s.ownsBuffer());
    // The count of zero decides, not the source: the owned block is given up while the policy
    // stays.
    s.assignChars(L"ignored", 0);
    EXPECT_EQ(s.data(), shared);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.growthPolicy(), XCWString::GrowthSmall);
    s.assign(L"owned text");
    // For length 0 there is nothing to fill, so the result is null and must not be written
    // through.
    EXPECT_EQ(s.assignUnwritten(0), nullptr);
    EXPECT_EQ(s.data(), shared);
    s.appendChars(L"again");
    EXPECT_EQ(w(s), L"again");
    EXPECT_EQ(s.spareCount(), 255u - 5u); // the policy's spare, less the appended units
    EXPECT_STREQ(shared, L"");

    s = XCWString();
    EXPECT_EQ(s.data(), shared);
    s.assign(L"");
    EXPECT_EQ(s.data(), shared);
    s.at(0) = L'\0';
    EXPECT_STREQ(shared, L"");
}

// The index equal to the length is valid and reads the terminator: with 5 units, 0 to 5 pass and 6
// is the first refused. The index is unsigned, so -1 arrives as 4294967295.
TEST(XCStringT, AtReachesTheTerminatorAndThrowsBeyondIt) {
    XCWString s(L"abcde");
    EXPECT_EQ(s.at(0), L'a');
    EXPECT_EQ(s.at(5), L'\0');
    const uint32_t bad[] = {6, static_cast<uint32_t>(-1)};
    for (uint32_t i : bad) {
        try {
            s.at(i);
            FAIL() << "no exception for " << i;
        } catch (const StdRuntimeException& e) {
            EXPECT_STREQ(e.what(), "Index out of bounds!");
        }
        EXPECT_THROW(s.charAt(i), StdRuntimeException);
    }
    EXPECT_EQ(w(s), L"abcde");
}

// at() returns a reference and cannot know whether it will be written, so the string must move to
// its own block first. Otherwise the 'Q' would land in the caller's array.
TEST(XCStringT, WritingThroughAtNeverReachesSharedOrCallerText) {
    wchar_t caller[] = L"xyz";
    XCWString attached(caller, false);
    EXPECT_FALSE(attached.ownsBuffer());
    attached.at(0) = L'Q';
    EXPECT_EQ(w(attached), L"Qyz");
    EXPECT_STREQ(caller, L"xyz");
    EXPECT_TRUE(attached.ownsBuffer());

    XCWString empty;
    empty.at(0) = L'\0';
    EXPECT_EQ(XCWString().data()[0], L'\0');
    // Writing a zero over a zero changes no content, so only the address shows that the string
    // left the shared text.
    EXPECT_NE(empty.data(), XCWString().data());
}

// Starts and counts are cut to what the source holds: start 2 with count 100 has 5 - 2 = 3 units
// left and gives "cde". A start at or past the end gives an empty text.
TEST(XCStringT, SubstringsClipInsteadOfFailing) {
    const XCWString src(L"abcde");
    struct Case {
        int kind; // 0 substring, 1 left, 2 right, 3 tail
        // For kinds 0 and 3, a is a start, for 1 and 2 a count; b is the count of kind 0 and is
        // not read for the others.
        int32_t a, b;
        const wchar_t* expected;
    } cases[] = {
        {0, 2, 100, L"cde"},   {0, 5, 1, L""},     {0, 1, 2, L"bc"},      {0, 0, 0, L""},
        {1, 100, 0, L"abcde"}, {1, 2, 0, L"ab"},   {2, 100, 0, L"abcde"}, {2, 2, 0, L"de"},
        {3, 5, 0, L""},        {3, 1, 0, L"bcde"}, {3, 9, 0, L""},
    };
    for (const auto& c : cases) {
        XCWString t(L"old");
        switch (c.kind) {
        case 0:
            t.assignSubstring(src, c.a, c.b);
            break;
        case 1:
            t.assignLeft(src, c.a);
            break;
        case 2:
            t.assignRight(src, c.a);
            break;
        default:
            t.assignTail(src, c.a);
            break;
        }
        EXPECT_EQ(w(t), c.expected) << c.kind << " " << c.a << " " << c.b;
        EXPECT_EQ(t.data()[t.length()], L'\0');
    }
    XCWString self(L"abcdef");
    // Source and target are the same string, so the units must be read before the old text is
    // lost.
    self.assignSubstring(self, 1, 3);
    EXPECT_EQ(w(self), L"bcd");
}

// A null suffix counts as an empty one, and a null text equals only an empty string. Letters are
// compared by exact case, and a suffix longer than the text is simply no match.
TEST(XCStringT, QueriesOnEdges) {
    XCWString s(L"file.xml");
    EXPECT_TRUE(s.endsWith(L".xml"));
    EXPECT_TRUE(s.endsWith(L""));
    EXPECT_TRUE(s.endsWith(nullptr));
    EXPECT_FALSE(s.endsWith(L"a.file.xml"));
    EXPECT_FALSE(s.endsWith(L".XML"));
    EXPECT_EQ(s.reverseFind(L'.'), 4);
    EXPECT_EQ(s.reverseFind(L'#'), -1);
    EXPECT_EQ(XCWString().reverseFind(L'a'), -1);
    EXPECT_TRUE(s.equals(L"file.xml"));
    EXPECT_FALSE(s.equals(L"File.xml"));
    EXPECT_FALSE(s.equals(L"file.xm"));
    EXPECT_TRUE(XCWString().equals(nullptr));
    EXPECT_FALSE(s.equals(nullptr));
}

TEST(XCStringT, AppendingToItselfDoublesTheText) {
    XCWString roomy(XCWString::GrowthSmall);
    roomy.appendChars(L"abc");
    const wchar_t* before = roomy.data();
    // The first block has 256 units, so "abc" and its terminator leave 252 spare, enough for three
    // more.
    roomy.append(roomy);
    EXPECT_EQ(w(roomy), L"abcabc");
    EXPECT_EQ(roomy.data(), before) << "spare room is used in place";

    // Without a policy there is no spare room, so the text moves to a new block while the old one
    // is still the source.
    XCWString tight(L"abc");
    tight += tight;
    EXPECT_EQ(w(tight), L"abcabc");

    wchar_t caller[] = L"xy";
    XCWString attached(caller, false);
    attached.append(attached);
    EXPECT_EQ(w(attached), L"xyxy");
    EXPECT_STREQ(caller, L"xy");
}

// Counts blocks by watching data() change. The first block of 256 units holds 255 characters and
// the terminator, so i = 255 is the first append that does not fit. The next block is sized for
// the 257 units then needed plus 255 spare, 512 in all.
TEST(XCStringT, GrowthPolicyAllocatesAtTheExpectedAppends) {
    XCWString s(XCWString::GrowthSmall);
    std::wstring expected;
    int reallocations = 0;
    // This is the shared empty text, so taking the first owned block counts as a reallocation too.
    const wchar_t* last = s.data();
    for (int i = 0; i < 300; ++i) {
        s.appendChar(static_cast<wchar_t>(L'a' + i % 26));
        expected.push_back(static_cast<wchar_t>(L'a' + i % 26));
        if (s.data() != last) {
            ++reallocations;
            last = s.data();
            if (reallocations == 1) {
                EXPECT_EQ(i, 0);
            }
            if (reallocations == 2) {
                EXPECT_EQ(i, 255);
            }
        }
    }
    EXPECT_EQ(reallocations, 2);
    EXPECT_EQ(w(s), expected);
    EXPECT_EQ(s.spareCount(), 257u + 255u - 301u);
}

// A text written in place after its length is given: one buffer of that
// length, ended by its zero, with the policy's spare room beside it.
TEST(XCStringT, AnUnwrittenTextIsItsLengthWithThePolicysSpare) {
    for (const XCWString::GrowthPolicy policy : {XCWString::GrowthNone, XCWString::GrowthSmall}) {
        XCWString s(policy);
        s.assign(L"old text");
        // Length and terminator are set before the units are written, so a zero stored among them
        // does not shorten the text.
        wchar_t* units = s.assignUnwritten(3);
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units, s.data());
        units[0] = L'a';
        units[1] = L'\0';
        units[2] = L'c';
        EXPECT_EQ(s.length(), 3);
        EXPECT_EQ(s.data()[3], L'\0');
        EXPECT_EQ(std::wstring(s.data(), 3), std::wstring(L"a\0c", 3));
        EXPECT_TRUE(s.ownsBuffer());
        EXPECT_EQ(s.growthPolicy(), policy);
        // The length is counted apart from the spare here, so all 255 remain; units appended to an
        // empty string are taken out of the spare instead.
        EXPECT_EQ(s.spareCount(), policy == XCWString::GrowthNone ? 0u : 255u);
    }
}

// The policy belongs to the string object, not to its text: a copy starts with GrowthNone, while
// an assignment target keeps its own.
TEST(XCStringT, CopiesDropThePolicyAssignmentsKeepIt) {
    XCWString large(XCWString::GrowthLarge);
    large.appendChars(L"text");
    XCWString copy(large);
    EXPECT_EQ(copy.growthPolicy(), XCWString::GrowthNone);
    EXPECT_EQ(w(copy), L"text");

    XCWString small(XCWString::GrowthSmall);
    small = large;
    EXPECT_EQ(small.growthPolicy(), XCWString::GrowthSmall);
    EXPECT_EQ(small.spareCount(), 255u);
    const XCWString& itself = small;
    small = itself;
    EXPECT_EQ(w(small), L"text");

    // compact() resets the policy along with the spare room, so a caller that goes on appending
    // has to set it again to get spare room.
    small.compact();
    EXPECT_EQ(small.growthPolicy(), XCWString::GrowthNone);
    EXPECT_EQ(small.spareCount(), 0u);
    EXPECT_EQ(w(small), L"text");
}

// Each source points into the block being replaced, so it must be read before that block is freed
// or overwritten.
TEST(XCStringT, AssigningFromInsideTheOwnBufferIsSafe) {
    XCWString s(L"hello world");
    s.assign(s.data() + 6);
    EXPECT_EQ(w(s), L"world");
    s.assignChars(s.data() + 1, 3);
    EXPECT_EQ(w(s), L"orl");
    s.assign(nullptr);
    EXPECT_EQ(s.length(), 0);
    EXPECT_FALSE(s.ownsBuffer());
}

// The length comes from the given count and not from a search for the terminator, which would stop
// after 'a' with length 1.
TEST(XCStringT, AssignCharsKeepsEmbeddedZeros) {
    const wchar_t raw[] = {L'a', 0, L'b'};
    XCWString s;
    s.assignChars(raw, 3);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.data()[2], L'b');
    EXPECT_EQ(s.data()[3], L'\0');
    XCWString copy(s);
    EXPECT_EQ(copy.length(), 3);
    EXPECT_TRUE(copy == s);
}

// attach() measures the text but keeps only the pointer, so the caller's text has to stay alive
// until the string changes or goes away.
TEST(XCStringT, AttachCopiesNothingUntilTheFirstChange) {
    const char* caller = "caller";
    XCString s(XCString::GrowthLarge);
    s.attach(caller);
    EXPECT_EQ(s.data(), caller);
    // 0x10 is the low byte of GrowthNone: attaching drops the GrowthLarge chosen above.
    EXPECT_EQ(s.flags() & 0xFF, 0x10u);
    EXPECT_EQ(s.length(), 6);
    s.appendChar('!');
    EXPECT_NE(s.data(), caller);
    EXPECT_EQ(n(s), "caller!");
    EXPECT_STREQ(caller, "caller");
}

// Each char widens as a signed value, so 0xE9 becomes 233 - 256 = -23. Narrowing keeps the low
// eight bits and so restores the bytes. The int32_t casts make the expected values hold whether
// wchar_t is signed or not.
TEST(XCStringT, WideningSignExtendsAndNarrowingKeepsTheLowByte) {
    const char bytes[] = {'A', static_cast<char>(0xE9), static_cast<char>(0x80), static_cast<char>(0xFF), 0};
    XCWString wide(bytes);
    ASSERT_EQ(wide.length(), 4);
    EXPECT_EQ(wide.data()[0], L'A');
    EXPECT_EQ(static_cast<int32_t>(wide.data()[1]), -23);
    EXPECT_EQ(static_cast<int32_t>(wide.data()[2]), -128);
    EXPECT_EQ(static_cast<int32_t>(wide.data()[3]), -1);
    XCString back(wide.data());
    EXPECT_EQ(std::memcmp(back.data(), bytes, 5), 0);

    XCString narrow;
    narrow.assignFromWide(wide);
    EXPECT_EQ(std::memcmp(narrow.data(), bytes, 5), 0);

    EXPECT_EQ(XCWString(static_cast<const char*>(nullptr)).length(), 0);
    EXPECT_FALSE(XCWString("").ownsBuffer());
}

// The two directions differ: an empty or null narrow source is ignored and the wide target keeps
// its text, while an empty wide source clears the narrow target.
TEST(XCStringT, EmptyNarrowSourcesLeaveTheWideTargetButEmptyWideSourcesEmpty) {
    XCWString target(L"abc");
    target.assignFromNarrow("");
    EXPECT_EQ(w(target), L"abc");
    target.assignFromNarrow(nullptr);
    EXPECT_EQ(w(target), L"abc");
    target.assignFromXCString(XCString());
    EXPECT_EQ(w(target), L"abc");
    target.assignFromNarrow("xy");
    EXPECT_EQ(w(target), L"xy");

    XCString narrow("abc");
    narrow.assignFromWide(XCWString());
    EXPECT_EQ(narrow.length(), 0);
    narrow = L"wide";
    EXPECT_EQ(n(narrow), "wide");
}

// The sum is a new string with GrowthNone, whatever the left side had. Ordering goes by the first
// differing unit, and a prefix comes before the longer text.
TEST(XCStringT, ConcatAndOrdering) {
    XCWString a(L"ab");
    a.setGrowthPolicy(XCWString::GrowthLarge);
    XCWString c = a + L"cd";
    EXPECT_EQ(w(c), L"abcd");
    EXPECT_EQ(c.growthPolicy(), XCWString::GrowthNone);
    EXPECT_EQ(w(a + XCWString(L"!")), L"ab!");
    EXPECT_TRUE(XCWString(L"ab") < XCWString(L"abc"));
    EXPECT_TRUE(XCWString(L"abc") < XCWString(L"abd"));
    EXPECT_FALSE(XCWString(L"b") < XCWString(L"abc"));
    XCWString dest;
    EXPECT_EQ(w(copyText(a, dest)), L"ab");
}

// The policy is set only while it is still GrowthNone.
TEST(XCStringT, EnsureGrowthPolicyKeepsTheCallersChoice) {
    XCWString s(XCWString::GrowthSmall);
    s.ensureGrowthPolicy(XCWString::GrowthLarge);
    EXPECT_EQ(s.growthPolicy(), XCWString::GrowthSmall);
    XCWString t;
    t.ensureGrowthPolicy(XCWString::GrowthLarge);
    EXPECT_EQ(t.growthPolicy(), XCWString::GrowthLarge);
    t.appendChar(L'x');
    // The first large block has 65536 units; 'x' and the terminator use two.
    EXPECT_EQ(t.spareCount(), 65534u);
}

// A moved-from string must hold a valid empty text, since it is appended to and moved from again
// here.
TEST(XCStringT, MovedFromStringsAreEmptyAndUsable) {
    XCWString a(L"moved text");
    XCWString b(std::move(a));
    EXPECT_EQ(w(b), L"moved text");
    EXPECT_EQ(a.length(), 0);
    a.appendChars(L"again");
    EXPECT_EQ(w(a), L"again");
    b = std::move(a);
    EXPECT_EQ(w(b), L"again");
}

} // namespace
