/*
 * Compares the base64 encoder and decoders with the coreutils base64 program and with small tables
 * of edge cases. Random and fixed byte strings are encoded by both sides, then decoded through the
 * narrow, the wide and the size-limited decoder. Output buffers are filled with '#' beforehand, so
 * the tests see both which bytes were written and that nothing beyond them was touched. The string
 * classes are checked last, as they build the same text in their own storage.
 */
#include "foundation/codec/Base64.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The base64 text that coreutils gives for the bytes, without line breaks.
std::string coreutilsBase64(const std::string& bytes) {
    // -w 0 turns off line wrapping; the bytes go in through standard input, so zero bytes survive.
    const ProgramResult r = runProgram({"/usr/bin/base64", "-w", "0"}, bytes);
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
}

std::string encode(const std::string& bytes) {
    // Sized by the length function alone. If that returned too much, some '?' would remain and the
    // comparison would fail.
    std::string text(static_cast<size_t>(base64EncodedLength(static_cast<int32_t>(bytes.size()))), '?');
    base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()), &text[0]);
    return text;
}

std::vector<std::string> sampleBuffers() {
    std::vector<std::string> buffers = {"", std::string(1, '\0'), "\xFF\xFE", "abc", "\x00\x10\x83", "hello"};
    // The explicit length keeps the zero byte, where a plain literal would end the string.
    buffers.push_back(std::string("\xFB\xFF\xBF\x00\x01", 5));
    // The fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 random(77);
    for (int i = 0; i < 30; ++i) {
        std::string b(std::uniform_int_distribution<size_t>(0, 700)(random), '\0');
        for (char& c : b)
            c = static_cast<char>(random());
        buffers.push_back(b);
    }
    return buffers;
}

TEST(Base64, EncodingAndDecodingAgreeWithCoreutils) {
    for (const std::string& bytes : sampleBuffers()) {
        const std::string text = coreutilsBase64(bytes);
        EXPECT_EQ(encode(bytes), text) << bytes.size() << " bytes";
        EXPECT_EQ(base64DecodedLength(text.c_str()), static_cast<int32_t>(bytes.size()));

        // Eight spare bytes after the expected output serve as a guard area.
        std::string narrowOut(bytes.size() + 8, '#');
        EXPECT_TRUE(base64DecodeUnbounded(&narrowOut[0], text.c_str()));
        EXPECT_EQ(narrowOut.substr(0, bytes.size()), bytes);
        EXPECT_EQ(narrowOut.substr(bytes.size()), std::string(8, '#')) << "written past the decoded bytes";

        // Base64 text is plain ASCII, so widening it character by character is enough.
        const std::wstring wide(text.begin(), text.end());
        EXPECT_EQ(base64DecodedLength(wide.c_str()), static_cast<int32_t>(bytes.size()));
        std::string wideOut(bytes.size() + 8, '#');
        EXPECT_TRUE(base64DecodeWide(&wideOut[0], wide.c_str()));
        EXPECT_EQ(wideOut.substr(0, bytes.size()), bytes);
        EXPECT_EQ(wideOut.substr(bytes.size()), std::string(8, '#'));

        // The bounded decoder writes whole groups and a terminator.
        const size_t groups = (bytes.size() + 2) / 3;
        // Four bytes, for instance, take two groups: 2*3+1 = 7 bytes are offered to the decoder,
        // and eight guard bytes follow.
        std::string boundedOut(groups * 3 + 1 + 8, '#');
        EXPECT_TRUE(base64Decode(&boundedOut[0], text.c_str(), static_cast<int32_t>(groups * 3 + 1)));
        EXPECT_EQ(boundedOut.substr(0, bytes.size()), bytes);
        // Padding is decoded as zero bytes. For four bytes of input that makes three zeros, two
        // from the last group and one terminator; for empty input just the terminator.
        EXPECT_EQ(boundedOut.substr(bytes.size(), groups * 3 + 1 - bytes.size()),
                  std::string(groups * 3 + 1 - bytes.size(), '\0'));
        EXPECT_EQ(boundedOut.substr(groups * 3 + 1), std::string(8, '#'));
    }
}

TEST(Base64, DecodedLength) {
    struct Case {
        const char* text;
        // -1 means up to the terminator. A positive length cuts the text: the first four
        // characters of YWJjZGVm stand for three bytes. Unpadded text counts whole bytes only, so
        // the six characters of YWJjZA give four.
        int32_t length;
        int32_t decoded;
    } cases[] = {
        {"YWI=", -1, 2},   {"YQ==", -1, 1},    {"YWJj", -1, 3},    {"", -1, 0},  {"====", -1, 0},
        {"YWJjZA", -1, 4}, {"YWJjZGVm", 4, 3}, {"YQ==YWJj", 4, 1}, {"Y", -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64DecodedLength(c.text, c.length), c.decoded) << c.text;
        const std::wstring wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(base64DecodedLength(wide.c_str(), c.length), c.decoded) << c.text;
        // The string overloads take no length argument, so only the cases that use the whole text
        // apply to them.
        if (c.length < 0) {
            EXPECT_EQ(base64DecodedLength(XCString(c.text)), c.decoded) << c.text;
            EXPECT_EQ(base64DecodedLength(XCWString(wide.c_str())), c.decoded) << c.text;
        }
    }
    // The cast chooses the narrow overload, which a bare nullptr could not do.
    EXPECT_EQ(base64DecodedLength(static_cast<const char*>(nullptr)), 0);
}

TEST(Base64, UnboundedDecodersStopAtBadCharacters) {
    struct Case {
        const wchar_t* text;
        bool ok;
        // Output grows by whole groups: YW*j writes nothing, although its first two characters
        // would already make a byte. Text that just ends early is accepted, and a lone last
        // character such as the second Y in YWJjY adds no byte. Decoding ends with success at the
        // padding, so whatever follows == is not read.
        const char* written; // bytes written, the rest of the buffer stays '#'
    } cases[] = {
        {L"YWI=", true, "ab"},
        {L"YWJj!A==", false, "abc"},
        {L"YW*j", false, ""},
        {L"YQ", true, "a"},
        {L"Y", true, ""},
        {L"YWJjY", true, "abc"},
        {L"YQ==YWJj", true, "a"},
        {L"", true, ""},
        {L"YWJj YQ", false, "abc"},
        {L"YWJj\u0141A", false, "abc"}, // above 255: never a base64 character
        {L"YWJj\u0159A", false, "abc"}, // its low byte is 'Y'
    };
    for (const auto& c : cases) {
        char wideOut[16];
        std::memset(wideOut, '#', sizeof wideOut);
        EXPECT_EQ(base64DecodeWide(wideOut, c.text), c.ok);
        const size_t n = std::strlen(c.written);
        EXPECT_EQ(std::string(wideOut, n), c.written);
        // These decoders add no terminator, so the byte after the output must be unchanged.
        EXPECT_EQ(wideOut[n], '#');

        bool narrowable = true;
        std::string narrow;
        for (const wchar_t* p = c.text; *p; ++p) {
            // Characters from 0x80 up have no narrow form here. Cut to a char, U+0159 would become
            // 0x59, the letter Y, and the narrow decoder would rightly accept it.
            narrowable = narrowable && *p < 0x80;
            narrow += static_cast<char>(*p);
        }
        if (!narrowable)
            continue;
        char narrowOut[16];
        std::memset(narrowOut, '#', sizeof narrowOut);
        EXPECT_EQ(base64DecodeUnbounded(narrowOut, narrow.c_str()), c.ok);
        EXPECT_EQ(std::string(narrowOut, n), c.written);
        EXPECT_EQ(narrowOut[n], '#');
    }
    char out[4] = {'#', '#', '#', '#'};
    // 0xD9 is negative where char is signed, so the decoder must not use it as a table index
    // unconverted.
    EXPECT_FALSE(base64DecodeUnbounded(out, "YW\xD9j"));
    EXPECT_EQ(out[0], '#');
}

TEST(Base64, BoundedDecoderKeepsToItsBuffer) {
    struct Case {
        const char* text;
        // Each group needs room for its three bytes and the terminator. With six bytes for
        // YWJjZGVm, the first group leaves three, the second would need four, so the result is
        // false with abc and a terminator written.
        int32_t size;
        bool ok;
        // A std::string with explicit length, because the expected bytes include zeros. A bad
        // character stops the decoder without a terminator, and a size of zero or less leaves the
        // buffer untouched.
        std::string written;
    } cases[] = {
        {"YWI=", 8, true, std::string("ab\0\0", 4)},
        {"YWI=", 4, true, std::string("ab\0\0", 4)},
        {"YWI=", 3, false, std::string(1, '\0')},
        {"YQ==", 8, true, std::string("a\0\0\0", 4)},
        {"YWJjZGVm", 7, true, std::string("abcdef\0", 7)},
        {"YWJjZGVm", 6, false, std::string("abc\0", 4)},
        {"YWJjZGVm", 1, false, std::string(1, '\0')},
        {"", 1, true, std::string(1, '\0')},
        {"YW*j", 8, false, ""},
        {"YWJjZ!Vm", 8, false, "abc"},
        {"YWJj", 0, false, ""},
        {"YWJj", -5, false, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(base64Decode(out, c.text, c.size), c.ok) << c.text << " " << c.size;
        EXPECT_EQ(std::string(out, c.written.size()), c.written) << c.text << " " << c.size;
        EXPECT_EQ(out[c.written.size()], '#') << c.text << " " << c.size;
    }
}

TEST(Base64, StringsTakeTheBase64TextOfBytes) {
    for (const std::string& bytes : sampleBuffers()) {
        const std::string expected = coreutilsBase64(bytes);
        // Starts with other text, which the assignment must replace and not extend.
        XCString narrow("previous");
        narrow.assignBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(std::string(narrow.data(), static_cast<size_t>(narrow.length())), expected);
        XCWString wide(L"previous");
        wide.assignBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(std::wstring(wide.data(), static_cast<size_t>(wide.length())),
                  std::wstring(expected.begin(), expected.end()));
    }
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const auto& c : cases) {
        XCString s(XCString::GrowthSmall);
        s.assignBase64(c.bytes, static_cast<int32_t>(std::strlen(c.bytes)));
        EXPECT_STREQ(s.data(), c.text);
        // The growth policy belongs to the string object and must outlast the new content.
        EXPECT_EQ(s.growthPolicy(), XCString::GrowthSmall);
        s.appendChars("!"); // the text stays a well-formed string
        // Appending lands in the right place only if the assignment left length and terminator
        // correct.
        EXPECT_EQ(s.length(), static_cast<int32_t>(std::strlen(c.text)) + 1);
    }
}

} // namespace
