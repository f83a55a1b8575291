#pragma once

// Arguments of every type a typed value takes, and the calls that hand one
// to a value's setter, comparisons and addition, so that tables can name
// the argument type in a column.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"

namespace typed_args {

struct Arg {
    enum Kind { Long, ULong, Byte, Word, Int, UInt, Float, Double, Text, WText, Date };
    Kind kind = Long;
    int64_t i = 0;
    double d = 0.0;
    std::string text;
    std::wstring wtext;
    XCDateTime date;
};

inline Arg L(int32_t v) {
    Arg a;
    a.kind = Arg::Long;
    a.i = v;
    return a;
}
inline Arg UL(uint32_t v) {
    Arg a;
    a.kind = Arg::ULong;
    a.i = v;
    return a;
}
inline Arg B(uint8_t v) {
    Arg a;
    a.kind = Arg::Byte;
    a.i = v;
    return a;
}
inline Arg W(uint16_t v) {
    Arg a;
    a.kind = Arg::Word;
    a.i = v;
    return a;
}
inline Arg I(int32_t v) {
    Arg a;
    a.kind = Arg::Int;
    a.i = v;
    return a;
}
inline Arg UI(uint32_t v) {
    Arg a;
    a.kind = Arg::UInt;
    a.i = v;
    return a;
}
inline Arg F(float v) {
    Arg a;
    a.kind = Arg::Float;
    a.d = v;
    return a;
}
inline Arg D(double v) {
    Arg a;
    a.kind = Arg::Double;
    a.d = v;
    return a;
}
inline Arg T(const char* v) {
    Arg a;
    a.kind = Arg::Text;
    a.text = v;
    return a;
}
inline Arg WT(const wchar_t* v) {
    Arg a;
    a.kind = Arg::WText;
    a.wtext = v;
    return a;
}
inline Arg DT(const XCDateTime& v) {
    Arg a;
    a.kind = Arg::Date;
    a.date = v;
    return a;
}

inline XCString narrow(const std::string& s) {
    XCString out;
    out.assignChars(s.data(), static_cast<int32_t>(s.size()));
    return out;
}
inline XCWString wide(const std::wstring& s) {
    XCWString out;
    out.assignChars(s.data(), static_cast<int32_t>(s.size()));
    return out;
}

inline std::string describe(const Arg& a) {
    static const char* const names[] = {"LONG",  "ULONG",  "BYTE", "WORD",  "INT", "UINT",
                                        "FLOAT", "DOUBLE", "text", "wtext", "date"};
    std::string s = names[a.kind];
    switch (a.kind) {
    case Arg::Float:
    case Arg::Double:
        return s + " " + std::to_string(a.d);
    case Arg::Text:
        return s + " \"" + a.text + "\"";
    case Arg::WText: {
        XCString utf8;
        wideToUtf8(utf8, wide(a.wtext));
        return s + " L\"" + utf8.data() + "\"";
    }
    case Arg::Date:
        return s + " " + std::to_string(a.date.toUnixTime());
    default:
        return s + " " + std::to_string(a.i);
    }
}

inline bool set(XCVSValue& v, const Arg& a) {
    switch (a.kind) {
    case Arg::Long:
        return v.setLong(static_cast<int32_t>(a.i));
    case Arg::ULong:
        return v.setULong(static_cast<uint32_t>(a.i));
    case Arg::Byte:
        return v.setByte(static_cast<uint8_t>(a.i));
    case Arg::Word:
        return v.setWord(static_cast<uint16_t>(a.i));
    case Arg::Int:
        return v.setInt(static_cast<int32_t>(a.i));
    case Arg::UInt:
        return v.setUInt(static_cast<uint32_t>(a.i));
    case Arg::Float:
        return v.setFloat(static_cast<float>(a.d));
    case Arg::Double:
        return v.setDouble(a.d);
    case Arg::Text:
        return v.setText(narrow(a.text));
    case Arg::WText:
        return v.setWText(wide(a.wtext));
    case Arg::Date:
        return v.setDate(a.date);
    }
    return false;
}

struct Order {
    bool equal;
    bool less;
    bool greater;
    bool operator==(const Order& o) const {
        return equal == o.equal && less == o.less && greater == o.greater;
    }
};

#define TYPED_ARGS_COMPARE(Suffix, value)                                                                    \
    return Order {                                                                                           \
        v.equals##Suffix(value), v.lessThan##Suffix(value), v.greaterThan##Suffix(value)                     \
    }

inline Order compare(const XCVSValue& v, const Arg& a) {
    switch (a.kind) {
    case Arg::Long: {
        const int32_t x = static_cast<int32_t>(a.i);
        TYPED_ARGS_COMPARE(Long, x);
    }
    case Arg::ULong: {
        const uint32_t x = static_cast<uint32_t>(a.i);
        TYPED_ARGS_COMPARE(ULong, x);
    }
    case Arg::Byte: {
        const uint8_t x = static_cast<uint8_t>(a.i);
        TYPED_ARGS_COMPARE(Byte, x);
    }
    case Arg::Word: {
        const uint16_t x = static_cast<uint16_t>(a.i);
        TYPED_ARGS_COMPARE(Word, x);
    }
    case Arg::Int: {
        const int32_t x = static_cast<int32_t>(a.i);
        TYPED_ARGS_COMPARE(Int, x);
    }
    case Arg::UInt: {
        const uint32_t x = static_cast<uint32_t>(a.i);
        TYPED_ARGS_COMPARE(UInt, x);
    }
    case Arg::Float: {
        const float x = static_cast<float>(a.d);
        TYPED_ARGS_COMPARE(Float, x);
    }
    case Arg::Double: {
        TYPED_ARGS_COMPARE(Double, a.d);
    }
    case Arg::Text: {
        const XCString x = narrow(a.text);
        TYPED_ARGS_COMPARE(Text, x);
    }
    case Arg::WText: {
        const XCWString x = wide(a.wtext);
        TYPED_ARGS_COMPARE(WText, x);
    }
    case Arg::Date: {
        TYPED_ARGS_COMPARE(Date, a.date);
    }
    }
    return Order{};
}

#undef TYPED_ARGS_COMPARE

inline XCVSValue& add(XCVSValue& v, const Arg& a) {
    switch (a.kind) {
    case Arg::Long:
        return v.addLong(static_cast<int32_t>(a.i));
    case Arg::ULong:
        return v.addULong(static_cast<uint32_t>(a.i));
    case Arg::Byte:
        return v.addByte(static_cast<uint8_t>(a.i));
    case Arg::Word:
        return v.addWord(static_cast<uint16_t>(a.i));
    case Arg::Int:
        return v.addInt(static_cast<int32_t>(a.i));
    case Arg::UInt:
        return v.addUInt(static_cast<uint32_t>(a.i));
    case Arg::Float:
        return v.addFloat(static_cast<float>(a.d));
    case Arg::Double:
        return v.addDouble(a.d);
    case Arg::Text:
        return v.addText(narrow(a.text));
    case Arg::WText:
        return v.addWText(wide(a.wtext));
    case Arg::Date:
        return v.addDate(a.date);
    }
    return v;
}

// A new value of the type code set from the argument.
inline std::unique_ptr<XCVSValue> make(int32_t code, const Arg& a) {
    std::unique_ptr<XCVSValue> v(createXCVSValue(code));
    set(*v, a);
    return v;
}

inline std::string textOf(const XCVSValue& v) {
    XCString out;
    v.toText(out);
    return std::string(out.data(), out.length());
}

inline std::wstring wtextOf(const XCVSValue& v) {
    XCWString out;
    v.toWText(out);
    return std::wstring(out.data(), out.length());
}

inline const char* className(int32_t code) {
    switch (code) {
    case XCVSValue::TypeLONG:
        return "LONG";
    case XCVSValue::TypeULONG:
        return "ULONG";
    case XCVSValue::TypeBYTE:
        return "BYTE";
    case XCVSValue::TypeWORD:
        return "WORD";
    case XCVSValue::TypeINT:
        return "INT";
    case XCVSValue::TypeUINT:
        return "UINT";
    case XCVSValue::TypeFLOAT:
        return "FLOAT";
    case XCVSValue::TypeDOUBLE:
        return "DOUBLE";
    case XCVSValue::TypeCHAR:
        return "CHAR";
    case XCVSValue::TypeWCHAR:
        return "WCHAR";
    case XCVSValue::TypeDATE:
        return "DATE";
    }
    return "?";
}

} // namespace typed_args
