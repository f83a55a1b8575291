#include "drivers/wireless/WirelessSetupFields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "foundation/xml/XmlNode.h"

namespace WirelessSetupFields {

bool isChanged(const XmlNode* element) {
    if (element == nullptr)
        return false;
    XCWString changed;
    element->getAttribute(changed, L"changed", L"");
    return changed.data() != nullptr && std::wcscmp(changed.data(), L"T") == 0;
}

const XmlNode* child(const XmlNode* parent, const wchar_t* name) {
    return parent != nullptr ? parent->findNode(name) : nullptr;
}

namespace {

// The text without blanks around it; false when empty.
bool SetupFields_trimmed(const XCWString& text, std::wstring& out) {
    const wchar_t* p = text.data() != nullptr ? text.data() : L"";
    while (*p != 0 && std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    out = p;
    while (!out.empty() && std::iswspace(static_cast<wint_t>(out.back())))
        out.pop_back();
    return !out.empty();
}

} // namespace

bool parseInteger(const XCWString& text, int64_t minimum, int64_t maximum, int64_t& out) {
    std::wstring t;
    if (!SetupFields_trimmed(text, t))
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(t.c_str(), &end, 10);
    if (errno != 0 || end == t.c_str() || *end != 0 || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

bool parseScaled(const XCWString& text, double scale, int64_t minimum, int64_t maximum, int64_t& out) {
    std::wstring t;
    if (!SetupFields_trimmed(text, t))
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(t.c_str(), &end);
    if (errno != 0 || end == t.c_str() || *end != 0 || !std::isfinite(value))
        return false;
    const double scaled = std::round(value * scale);
    if (scaled < static_cast<double>(minimum) || scaled > static_cast<double>(maximum))
        return false;
    out = static_cast<int64_t>(scaled);
    return true;
}

void setNumber(XmlNode* parent, const wchar_t* name, int64_t value) {
    parent->setChildText(name, std::to_wstring(value).c_str());
}

void setText(XmlNode* parent, const wchar_t* name, const char* text) {
    XCWString wide;
    wide.assignFromNarrow(text);
    parent->setChildText(name, wide);
}

} // namespace WirelessSetupFields
