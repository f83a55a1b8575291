/*
 * Finds the first byte at which two texts part and words it as a test failure. sameTextFormat
 * takes an empty description from firstTextDifference as success, so the search has to return some
 * text for every difference. Both excerpts are cut over the same byte range, so the two lines can
 * be compared by eye.
 */
#include "support/SameText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bytes shown of each text before and after the first difference.
const size_t kExcerptBefore = 40;
const size_t kExcerptAfter = 60;

// The bytes [from, to) of text, control and non-ASCII bytes written as
// escapes so that the excerpt stays on one line and shows what is there.
std::string excerpt(const std::string& text, size_t from, size_t to) {
    std::string out;
    if (from > 0)
        out += "...";
    out += '"';
    for (size_t i = from; i < to && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Four characters and the terminating null fit. c is unsigned, so byte 0xE9 gives \xe9
            // and not a sign-extended number.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else
            out += static_cast<char>(c);
    }
    out += '"';
    if (to < text.size())
        out += "...";
    return out;
}

} // namespace

std::string firstTextDifference(const std::string& first, const std::string& second) {
    const size_t common = std::min(first.size(), second.size());
    size_t at = 0;
    while (at < common && first[at] == second[at])
        ++at;
    // When one text is a prefix of the other, the loop stops at common with unequal sizes: "ab"
    // and "abc" differ at byte 2, where the first ends.
    if (at == common && first.size() == second.size())
        return std::string();
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at; ++i) {
        if (first[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // Starts at most 40 bytes back and never before the differing line: with at 100, a line start
    // of 90 gives 90 and one of 20 gives 60. The bytes before at are equal, so the offset suits
    // both texts.
    const size_t from = at - std::min(at - lineStart, kExcerptBefore);
    std::string out = "the texts first differ at byte " + std::to_string(at) + " (line " +
                      std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ") of " +
                      std::to_string(first.size()) + " and " + std::to_string(second.size()) + " bytes";
    if (at == first.size())
        out += ": the first text ends there";
    else if (at == second.size())
        out += ": the second text ends there";
    out += "\n  first:  " + excerpt(first, from, at + kExcerptAfter);
    out += "\n  second: " + excerpt(second, from, at + kExcerptAfter);
    return out;
}

::testing::AssertionResult sameTextFormat(const char* firstExpression, const char* secondExpression,
                                          const std::string& first, const std::string& second) {
    const std::string difference = firstTextDifference(first, second);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "first: " << firstExpression << "\nsecond: " << secondExpression << "\n"
           << difference;
}
