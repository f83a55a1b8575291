#include "foundation/text/XCSafeFormat.h"

#include <cstdio>
#include <string>

namespace {

// One conversion as read from the format.
struct Spec {
    bool minus = false;
    bool plus = false;
    bool space = false;
    bool hash = false;
    bool zero = false;
    int32_t width = -1;     // -1: none
    int32_t precision = -1; // -1: none
    int32_t longs = 0;      // number of "l" length letters
    bool tooLarge = false;  // a width or precision above the limit
    wchar_t conversion = 0;
};

bool isAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Reads a run of decimal digits at p[i], stopping at end; values above the
// limit set tooLarge (the digits are still consumed).
int32_t readNumber(const wchar_t* p, int32_t& i, int32_t end, bool& tooLarge) {
    int32_t value = 0;
    while (i < end && isDigit(p[i])) {
        if (value <= XCSafeFormat::MaxWidth)
            value = value * 10 + static_cast<int32_t>(p[i] - L'0');
        ++i;
    }
    if (value > XCSafeFormat::MaxWidth)
        tooLarge = true;
    return value;
}

void appendAscii(XCWString& out, const std::string& text) {
    for (char c : text)
        out.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(c)));
}

void appendUnits(XCWString& out, const wchar_t* p, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        out.appendChar(p[k]);
}

// The C format of a number conversion, built only from checked pieces.
std::string numberFormat(const Spec& s, const char* length, char conversion) {
    std::string f = "%";
    if (s.minus)
        f += '-';
    if (s.plus)
        f += '+';
    if (s.space)
        f += ' ';
    if (s.hash)
        f += '#';
    if (s.zero)
        f += '0';
    if (s.width >= 0)
        f += std::to_string(s.width);
    if (s.precision >= 0)
        f += "." + std::to_string(s.precision);
    f += length;
    f += conversion;
    return f;
}

template <typename V> std::string printNumber(const std::string& format, V value) {
    char small[128];
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), format.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

void appendText(XCWString& out, const Spec& s, const XCWString& text) {
    int32_t count = text.length();
    if (s.precision >= 0 && s.precision < count)
        count = s.precision;
    const int32_t pad = s.width > count ? s.width - count : 0;
    if (!s.minus)
        for (int32_t k = 0; k < pad; ++k)
            out.appendChar(L' ');
    appendUnits(out, text.data(), count);
    if (s.minus)
        for (int32_t k = 0; k < pad; ++k)
            out.appendChar(L' ');
}

// Fills one accepted conversion from a parameter; false when the kinds do
// not match.
bool fill(XCWString& out, const Spec& s, const XCSafeFormat::Param& param) {
    typedef XCSafeFormat::Param Param;
    switch (s.conversion) {
    case L'd':
    case L'i':
        if (param.kind != Param::Integer)
            return false;
        appendAscii(out, printNumber(numberFormat(s, "ll", 'd'), static_cast<long long>(param.integer)));
        return true;
    case L'u':
    case L'x':
    case L'X': {
        if (param.kind != Param::Integer)
            return false;
        unsigned long long value = static_cast<unsigned long long>(param.integer);
        if (s.longs == 0 && param.integer < 0 && param.integer >= INT32_MIN)
            value &= 0xFFFFFFFFull;
        appendAscii(out, printNumber(numberFormat(s, "ll", static_cast<char>(s.conversion)), value));
        return true;
    }
    case L'f':
    case L'e':
    case L'g':
        if (param.kind != Param::Double)
            return false;
        appendAscii(out, printNumber(numberFormat(s, "", static_cast<char>(s.conversion)), param.number));
        return true;
    case L's':
        if (param.kind != Param::Text)
            return false;
        appendText(out, s, param.text);
        return true;
    default:
        return false;
    }
}

bool accepted(const Spec& s) {
    switch (s.conversion) {
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
        return s.longs <= 2;
    case L'f':
    case L'e':
    case L'g':
    case L's':
        return s.longs <= 1;
    default:
        return false;
    }
}

} // namespace

XCSafeFormat::Param XCSafeFormat::Param::ofInteger(int64_t value) {
    Param p;
    p.kind = Integer;
    p.integer = value;
    return p;
}

XCSafeFormat::Param XCSafeFormat::Param::ofDouble(double value) {
    Param p;
    p.kind = Double;
    p.number = value;
    return p;
}

XCSafeFormat::Param XCSafeFormat::Param::ofText(const XCWString& value) {
    Param p;
    p.kind = Text;
    p.text = value;
    return p;
}

XCSafeFormat::Param XCSafeFormat::Param::ofText(const wchar_t* value) {
    Param p;
    p.kind = Text;
    p.text = value;
    return p;
}

void XCSafeFormat::append(XCWString& out, const XCWString& format, const Params& params) {
    append(out, format.data(), format.length(), params);
}

void XCSafeFormat::append(XCWString& out, const wchar_t* p, int32_t count, const Params& params) {
    if (p == nullptr || count <= 0)
        return;
    out.ensureGrowthPolicy(XCWString::GrowthSmall);
    size_t next = 0;
    int32_t i = 0;
    while (i < count) {
        if (p[i] != L'%') {
            out.appendChar(p[i]);
            ++i;
            continue;
        }
        const int32_t start = i;
        ++i;
        if (i < count && p[i] == L'%') {
            out.appendChar(L'%');
            ++i;
            continue;
        }
        Spec s;
        for (; i < count; ++i) {
            const wchar_t c = p[i];
            if (c == L'-')
                s.minus = true;
            else if (c == L'+')
                s.plus = true;
            else if (c == L' ')
                s.space = true;
            else if (c == L'#')
                s.hash = true;
            else if (c == L'0')
                s.zero = true;
            else
                break;
        }
        if (i < count && isDigit(p[i]))
            s.width = readNumber(p, i, count, s.tooLarge);
        if (i < count && p[i] == L'.') {
            ++i;
            s.precision = readNumber(p, i, count, s.tooLarge);
        }
        while (i < count && p[i] == L'l' && s.longs < 3) {
            ++s.longs;
            ++i;
        }
        if (i >= count || !isAsciiLetter(p[i])) {
            // No conversion letter: what was read is copied and the
            // character that ended it is read again as format text.
            appendUnits(out, p + start, i - start);
            continue;
        }
        s.conversion = p[i];
        ++i;
        const bool haveParam = next < params.size();
        const Param* param = haveParam ? &params[next] : nullptr;
        if (haveParam)
            ++next;
        if (param == nullptr || s.tooLarge || !accepted(s) || !fill(out, s, *param))
            appendUnits(out, p + start, i - start);
    }
}

XCWString XCSafeFormat::format(const XCWString& format, const Params& params) {
    XCWString out;
    append(out, format, params);
    return out;
}
