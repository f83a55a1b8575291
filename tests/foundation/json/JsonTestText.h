#pragma once

#include "foundation/json/JsonValue.h"

#include <string>

// The JSON text of a value and the units of a wide string, for comparisons.
inline std::string jsonText(const JsonValue& v) {
    XCString s;
    v.writeTo(s);
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

inline std::wstring wideText(const XCWString& s) {
    return std::wstring(s.data(), static_cast<size_t>(s.length()));
}
