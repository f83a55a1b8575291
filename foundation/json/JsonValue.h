#pragma once

#include "foundation/text/XCStringT.h"

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class JsonTextSink;
class XCGuid;

// One value of a JSON tree: a boolean, null, a 32-bit integer, a double, a
// string, an array or an object. Every field exists whatever the kind; the
// kind alone decides how the value is written.
//
// A value owns its children (the elements of an array or the members of an
// object, in insertion order); deleting a value deletes its subtree. Member
// names need not be unique: lookups find the first.
class JsonValue {
public:
    enum Kind : int32_t {
        KindBool = 0,
        KindNull = 1,
        KindInt = 2,
        KindDouble = 3,
        KindString = 4,
        KindArray = 5,
        KindObject = 6
    };

    typedef std::vector<JsonValue*> ChildList;
    typedef ChildList::const_iterator ChildIterator;

    // Kind 3 stores the number, kind 2 the number truncated toward zero
    // (saturated at the 32-bit bounds, not-a-number as 0), kind 0 stores 1
    // when the number is not 0; kind 4 copies the text when it is not null.
    // A kind outside 0 to 6 becomes an object.
    explicit JsonValue(int32_t kind, double number = 0.0, const wchar_t* text = nullptr);
    // Deep copies.
    JsonValue(const JsonValue& other);
    JsonValue& assign(const JsonValue& other);
    JsonValue& operator=(const JsonValue& other) { return assign(other); }
    ~JsonValue();

    // Deletes every child.
    void clearChildren();

    int32_t getKind() const { return m_kind; }
    // Changes the kind only; a kind outside 0 to 6 becomes an object.
    void setKind(int32_t kind);

    // The raw fields (the int also holds a boolean).
    int32_t getInt() const { return m_int; }
    double getDouble() const { return m_double; }
    const XCWString& getString() const { return m_string; }
    const XCWString& getName() const { return m_name; }

    // A null name throws StdRuntimeException "Unexpected situation!".
    void setName(const wchar_t* name);
    void setNameUtf8(const char* name);

    ChildIterator childrenBegin() const { return m_children.begin(); }
    ChildIterator childrenEnd() const { return m_children.end(); }
    int32_t childCount() const { return static_cast<int32_t>(m_children.size()); }

    // Takes ownership of the value; null (or the value itself) throws
    // StdRuntimeException "Unexpected situation!".
    void appendChild(JsonValue* child);
    // Unlinks and deletes the value when it is a direct child; otherwise
    // does nothing.
    void removeChild(JsonValue* child);
    // A new list holding the same child pointers; this value keeps them.
    ChildList copyChildren() const;

    // Typed sets: on an array they append a new unnamed element of the type;
    // on a value of the same type they replace its value; otherwise nothing.
    void setDouble(double value);
    void setInt(int32_t value);
    void setString(const wchar_t* text);
    // The same, taking the text over instead of copying it.
    void setString(XCWString&& text);
    void setStringUtf8(const char* text);
    // The GUID's upper-case text form.
    void setStringGuid(const XCGuid& guid);
    void setBool(int32_t value);
    // On an array appends a null element; otherwise nothing.
    void addNull();

    // Appends a new empty object (kind 6) or array (kind 5), named when a
    // name is given, whatever this value's kind, and returns it. Any other
    // kind gives null and changes nothing.
    JsonValue* addContainer(int32_t kind, const wchar_t* name = nullptr);
    JsonValue* addObjectUtf8(const char* name);

    // On an object only: the member found by `findByPath` is replaced when
    // it has the setter's type; a missing member is appended.
    void setMemberDouble(const wchar_t* name, double value);
    void setMemberInt(const wchar_t* name, int32_t value);
    void setMemberString(const wchar_t* name, const wchar_t* text);
    void setMemberGuid(const wchar_t* name, const XCGuid& guid);
    void setMemberBool(const wchar_t* name, int32_t value);
    // Appends a null member unless the member found is already null.
    void setMemberNull(const wchar_t* name);

    // The value at a path of steps separated by "/": plain steps name a
    // member, qualified steps name?sub=value? (or name?sub?) take the first
    // child of that name whose direct member sub has the value in text form.
    // An empty path gives this value. A null path throws
    // StdRuntimeException "Unexpected situation!".
    JsonValue* findByPath(const wchar_t* path);
    const JsonValue* findByPath(const wchar_t* path) const;
    // The path formatted with vswprintf into 1024 wide characters; a path
    // that does not fit gives null.
    JsonValue* findByPathFormat(const wchar_t* format, ...);

    // The string at the path (empty when the value there is no string), or
    // the default (null reads as empty) when nothing is there.
    void getMemberText(XCWString& out, const wchar_t* path, const wchar_t* defaultText) const;
    // The int at the path (booleans give their int, other kinds 0), or
    // INT32_MIN when nothing is there.
    int32_t getMemberInt(const wchar_t* path) const;
    // The double at the path (other kinds give 0), or DBL_MIN when nothing
    // is there.
    double getMemberDouble(const wchar_t* path) const;

    // Compact JSON text of this value: its name and ": " in front when it
    // has one, then the value. Inside objects every member is written with
    // its name, inside arrays elements never are. Control characters are
    // escaped and not-a-number and infinities are written as null, so the
    // text is always JSON.
    void writeTo(XCString& out) const;
    // The same text to a stream; false when a write fails.
    bool writeTo(std::FILE* stream) const;
    // The same text as wide characters.
    void writeToWide(XCWString& out) const;

    // Append the quoted and escaped form of the text; null gives "".
    static void appendQuoted(const wchar_t* text, XCString& out);
    static void appendQuotedUtf8(const char* text, XCString& out);
    // Bytes known to be well-formed UTF-8 without a zero (ASCII, say),
    // quoted as every string is, onto a standard string.
    static void appendQuotedWellFormed(const char* utf8, size_t length, std::string& out);
    static void appendQuotedWide(const wchar_t* text, XCWString& out);

private:
    JsonValue* appendNew(int32_t kind, double number, const wchar_t* text);
    bool memberMatches(const wchar_t* sub, size_t subLength, const wchar_t* value, size_t valueLength) const;
    const JsonValue* findStep(const wchar_t*& cursor) const;
    enum NameMode { NameIfAny, NameAlways, NameNever };
    void writeValue(JsonTextSink& sink, NameMode mode) const;

    int32_t m_kind;
    int32_t m_int;
    double m_double;
    XCWString m_string;
    XCWString m_name;
    ChildList m_children;
};

// New unattached values; the named forms set the name with setName.
JsonValue* jsonObject();
JsonValue* jsonObject(const wchar_t* name);
JsonValue* jsonArray();
JsonValue* jsonArray(const wchar_t* name);
JsonValue* jsonDouble(double value);
JsonValue* jsonDouble(const wchar_t* name, double value);
JsonValue* jsonInt(int32_t value);
JsonValue* jsonInt(const wchar_t* name, int32_t value);
JsonValue* jsonString(const wchar_t* text);
JsonValue* jsonString(const wchar_t* name, const wchar_t* text);
JsonValue* jsonBool(int32_t value);
JsonValue* jsonBool(const wchar_t* name, int32_t value);
JsonValue* jsonFalse();
JsonValue* jsonFalse(const wchar_t* name);
JsonValue* jsonTrue();
JsonValue* jsonTrue(const wchar_t* name);
JsonValue* jsonNull();
JsonValue* jsonNull(const wchar_t* name);
