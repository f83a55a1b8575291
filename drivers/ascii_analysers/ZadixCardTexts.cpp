#include "drivers/ascii_analysers/ZadixCardTexts.h"

#include <string>

#include "drivers/framework/filterXmlChars.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"

XCWString zadixRegisterText(const std::vector<uint16_t>& block, size_t offset, size_t bytes,
                            bool trimTrailing) {
    std::string raw;
    for (size_t i = 0; i < bytes; ++i) {
        const size_t reg = offset + i / 2;
        if (reg >= block.size())
            break;
        const char ch = static_cast<char>(i % 2 == 0 ? block[reg] >> 8 : block[reg] & 0xFF);
        if (ch == 0)
            break;
        raw.push_back(ch);
    }
    if (trimTrailing)
        while (!raw.empty() && raw.back() == ' ')
            raw.pop_back();
    XCWString wide, kept;
    utf8ToWide(wide, XCString(raw.c_str()));
    filterXmlChars(kept, wide);
    return kept;
}

void zadixTextToRegisters(const XCWString& text, size_t bytes, std::vector<uint16_t>& block, size_t offset) {
    XCString utf8;
    wideToUtf8(utf8, text);
    const char* p = utf8.data();
    const size_t length = static_cast<size_t>(utf8.length());
    const size_t registers = (bytes + 1) / 2;
    if (block.size() < offset + registers)
        block.resize(offset + registers, 0);
    for (size_t r = 0; r < registers; ++r) {
        const size_t i = 2 * r;
        const unsigned high = i < bytes && i < length ? static_cast<unsigned char>(p[i]) : 0;
        const unsigned low = i + 1 < bytes && i + 1 < length ? static_cast<unsigned char>(p[i + 1]) : 0;
        block[offset + r] = static_cast<uint16_t>(high << 8 | low);
    }
}

XCString zadixLiteralTextXml(const XCWString& text) {
    XCString utf8, escaped;
    wideToUtf8(utf8, text);
    escapeXmlUtf8(escaped, utf8);
    XCString out("<textStr>");
    out.append(escaped);
    out.appendChars("</textStr>");
    return out;
}
