#include "foundation/text/TextReplace.h"

#include <cwctype>

namespace {

XCWString upperCopy(const XCWString& s) {
    XCWString r(s);
    for (int32_t i = 0; i < r.length(); ++i)
        r.at(static_cast<uint32_t>(i)) =
            static_cast<wchar_t>(std::towupper(static_cast<wint_t>(r.data()[i])));
    return r;
}

} // namespace

void replaceAll(XCWString& text, const XCWString& pattern, const XCWString& replacement, bool caseSensitive) {
    if (pattern.isEmpty())
        return;
    // towupper maps one character to one, so positions in the searched copy
    // are positions in text.
    const XCWString searched = caseSensitive ? text : upperCopy(text);
    const XCWString key = caseSensitive ? pattern : upperCopy(pattern);
    XCWString result;
    XCWString piece;
    int32_t done = 0;
    for (int32_t p; (p = searched.find(key.data(), done)) >= 0; done = p + key.length()) {
        result.append(piece.assignSubstring(text, done, p - done));
        result.append(replacement);
    }
    if (done == 0)
        return;
    result.append(piece.assignTail(text, done));
    text = result;
}
