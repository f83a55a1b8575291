#include "model/values/XCVSValueText.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSConversions.h"
#include "model/values/XCValue.h"

namespace {

template <typename Unit> constexpr bool isWide() {
    return std::is_same<Unit, wchar_t>::value;
}

// The text a number is stored as: the C format of its type, except that a
// wide text set from a DOUBLE uses "%g".
template <typename Unit, typename Arg> XCStringT<Unit> storedNumberText(Arg v) {
    XCStringT<Unit> text;
    formatNumberOf(text, v, isWide<Unit>() && std::is_same<Arg, double>::value);
    return text;
}

// The text a number is compared with or appended as: always "%f" for
// floating values.
template <typename Unit, typename Arg> XCStringT<Unit> operandNumberText(Arg v) {
    XCStringT<Unit> text;
    formatNumberOf(text, v, false);
    return text;
}

// A text of either width in the own width: the text itself when the widths
// agree, otherwise its UTF-8 conversion made in the holder.
template <typename Unit, typename V>
const XCStringT<Unit>& inOwnWidth(const XCStringT<V>& in, XCStringT<Unit>& holder) {
    if constexpr (std::is_same<Unit, V>::value) {
        return in;
    } else {
        convertText(holder, in);
        return holder;
    }
}

// The other typed value's text form of the own width.
template <typename Unit> XCStringT<Unit>& textOf(const XCVSValue& other, XCStringT<Unit>& out) {
    if constexpr (isWide<Unit>())
        return other.toWText(out);
    else
        return other.toText(out);
}

} // namespace

#define TEXT_MEMBER(Result) template <typename Unit, int32_t Code> Result XCVSValueText<Unit, Code>::

TEXT_MEMBER(bool) store(const XCStringT<Unit>& text) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text = text;
    }
    setStatus(1);
    return true;
}

TEXT_MEMBER(XCVSValue&) append(const XCStringT<Unit>& text) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text.append(text);
    }
    setStatus(1);
    return *this;
}

TEXT_MEMBER(XCStringT<Unit>) text() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_text;
}

TEXT_MEMBER(int32_t) getType() const {
    return Code;
}

// Comparisons by the C library's text comparison of the own text with
// OPERAND, a text of the own width made from the argument v (a conversion
// of the other width is made in the holder).
#define TEXT_COMPARISONS(Suffix, Arg, OPERAND)                                                               \
    TEXT_MEMBER(bool) equals##Suffix(const Arg& v) const {                                                   \
        XCStringT<Unit> holder;                                                                              \
        return compareText(text().data(), (OPERAND).data()) == 0;                                            \
    }                                                                                                        \
    TEXT_MEMBER(bool) lessThan##Suffix(const Arg& v) const {                                                 \
        XCStringT<Unit> holder;                                                                              \
        return compareText(text().data(), (OPERAND).data()) < 0;                                             \
    }                                                                                                        \
    TEXT_MEMBER(bool) greaterThan##Suffix(const Arg& v) const {                                              \
        XCStringT<Unit> holder;                                                                              \
        return compareText(text().data(), (OPERAND).data()) > 0;                                             \
    }

#define TEXT_NUMERIC_OPERATIONS(Suffix, Arg)                                                                 \
    TEXT_MEMBER(bool) set##Suffix(Arg v) {                                                                   \
        return store(storedNumberText<Unit>(v));                                                             \
    }                                                                                                        \
    TEXT_COMPARISONS(Suffix, Arg, operandNumberText<Unit>(v))                                                \
    TEXT_MEMBER(XCVSValue&) add##Suffix(const Arg& v) {                                                      \
        return append(operandNumberText<Unit>(v));                                                           \
    }                                                                                                        \
    TEXT_MEMBER(Arg&) get##Suffix(Arg& out) const {                                                          \
        return out = parseNumber<Arg>(text().data());                                                        \
    }                                                                                                        \
    TEXT_MEMBER(Arg) as##Suffix() const {                                                                    \
        return parseNumber<Arg>(text().data());                                                              \
    }

TEXT_NUMERIC_OPERATIONS(Long, int32_t)
TEXT_NUMERIC_OPERATIONS(ULong, uint32_t)
TEXT_NUMERIC_OPERATIONS(Byte, uint8_t)
TEXT_NUMERIC_OPERATIONS(Word, uint16_t)
TEXT_NUMERIC_OPERATIONS(Int, int32_t)
TEXT_NUMERIC_OPERATIONS(UInt, uint32_t)
TEXT_NUMERIC_OPERATIONS(Float, float)
TEXT_NUMERIC_OPERATIONS(Double, double)

#define TEXT_TEXT_OPERATIONS(Suffix, Arg)                                                                    \
    TEXT_MEMBER(bool) set##Suffix(const Arg& v) {                                                            \
        XCStringT<Unit> holder;                                                                              \
        return store(inOwnWidth(v, holder));                                                                 \
    }                                                                                                        \
    TEXT_COMPARISONS(Suffix, Arg, inOwnWidth(v, holder))                                                     \
    TEXT_MEMBER(XCVSValue&) add##Suffix(const Arg& v) {                                                      \
        XCStringT<Unit> holder;                                                                              \
        return append(inOwnWidth(v, holder));                                                                \
    }

TEXT_TEXT_OPERATIONS(Text, XCString)
TEXT_TEXT_OPERATIONS(WText, XCWString)

// A date-time is stored and appended as its compact text of the own width;
// the invalid date-time is refused and appends nothing.
TEXT_MEMBER(bool) setDate(const XCDateTime& v) {
    XCStringT<Unit> text;
    if (!formatCompactDateTime(text, v))
        return false;
    return store(text);
}

TEXT_MEMBER(XCVSValue&) addDate(const XCDateTime& v) {
    XCStringT<Unit> text;
    if (formatCompactDateTime(text, v))
        append(text);
    return *this;
}

// A text value is neither equal to, less nor greater than a date-time.
TEXT_MEMBER(bool) equalsDate(const XCDateTime&) const {
    return false;
}
TEXT_MEMBER(bool) lessThanDate(const XCDateTime&) const {
    return false;
}
TEXT_MEMBER(bool) greaterThanDate(const XCDateTime&) const {
    return false;
}

TEXT_MEMBER(XCDateTime&) getDate(XCDateTime& out) const {
    parseCompactDateTime(text(), out);
    return out;
}

TEXT_MEMBER(XCString&) toText(XCString& out) const {
    convertText(out, text());
    return out;
}

TEXT_MEMBER(XCWString&) toWText(XCWString& out) const {
    convertText(out, text());
    return out;
}

TEXT_MEMBER(XCValue&) toValue(XCValue& out) const {
    XCWString wide;
    convertText(wide, text());
    out.setWString(wide.data());
    return out;
}

TEXT_MEMBER(bool) assign(const XCVSValue& other) {
    XCStringT<Unit> text;
    return store(textOf(other, text));
}

TEXT_MEMBER(bool) equals(const XCVSValue& other) const {
    XCStringT<Unit> operand;
    return compareText(text().data(), textOf(other, operand).data()) == 0;
}

template class XCVSValueText<char, XCVSValue::TypeCHAR>;
template class XCVSValueText<wchar_t, XCVSValue::TypeWCHAR>;
