#include "model/variables/XCVSUseInfo.h"

#include "foundation/xml/XmlEscape.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

const char kEmptyText[] = "<textStr></textStr>";

// True when text has at least five characters and they read "<text" once
// each is lowered by the C library.
bool beginsWithTextElement(const char* text) {
    static const char prefix[] = "<text";
    for (int i = 0; i < 5; ++i) {
        if (text[i] == '\0')
            return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

XCVSUseInfo::XCVSUseInfo() : m_displayUnitsFactor(-500), m_displayDecimals(500) {
    setText(nullptr);
}

XCVSUseInfo::~XCVSUseInfo() = default;

bool XCVSUseInfo::set(const char* text, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
                      int32_t displayDecimals) {
    setText(text);
    m_flags = flags;
    m_displayUnitsFactor = displayUnitsFactor;
    m_displayDecimals = displayDecimals;
    return true;
}

void XCVSUseInfo::setText(const char* text) {
    if (!text) {
        m_text.assign(kEmptyText);
        return;
    }
    if (beginsWithTextElement(text)) {
        m_text.assign(text);
        return;
    }
    // A literal text: escaped, so that it can never add or change elements
    // of the description it is wrapped into.
    std::string wrapped("<textStr>");
    appendEscapedXmlUtf8(wrapped, text, std::strlen(text));
    wrapped += "</textStr>";
    m_text.assignChars(wrapped.data(), static_cast<int32_t>(wrapped.size()));
}

bool XCVSUseInfo::hasFlag(int32_t bit) const {
    return bit >= 0 && bit <= kFlagLastBit && m_flags.test(static_cast<size_t>(bit));
}

void XCVSUseInfo::setFlag(int32_t bit) {
    if (bit == -1)
        return;
    m_flags.set(static_cast<size_t>(bit));
}
