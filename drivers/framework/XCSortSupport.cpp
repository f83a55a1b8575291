#include "drivers/framework/XCSortSupport.h"

#include <cwchar>
#include <cwctype>

XCSortSupport::~XCSortSupport() {}

bool XCSortSupport::lessNoCase(const wchar_t* a, const wchar_t* b) {
    // Character by character, without copying either text.
    for (;; ++a, ++b) {
        const wint_t x = std::towlower(static_cast<wint_t>(*a));
        const wint_t y = std::towlower(static_cast<wint_t>(*b));
        if (x != y)
            return static_cast<wchar_t>(x) < static_cast<wchar_t>(y);
        if (x == 0)
            return false;
    }
}

bool XCSortSupport::less(const wchar_t* a, const wchar_t* b) {
    return std::wcscmp(a, b) < 0;
}
