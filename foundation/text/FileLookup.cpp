/*
 * Judges names by scanning their characters, and searches for the first match that is not a
 * directory. The scans run to length(), not to a terminator, so an embedded NUL is seen and
 * refused.
 */
#include "foundation/text/FileLookup.h"

#include <cstdint>

#include "foundation/sys/XCFileFind.h"

namespace {

bool isControl(wchar_t c) {
    // Where wchar_t is signed, the cast turns a negative value into a large number, which is then
    // no control character.
    return static_cast<uint32_t>(c) < 0x20 || c == 0x7F;
}

} // namespace

bool isPlainLookupName(const XCWString& name) {
    const wchar_t* p = name.data();
    for (int32_t i = 0; i < name.length(); ++i) {
        const wchar_t c = p[i];
        if (c == L'/' || c == L'*' || c == L'?' || c == L'[' || isControl(c))
            return false;
    }
    return true;
}

bool isPlainFileName(const XCWString& name) {
    if (name.isEmpty() || name.equals(L".") || name.equals(L".."))
        return false;
    const wchar_t* p = name.data();
    for (int32_t i = 0; i < name.length(); ++i)
        if (p[i] == L'/' || isControl(p[i]))
            return false;
    return true;
}

bool isFolderBoundName(const XCWString& name) {
    // Refuses two dots anywhere, so a..b fails here but passes isPlainFileName.
    if (name.isEmpty() || name.find(L"..") >= 0)
        return false;
    const wchar_t* p = name.data();
    for (int32_t i = 0; i < name.length(); ++i)
        if (p[i] == L'/' || p[i] == L'\\' || isControl(p[i]))
            return false;
    return true;
}

bool findFirstFileTitle(const XCWString& pathWithPattern, XCWString& out) {
    XCFileFind find;
    if (!find.findFile(pathWithPattern))
        return false;
    bool more;
    do {
        // Comes before the entry is read, for the first match too.
        more = find.findNextFile();
        if (find.isDots() || find.isDirectory())
            continue;
        out = find.getFileTitle();
        return true;
    } while (more);
    return false;
}
