/*
 * Checks how version texts are read into major, minor, revision and suffix, and how two such texts
 * are compared. The parsing tests come first because the comparisons take texts and parse them
 * with the same rules, including the one that a missing field keeps its earlier value. The later
 * tests tie the numeric verdict, the Spanish explanation on stderr and the plain print on stdout
 * to those parsed numbers. The last test checks that text which cannot be converted leaves a
 * version untouched.
 */
#include "foundation/text/XCVersion.h"

#include "foundation/sys/StdRuntimeException.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(XCVersion, NewVersionIsZeroWithoutSuffix) {
    XCVersion v;
    EXPECT_EQ(v.getMajor(), 0);
    EXPECT_EQ(v.getMinor(), 0);
    EXPECT_EQ(v.getRevision(), 0);
    EXPECT_EQ(v.getSuffix(), nullptr);
}

// Dots and dashes both separate tokens, and the fourth token is the suffix. In "5-1-2-rc1.extra"
// the tokens are 5, 1, 2, rc1 and extra, so the fifth one is dropped. A number too large for an
// int stops at INT_MAX instead of wrapping.
TEST(XCVersion, Parse) {
    struct Case {
        const wchar_t* text;
        int major, minor, revision;
        const char* suffix; // null: none
    } cases[] = {
        {L"4.29.0-beta", 4, 29, 0, "beta"},
        {L"4.29.0", 4, 29, 0, nullptr},
        {L"5-1-2-rc1.extra", 5, 1, 2, "rc1"},
        {L"4..29.3", 4, 29, 3, nullptr},  // empty tokens are skipped
        {L"4.29b.7x", 4, 29, 7, nullptr}, // digits as far as they go
        {L"v4.x.1", 0, 0, 1, nullptr},    // no digits read as 0
        {L"99999999999.1.2", INT_MAX, 1, 2, nullptr},
    };
    for (const auto& c : cases) {
        XCVersion v;
        v.parse(c.text);
        EXPECT_EQ(v.getMajor(), c.major) << c.text;
        EXPECT_EQ(v.getMinor(), c.minor) << c.text;
        EXPECT_EQ(v.getRevision(), c.revision) << c.text;
        // A version without a suffix reports a null pointer, not an empty string, so callers must
        // test for null before using it.
        if (c.suffix)
            EXPECT_STREQ(v.getSuffix(), c.suffix) << c.text;
        else
            EXPECT_EQ(v.getSuffix(), nullptr) << c.text;
    }
}

TEST(XCVersion, FieldsWithoutTokenKeepTheirValue) {
    XCVersion v;
    v.parse(L"4.29.3-beta");
    // Only the major number has a token here, so the result is a mix of both texts: 7.29.3 with
    // suffix "beta".
    v.parse(L"7");
    EXPECT_EQ(v.getMajor(), 7);
    EXPECT_EQ(v.getMinor(), 29);
    EXPECT_EQ(v.getRevision(), 3);
    EXPECT_STREQ(v.getSuffix(), "beta");
    // Empty and null texts hold no tokens at all, so neither call changes a field or fails.
    v.parse(L"");
    v.parse(nullptr);
    EXPECT_EQ(v.getMajor(), 7);

    // A copy must hold its own suffix: parsing "rc" into the source afterwards may not reach the
    // copy, which still says "beta" until it is assigned again.
    XCVersion copy(v);
    v.parse(L"1.2.3-rc");
    EXPECT_STREQ(copy.getSuffix(), "beta");
    copy = v;
    EXPECT_STREQ(copy.getSuffix(), "rc");
    EXPECT_EQ(copy.getRevision(), 3);
}

// The order is strict, so equal versions are not older than each other, and the suffix takes no
// part. Fields compare as numbers, not as text: 4.9.0 is older than 4.10.0.
TEST(XCVersion, IsOlderComparesFieldByFieldMostSignificantFirst) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool older;
    } cases[] = {
        {L"4.28.9", L"4.29.0", true},       {L"4.30.0", L"4.29.0", false},
        {L"5.0.0", L"4.29.0", false},       {L"4.29.0", L"4.29.0", false},
        {L"4.29.0", L"5.0.0", true},        {L"5.0.0", L"5.0.1", true},
        {L"4.29.0", L"5.0.1", true},        {L"5.0.1", L"5.0.0", false},
        {L"4.9.0", L"4.10.0", true},        {L"10.0.0", L"9.99.99", false},
        {L"4.29.0-beta", L"4.29.0", false}, {L"4.29.3", L"5", true}, // b takes a's minor and revision: 5.29.3
    };
    for (const auto& c : cases) {
        // Each row gets a new object, because fields without a token would otherwise keep numbers
        // from the row before.
        XCVersion v;
        EXPECT_EQ(v.isOlder(c.a, c.b), c.older) << c.a << " vs " << c.b;
    }
}

TEST(XCVersion, IsSameMajor) {
    XCVersion v;
    EXPECT_TRUE(v.isSameMajor(L"4.29.0", L"4.1.7"));
    EXPECT_FALSE(v.isSameMajor(L"4.29.0", L"5.0.0"));
}

// Verdict 1 means equal, 2 a difference in revision only, 3 an engine with the lower minor, 4 an
// engine with the higher minor and 5 different majors. The minor decides before the revision:
// 4.31.0 against 4.30.9 gives 4.
TEST(XCVersion, TheComparisonWritesNothingAndTheExplanationBothVersionsAndTheVerdict) {
    struct Case {
        const wchar_t* engine;
        const wchar_t* editor;
        int verdict;
        const char* message;
    } cases[] = {
        {L"4.29.0", L"4.29.0", 1, "Versiones iguales puede importarse/exportarse"},
        {L"4.29.0", L"4.29.3", 2, "Difiere solo en Revision, puede importarse/exportarse"},
        {L"4.29.0", L"4.30.1", 3, "Minor_engine < Minor_editor -> se puede importar"},
        {L"4.31.0", L"4.30.9", 4, "Minor_editor < Minor_engine -> se puede exportar"},
        {L"5.0.0", L"4.29.0", 5, "Mayor_editor != Mayor_engine -> NO se puede importar/exportar"},
    };
    for (const auto& c : cases) {
        XCVersion v;
        v.parse(c.engine); // both texts are parsed in full again
        testing::internal::CaptureStderr();
        const int verdict = v.compareVersions(c.engine, c.editor);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(verdict, c.verdict) << c.engine << " / " << c.editor;
        // The comparison a service makes at each request writes nothing.
        EXPECT_EQ("", written);

        // The heading is built from separately parsed objects, so it does not depend on what the
        // comparison left in v. The verdict's message follows the second line break and has none
        // of its own.
        XCVersion engine, editor;
        engine.parse(c.engine);
        editor.parse(c.editor);
        const std::string expected =
            "Version del motor:" + std::to_string(engine.getMajor()) + "." +
            std::to_string(engine.getMinor()) + "." + std::to_string(engine.getRevision()) +
            "\nVersion del editor:" + std::to_string(editor.getMajor()) + "." +
            std::to_string(editor.getMinor()) + "." + std::to_string(editor.getRevision()) + "\n";

        testing::internal::CaptureStderr();
        v.explainCompatibility(c.engine, c.editor);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + c.message);
    }
}

TEST(XCVersion, PrintWritesTheThreeNumbers) {
    XCVersion v;
    // This text goes to stdout, unlike the explanation, and leaves the suffix out.
    testing::internal::CaptureStdout();
    v.print(L"4.29.7-beta");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mayor:4 Minor:29 Revision:7\n");
}

TEST(XCVersion, TextBeyondAsciiThrowsAndLeavesTheVersionAsItWas) {
    const wchar_t* texts[] = {L"4.29.0-\u00df", L"\u0664.1.0", L"4.29.0\U0001F600"};
    for (const wchar_t* text : texts) {
        XCVersion v;
        // The starting fields differ from those in each bad text, so a partial write would show.
        // In the first text only the suffix is beyond ASCII, yet its readable 4.29.0 must not be
        // stored either.
        v.parse(L"1.2.3-ok");
        try {
            v.parse(text);
            ADD_FAILURE() << "no exception";
        } catch (const StdRuntimeException& e) {
            EXPECT_STREQ(e.what(), "Unexpected problem while converting wide char to multibyte!");
        }
        EXPECT_EQ(v.getMajor(), 1);
        EXPECT_EQ(v.getMinor(), 2);
        EXPECT_EQ(v.getRevision(), 3);
        EXPECT_STREQ(v.getSuffix(), "ok");
        // The comparison passes the exception on, even when the first text is fine and only the
        // second fails.
        EXPECT_THROW(v.isOlder(L"4.0.0", text), StdRuntimeException);
    }
}

} // namespace
