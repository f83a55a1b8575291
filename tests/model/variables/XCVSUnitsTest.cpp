/*
 * Checks the mapping between unit codes, tokens, display texts and magnitude groups, first for the
 * built-in units and then for texts registered as user units. User units go into a table shared by
 * the whole process that grows with each new text, so the tests compare codes with one another and
 * not with fixed numbers. The last test registers and formats units from several threads at once.
 */
#include "model/variables/XCVSUnits.h"

#include "foundation/codec/XCCurrency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The string starts filled, so a formatUnitText() that appends, or returns early for a unit
// without text, shows up as leftover "previous".
XCWString unitText(int32_t code, int32_t factor) {
    XCWString out(L"previous");
    formatUnitText(out, code, factor);
    return out;
}

TEST(XCVSUnits, TokensTextsAndGroups) {
    struct Case {
        int32_t code;
        const wchar_t* token;
        const wchar_t* text;
        const wchar_t* group;
    } cases[] = {
        {1, L"#V", L"V", L"V"},
        {2, L"#A", L"A", L"A"},
        {3, L"#VA", L"VA", L"AP-VA"},
        {4, L"#W", L"W", L"AP-VA"},
        {5, L"#VARL", L"varL", L"CP-IP"},
        {6, L"#VARC", L"varC", L"CP-IP"},
        {7, L"#PF", L"", L""},
        {8, L"#HZ", L"Hz", L"HZ"},
        {9, L"#PERCENT", L"%", L""},
        {10, L"#WH", L"Wh", L"AE"},
        {11, L"#VARLH", L"varLh", L"CE-IE"},
        {12, L"#VARCH", L"varCh", L"CE-IE"},
        {13, L"#DATETIME", L"", L""},
        {15, L"#VAH", L"VAh", L"VAE"},
        {16, L"#SECONDS", L"s", L""},
        {17, L"#WA", L"Wa", L""},
        {18, L"#VAR", L"var", L"CP-IP"},
        {19, L"#VARH", L"varh", L"CE-IE"},
        {20, L"#HOURS", L"h", L""},
        {21, L"#DEGREES", L"\u00B0", L""},
        {22, L"#AH", L"Ah", L""},
    };
    // Each row goes from token to code and back, then to text and group. Factor 0 adds no prefix.
    // Code 14 is absent because its text depends on the currency; it has its own test below.
    for (const auto& c : cases) {
        EXPECT_EQ(unitCodeFromToken(XCWString(c.token)), c.code) << c.code;
        XCWString token;
        unitTokenFromCode(token, c.code);
        EXPECT_STREQ(token.data(), c.token);
        EXPECT_STREQ(unitText(c.code, 0).data(), c.text) << c.code;
        XCWString group(L"previous");
        magnitudeGroupName(group, c.code);
        EXPECT_STREQ(group.data(), c.group) << c.code;
    }
}

// The factor is a power of ten: 3 gives k, 6 gives M, -3 gives m and -6 gives u. Factors without a
// prefix, such as 2 or 500, leave the bare unit. The prefix does not depend on the unit having a
// text, so code 7 with factor 3 gives just "k".
TEST(XCVSUnits, PrefixOfTheUnitsFactor) {
    struct Case {
        int32_t code;
        int32_t factor;
        const wchar_t* text;
    } cases[] = {
        {4, 3, L"kW"}, {4, 6, L"MW"},  {1, -3, L"mV"},  {2, -6, L"uA"},      {1, 2, L"V"},
        {1, 0, L"V"},  {1, 500, L"V"}, {1, -500, L"V"}, {7, 3, L"k"},        {13, -3, L"m"},
        {0, 3, L"k"},  {23, 6, L"M"},  {-4, 0, L""},    {21, 3, L"k\u00B0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(unitText(c.code, c.factor).data(), c.text) << c.code << " " << c.factor;
}

TEST(XCVSUnits, MonetaryUnitShowsTheCurrencySymbol) {
    // The currency is shared state, so it is cleared first to keep the result independent of tests
    // that ran before. The prefix for factor 3 remains even when the symbol is empty.
    getCurrency().clear();
    // The C locale has no currency symbol.
    EXPECT_STREQ(unitText(14, 3).data(), L"k");
}

TEST(XCVSUnits, UserUnits) {
    const XCWString text(L"m3/h (user units test)");
    // Registering a throwaway text first shows where the table ends now, so the next new text must
    // get the following code however many units were registered earlier.
    const int32_t probeCode = getUserUnitCode(XCWString(L"user units test: first"));
    const int32_t code = getUserUnitCode(text);
    EXPECT_EQ(code, probeCode + 1) << "a new text is appended at the end";
    EXPECT_EQ(getUserUnitCode(text), code);
    EXPECT_EQ(unitCodeFromToken(text), code);
    EXPECT_STREQ(unitText(code, 3).data(), text.data()) << "user units take no prefix";
    XCWString token;
    unitTokenFromCode(token, code);
    EXPECT_STREQ(token.data(), text.data());
    XCWString group(L"previous");
    magnitudeGroupName(group, code);
    EXPECT_STREQ(group.data(), L"");

    // A token written in another case is no token: it becomes a user unit.
    const int32_t lower = unitCodeFromToken(XCWString(L"#v"));
    EXPECT_GE(lower, kFirstUserUnitCode);
    EXPECT_STREQ(unitText(lower, 0).data(), L"#v");

    // Codes past the end of the table give an empty text, never a read
    // beyond it.
    const int32_t beyond[] = {code + 1000, 2147483647};
    // The second value is the largest int32_t, where a bounds check that adds to the code would
    // overflow.
    for (int32_t b : beyond) {
        EXPECT_STREQ(unitText(b, 0).data(), L"") << b;
        XCWString t(L"previous");
        unitTokenFromCode(t, b);
        EXPECT_STREQ(t.data(), L"") << b;
    }
}

// Polling threads register units while other threads format them: every
// thread gets one code per text, and every code formats to its own text.
TEST(XCVSUnits, ConcurrentRegistrationAndLookup) {
    const int kThreads = 6;
    const int kTexts = 200;
    // The vectors get their full size before the threads start, and each thread writes only to its
    // own row, so the codes need no lock.
    std::vector<std::vector<int32_t>> codes(kThreads, std::vector<int32_t>(kTexts));
    std::atomic<bool> mismatch{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([t, &codes, &mismatch] {
            for (int i = 0; i < kTexts; ++i) {
                // Half of the texts are shared by all threads.
                const std::wstring s =
                    (i % 2 ? L"shared unit " : L"own unit " + std::to_wstring(t) + L" ") + std::to_wstring(i);
                const XCWString text(s.c_str());
                const int32_t code = getUserUnitCode(text);
                codes[t][i] = code;
                XCWString back;
                formatUnitText(back, code, 0);
                if (!(back == text))
                    mismatch = true;
            }
        });
    }
    // The codes may be read only after the joins, when no thread writes any more.
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(mismatch.load());
    for (int t = 1; t < kThreads; ++t)
        for (int i = 1; i < kTexts; i += 2)
            EXPECT_EQ(codes[t][i], codes[0][i]) << "shared text " << i << " got two codes";
    // The even texts belong to one thread each, which makes 6 * 100 = 600 codes that must differ.
    // Sorting brings equal codes next to each other, where adjacent_find sees them.
    std::vector<int32_t> all;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kTexts; i += 2)
            all.push_back(codes[t][i]);
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "two own texts share a code";
}

} // namespace
