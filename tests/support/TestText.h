#pragma once

#include <string>

#include "foundation/text/XCStringT.h"

// Conversions the tests use to compare and build the system's strings with
// standard ones. Characters are widened one byte each (the tests' texts are
// ASCII) and the strings' own lengths are kept, so an embedded zero shows.
inline std::wstring w(const XCWString& s) {
    return std::wstring(s.data(), static_cast<size_t>(s.length()));
}
inline std::string n(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}
inline std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}
inline XCWString xw(const std::string& s) {
    return XCWString(wide(s).c_str());
}
// How often what occurs in text (occurrences may overlap).
inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
