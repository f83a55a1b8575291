#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The one string type of the system, over a unit type T:
//   XCWString: wchar_t units, one UTF-32 code point each (almost all text);
//   XCString:  char units, used at the boundaries, as a rule UTF-8.
//
// A string is a buffer pointer, a flags word and a length. The text is
// always followed by a zero unit. Empty strings share a static empty text and
// allocate nothing; a string that does not own its buffer (the shared empty
// text or an attached caller's text) copies it before its first change. A
// per-string growth policy reserves spare room at each allocation so that
// repeated appends rarely reallocate.
//
// Flags word: bit 0x10 marks a buffer the string does not own; bits 0x20 and
// 0x01 choose the growth policy; bits 8 to 31 count the spare units left
// after the terminator.
template <typename T> class XCStringT {
public:
    // The unit type of the other form: char for the wide string and wchar_t
    // for the narrow one.
    typedef typename std::conditional<std::is_same<T, char>::value, wchar_t, char>::type OtherUnit;

    enum GrowthPolicy : uint32_t {
        GrowthNone = 0x00,  // no spare room
        GrowthSmall = 0x20, // 255 spare units at each allocation
        GrowthLarge = 0x21  // 65535 spare units at each allocation
    };

    enum : uint32_t { FlagNotOwned = 0x10, PolicyMask = 0x21 };

    explicit XCStringT(GrowthPolicy policy = GrowthNone);
    // An owned copy of the text; a null or empty text gives the empty text
    // that a new string shares (no block of its own).
    XCStringT(const T* text);
    // With copy true as `assign`, with copy false as `attach`.
    XCStringT(const T* text, bool copy);
    // Widening (char to wchar_t, bytes sign-extended) or narrowing (wchar_t
    // to char, low 8 bits kept). A null or empty text gives the empty string.
    explicit XCStringT(const OtherUnit* text);
    // An owned copy of the source's units; the copy's growth policy is none.
    XCStringT(const XCStringT& other);
    XCStringT(XCStringT&& other) noexcept;
    ~XCStringT();

    // Copies the text; the old buffer is released only afterwards, so the
    // text may lie inside this string's own buffer. Null gives empty.
    XCStringT& assign(const T* text);
    XCStringT& operator=(const T* text) { return assign(text); }
    XCStringT& assignCString(const T* text) { return assign(text); }
    // Copies exactly n units from p (zero units included); zero units give
    // the shared empty text.
    XCStringT& assignChars(const T* p, int32_t n);
    // Replaces the text by n units for the caller to write at once, in the
    // one buffer returned (its terminator set, the units not yet), with the
    // spare room of the growth policy: a conversion that knows the length
    // of its result allocates it once, at its size. n of 0 or less gives
    // the shared empty text and null.
    T* assignUnwritten(int32_t n);
    // Keeps this string's growth policy; self-assignment keeps the text.
    XCStringT& operator=(const XCStringT& other);
    XCStringT& operator=(XCStringT&& other) noexcept;
    // Points at the caller's text without copying; the caller keeps it alive
    // and unchanged while the string points at it.
    XCStringT& attach(const T* text);

    // The converted text of the other form; a null or empty source leaves
    // this string exactly as it was.
    XCStringT& assignFromNarrow(const OtherUnit* text);
    XCStringT& assignFromXCString(const XCStringT<OtherUnit>& source);
    // The converted text of the other form; an empty source empties this
    // string.
    XCStringT& assignFromWide(const XCStringT<OtherUnit>& source);
    XCStringT& operator=(const OtherUnit* text);

    // The base64 text (standard alphabet, "=" padding, no line breaks) of
    // count bytes; no bytes give the empty text.
    XCStringT& assignBase64(const void* bytes, int32_t count);

    XCStringT& append(const XCStringT& other);
    XCStringT& operator+=(const XCStringT& other) { return append(other); }
    XCStringT& appendChars(const T* text);
    XCStringT& operator+=(const T* text) { return appendChars(text); }
    XCStringT& appendChar(T unit);

    // The units of src from start, count of them, clipped to its end; empty
    // when start is at or past the end. src may be this string.
    XCStringT& assignSubstring(const XCStringT& src, int32_t start, int32_t count);
    XCStringT& assignLeft(const XCStringT& src, int32_t n);
    XCStringT& assignRight(const XCStringT& src, int32_t n);
    XCStringT& assignTail(const XCStringT& src, int32_t start);

    int32_t length() const { return m_length; }
    const T* data() const { return m_data; }
    bool isEmpty() const { return m_length == 0; }
    uint32_t flags() const { return m_flags; }
    uint32_t spareCount() const { return m_flags >> 8; }
    bool ownsBuffer() const { return (m_flags & FlagNotOwned) == 0; }
    GrowthPolicy growthPolicy() const;

    // C-string comparison of the text with the argument, case included.
    bool equals(const T* text) const;
    bool endsWith(const T* suffix) const;
    // Index of the last unit equal to c, or -1.
    int32_t reverseFind(T c) const;
    // Index of the first occurrence of text at or after start, or -1. An
    // empty or null text is never found, nor is anything from a start
    // outside 0..length.
    int32_t find(const T* text, int32_t start = 0) const;
    // Unit i for i from 0 to length (the terminator); otherwise throws
    // StdRuntimeException "Index out of bounds!". The writable form first
    // makes a not-owned string private, so a write never reaches the shared
    // empty text or a caller's text.
    T& at(uint32_t i);
    const T& at(uint32_t i) const;
    T charAt(uint32_t i) const { return at(i); }

    void setGrowthPolicy(GrowthPolicy policy);
    void ensureGrowthPolicy(GrowthPolicy policy);
    // Drops the growth policy and moves the text into an exact buffer.
    XCStringT& compact();

private:
    uint32_t policySpare() const;
    T* allocBuffer(size_t n, uint32_t& spare) const;
    void installBuffer(T* buffer, uint32_t spare);
    void release();
    void makePrivate();
    void appendUnits(const T* p, int32_t k);
    void setShared();
    void convertFrom(const OtherUnit* text);

    T* m_data;
    uint32_t m_flags;
    int32_t m_length;
};

typedef XCStringT<wchar_t> XCWString;
typedef XCStringT<char> XCString;

// A copy of a (growth policy none) with b appended.
XCWString concat(const XCWString& a, const XCWString& b);
XCWString concat(const XCWString& a, const wchar_t* b);
XCWString operator+(const XCWString& a, const XCWString& b);
XCWString operator+(const XCWString& a, const wchar_t* b);
XCString operator+(const XCString& a, const XCString& b);
XCString operator+(const XCString& a, const char* b);

// The assignment operator as a free operation.
XCWString& copyText(const XCWString& source, XCWString& destination);

// Equality of length and every unit; ordering unit by unit, as std::basic_string.
template <typename T> bool operator==(const XCStringT<T>& a, const XCStringT<T>& b);
template <typename T> bool operator!=(const XCStringT<T>& a, const XCStringT<T>& b) {
    return !(a == b);
}
template <typename T> bool operator<(const XCStringT<T>& a, const XCStringT<T>& b);
