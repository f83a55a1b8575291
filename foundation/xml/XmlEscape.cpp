/*
 * Turns the five XML characters into entities and back, and finds where a piece of markup ends.
 * Two templates do the conversion for narrow and wide units alike; the public functions pick the
 * unit, reserve room and hand over the result. Each XCString or XCWString result is built in a
 * separate standard string and stored last, which is what lets input and output be the same
 * object. The markup search stands apart: it reads a view and changes nothing.
 */
#include "foundation/xml/XmlEscape.h"

#include <cstring>

namespace {

template <typename T> void appendAscii(std::basic_string<T>& out, const char* text) {
    for (; *text; ++text)
        out += static_cast<T>(*text);
}

template <typename T> void appendEscaped(std::basic_string<T>& out, const T* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const T c = p[i];
        switch (c) {
        case '"':
            appendAscii(out, "&quot;");
            break;
        case '&':
            appendAscii(out, "&amp;");
            break;
        case '\'':
            appendAscii(out, "&apos;");
            break;
        case '<':
            appendAscii(out, "&lt;");
            break;
        case '>':
            appendAscii(out, "&gt;");
            break;
        case 0:
            break; // a zero unit cannot stand in XML text
        default:
            out += c;
            break;
        }
    }
}

// True when the units at p (n of them left) begin with the ASCII word.
template <typename T> bool startsWith(const T* p, size_t n, const char* word) {
    size_t i = 0;
    // The length test comes first, so a word cut off by the end of the input is a mismatch and
    // p[n] is not read.
    for (; word[i]; ++i)
        if (i >= n || p[i] != static_cast<T>(word[i]))
            return false;
    return true;
}

template <typename T> void appendUnescaped(std::basic_string<T>& out, const T* p, size_t n) {
    static const struct {
        const char* word; // what follows the ampersand
        char character;
    } entities[] = {{"amp;", '&'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}};
    size_t i = 0;
    while (i < n) {
        const T c = p[i++];
        if (c != '&') {
            out += c;
            continue;
        }
        bool decoded = false;
        for (const auto& entity : entities) {
            if (startsWith(p + i, n - i, entity.word)) {
                out += static_cast<T>(entity.character);
                // Skips the whole entity, and what was decoded is not looked at again: an escaped
                // ampersand followed by "lt;" comes out as the four characters "&lt;", not as a
                // less-than sign.
                i += std::char_traits<char>::length(entity.word);
                decoded = true;
                break;
            }
        }
        if (!decoded)
            out += c;
    }
}

template <typename T> void store(XCStringT<T>& out, const std::basic_string<T>& text) {
    out.assignChars(text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

void escapeXmlUtf8(XCString& out, const XCString& in) {
    std::string text;
    text.reserve(static_cast<size_t>(in.length()));
    appendEscaped(text, in.data(), static_cast<size_t>(in.length()));
    store(out, text);
}

void escapeXml(XCWString& out, const XCWString& in) {
    std::wstring text;
    text.reserve(static_cast<size_t>(in.length()));
    appendEscaped(text, in.data(), static_cast<size_t>(in.length()));
    store(out, text);
}

void unescapeXml(XCWString& out, const XCWString& in) {
    unescapeXmlUnits(out, in.data(), static_cast<size_t>(in.length()));
}

void unescapeXmlUtf8(XCString& out, const XCString& in) {
    std::string text;
    text.reserve(static_cast<size_t>(in.length()));
    appendUnescaped(text, in.data(), static_cast<size_t>(in.length()));
    store(out, text);
}

// Writes straight into out, which may reallocate while it grows, so p must not point into out.
void appendEscapedXmlUtf8(std::string& out, const char* p, size_t n) {
    appendEscaped(out, p, n);
}

void unescapeXmlUnits(XCWString& out, const wchar_t* p, size_t n) {
    std::wstring text;
    text.reserve(n);
    appendUnescaped(text, p, n);
    store(out, text);
}

// at must not exceed text.size(), or the subtraction below wraps round.
size_t xmlMarkupEnd(std::string_view text, size_t at) {
    const size_t rest = text.size() - at;
    if (rest < 2)
        return std::string_view::npos;
    auto after = [&](const char* closer, size_t from) {
        const size_t found = text.find(closer, from);
        return found == std::string_view::npos ? found : found + std::strlen(closer);
    };
    if (text[at + 1] == '?')
        return after("?>", at + 2);
    if (text[at + 1] == '!') {
        if (rest < 4)
            return std::string_view::npos;
        if (text.compare(at, 4, "<!--") == 0)
            return after("-->", at + 4);
        // Fewer than nine bytes cannot yet be told from the start of a CDATA section, so the
        // answer waits for more text.
        if (rest < 9)
            return std::string_view::npos;
        if (text.compare(at, 9, "<![CDATA[") == 0)
            return after("]]>", at + 9);
        return after(">", at + 2);
    }
    // A tag: its ">" is the first one outside its quoted values.
    for (size_t i = text.find_first_of("\"'>", at + 1); i != std::string_view::npos;
         i = text.find_first_of("\"'>", i)) {
        if (text[i] == '>')
            return i + 1;
        // Jumps over a quoted value to the next quote of the same kind. With a quoted ">" at 5 to
        // 7 and the tag's own ">" at 8, the search resumes at 8 and the result is 9.
        const size_t closing = text.find(text[i], i + 1);
        if (closing == std::string_view::npos)
            break;
        i = closing + 1;
    }
    return std::string_view::npos;
}
