#include "model/values/XCVSValueNumber.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSConversions.h"
#include "model/values/XCValue.h"

namespace {

// The other value read with the getter of the own type, into a temporary
// that starts at zero (a getter that has no answer leaves it at zero).
template <typename T, int32_t Code> T readAsOwnType(const XCVSValue& other) {
    T v = 0;
    if constexpr (Code == XCVSValue::TypeLONG)
        other.getLong(v);
    else if constexpr (Code == XCVSValue::TypeULONG)
        other.getULong(v);
    else if constexpr (Code == XCVSValue::TypeBYTE)
        other.getByte(v);
    else if constexpr (Code == XCVSValue::TypeWORD)
        other.getWord(v);
    else if constexpr (Code == XCVSValue::TypeINT)
        other.getInt(v);
    else if constexpr (Code == XCVSValue::TypeUINT)
        other.getUInt(v);
    else if constexpr (Code == XCVSValue::TypeFLOAT)
        other.getFloat(v);
    else
        other.getDouble(v);
    return v;
}

template <typename T> constexpr bool isDouble() {
    return std::is_same<T, double>::value;
}

} // namespace

#define NUMBER_MEMBER(Result) template <typename T, int32_t Code> Result XCVSValueNumber<T, Code>::

NUMBER_MEMBER(bool) store(T v) {
    put(v);
    setStatus(1);
    return true;
}

// Integers wrap around at their width; FLOAT adds in single precision.
// The sum is one compare-and-exchange step, so a store (a period's reset)
// or another addition between the read and the write is never lost: the
// addition is made again on what is there now.
NUMBER_MEMBER(XCVSValue&) add(T v) {
    T seen = load();
    T next;
    do {
        if constexpr (std::is_same<T, int32_t>::value)
            next = static_cast<int32_t>(static_cast<uint32_t>(seen) + static_cast<uint32_t>(v));
        else
            next = static_cast<T>(seen + v);
    } while (!m_value.compare_exchange_weak(seen, next, std::memory_order_relaxed));
    setStatus(1);
    return *this;
}

NUMBER_MEMBER(int32_t) getType() const {
    return Code;
}

// Setters, comparisons and additions of one argument type; CONVERT turns
// the argument v into the own type.
#define NUMBER_ARGUMENT_OPERATIONS(Suffix, Arg, CONVERT)                                                     \
    NUMBER_MEMBER(bool) equals##Suffix(const Arg& v) const {                                                 \
        return load() == CONVERT;                                                                            \
    }                                                                                                        \
    NUMBER_MEMBER(bool) lessThan##Suffix(const Arg& v) const {                                               \
        return load() < CONVERT;                                                                             \
    }                                                                                                        \
    NUMBER_MEMBER(bool) greaterThan##Suffix(const Arg& v) const {                                            \
        return load() > CONVERT;                                                                             \
    }                                                                                                        \
    NUMBER_MEMBER(XCVSValue&) add##Suffix(const Arg& v) {                                                    \
        return add(CONVERT);                                                                                 \
    }

#define NUMBER_NUMERIC_OPERATIONS(Suffix, Arg)                                                               \
    NUMBER_MEMBER(bool) set##Suffix(Arg v) {                                                                 \
        return store(convertNumber<T>(v));                                                                   \
    }                                                                                                        \
    NUMBER_ARGUMENT_OPERATIONS(Suffix, Arg, convertNumber<T>(v))                                             \
    NUMBER_MEMBER(Arg&) get##Suffix(Arg& out) const {                                                        \
        return out = convertNumber<Arg>(load());                                                             \
    }                                                                                                        \
    NUMBER_MEMBER(Arg) as##Suffix() const {                                                                  \
        return convertNumber<Arg>(load());                                                                   \
    }

NUMBER_NUMERIC_OPERATIONS(Long, int32_t)
NUMBER_NUMERIC_OPERATIONS(ULong, uint32_t)
NUMBER_NUMERIC_OPERATIONS(Byte, uint8_t)
NUMBER_NUMERIC_OPERATIONS(Word, uint16_t)
NUMBER_NUMERIC_OPERATIONS(Int, int32_t)
NUMBER_NUMERIC_OPERATIONS(UInt, uint32_t)
NUMBER_NUMERIC_OPERATIONS(Float, float)
NUMBER_NUMERIC_OPERATIONS(Double, double)

// A text that is not a number reads as 0.
NUMBER_ARGUMENT_OPERATIONS(Text, XCString, parseNumber<T>(v.data()))
NUMBER_ARGUMENT_OPERATIONS(WText, XCWString, parseNumber<T>(v.data()))

NUMBER_MEMBER(bool) setText(const XCString& v) {
    return store(parseNumber<T>(v.data()));
}

NUMBER_MEMBER(bool) setWText(const XCWString& v) {
    return store(parseNumber<T>(v.data()));
}

// Only DOUBLE has a date-time form: its Unix time.
NUMBER_MEMBER(bool) setDate(const XCDateTime& v) {
    if constexpr (isDouble<T>())
        return store(v.toUnixTime());
    else
        return false;
}

NUMBER_MEMBER(bool) equalsDate(const XCDateTime& v) const {
    if constexpr (isDouble<T>())
        return load() == v.toUnixTime();
    else
        return false;
}

NUMBER_MEMBER(bool) lessThanDate(const XCDateTime& v) const {
    if constexpr (isDouble<T>())
        return load() < v.toUnixTime();
    else
        return false;
}

NUMBER_MEMBER(bool) greaterThanDate(const XCDateTime& v) const {
    if constexpr (isDouble<T>())
        return load() > v.toUnixTime();
    else
        return false;
}

// DOUBLE adds the Unix time and leaves the status as it was.
NUMBER_MEMBER(XCVSValue&) addDate(const XCDateTime& v) {
    if constexpr (isDouble<T>())
        put(load() + v.toUnixTime());
    return *this;
}

NUMBER_MEMBER(XCDateTime&) getDate(XCDateTime& out) const {
    if constexpr (isDouble<T>())
        out = XCDateTime(load());
    return out;
}

NUMBER_MEMBER(bool) assign(const XCVSValue& other) {
    return store(readAsOwnType<T, Code>(other));
}

NUMBER_MEMBER(bool) equals(const XCVSValue& other) const {
    return load() == readAsOwnType<T, Code>(other);
}

NUMBER_MEMBER(XCString&) toText(XCString& out) const {
    formatNumberOf(out, load(), false);
    return out;
}

NUMBER_MEMBER(XCWString&) toWText(XCWString& out) const {
    formatNumberOf(out, load(), false);
    return out;
}

NUMBER_MEMBER(XCValue&) toValue(XCValue& out) const {
    out.setDouble(convertNumber<double>(load()));
    return out;
}

template class XCVSValueNumber<int32_t, XCVSValue::TypeLONG>;
template class XCVSValueNumber<uint32_t, XCVSValue::TypeULONG>;
template class XCVSValueNumber<uint8_t, XCVSValue::TypeBYTE>;
template class XCVSValueNumber<uint16_t, XCVSValue::TypeWORD>;
template class XCVSValueNumber<int32_t, XCVSValue::TypeINT>;
template class XCVSValueNumber<uint32_t, XCVSValue::TypeUINT>;
template class XCVSValueNumber<float, XCVSValue::TypeFLOAT>;
template class XCVSValueNumber<double, XCVSValue::TypeDOUBLE>;
