/*
 * Builds text descriptions as UTF-8 fragments in a local string and hands the finished bytes to
 * the caller's string in one step. Both public functions share the wrapping that picks the element
 * name and escapes the content.
 */
#include "foundation/xml/TextXml.h"

#include "foundation/xml/XmlEscape.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// True when text begins with prefix, ASCII letters compared without case.
bool startsWithNoCase(const char* text, const char* prefix) {
    // A text shorter than the prefix ends the loop safely: its terminator differs from the prefix
    // character, so nothing beyond it is read.
    for (; *prefix; ++text, ++prefix) {
        char a = *text;
        char b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Wraps a literal part as a text id or a literal text element.
void appendWrapped(std::string& out, const char* part) {
    const char* name = startsWithNoCase(part, "IDS_") ? "textId" : "textStr";
    out += '<';
    out += name;
    out += '>';
    appendEscapedXmlUtf8(out, part, std::strlen(part));
    out += "</";
    out += name;
    out += '>';
}

void storeText(XCString& out, const std::string& text) {
    out.ensureGrowthPolicy(XCString::GrowthSmall);
    out.assignChars(text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

void makeTextXml(XCString& out, const char* part, ...) {
    std::string text;
    va_list parts;
    va_start(parts, part);
    for (const char* p = part; p; p = va_arg(parts, const char*)) {
        if (*p == '\0')
            continue;
        if (startsWithNoCase(p, "<text"))
            text += p;
        else
            appendWrapped(text, p);
    }
    va_end(parts);
    // out is first touched here, after every part has been read, so a part may point into out's
    // own text.
    storeText(out, text);
}

void makeTextParamsXml(XCString& out, const char* format, int32_t parameter) {
    std::string text = "<textParams>";
    // A null or empty format still yields an empty textStr element, whereas makeTextXml skips
    // empty parts.
    appendWrapped(text, format ? format : "");
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(parameter));
    text += "<paramInteger>";
    text += number;
    text += "</paramInteger></textParams>";
    storeText(out, text);
}
