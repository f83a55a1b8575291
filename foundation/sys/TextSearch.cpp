/*
 * Counts matches and splits wide text, keeping no state between calls.
 */
#include "foundation/sys/TextSearch.h"

#include <cwchar>

int countOccurrences(const std::string& text, const std::string& pattern) {
    // An empty pattern would match without moving forward, so the loop below would never end.
    if (text.empty() || pattern.empty())
        return 0;
    int count = 0;
    for (size_t pos = text.find(pattern); pos != std::string::npos;
         pos = text.find(pattern, pos + pattern.size()))
        ++count;
    return count;
}

wchar_t* nextWideToken(wchar_t* text, const wchar_t* delimiters, wchar_t** saved) {
    return std::wcstok(text, delimiters, saved);
}
