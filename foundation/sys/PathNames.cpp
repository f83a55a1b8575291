#include "foundation/sys/PathNames.h"

#include <cwchar>
#include <cwctype>

namespace {

const wchar_t kUnsafeCharacters[] = L"'?!\\/<>:\"|*#.";

const wchar_t* const kReservedNames[] = {
    L"CON",  L"AUX",  L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7", L"COM8", L"COM9",
    L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9", L"PRN",  L"NUL",
};

bool isReservedName(const wchar_t* name) {
    for (const wchar_t* reserved : kReservedNames)
        if (std::wcscmp(name, reserved) == 0)
            return true;
    return false;
}

bool isUnsafeCharacter(wchar_t c) {
    return c != 0 && std::wcschr(kUnsafeCharacters, c) != nullptr;
}

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Index of the last "\" in the first n units, else of the last "/", else -1.
int32_t lastSeparator(const wchar_t* p, int32_t n) {
    for (int32_t i = n - 1; i >= 0; --i)
        if (p[i] == L'\\')
            return i;
    for (int32_t i = n - 1; i >= 0; --i)
        if (p[i] == L'/')
            return i;
    return -1;
}

} // namespace

bool getParentDirectory(const XCWString& path, XCWString& out) {
    const wchar_t* p = path.data();
    int32_t n = path.length();
    int32_t sep = lastSeparator(p, n);
    if (sep >= 0 && sep == n - 1) {
        n = sep;
        sep = lastSeparator(p, n);
    }
    if (sep < 0) {
        out = path;
        return false;
    }
    XCWString parent;
    parent.assignChars(p, sep);
    parent.appendChar(L'/');
    out = parent;
    return true;
}

void splitPathName(const XCWString& path, XCWString& name, XCWString& directory) {
    const int32_t slash = path.reverseFind(L'/');
    XCWString dir;
    XCWString rest;
    if (slash >= 0)
        dir.assignLeft(path, slash + 1);
    rest.assignTail(path, slash + 1);
    directory = dir;
    name = rest;
}

bool makeSafeFileName(XCWString& name) {
    XCWString safe(name);
    for (int32_t i = 0; i < safe.length(); ++i)
        if (isUnsafeCharacter(safe.at(i)))
            safe.at(i) = L'_';
    if (isReservedName(safe.data())) {
        XCWString spread;
        for (int32_t i = 0; i < safe.length(); ++i) {
            if (i > 0)
                spread.appendChar(L'_');
            spread.appendChar(safe.at(i));
        }
        safe = spread;
    }
    name = safe;
    return true;
}

bool isValidFileName(const wchar_t* name, bool allowBlanks) {
    if (!name || !name[0])
        return false;
    const size_t n = std::wcslen(name);
    if (std::iswspace(static_cast<wint_t>(name[0])) || std::iswspace(static_cast<wint_t>(name[n - 1])))
        return false;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = name[i];
        if (std::iswalnum(static_cast<wint_t>(c)))
            continue;
        if (isUnsafeCharacter(c))
            return false;
        if (!allowBlanks && std::iswspace(static_cast<wint_t>(c)))
            return false;
    }
    return !isReservedName(name);
}

XCWString& relativePath(const XCWString& from, const XCWString& to, XCWString& out) {
    out.ensureGrowthPolicy(XCWString::GrowthSmall);
    if (from == to) {
        out = to;
        return out;
    }
    const wchar_t* f = from.data();
    const wchar_t* t = to.data();
    int32_t common = -1;
    for (int32_t i = 0; i < from.length() && i <= to.length() && f[i] == t[i]; ++i)
        if (isSeparator(f[i]))
            common = i;
    XCWString result;
    int32_t separators = 0;
    for (int32_t i = common + 1; i < from.length(); ++i)
        if (isSeparator(f[i]))
            ++separators;
    for (int32_t k = 0; k <= separators; ++k)
        result += L"../";
    XCWString rest;
    rest.assignTail(to, common + 1);
    result.append(rest);
    out = result;
    return out;
}
