#include "foundation/text/TextIds.h"

#include <cstdio>
#include <cwchar>

namespace {

// "IDS_-2147483648" and its terminator.
const size_t kIdTextSize = 16;

} // namespace

void makeStringIdW(int32_t id, XCWString& out) {
    wchar_t text[kIdTextSize];
    out.assign(formatStringIdW(id, text, kIdTextSize));
}

void makeStringId(int32_t id, XCString& out) {
    char text[kIdTextSize];
    out.assign(formatStringIdA(id, text));
}

char* formatStringIdA(int32_t id, char* buffer) {
    std::snprintf(buffer, kIdTextSize, "IDS_%05d", static_cast<int>(id));
    return buffer;
}

wchar_t* formatStringIdW(int32_t id, wchar_t* buffer, size_t capacity) {
    if (!buffer || capacity == 0)
        return buffer;
    // Formatted in full first, so a short buffer receives the cut text
    // rather than whatever swprintf leaves on overflow.
    wchar_t text[kIdTextSize];
    std::swprintf(text, kIdTextSize, L"IDS_%05d", static_cast<int>(id));
    const size_t n = std::wcslen(text) < capacity - 1 ? std::wcslen(text) : capacity - 1;
    std::wmemcpy(buffer, text, n);
    buffer[n] = L'\0';
    return buffer;
}

void stripIdsPrefix(const XCWString& in, XCWString& out) {
    if (in.length() > 4)
        out.assignTail(in, 4);
    else
        out.assign(L"");
}

bool readStringId(const XCWString& text, int32_t& id) {
    const wchar_t* p = text.data();
    int32_t end = text.length();
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    int32_t begin = 0;
    while (begin < end && blank(p[begin]))
        ++begin;
    while (end > begin && blank(p[end - 1]))
        --end;
    if (end - begin < 5 || std::wcsncmp(p + begin, L"IDS_", 4) != 0)
        return false;
    int32_t number = 0;
    int32_t digits = 0;
    for (int32_t i = begin + 4; i < end; ++i, ++digits) {
        if (p[i] < L'0' || p[i] > L'9' || digits == 5)
            return false;
        number = number * 10 + (p[i] - L'0');
    }
    if (number > 65535)
        return false;
    id = number;
    return true;
}

int32_t minutesTextId(int minutes) {
    return minutes == 1 ? 35646 : 757;
}
