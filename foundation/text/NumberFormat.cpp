/*
 * Writes doubles as text with the regional separators, checks typed numbers against the same
 * separators, reads short format specifications and strips thousands separators. The char and
 * wchar_t variants share templates, and settingsFor picks the settings that match the character
 * type. formatValueText builds on formatNumber without grouping, then checks the width, pads,
 * trims and groups in that order, because each step counts characters that a later one changes.
 */
#include "foundation/text/NumberFormat.h"

#include "foundation/text/RegionalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const int32_t kMaxDecimals = 10;
const int32_t kMaxIntegerDigits = 12;

// The parameter only selects the overload; callers pass T() and its value is not read.
const RegionalSettingsHalf<XCWString>& settingsFor(wchar_t) {
    return getRegionalSettings();
}
const RegionalSettingsHalf<XCString>& settingsFor(char) {
    return getRegionalSettingsNarrow();
}

template <typename T> std::basic_string<T> toStd(const XCStringT<T>& s) {
    return std::basic_string<T>(s.data(), static_cast<size_t>(s.length()));
}

template <typename T> void setText(XCStringT<T>& out, const std::basic_string<T>& text) {
    // An exact buffer without spare room: the text is final.
    out.setGrowthPolicy(XCStringT<T>::GrowthNone);
    out.assignChars(text.data(), static_cast<int32_t>(text.size()));
}

// The digits in groups of three from the left, the first group holding the
// remainder, with sep between groups.
template <typename T>
std::basic_string<T> groupDigits(const std::basic_string<T>& digits, const std::basic_string<T>& sep) {
    std::basic_string<T> r;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 has 6 left at
        // index 1 and 3 left at index 4, giving 1,234,567. The test i > 0 keeps 123456 from
        // starting with a separator.
        if (i > 0 && (n - i) % 3 == 0)
            r += sep;
        r += digits[i];
    }
    return r;
}

// The size of decimals is the number of places, and a negative sign asks for trailing zeros to be
// dropped: 1.5 gives 1.50 with 2 and 1.5 with -2. Returns the length of the text written.
template <typename T> int32_t formatNumberT(XCStringT<T>& out, double value, int32_t decimals, bool group) {
    const auto& rs = settingsFor(T());
    const std::basic_string<T> decimalSep = toStd(rs.decimalSeparator);
    decimals = std::max(-kMaxDecimals, std::min(decimals, kMaxDecimals));
    const int32_t d = decimals < 0 ? -decimals : decimals;

    // Halves away from zero.
    const double scale = std::pow(10.0, d);
    // Rounding works on the absolute value and the sign is put back afterwards, so -2.5 with no
    // decimals becomes 3 and then -3.
    const double y = std::fabs(value) * scale;
    double whole = std::floor(y);
    if (y - whole >= 0.5)
        whole += 1;
    double v = whole / scale;
    if (value < 0)
        v = -v;

    // NaN and infinity count as overflow. Zero does not: its logarithm is minus infinity, which is
    // below the limit.
    bool overflow = !std::isfinite(v) || std::log10(std::fabs(v)) > kMaxIntegerDigits;
    bool printed = false;
    std::string digits;
    size_t integerDigits = 0;
    if (!overflow) {
        char text[64]; // v is below 10^13 here
        std::snprintf(text, sizeof text, "%f", std::fabs(v));
        // Leading zeros are skipped, so 0.500000 leaves no integer digits at all; the single 0
        // before the separator is added again further down.
        const char* p = text;
        while (*p == '0')
            ++p;
        const char* point = std::strchr(p, '.');
        integerDigits = point ? static_cast<size_t>(point - p) : std::strlen(p);
        digits.assign(p, integerDigits);
        if (point)
            digits += point + 1;
        printed = true;
        // Catches what the logarithm lets through: 10^12 has a logarithm of exactly 12 but prints
        // 13 digits.
        if (integerDigits > static_cast<size_t>(kMaxIntegerDigits))
            overflow = true;
        // Decimals beyond those printed are zeros.
        digits.resize(std::max(digits.size(), std::max<size_t>(12, integerDigits + d)), '0');
    }

    std::basic_string<T> text;
    // Tests the rounded v, not value: -0.001 with two decimals rounds to zero and is written
    // without a minus.
    if (printed && v < 0)
        text += T('-');
    // Too large a number becomes one star for the integer part and one for each decimal, so two
    // decimals give *.** with a point as separator.
    if (overflow) {
        text += T('*');
        if (decimals != 0) {
            text += decimalSep;
            text.append(static_cast<size_t>(d), T('*'));
        }
        setText(out, text);
        return out.length();
    }

    // digits holds no decimal point: the first integerDigits characters are the integer part and
    // the fraction follows directly.
    const std::basic_string<T> integerPart(digits.begin(), digits.begin() + static_cast<long>(integerDigits));
    if (integerDigits == 0)
        text += T('0');
    else
        text += group ? groupDigits(integerPart, toStd(rs.thousandsSeparator)) : integerPart;

    if (decimals != 0) {
        std::basic_string<T> fraction(digits.begin() + static_cast<long>(integerDigits),
                                      digits.begin() + static_cast<long>(integerDigits + d));
        // Only the decimals are trimmed, so the integer digits survive also
        // when the separator is empty.
        if (decimals < 0)
            fraction.erase(fraction.find_last_not_of(T('0')) + 1);
        // When the fraction is all zeros, find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // everything is erased. The separator is then left out too: 2 with decimals -2 gives just
        // 2.
        if (!fraction.empty())
            text += decimalSep + fraction;
    }
    setText(out, text);
    return out.length();
}

template <typename T> bool startsWith(const T* text, const XCStringT<T>& sep) {
    // An empty separator must not match: the caller would move on by zero characters and loop
    // forever.
    if (sep.isEmpty())
        return false;
    for (int32_t i = 0; i < sep.length(); ++i)
        if (text[i] != sep.data()[i])
            return false;
    return true;
}

template <typename T> bool isValidLocalizedNumberT(const T* text, int32_t maxDecimals) {
    if (!text)
        return false;
    const auto& rs = settingsFor(T());
    bool grouped = false; // a thousands separator was seen
    bool inDecimals = false;
    int32_t groupDigits = 0;
    int32_t decimalDigits = 0;
    for (size_t i = 0; text[i];) {
        const T c = text[i];
        if (c == T('-')) {
            if (i != 0)
                return false;
            ++i;
        } else if (!inDecimals && startsWith(text + i, rs.thousandsSeparator)) {
            // The first group is free; every later one holds three digits.
            if (grouped && groupDigits != 3)
                return false;
            grouped = true;
            groupDigits = 0;
            i += static_cast<size_t>(rs.thousandsSeparator.length());
        } else if (startsWith(text + i, rs.decimalSeparator)) {
            // Closes the last integer group, so a second decimal separator or a short group such
            // as 1,23.5 fails here.
            if (inDecimals || (grouped && groupDigits != 3))
                return false;
            inDecimals = true;
            i += static_cast<size_t>(rs.decimalSeparator.length());
        } else if (c >= T('0') && c <= T('9')) {
            // The count rises for each integer digit, but it only limits groups after a separator:
            // 12345 passes, while 1,2345 fails at the 5.
            if (inDecimals)
                ++decimalDigits;
            else if (++groupDigits > 3 && grouped)
                return false;
            ++i;
        } else {
            return false;
        }
    }
    // Without decimals the last group has not been checked yet; this refuses 1,23.
    if (grouped && !inDecimals && groupDigits != 3)
        return false;
    // A negative maxDecimals sets no limit.
    return maxDecimals < 0 || decimalDigits <= maxDecimals;
}

bool parseDigit(wchar_t c, int32_t& digit) {
    if (c < L'0' || c > L'9')
        return false;
    digit = c - L'0';
    return true;
}

// One or two characters: the last is the digit, a leading "0" sets the flag.
// Any other part leaves both unchanged and gives false.
bool parseSpecPart(const std::wstring& part, int32_t& value, bool& zeroFlag) {
    int32_t digit;
    if (part.size() == 1 && parseDigit(part[0], digit)) {
        value = digit;
        return true;
    }
    // Only the second character must be a digit: 05 gives 5 with the flag set.
    if (part.size() == 2 && parseDigit(part[1], digit)) {
        value = digit;
        zeroFlag = part[0] == L'0';
        return true;
    }
    return false;
}

} // namespace

int32_t formatNumber(XCWString& out, double value, int32_t decimals, bool group) {
    return formatNumberT(out, value, decimals, group);
}

int32_t formatNumber(XCString& out, double value, int32_t decimals, bool group) {
    return formatNumberT(out, value, decimals, group);
}

XCWString& formatValueText(XCWString& out, double value, int32_t integers, int32_t decimals,
                           bool thousandSeparator, bool leftPadding, bool rightPadding) {
    // Infinity of either sign is written as a lone #, before any width or padding applies.
    if (std::isinf(value)) {
        setText(out, std::wstring(L"#"));
        return out;
    }
    const RegionalSettingsHalf<XCWString>& rs = getRegionalSettings();
    const std::wstring sep = toStd(rs.decimalSeparator);
    // Negative decimals mean up to five: 1.25 is first written as 1.25000 and trimmed below.
    // rightPadding does not prevent that, since it needs decimals above zero.
    const int32_t used = decimals < 0 ? 5 : decimals;
    XCWString formatted;
    formatNumber(formatted, value, used, false);
    std::wstring t = toStd(formatted);
    // Searching for an empty string would find it at index 0, so an empty separator is reported as
    // not found.
    const auto separatorAt = [&]() { return sep.empty() ? std::wstring::npos : t.find(sep); };
    size_t s = separatorAt();

    if (integers > 0) {
        const size_t limit = static_cast<size_t>(integers);
        // The position of the separator equals the number of characters before it, the minus
        // included: -123.45 with integers 3 has 4 and becomes ***.** instead.
        if ((s != std::wstring::npos && s > limit) || (s == std::wstring::npos && t.size() > limit)) {
            t.assign(limit, L'*');
            if (decimals > 0) {
                t += sep;
                t.append(static_cast<size_t>(decimals), L'*');
            }
            setText(out, t);
            return out;
        }
    }

    const size_t digitsStart = (!t.empty() && t[0] == L'-') ? 1 : 0;
    if (leftPadding && integers > 0) {
        // Zeros go in after the minus and the sign is not counted: -5.2 with integers 3 becomes
        // -005.2. The insertion moves the separator, so its position is looked up again.
        const size_t have = (s == std::wstring::npos ? t.size() : s) - digitsStart;
        if (have < static_cast<size_t>(integers))
            t.insert(digitsStart, static_cast<size_t>(integers) - have, L'0');
        s = separatorAt();
    }
    if (rightPadding && decimals > 0) {
        if (s == std::wstring::npos) {
            t += sep;
            t.append(static_cast<size_t>(used), L'0');
        }
    } else if (s != std::wstring::npos) {
        // Trims zeros back to the separator at most, and drops the separator when nothing follows
        // it: 12.50 gives 12.5 and 12.00 gives 12. Integer zeros, as in 100, are not touched.
        size_t end = t.size();
        while (end > s + sep.size() && t[end - 1] == L'0')
            --end;
        if (end == s + sep.size())
            end = s;
        t.resize(end);
    }
    if (thousandSeparator) {
        s = separatorAt();
        const size_t integerEnd = s == std::wstring::npos ? t.size() : s;
        // The sign is kept out of the grouping; counted as a digit, it would turn -123456 into
        // -,123,456. Padding zeros are grouped with the rest: 1234 padded to six digits gives
        // 001,234.
        const std::wstring integerPart = t.substr(digitsStart, integerEnd - digitsStart);
        t = t.substr(0, digitsStart) + groupDigits(integerPart, toStd(rs.thousandsSeparator)) +
            t.substr(integerEnd);
    }
    setText(out, t);
    return out;
}

// Splits the specification at its first point. A part that cannot be read keeps its default, so
// 123.2 leaves integers at -1 and sets decimals to 2. With 05.03 the results are 5 and 3 with both
// flags set.
void parseNumberFormatSpec(const XCWString& spec, int32_t& integers, int32_t& decimals, bool& zeroLeft,
                           bool& zeroRight) {
    integers = -1;
    decimals = 3;
    zeroLeft = false;
    zeroRight = false;
    const std::wstring text = toStd(spec);
    const size_t point = text.find(L'.');
    if (point == std::wstring::npos)
        return;
    parseSpecPart(text.substr(0, point), integers, zeroLeft);
    const std::wstring after = text.substr(point + 1);
    // Nothing after the point, as in 8., gives -1, which formatValueText takes as up to five
    // decimals.
    if (after.empty())
        decimals = -1;
    else
        parseSpecPart(after, decimals, zeroRight);
}

bool isValidLocalizedNumber(const wchar_t* text, int32_t maxDecimals) {
    return isValidLocalizedNumberT(text, maxDecimals);
}

bool isValidLocalizedNumber(const char* text, int32_t maxDecimals) {
    return isValidLocalizedNumberT(text, maxDecimals);
}

XCWString& removeThousandsSeparators(const wchar_t* text, XCWString& out) {
    out.setGrowthPolicy(XCWString::GrowthSmall);
    // out is reset before text is read, so text must not point into out. A null text then adds
    // nothing.
    out.assign(static_cast<const wchar_t*>(nullptr));
    const XCWString& sep = getRegionalSettings().thousandsSeparator;
    // Compares single characters, so each character of a longer separator is removed wherever it
    // occurs.
    for (const wchar_t* p = text; p && *p; ++p)
        if (std::find(sep.data(), sep.data() + sep.length(), *p) == sep.data() + sep.length())
            out.appendChar(*p);
    return out;
}
