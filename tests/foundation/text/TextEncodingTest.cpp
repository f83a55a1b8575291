#include "foundation/text/TextEncoding.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string hexOf(const XCString& s) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int32_t i = 0; i < s.length(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s.data()[i]);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

XCWString wideOf(const std::vector<uint32_t>& units) {
    std::wstring w;
    for (uint32_t u : units)
        w += static_cast<wchar_t>(u);
    XCWString s;
    s.assignChars(w.data(), static_cast<int32_t>(w.size()));
    return s;
}

std::vector<uint32_t> unitsOf(const XCWString& s) {
    std::vector<uint32_t> units;
    for (int32_t i = 0; i < s.length(); ++i)
        units.push_back(static_cast<uint32_t>(s.data()[i]));
    return units;
}

// Asks python3 for the UTF-8 and the UTF-16 form of the text made of the
// given code points: two lines of hex.
void pythonForms(const std::vector<uint32_t>& codePoints, std::string& utf8Hex,
                 std::vector<uint32_t>& utf16) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                     "import sys\n"
                                     "s = ''.join(chr(int(a)) for a in sys.argv[1:])\n"
                                     "print(s.encode('utf-8').hex())\n"
                                     "print(s.encode('utf-16-be').hex())\n"};
    for (uint32_t cp : codePoints)
        argv.push_back(std::to_string(cp));
    const ProgramResult r = runProgram(argv);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.output);
    std::string utf16Hex;
    std::getline(lines, utf8Hex);
    std::getline(lines, utf16Hex);
    utf16.clear();
    for (size_t i = 0; i + 3 < utf16Hex.size(); i += 4)
        utf16.push_back(static_cast<uint32_t>(std::stoul(utf16Hex.substr(i, 4), nullptr, 16)));
}

TEST(TextEncoding, AgreesWithPythonForEachBoundaryCodePoint) {
    const uint32_t codePoints[] = {0x00,    0x41,    0x7F,    0x80,    0xE9,     0x7FF,
                                   0x800,   0x20AC,  0xD7FF,  0xE000,  0xFFFD,   0xFFFF,
                                   0x10000, 0x1F600, 0x2FFFF, 0xFFFFF, 0x100000, 0x10FFFF};
    for (uint32_t cp : codePoints) {
        std::string expected;
        std::vector<uint32_t> utf16;
        pythonForms({cp}, expected, utf16);
        XCString utf8;
        wideToUtf8(utf8, wideOf({cp}));
        EXPECT_EQ(hexOf(utf8), expected) << std::hex << cp;

        XCWString back;
        utf8ToWideN(back, utf8.data(), utf8.length());
        EXPECT_EQ(unitsOf(back), utf16) << std::hex << cp;
        // Surrogate pairs in wide text encode like the code point itself.
        XCString fromPair;
        wideToUtf8(fromPair, wideOf(utf16));
        EXPECT_EQ(hexOf(fromPair), expected) << std::hex << cp;
    }
}

TEST(TextEncoding, AgreesWithPythonForRandomText) {
    std::mt19937 random(20240305);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint32_t> codePoints;
        std::uniform_int_distribution<int> width(0, 3);
        for (int i = 0; i < 60; ++i) {
            static const uint32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
            uint32_t cp = std::uniform_int_distribution<uint32_t>(1, limits[width(random)])(random);
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp -= 0x1000; // python refuses lone surrogates
            codePoints.push_back(cp);
        }
        std::string expected;
        std::vector<uint32_t> utf16;
        pythonForms(codePoints, expected, utf16);
        XCString utf8;
        wideToUtf8(utf8, wideOf(codePoints));
        EXPECT_EQ(hexOf(utf8), expected);
        XCWString back;
        utf8ToWide(back, XCString(bytesOfHex(expected).c_str()));
        EXPECT_EQ(unitsOf(back), utf16);
    }
}

TEST(TextEncoding, WideToUtf8DropsBrokenSurrogatesAndCutsOversizedUnits) {
    struct Case {
        std::vector<uint32_t> units;
        const char* hex;
    } cases[] = {
        {{0xD83D, 0xDE00}, "f09f9880"},
        {{0x41, 0xDC00, 0x42}, "4142"},         // lone low surrogate
        {{0xD83D, 0x41}, "41"},                 // high surrogate, next unit by itself
        {{0x41, 0xD83D}, "41"},                 // high surrogate at the end
        {{0xD83D, 0xD83D, 0xDE00}, "f09f9880"}, // the first high one is dropped
        {{0xDE00, 0xD83D}, ""},                 // pair in the wrong order
        {{0xFFFFFFE9}, "ffbfbfa9"},             // widened byte 0xE9: bits 0 to 21
        {{0x110000}, "f4908080"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        XCString out("old text");
        wideToUtf8(out, wideOf(c.units));
        EXPECT_EQ(hexOf(out), c.hex);
    }
    // The widened unit really is what the string class makes of 0xE9.
    XCString viaClass;
    wideToUtf8(viaClass, XCWString("\xE9"));
    EXPECT_EQ(hexOf(viaClass), "ffbfbfa9");
}

// Ill-formed bytes are dropped, whether the text comes whole or in pieces.
TEST(TextEncoding, Utf8ToWideDropsIllFormedBytes) {
    struct Case {
        const char* hex;
        std::vector<uint32_t> units;
    } cases[] = {
        {"f09f9880", {0xD83D, 0xDE00}},
        {"c328", {}}, // broken pair: 0x28 goes with it
        {"41c32842", {0x41, 0x42}},
        {"41c3", {0x41}},                 // lone lead byte at the end
        {"41e282", {0x41}},               // input ends inside a sequence
        {"80bf41bf", {0x41}},             // stray continuation bytes
        {"f8888080804142", {0x41, 0x42}}, // 0xF8 lead with its continuations
        {"ff41", {0x41}},
        {"e282c3a941", {0x41}},         // lead breaks a sequence and is dropped
        {"c0af", {0x2F}},               // overlong form gives its value
        {"eda080", {0xD800}},           // encoded surrogate gives its value
        {"f7bfbfbf", {0xDFBF, 0xDFFF}}, // above 0x10FFFF: still split in two
        {"e282ac", {0x20AC}},
        {"efbfbf", {0xFFFF}},
    };
    for (const auto& c : cases) {
        const std::string bytes = bytesOfHex(c.hex);
        XCWString out(L"old");
        utf8ToWide(out, XCString(bytes.c_str()));
        EXPECT_EQ(unitsOf(out), c.units) << c.hex;
        XCWString outN(L"old");
        utf8ToWideN(outN, bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(unitsOf(outN), c.units) << c.hex;
        // The same bytes in pieces, cut at every place (a sequence, a
        // broken pair, stray bytes split between two pieces, an empty piece
        // between), and one byte a piece: the same units, in one buffer of
        // exactly their number for a string without growth policy.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            const Utf8Piece pieces[] = {
                {bytes.data(), cut}, {"", 0}, {bytes.data() + cut, bytes.size() - cut}};
            XCWString pieced;
            utf8PiecesToWide(pieced, pieces, 3);
            EXPECT_EQ(unitsOf(pieced), c.units) << c.hex << " cut at " << cut;
            EXPECT_EQ(pieced.growthPolicy(), XCWString::GrowthNone) << c.hex;
            EXPECT_EQ(pieced.spareCount(), 0u) << c.hex;
        }
        std::vector<Utf8Piece> bytePieces;
        for (size_t i = 0; i < bytes.size(); ++i)
            bytePieces.push_back(Utf8Piece{bytes.data() + i, 1});
        XCWString byByte(L"old");
        utf8PiecesToWide(byByte, bytePieces.data(), bytePieces.size());
        EXPECT_EQ(unitsOf(byByte), c.units) << c.hex << " one byte a piece";
    }
}

TEST(TextEncoding, ZeroBytesEndTheTextOnlyWithoutACount) {
    struct Case {
        const char* hex;
        int32_t count;
        std::vector<uint32_t> untilZero;
        std::vector<uint32_t> counted;
    } cases[] = {
        {"41004200", 3, {0x41}, {0x41, 0x00, 0x42}},
        {"41c300a9", 4, {0x41}, {0x41}},     // the zero breaks the sequence
        {"41c3a9", 2, {0x41, 0xE9}, {0x41}}, // nothing read past the count
        {"4142", 0, {0x41, 0x42}, {}},
    };
    for (const auto& c : cases) {
        const std::string bytes = bytesOfHex(c.hex);
        XCString in;
        in.assignChars(bytes.data(), static_cast<int32_t>(bytes.size()));
        XCWString untilZero;
        utf8ToWide(untilZero, in);
        EXPECT_EQ(unitsOf(untilZero), c.untilZero) << c.hex;
        XCWString counted;
        utf8ToWideN(counted, bytes.data(), c.count);
        EXPECT_EQ(unitsOf(counted), c.counted) << c.hex;
    }
    XCWString none(L"old");
    utf8ToWideN(none, nullptr, 5);
    EXPECT_TRUE(none.isEmpty());
}

TEST(TextEncoding, OutputGetsTheSmallPolicyOnlyWhenItHasNone) {
    XCString narrow;
    wideToUtf8(narrow, XCWString(L"abc"));
    EXPECT_EQ(narrow.growthPolicy(), XCString::GrowthSmall);
    XCString large(XCString::GrowthLarge);
    wideToUtf8(large, XCWString(L"abc"));
    EXPECT_EQ(large.growthPolicy(), XCString::GrowthLarge);
    EXPECT_STREQ(large.data(), "abc");

    XCWString wide;
    utf8ToWide(wide, XCString("abc"));
    EXPECT_EQ(wide.growthPolicy(), XCWString::GrowthSmall);
    XCWString wideLarge(XCWString::GrowthLarge);
    utf8ToWideN(wideLarge, "abc", 3);
    EXPECT_EQ(wideLarge.growthPolicy(), XCWString::GrowthLarge);
    EXPECT_STREQ(wideLarge.data(), L"abc");
}

} // namespace

namespace {

std::string hexOfBytes(const std::string& bytes) {
    XCString text;
    text.assignChars(bytes.data(), static_cast<int32_t>(bytes.size()));
    return hexOf(text);
}

} // namespace

// Where well-formed UTF-8 stops, case by case and against python3's strict
// decoder over random bytes biased towards the lead and continuation bytes.
TEST(TextEncoding, FirstInvalidUtf8FindsWhereTheTextStopsBeingUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        long first;
    } cases[] = {
        {"empty", "", -1},
        {"ASCII and NUL", std::string("a\0b", 3), -1},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -1},
        {"the last code point", "\xF4\x8F\xBF\xBF", -1},
        {"a lone continuation byte", "ab\x80", 2},
        {"an overlong slash", "x\xC0\xAF", 1},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0},
        {"a surrogate", "ok\xED\xA0\x80", 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a lead byte F5", "\xF5\x80\x80\x80", 0},
        {"cut short at the end", "abc\xE2\x82", 3},
        {"a lead byte before ASCII", "\xC3(", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstInvalidUtf8(c.bytes.data(), c.bytes.size()), c.first) << c.what;

    std::mt19937 random(228);
    const unsigned char pool[] = {'a',  0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xC0, 0xDF, 0xE0,
                                  0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x7F, 0x90, 0x8F};
    std::string lines;
    std::vector<std::string> samples;
    for (int i = 0; i < 400; ++i) {
        std::string s;
        const int length = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < length; ++k)
            s += static_cast<char>(pool[random() % sizeof pool]);
        samples.push_back(s);
        lines += hexOfBytes(s) + "\n";
    }
    const ProgramResult r = runProgram({"/usr/bin/python3", "-c",
                                        "import sys\n"
                                        "for line in sys.stdin.read().split():\n"
                                        "    b = bytes.fromhex(line)\n"
                                        "    try:\n"
                                        "        b.decode('utf-8'); print(-1)\n"
                                        "    except UnicodeDecodeError as e:\n"
                                        "        print(e.start)\n"},
                                       lines);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream answers(r.output);
    for (const std::string& s : samples) {
        long expected = 0;
        answers >> expected;
        EXPECT_EQ(firstInvalidUtf8(s.data(), s.size()), expected) << hexOfBytes(s);
    }
}
