#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/sys/TextSearch.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include <termios.h>

namespace {

TEST(SerialSpeeds, MatchTheTerminalInterface) {
    struct Case {
        int rate;
        speed_t code;
    } cases[] = {
        {110, B110},   {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(baudRateToCode(c.rate), static_cast<int>(c.code)) << c.rate;
        EXPECT_EQ(baudCodeToRate(static_cast<int>(c.code)), c.rate) << c.rate;
    }
    for (int rate : {14400, 0, -1, 230400, 75})
        EXPECT_EQ(baudRateToCode(rate), -1) << rate;
    for (int code : {0, 1, 16, 4096, 4099, static_cast<int>(B230400)})
        EXPECT_EQ(baudCodeToRate(code), -1) << code;
}

TEST(TextSearch, CountOccurrences) {
    struct Case {
        const char* text;
        const char* pattern;
        int count;
    } cases[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "abc", 2}, {"abc", "", 0},
        {"", "a", 0},      {"ab", "abc", 0}, {"a.b.c", ".", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countOccurrences(c.text, c.pattern), c.count) << c.text << " / " << c.pattern;
}

TEST(TextSearch, WideTokens) {
    wchar_t text[] = L" a,b;;c ";
    wchar_t* saved = nullptr;
    std::vector<std::wstring> tokens;
    for (wchar_t* t = nextWideToken(text, L" ,;", &saved); t; t = nextWideToken(nullptr, L" ,;", &saved))
        tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

// The scrambled form as an independent implementation writes it.
std::string pythonScramble(const std::wstring& password, int key) {
    std::string utf8;
    for (wchar_t c : password) { // test passwords hold no surrogates
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            utf8 += static_cast<char>(u);
        } else if (u < 0x800) {
            utf8 += static_cast<char>(0xC0 | (u >> 6));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (u >> 12));
            utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c",
                    "import sys\n"
                    "data = sys.stdin.buffer.read().decode('utf-8')\n"
                    "print(''.join('%02X' % (b ^ int(sys.argv[1])) for b in data.encode('utf-8')), end='')\n",
                    std::to_string(key)},
                   utf8);
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
}

std::string narrow(const wchar_t* w) {
    std::string s;
    for (; *w; ++w)
        s.push_back(static_cast<char>(*w));
    return s;
}

class Scrambling : public ::testing::Test {
protected:
    void TearDown() override { setPasswordScrambleKey(kDefaultPasswordScrambleKey); }
};

TEST_F(Scrambling, RoundTripsAndMatchesAnIndependentWriter) {
    const std::wstring passwords[] = {
        L"secret",
        L"",
        L"p@ss w0rd!\"'$(x)",
        L"caf\u00e9",
        L"\u20ac\u4e2d\u6587",
        std::wstring(31, L'x'),
        std::wstring(200, L'z'),
    };
    for (int key : {static_cast<int>(kDefaultPasswordScrambleKey), 0x00, 0x5A}) {
        setPasswordScrambleKey(static_cast<uint8_t>(key));
        for (const auto& p : passwords) {
            std::vector<wchar_t> buffer(1024, 0);
            std::wcscpy(buffer.data(), p.c_str());
            ASSERT_EQ(scrambleToHexText(buffer.data(), static_cast<int>(buffer.size())), 1);
            EXPECT_EQ(narrow(buffer.data()), pythonScramble(p, key)) << key;
            ASSERT_EQ(unscrambleHexText(buffer.data(), static_cast<int>(buffer.size())), 1);
            EXPECT_EQ(std::wstring(buffer.data()), p) << key;
        }
    }
}

TEST_F(Scrambling, SupplementaryCharactersSurvive) {
    // A character above 0xFFFF is a surrogate pair in wide text.
    wchar_t buffer[64] = {L'a', 0xD83D, 0xDE00, L'b', 0};
    ASSERT_EQ(scrambleToHexText(buffer, 64), 1);
    EXPECT_EQ(std::wcslen(buffer), 12u); // six UTF-8 bytes
    ASSERT_EQ(unscrambleHexText(buffer, 64), 1);
    const wchar_t expected[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
    EXPECT_EQ(std::wstring(buffer), std::wstring(expected));
}

TEST_F(Scrambling, RefusesWhatItCannotCarry) {
    struct Case {
        std::wstring text;
        int capacity;
    } cases[] = {
        {L"abcd", 8},                           // needs 9 with the terminator
        {std::wstring(L"\u00e9"), 4},           // two UTF-8 bytes: four digits and the terminator
        {std::wstring(1, wchar_t(0xDC00)), 16}, // a lone low surrogate is no character
        {L"abc", 3},                            // no terminator within the capacity
    };
    for (const auto& c : cases) {
        std::vector<wchar_t> buffer(c.text.begin(), c.text.end());
        buffer.resize(std::max<size_t>(buffer.size() + 1, static_cast<size_t>(c.capacity)), 0);
        const std::vector<wchar_t> before = buffer;
        EXPECT_EQ(scrambleToHexText(buffer.data(), c.capacity), 0) << c.capacity;
        EXPECT_EQ(buffer, before);
    }
    wchar_t exact[9] = L"abcd";
    EXPECT_EQ(scrambleToHexText(exact, 9), 1);
}

TEST_F(Scrambling, ReadsStoredForms) {
    setPasswordScrambleKey(0x5A);
    struct Case {
        const wchar_t* stored;
        int result;
        std::wstring password;
    } cases[] = {
        {L"3B3839", 1, L"abc"},  {L"3B38393", 1, L"abc"}, // an odd last digit is dropped
        {L"B3", 1, L"\u00e9"},                            // older form: one pair per character below 256
        {L"99F3", 1, L"\u00e9"},                          // the same character as UTF-8 bytes
        {L"", 1, L""},           {L"3b38", 0, L"3b38"},   // digits are capitals
        {L"3G", 0, L"3G"},       {L"3B 3", 0, L"3B 3"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[32];
        std::wcscpy(buffer, c.stored);
        EXPECT_EQ(unscrambleHexText(buffer, 32), c.result) << c.stored;
        EXPECT_EQ(std::wstring(buffer), c.password) << c.stored;
    }
}

} // namespace
