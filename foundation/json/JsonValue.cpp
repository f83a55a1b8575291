#include "foundation/json/JsonValue.h"

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/text/TextEncoding.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

// Collects the JSON text in a small buffer and appends it to the output
// string in pieces. The text never holds a zero byte (zero units of strings
// are escaped), so the pieces can be appended as C strings.
class JsonTextSink {
public:
    explicit JsonTextSink(XCString& out) : m_out(out), m_used(0) {}
    ~JsonTextSink() { flush(); }

    void put(char c) {
        if (m_used == sizeof m_buffer - 1)
            flush();
        m_buffer[m_used++] = c;
    }
    void put(const char* text) {
        while (*text)
            put(*text++);
    }
    void flush() {
        if (m_used == 0)
            return;
        m_buffer[m_used] = '\0';
        m_out.appendChars(m_buffer);
        m_used = 0;
    }

private:
    XCString& m_out;
    char m_buffer[1024];
    size_t m_used;
};

namespace {

int32_t normalKind(int32_t kind) {
    return (kind < JsonValue::KindBool || kind > JsonValue::KindObject) ? JsonValue::KindObject : kind;
}

// Truncation toward zero that saturates at the 32-bit bounds; not-a-number
// gives 0.
int32_t saturatedInt(double number) {
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return INT32_MAX;
    if (number <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

[[noreturn]] void unexpected() {
    throw StdRuntimeException("Unexpected situation!");
}

// Writes UTF-8 bytes quoted as a JSON string: the quote, the backslash and
// the control characters escaped, every other byte as it is.
template <typename Sink> void putEscapedUtf8(const unsigned char* utf8, size_t length, Sink& sink) {
    static const char hex[] = "0123456789abcdef";
    sink.put('"');
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = utf8[i];
        switch (c) {
        case '"':
            sink.put("\\\"");
            break;
        case '\\':
            sink.put("\\\\");
            break;
        case '\b':
            sink.put("\\b");
            break;
        case '\t':
            sink.put("\\t");
            break;
        case '\n':
            sink.put("\\n");
            break;
        case '\f':
            sink.put("\\f");
            break;
        case '\r':
            sink.put("\\r");
            break;
        default:
            if (c < 0x20) {
                sink.put("\\u00");
                sink.put(hex[c >> 4]);
                sink.put(hex[c & 15]);
            } else {
                sink.put(static_cast<char>(c));
            }
        }
    }
    sink.put('"');
}

// A sink that appends to a standard string.
struct StdStringSink {
    std::string& out;
    void put(char c) { out += c; }
    void put(const char* text) { out += text; }
};

// Writes the quoted form of a wide text of the given length. Units that no
// UTF-8 form can carry (above 0x10FFFF) become U+FFFD so that the text stays
// valid UTF-8; lone surrogates are dropped by the conversion.
void putQuoted(const wchar_t* text, int32_t length, JsonTextSink& sink) {
    XCWString wide;
    bool clean = true;
    for (int32_t i = 0; i < length && clean; ++i)
        clean = static_cast<uint32_t>(text[i]) <= 0x10FFFF;
    if (clean) {
        wide.attach(text);
        if (wide.length() != length)
            wide.assignChars(text, length);
    } else {
        wide.assignChars(text, length);
        for (int32_t i = 0; i < length; ++i) {
            if (static_cast<uint32_t>(text[i]) > 0x10FFFF)
                wide.at(static_cast<uint32_t>(i)) = 0xFFFD;
        }
    }
    XCString utf8;
    wideToUtf8(utf8, wide);

    putEscapedUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<size_t>(utf8.length()),
                   sink);
}

int32_t wideLength(const wchar_t* text) {
    return text ? static_cast<int32_t>(std::wcslen(text)) : 0;
}

} // namespace

JsonValue::JsonValue(int32_t kind, double number, const wchar_t* text)
    : m_kind(normalKind(kind)), m_int(0), m_double(0.0) {
    switch (m_kind) {
    case KindDouble:
        m_double = number;
        break;
    case KindInt:
        m_int = saturatedInt(number);
        break;
    case KindBool:
        m_int = number != 0.0 ? 1 : 0;
        break;
    case KindString:
        if (text)
            m_string.assign(text);
        break;
    default:
        break;
    }
}

JsonValue::JsonValue(const JsonValue& other) : m_kind(KindObject), m_int(0), m_double(0.0) {
    assign(other);
}

JsonValue& JsonValue::assign(const JsonValue& other) {
    if (&other == this)
        return *this;
    // Copy everything first: the source may lie inside this value's own
    // subtree, which is deleted only afterwards.
    ChildList copies;
    copies.reserve(other.m_children.size());
    try {
        for (const JsonValue* child : other.m_children)
            copies.push_back(new JsonValue(*child));
    } catch (...) {
        for (JsonValue* copy : copies)
            delete copy;
        throw;
    }
    XCWString text(other.m_string);
    XCWString name(other.m_name);
    const int32_t kind = other.m_kind;
    const int32_t intValue = other.m_int;
    const double doubleValue = other.m_double;

    clearChildren();
    m_children.swap(copies);
    m_kind = kind;
    m_int = intValue;
    m_double = doubleValue;
    m_string = text;
    m_name = name;
    return *this;
}

JsonValue::~JsonValue() {
    clearChildren();
}

void JsonValue::clearChildren() {
    ChildList old;
    old.swap(m_children);
    for (JsonValue* child : old)
        delete child;
}

void JsonValue::setKind(int32_t kind) {
    m_kind = normalKind(kind);
}

void JsonValue::setName(const wchar_t* name) {
    if (!name)
        unexpected();
    m_name.assign(name);
}

void JsonValue::setNameUtf8(const char* name) {
    if (!name)
        unexpected();
    XCString view;
    view.attach(name);
    utf8ToWide(m_name, view);
}

void JsonValue::appendChild(JsonValue* child) {
    if (!child || child == this)
        unexpected();
    m_children.push_back(child);
}

void JsonValue::removeChild(JsonValue* child) {
    for (ChildList::iterator it = m_children.begin(); it != m_children.end(); ++it) {
        if (*it == child) {
            m_children.erase(it);
            delete child;
            return;
        }
    }
}

JsonValue::ChildList JsonValue::copyChildren() const {
    return m_children;
}

JsonValue* JsonValue::appendNew(int32_t kind, double number, const wchar_t* text) {
    JsonValue* child = new JsonValue(kind, number, text);
    m_children.push_back(child);
    return child;
}

void JsonValue::setDouble(double value) {
    if (m_kind == KindArray)
        appendNew(KindDouble, value, nullptr);
    else if (m_kind == KindDouble)
        m_double = value;
}

void JsonValue::setInt(int32_t value) {
    if (m_kind == KindArray)
        appendNew(KindInt, value, nullptr);
    else if (m_kind == KindInt)
        m_int = value;
}

void JsonValue::setString(const wchar_t* text) {
    if (m_kind == KindArray)
        appendNew(KindString, 0.0, text);
    else if (m_kind == KindString)
        m_string.assign(text);
}

void JsonValue::setString(XCWString&& text) {
    if (m_kind == KindArray)
        appendNew(KindString, 0.0, nullptr)->m_string = std::move(text);
    else if (m_kind == KindString)
        m_string = std::move(text);
}

void JsonValue::setStringUtf8(const char* text) {
    if (m_kind != KindArray && m_kind != KindString)
        return;
    XCString view;
    view.attach(text ? text : "");
    XCWString wide;
    utf8ToWide(wide, view);
    if (m_kind == KindArray)
        appendNew(KindString, 0.0, nullptr)->m_string = wide;
    else
        m_string = wide;
}

void JsonValue::setStringGuid(const XCGuid& guid) {
    wchar_t text[256];
    setString(guid.toTextW(text, 256));
}

void JsonValue::setBool(int32_t value) {
    if (m_kind == KindArray)
        appendNew(KindBool, 0.0, nullptr)->m_int = value;
    else if (m_kind == KindBool)
        m_int = value;
}

void JsonValue::addNull() {
    if (m_kind == KindArray)
        appendNew(KindNull, 0.0, nullptr);
}

JsonValue* JsonValue::addContainer(int32_t kind, const wchar_t* name) {
    if (kind != KindObject && kind != KindArray)
        return nullptr;
    JsonValue* child = new JsonValue(kind);
    if (name)
        child->m_name.assign(name);
    m_children.push_back(child);
    return child;
}

JsonValue* JsonValue::addObjectUtf8(const char* name) {
    JsonValue* child = addContainer(KindObject);
    if (name)
        child->setNameUtf8(name);
    return child;
}

void JsonValue::setMemberDouble(const wchar_t* name, double value) {
    if (m_kind != KindObject)
        return;
    JsonValue* found = findByPath(name);
    if (!found)
        appendNew(KindDouble, value, nullptr)->setName(name);
    else if (found->m_kind == KindDouble)
        found->m_double = value;
}

void JsonValue::setMemberInt(const wchar_t* name, int32_t value) {
    if (m_kind != KindObject)
        return;
    JsonValue* found = findByPath(name);
    if (!found)
        appendNew(KindInt, value, nullptr)->setName(name);
    else if (found->m_kind == KindInt)
        found->m_int = value;
}

void JsonValue::setMemberString(const wchar_t* name, const wchar_t* text) {
    if (m_kind != KindObject)
        return;
    JsonValue* found = findByPath(name);
    if (!found)
        appendNew(KindString, 0.0, text)->setName(name);
    else if (found->m_kind == KindString)
        found->m_string.assign(text);
}

void JsonValue::setMemberGuid(const wchar_t* name, const XCGuid& guid) {
    wchar_t text[256];
    setMemberString(name, guid.toTextW(text, 256));
}

void JsonValue::setMemberBool(const wchar_t* name, int32_t value) {
    if (m_kind != KindObject)
        return;
    JsonValue* found = findByPath(name);
    if (!found) {
        JsonValue* member = appendNew(KindBool, 0.0, nullptr);
        member->m_int = value;
        member->setName(name);
    } else if (found->m_kind == KindBool) {
        found->m_int = value;
    }
}

void JsonValue::setMemberNull(const wchar_t* name) {
    if (m_kind != KindObject)
        return;
    JsonValue* found = findByPath(name);
    if (!found || found->m_kind != KindNull)
        appendNew(KindNull, 0.0, nullptr)->setName(name);
}

bool JsonValue::memberMatches(const wchar_t* sub, size_t subLength, const wchar_t* value,
                              size_t valueLength) const {
    const JsonValue* member = nullptr;
    for (const JsonValue* child : m_children) {
        if (static_cast<size_t>(child->m_name.length()) == subLength &&
            std::wmemcmp(child->m_name.data(), sub, subLength) == 0) {
            member = child;
            break;
        }
    }
    if (!member)
        return false;
    const std::wstring expected(value, valueLength);
    switch (member->m_kind) {
    case KindString:
        return std::wstring(member->m_string.data(), static_cast<size_t>(member->m_string.length())) ==
               expected;
    case KindInt: {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", member->m_int);
        return expected == text;
    }
    case KindBool:
        return expected == (member->m_int != 0 ? L"true" : L"false");
    case KindDouble: {
        // A double matches a value text that reads, as a whole, as the same
        // number.
        if (expected.empty())
            return false;
        wchar_t* end = nullptr;
        const double number = std::wcstod(expected.c_str(), &end);
        return *end == L'\0' && number == member->m_double;
    }
    default:
        return false;
    }
}

// Reads one step of a path at the cursor (leading "/" already skipped) and
// gives the first child that matches it, or null (also for a qualified step
// without its closing "?").
const JsonValue* JsonValue::findStep(const wchar_t*& p) const {
    const wchar_t* name = p;
    while (*p && *p != L'/' && *p != L'?')
        ++p;
    const size_t nameLength = static_cast<size_t>(p - name);
    bool qualified = false;
    const wchar_t* sub = nullptr;
    size_t subLength = 0;
    const wchar_t* value = L"";
    size_t valueLength = 0;
    if (*p == L'?') {
        qualified = true;
        sub = p + 1;
        const wchar_t* q = sub;
        while (*q && *q != L'=' && *q != L'?')
            ++q;
        const wchar_t* separator = *q == L'=' ? q : nullptr;
        if (separator) {
            q = separator + 1;
            while (*q && *q != L'?')
                ++q;
        }
        if (*q != L'?')
            return nullptr;
        const wchar_t* end = q;
        while (*end && *end != L'/')
            ++end;
        // The step ends before the next "/"; in a well-formed step its last
        // character is the closing "?", which belongs to neither sub nor value.
        if (separator) {
            subLength = static_cast<size_t>(separator - sub);
            value = separator + 1;
            valueLength = static_cast<size_t>((end - 1) - value);
        } else {
            subLength = static_cast<size_t>((end - 1) - sub);
        }
        p = end;
    }
    for (const JsonValue* child : m_children) {
        if (static_cast<size_t>(child->m_name.length()) != nameLength ||
            std::wmemcmp(child->m_name.data(), name, nameLength) != 0)
            continue;
        if (qualified && !child->memberMatches(sub, subLength, value, valueLength))
            continue;
        return child;
    }
    return nullptr;
}

const JsonValue* JsonValue::findByPath(const wchar_t* path) const {
    if (!path)
        unexpected();
    const JsonValue* current = this;
    const wchar_t* p = path;
    for (;;) {
        while (*p == L'/')
            ++p;
        if (*p == L'\0')
            return current;
        current = current->findStep(p);
        if (!current)
            return nullptr;
    }
}

JsonValue* JsonValue::findByPath(const wchar_t* path) {
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->findByPath(path));
}

JsonValue* JsonValue::findByPathFormat(const wchar_t* format, ...) {
    if (!format)
        unexpected();
    wchar_t path[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(path, 1024, format, args);
    va_end(args);
    if (n < 0)
        return nullptr;
    return findByPath(path);
}

void JsonValue::getMemberText(XCWString& out, const wchar_t* path, const wchar_t* defaultText) const {
    const JsonValue* found = findByPath(path);
    if (!found)
        out.assign(defaultText);
    else if (found->m_kind == KindString)
        out = found->m_string;
    else
        out.assign(L"");
}

int32_t JsonValue::getMemberInt(const wchar_t* path) const {
    const JsonValue* found = findByPath(path);
    if (!found)
        return INT32_MIN;
    return (found->m_kind == KindInt || found->m_kind == KindBool) ? found->m_int : 0;
}

double JsonValue::getMemberDouble(const wchar_t* path) const {
    const JsonValue* found = findByPath(path);
    if (!found)
        return DBL_MIN;
    return found->m_kind == KindDouble ? found->m_double : 0.0;
}

void JsonValue::writeValue(JsonTextSink& sink, NameMode mode) const {
    if (mode == NameAlways || (mode == NameIfAny && !m_name.isEmpty())) {
        putQuoted(m_name.data(), m_name.length(), sink);
        sink.put(": ");
    }
    char number[40];
    switch (m_kind) {
    case KindBool:
        sink.put(m_int != 0 ? "true" : "false");
        break;
    case KindInt:
        std::snprintf(number, sizeof number, "%d", m_int);
        sink.put(number);
        break;
    case KindDouble:
        if (std::isfinite(m_double)) {
            std::snprintf(number, sizeof number, "%.17g", m_double);
            sink.put(number);
        } else {
            sink.put("null");
        }
        break;
    case KindString:
        putQuoted(m_string.data(), m_string.length(), sink);
        break;
    case KindArray:
    case KindObject: {
        const bool object = m_kind == KindObject;
        sink.put(object ? '{' : '[');
        bool first = true;
        for (const JsonValue* child : m_children) {
            if (!first)
                sink.put(',');
            first = false;
            child->writeValue(sink, object ? NameAlways : NameNever);
        }
        sink.put(object ? '}' : ']');
        break;
    }
    default:
        sink.put("null");
        break;
    }
}

void JsonValue::writeTo(XCString& out) const {
    out.setGrowthPolicy(XCString::GrowthLarge);
    JsonTextSink sink(out);
    writeValue(sink, NameIfAny);
}

bool JsonValue::writeTo(std::FILE* stream) const {
    if (!stream)
        return false;
    XCString text;
    writeTo(text);
    return std::fwrite(text.data(), 1, static_cast<size_t>(text.length()), stream) ==
           static_cast<size_t>(text.length());
}

void JsonValue::writeToWide(XCWString& out) const {
    XCString text;
    writeTo(text);
    XCWString wide;
    utf8ToWide(wide, text);
    out.append(wide);
}

void JsonValue::appendQuoted(const wchar_t* text, XCString& out) {
    JsonTextSink sink(out);
    putQuoted(text ? text : L"", wideLength(text), sink);
}

void JsonValue::appendQuotedUtf8(const char* text, XCString& out) {
    // Decoded first, so that ill-formed bytes never reach the JSON text.
    XCString view;
    view.attach(text ? text : "");
    XCWString wide;
    utf8ToWide(wide, view);
    JsonTextSink sink(out);
    putQuoted(wide.data(), wide.length(), sink);
}

void JsonValue::appendQuotedWellFormed(const char* utf8, size_t length, std::string& out) {
    StdStringSink sink{out};
    putEscapedUtf8(reinterpret_cast<const unsigned char*>(utf8), length, sink);
}

void JsonValue::appendQuotedWide(const wchar_t* text, XCWString& out) {
    XCString quoted;
    appendQuoted(text, quoted);
    XCWString wide;
    utf8ToWide(wide, quoted);
    out.append(wide);
}

JsonValue* jsonObject() {
    return new JsonValue(JsonValue::KindObject);
}
JsonValue* jsonArray() {
    return new JsonValue(JsonValue::KindArray);
}
JsonValue* jsonDouble(double value) {
    return new JsonValue(JsonValue::KindDouble, value);
}
JsonValue* jsonInt(int32_t value) {
    return new JsonValue(JsonValue::KindInt, value);
}
JsonValue* jsonString(const wchar_t* text) {
    return new JsonValue(JsonValue::KindString, 0.0, text);
}
JsonValue* jsonBool(int32_t value) {
    JsonValue* v = new JsonValue(JsonValue::KindBool);
    v->setBool(value);
    return v;
}
JsonValue* jsonFalse() {
    return jsonBool(0);
}
JsonValue* jsonTrue() {
    return jsonBool(1);
}
JsonValue* jsonNull() {
    return new JsonValue(JsonValue::KindNull);
}

namespace {

// Names a new value; the value is deleted when the name is refused.
JsonValue* named(JsonValue* value, const wchar_t* name) {
    try {
        value->setName(name);
    } catch (...) {
        delete value;
        throw;
    }
    return value;
}

} // namespace

JsonValue* jsonObject(const wchar_t* name) {
    return named(jsonObject(), name);
}
JsonValue* jsonArray(const wchar_t* name) {
    return named(jsonArray(), name);
}
JsonValue* jsonDouble(const wchar_t* name, double value) {
    return named(jsonDouble(value), name);
}
JsonValue* jsonInt(const wchar_t* name, int32_t value) {
    return named(jsonInt(value), name);
}
JsonValue* jsonString(const wchar_t* name, const wchar_t* text) {
    return named(jsonString(text), name);
}
JsonValue* jsonBool(const wchar_t* name, int32_t value) {
    return named(jsonBool(value), name);
}
JsonValue* jsonFalse(const wchar_t* name) {
    return named(jsonFalse(), name);
}
JsonValue* jsonTrue(const wchar_t* name) {
    return named(jsonTrue(), name);
}
JsonValue* jsonNull(const wchar_t* name) {
    return named(jsonNull(), name);
}
