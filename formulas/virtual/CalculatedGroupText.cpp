/*
 * Thin readers over one element's child texts, all passing through calText, so the flag and number
 * readers share its fallback.
 */
#include "formulas/virtual/CalculatedGroupText.h"

#include <cwchar>

#include "drivers/framework/DriverSettings.h"
#include "foundation/xml/XmlNode.h"

XCWString calText(const XmlNode& element, const wchar_t* name, const wchar_t* fallback) {
    XCWString text;
    element.getChildText(text, name, fallback);
    return text;
}

bool calFlag(const XmlNode& element, const wchar_t* name, const wchar_t* fallback) {
    // Only an exact "T" counts; "t" or "true" read as false.
    return calText(element, name, fallback) == XCWString(L"T");
}

int calInt(const XmlNode& element, const wchar_t* name, const wchar_t* fallback) {
    const XCWString text = calText(element, name, fallback);
    // Text with no leading digits gives 0, not the fallback; "15 min" gives 15.
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

XCWString cfgFolder() {
    DriverSettings* setup = DriverSettings::getInstance();
    return setup != nullptr ? setup->getCfgPath() : XCWString();
}
