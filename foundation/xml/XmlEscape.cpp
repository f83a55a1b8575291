#include "foundation/xml/XmlEscape.h"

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

void appendEscapedXmlUtf8(std::string& out, const char* p, size_t n) {
    appendEscaped(out, p, n);
}

void unescapeXmlUnits(XCWString& out, const wchar_t* p, size_t n) {
    std::wstring text;
    text.reserve(n);
    appendUnescaped(text, p, n);
    store(out, text);
}
