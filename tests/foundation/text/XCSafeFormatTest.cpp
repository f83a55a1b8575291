#include "foundation/text/XCSafeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

typedef XCSafeFormat::Param P;

std::wstring run(const wchar_t* format, const XCSafeFormat::Params& params) {
    return XCSafeFormat::format(XCWString(format), params).data();
}

// The C library's text for one conversion spec (flags, width, precision) with
// the given conversion letter, as reference.
struct FormatCase {
    const wchar_t* format;
    XCSafeFormat::Params params;
    const wchar_t* expected;
};

template <size_t N> void checkCases(const FormatCase (&cases)[N]) {
    for (const auto& c : cases) {
        const std::wstring got = run(c.format, c.params);
        EXPECT_EQ(got, c.expected) << std::string(got.begin(), got.end());
    }
}

// Integers take the narrow printf as reference (their text is ASCII either
// way): 32-bit glibc's wide printf (2.36, armhf) drops the digit of a zero
// long long under a "0" flag without a width ("%0lld" of 0 gives nothing).
template <typename V> std::wstring libc(const std::wstring& format, V value) {
    if constexpr (std::is_integral<V>::value) {
        const std::string narrowFormat(format.begin(), format.end());
        std::vector<char> buffer(4096);
        const int n = std::snprintf(buffer.data(), buffer.size(), narrowFormat.c_str(), value);
        EXPECT_GE(n, 0) << narrowFormat;
        return std::wstring(buffer.data(), buffer.data() + (n < 0 ? 0 : n));
    }
    std::vector<wchar_t> buffer(4096);
    const int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), value);
    EXPECT_GE(n, 0) << std::string(format.begin(), format.end());
    return std::wstring(buffer.data(), n < 0 ? 0 : static_cast<size_t>(n));
}

TEST(XCSafeFormat, AcceptedConversionsAsTheCLibraryWritesThem) {
    const std::vector<std::wstring> flagSets = {L"", L"-", L"+", L" ", L"#", L"0", L"-0", L"+0", L"- #"};
    const std::vector<std::wstring> widths = {L"", L"1", L"9"};
    const std::vector<std::wstring> precisions = {L"", L".", L".0", L".3", L".12"};
    const std::vector<int64_t> integers = {0,
                                           7,
                                           -42,
                                           2147483647,
                                           -2147483647 - 1,
                                           4294967295LL,
                                           int64_t(9000000000000LL),
                                           -int64_t(9000000000000LL)};
    const std::vector<double> doubles = {0.0,         -0.0,       1.5,
                                         -2.25,       123456.789, 1e-7,
                                         6.02e23,     1e300,      std::numeric_limits<double>::infinity(),
                                         std::nan("")};
    const std::vector<const wchar_t*> texts = {L"", L"ab", L"caf\u00e9 \u20ac", L"longer text here"};

    for (const auto& flags : flagSets)
        for (const auto& width : widths)
            for (const auto& precision : precisions) {
                const std::wstring spec = L"%" + flags + width + precision;
                for (const wchar_t* conv : {L"d", L"i"})
                    for (int64_t v : integers) {
                        EXPECT_EQ(run((L"<" + spec + conv + L">").c_str(), {P::ofInteger(v)}),
                                  libc(L"<" + spec + L"ll" + conv + L">", static_cast<long long>(v)))
                            << std::string(spec.begin(), spec.end()) << " " << v;
                    }
                for (const wchar_t* conv : {L"u", L"x", L"X"})
                    for (int64_t v : integers) {
                        // A value in the range of a C int is read as a C
                        // unsigned int would read it; larger ones in 64 bits.
                        const bool asInt = v >= INT32_MIN && v <= INT32_MAX;
                        const std::wstring expected =
                            asInt ? libc(spec + conv, static_cast<unsigned>(static_cast<int32_t>(v)))
                                  : libc(spec + L"ll" + conv, static_cast<unsigned long long>(v));
                        EXPECT_EQ(run((spec + conv).c_str(), {P::ofInteger(v)}), expected)
                            << std::string(spec.begin(), spec.end()) << " " << v;
                        EXPECT_EQ(run((spec + L"l" + conv).c_str(), {P::ofInteger(v)}),
                                  libc(spec + L"ll" + conv, static_cast<unsigned long long>(v)));
                    }
                for (const wchar_t* conv : {L"f", L"e", L"g"})
                    for (double v : doubles) {
                        EXPECT_EQ(run((spec + conv).c_str(), {P::ofDouble(v)}), libc(spec + conv, v))
                            << std::string(spec.begin(), spec.end()) << " " << v;
                        EXPECT_EQ(run((spec + L"l" + conv).c_str(), {P::ofDouble(v)}), libc(spec + conv, v));
                    }
                // Text has no meaning for "+", " ", "#" and "0" in C; only
                // width, "-" and precision are compared.
                if (flags.empty() || flags == L"-")
                    for (const wchar_t* v : texts) {
                        EXPECT_EQ(run((spec + L"s|" + spec + L"ls").c_str(), {P::ofText(v), P::ofText(v)}),
                                  libc(spec + L"ls", v) + L"|" + libc(spec + L"ls", v))
                            << std::string(spec.begin(), spec.end());
                    }
            }
}

TEST(XCSafeFormat, FormatsWithSeveralParameters) {
    const FormatCase cases[] = {
        {L"%d of %d", {P::ofInteger(3), P::ofInteger(7)}, L"3 of 7"},
        {L"100%% done", {P::ofInteger(1)}, L"100% done"},
        {L"%ls: %.1f %s", {P::ofText(L"U1"), P::ofDouble(230.04), P::ofText(L"V")}, L"U1: 230.0 V"},
        {L"no conversions", {P::ofInteger(1), P::ofText(L"x")}, L"no conversions"},
        {L"%d%%%d", {P::ofInteger(5), P::ofInteger(6)}, L"5%6"},
        {L"", {P::ofInteger(5)}, L""},
        {L"0x%08X", {P::ofInteger(0xBEEF)}, L"0x0000BEEF"},
        {L"%-4s|%4s", {P::ofText(L"ab"), P::ofText(L"cd")}, L"ab  |  cd"},
    };
    checkCases(cases);
}

// What the formatter does not fill is copied as it stands; it never reads a
// parameter of another kind or one that is not there.
TEST(XCSafeFormat, RefusedConversionsAreCopiedAsTheyStand) {
    const FormatCase cases[] = {
        // %n writes nothing anywhere and its parameter is skipped.
        {L"a%nb%d", {P::ofInteger(1), P::ofInteger(2)}, L"a%nb2"},
        {L"%n", {}, L"%n"},
        // A text conversion given an integer, and the reverse.
        {L"name %s!", {P::ofInteger(5)}, L"name %s!"},
        {L"%d|%s", {P::ofText(L"x"), P::ofText(L"y")}, L"%d|y"},
        {L"%f", {P::ofInteger(3)}, L"%f"},
        {L"%x", {P::ofDouble(1.0)}, L"%x"},
        // More conversions than parameters.
        {L"%d of %d", {P::ofInteger(3)}, L"3 of %d"},
        {L"%-5.2f and %ls", {}, L"%-5.2f and %ls"},
        // Conversions the formatter does not take.
        {L"%p %c %o %E %G %a %hd %lld|%lls",
         {P::ofInteger(1), P::ofInteger(2), P::ofInteger(3), P::ofDouble(4), P::ofDouble(5), P::ofDouble(6),
          P::ofInteger(7), P::ofInteger(8), P::ofText(L"t")},
         L"%p %c %o %E %G %a %hd 8|%lls"},
        {L"%q%d", {P::ofInteger(1), P::ofInteger(2)}, L"%q2"},
        // A "%" that no letter ends.
        {L"50%", {P::ofInteger(1)}, L"50%"},
        {L"%5%d", {P::ofInteger(9)}, L"%59"},
        {L"%*d", {P::ofInteger(4), P::ofInteger(5)}, L"%*d"},
        {L"%.-3d", {P::ofInteger(4)}, L"%.-3d"},
        {L"%- ", {}, L"%- "},
    };
    checkCases(cases);

    // Widths and precisions that would make huge texts; 1024 is still taken.
    EXPECT_EQ(run(L"[%1025d][%.99999f][%1024d]", {P::ofInteger(1), P::ofDouble(2), P::ofInteger(3)}),
              L"[%1025d][%.99999f][" + std::wstring(1023, L' ') + L"3]");
}

TEST(XCSafeFormat, ZeroUnitsAndAppending) {
    const wchar_t units[] = {L'a', 0, L'%', L'd', 0, L'b'};
    XCWString out(L"pre:");
    XCSafeFormat::append(out, units, 6, {P::ofInteger(12)});
    ASSERT_EQ(out.length(), 10);
    EXPECT_EQ(std::wstring(out.data(), 10), std::wstring(L"pre:a\0"
                                                         L"12\0b",
                                                         10));

    XCSafeFormat::append(out, nullptr, 5, {});
    XCSafeFormat::append(out, units, -1, {});
    EXPECT_EQ(out.length(), 10);

    // A cut format ends inside a conversion.
    XCWString cut;
    XCSafeFormat::append(cut, L"%5d", 2, {P::ofInteger(1)});
    EXPECT_STREQ(cut.data(), L"%5");
}

} // namespace
