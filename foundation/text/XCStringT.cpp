#include "foundation/text/XCStringT.h"

#include "foundation/codec/Base64.h"
#include "foundation/sys/StdRuntimeException.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

// The shared empty texts: zero-filled, never written, never freed.
const char g_emptyNarrow[1] = {0};
const wchar_t g_emptyWide[1] = {0};

inline char* emptyText(char*) {
    return const_cast<char*>(g_emptyNarrow);
}
inline wchar_t* emptyText(wchar_t*) {
    return const_cast<wchar_t*>(g_emptyWide);
}

template <typename T> int32_t textLength(const T* text) {
    if (!text)
        return 0;
    const size_t n = std::char_traits<T>::length(text);
    if (n > static_cast<size_t>(INT32_MAX - 1))
        throw std::bad_alloc();
    return static_cast<int32_t>(n);
}

// Widening sign-extends each byte (0xE9 gives -23); narrowing keeps the low
// eight bits, so a narrow text survives a round trip unchanged.
inline wchar_t convertUnit(char c) {
    return static_cast<wchar_t>(static_cast<signed char>(c));
}
inline char convertUnit(wchar_t w) {
    return static_cast<char>(static_cast<uint32_t>(w) & 0xFFu);
}

const uint32_t kLowByte = 0xFFu;

} // namespace

template <typename T>
XCStringT<T>::XCStringT(GrowthPolicy policy)
    : m_data(emptyText(static_cast<T*>(nullptr))), m_flags(FlagNotOwned | (policy & PolicyMask)),
      m_length(0) {}

template <typename T> XCStringT<T>::XCStringT(const T* text) : XCStringT(GrowthNone) {
    // An owned copy; a null or empty text shares the empty buffer.
    assignChars(text ? text : emptyText(static_cast<T*>(nullptr)), textLength(text));
}

template <typename T> XCStringT<T>::XCStringT(const T* text, bool copy) : XCStringT(GrowthNone) {
    if (copy)
        assign(text);
    else
        attach(text);
}

template <typename T> XCStringT<T>::XCStringT(const OtherUnit* text) : XCStringT(GrowthNone) {
    if (text && text[0])
        convertFrom(text);
}

template <typename T> XCStringT<T>::XCStringT(const XCStringT& other) : XCStringT(GrowthNone) {
    if (other.m_length > 0)
        assignChars(other.m_data, other.m_length);
}

template <typename T>
XCStringT<T>::XCStringT(XCStringT&& other) noexcept
    : m_data(other.m_data), m_flags(other.m_flags), m_length(other.m_length) {
    other.m_data = emptyText(static_cast<T*>(nullptr));
    other.m_flags = FlagNotOwned | (other.m_flags & PolicyMask);
    other.m_length = 0;
}

template <typename T> XCStringT<T>::~XCStringT() {
    release();
}

template <typename T> typename XCStringT<T>::GrowthPolicy XCStringT<T>::growthPolicy() const {
    if (!(m_flags & 0x20))
        return GrowthNone;
    return (m_flags & 0x01) ? GrowthLarge : GrowthSmall;
}

template <typename T> uint32_t XCStringT<T>::policySpare() const {
    switch (growthPolicy()) {
    case GrowthSmall:
        return 255;
    case GrowthLarge:
        return 65535;
    default:
        return 0;
    }
}

// Allocates n units (n counting the terminator) plus the policy's spare room;
// the string itself is not touched until the buffer is installed.
template <typename T> T* XCStringT<T>::allocBuffer(size_t n, uint32_t& spare) const {
    spare = policySpare();
    return new T[n + spare];
}

template <typename T> void XCStringT<T>::release() {
    if (m_flags & FlagNotOwned)
        m_flags &= ~static_cast<uint32_t>(FlagNotOwned);
    else
        delete[] m_data;
}

// Installs a complete new owned buffer: the old one is released only now, so
// a failed allocation before this point leaves the string as it was.
template <typename T> void XCStringT<T>::installBuffer(T* buffer, uint32_t spare) {
    release();
    m_data = buffer;
    m_flags = ((m_flags & kLowByte) & ~static_cast<uint32_t>(FlagNotOwned)) | (spare << 8);
}

template <typename T> void XCStringT<T>::setShared() {
    release();
    m_data = emptyText(static_cast<T*>(nullptr));
    m_flags = FlagNotOwned | (m_flags & PolicyMask);
    m_length = 0;
}

template <typename T> XCStringT<T>& XCStringT<T>::assignChars(const T* p, int32_t n) {
    if (n < 0 || !p)
        n = 0;
    // An empty text shares the one empty buffer, as a new string does: the
    // many empty fields of a large table cost no block each.
    if (n == 0) {
        setShared();
        return *this;
    }
    uint32_t spare;
    T* buffer = allocBuffer(static_cast<size_t>(n) + 1, spare);
    if (n > 0)
        std::memcpy(buffer, p, static_cast<size_t>(n) * sizeof(T));
    buffer[n] = 0;
    installBuffer(buffer, spare);
    m_length = n;
    return *this;
}

template <typename T> T* XCStringT<T>::assignUnwritten(int32_t n) {
    if (n <= 0) {
        setShared();
        return nullptr;
    }
    uint32_t spare;
    T* buffer = allocBuffer(static_cast<size_t>(n) + 1, spare);
    buffer[n] = 0;
    installBuffer(buffer, spare);
    m_length = n;
    return buffer;
}

template <typename T> XCStringT<T>& XCStringT<T>::assign(const T* text) {
    if (!text) {
        setShared();
        return *this;
    }
    return assignChars(text, textLength(text));
}

template <typename T> XCStringT<T>& XCStringT<T>::operator=(const XCStringT& other) {
    return assignChars(other.m_data, other.m_length);
}

template <typename T> XCStringT<T>& XCStringT<T>::operator=(XCStringT&& other) noexcept {
    if (this != &other) {
        release();
        m_data = other.m_data;
        m_flags = other.m_flags;
        m_length = other.m_length;
        other.m_data = emptyText(static_cast<T*>(nullptr));
        other.m_flags = FlagNotOwned | (other.m_flags & PolicyMask);
        other.m_length = 0;
    }
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::attach(const T* text) {
    const int32_t n = textLength(text);
    release();
    m_data = text ? const_cast<T*>(text) : emptyText(static_cast<T*>(nullptr));
    m_flags = FlagNotOwned;
    m_length = n;
    return *this;
}

template <typename T> void XCStringT<T>::convertFrom(const OtherUnit* text) {
    const int32_t n = textLength(text);
    uint32_t spare;
    T* buffer = allocBuffer(static_cast<size_t>(n) + 1, spare);
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = convertUnit(text[i]);
    buffer[n] = 0;
    installBuffer(buffer, spare);
    m_length = n;
}

template <typename T> XCStringT<T>& XCStringT<T>::assignFromNarrow(const OtherUnit* text) {
    if (text && text[0])
        convertFrom(text);
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::assignFromXCString(const XCStringT<OtherUnit>& source) {
    return assignFromNarrow(source.data());
}

template <typename T> XCStringT<T>& XCStringT<T>::assignFromWide(const XCStringT<OtherUnit>& source) {
    if (source.data()[0] == 0)
        setShared();
    else
        convertFrom(source.data());
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::operator=(const OtherUnit* text) {
    if (!text || !text[0])
        setShared();
    else
        convertFrom(text);
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::assignBase64(const void* bytes, int32_t count) {
    if (!bytes || count <= 0)
        return assignChars(nullptr, 0);
    if (count > (INT32_MAX / 4 - 1) * 3)
        throw std::bad_alloc();
    const int32_t n = base64EncodedLength(count);
    std::vector<char> text(static_cast<size_t>(n));
    base64Encode(bytes, count, text.data());
    const uint32_t spare = policySpare();
    T* buffer = new T[static_cast<size_t>(n) + 1 + spare];
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = static_cast<T>(text[static_cast<size_t>(i)]);
    buffer[n] = 0;
    installBuffer(buffer, spare);
    m_length = n;
    return *this;
}

template <typename T> void XCStringT<T>::makePrivate() {
    if (!(m_flags & FlagNotOwned))
        return;
    uint32_t spare;
    T* buffer = allocBuffer(static_cast<size_t>(m_length) + 1, spare);
    std::memcpy(buffer, m_data, (static_cast<size_t>(m_length) + 1) * sizeof(T));
    installBuffer(buffer, spare);
}

// Appends k units from p; p may point into this string's own buffer.
template <typename T> void XCStringT<T>::appendUnits(const T* p, int32_t k) {
    if (k <= 0)
        return;
    if (m_length > INT32_MAX - 1 - k)
        throw std::bad_alloc();
    // A not-owned buffer is never freed, so p stays valid even when it
    // points into the text being made private.
    makePrivate();
    if (static_cast<uint32_t>(k) <= spareCount()) {
        // In place: the new units land after the text, never over the source.
        std::memmove(m_data + m_length, p, static_cast<size_t>(k) * sizeof(T));
        m_length += k;
        m_data[m_length] = 0;
        m_flags = (m_flags & kLowByte) | ((spareCount() - static_cast<uint32_t>(k)) << 8);
        return;
    }
    const size_t total = static_cast<size_t>(m_length) + static_cast<size_t>(k);
    uint32_t spare;
    T* buffer = allocBuffer(total + 1, spare);
    std::memcpy(buffer, m_data, static_cast<size_t>(m_length) * sizeof(T));
    std::memcpy(buffer + m_length, p, static_cast<size_t>(k) * sizeof(T));
    buffer[total] = 0;
    installBuffer(buffer, spare);
    m_length = static_cast<int32_t>(total);
}

template <typename T> XCStringT<T>& XCStringT<T>::append(const XCStringT& other) {
    appendUnits(other.m_data, other.m_length);
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::appendChars(const T* text) {
    if (text) {
        XCStringT view;
        view.attach(text);
        append(view);
    }
    return *this;
}

template <typename T> XCStringT<T>& XCStringT<T>::appendChar(T unit) {
    appendUnits(&unit, 1);
    return *this;
}

template <typename T>
XCStringT<T>& XCStringT<T>::assignSubstring(const XCStringT& src, int32_t start, int32_t count) {
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start >= src.m_length)
        return assignChars(src.m_data, 0);
    if (count > src.m_length - start)
        count = src.m_length - start;
    return assignChars(src.m_data + start, count);
}

template <typename T> XCStringT<T>& XCStringT<T>::assignLeft(const XCStringT& src, int32_t n) {
    return assignSubstring(src, 0, n);
}

template <typename T> XCStringT<T>& XCStringT<T>::assignRight(const XCStringT& src, int32_t n) {
    if (n < 0)
        n = 0;
    if (n > src.m_length)
        n = src.m_length;
    return assignSubstring(src, src.m_length - n, n);
}

template <typename T> XCStringT<T>& XCStringT<T>::assignTail(const XCStringT& src, int32_t start) {
    if (start < 0)
        start = 0;
    return assignSubstring(src, start, start < src.m_length ? src.m_length - start : 0);
}

template <typename T> bool XCStringT<T>::equals(const T* text) const {
    const T* a = m_data;
    if (!text)
        return a[0] == 0;
    while (*a && *a == *text) {
        ++a;
        ++text;
    }
    return *a == *text;
}

template <typename T> bool XCStringT<T>::endsWith(const T* suffix) const {
    const int32_t n = textLength(suffix);
    if (n > m_length)
        return false;
    return n == 0 || std::char_traits<T>::compare(m_data + m_length - n, suffix, static_cast<size_t>(n)) == 0;
}

template <typename T> int32_t XCStringT<T>::reverseFind(T c) const {
    for (int32_t i = m_length - 1; i >= 0; --i)
        if (m_data[i] == c)
            return i;
    return -1;
}

template <typename T> int32_t XCStringT<T>::find(const T* text, int32_t start) const {
    const int32_t k = textLength(text);
    if (k == 0 || start < 0 || start > m_length)
        return -1;
    for (int32_t i = start; i + k <= m_length; ++i)
        if (std::char_traits<T>::compare(m_data + i, text, static_cast<size_t>(k)) == 0)
            return i;
    return -1;
}

template <typename T> T& XCStringT<T>::at(uint32_t i) {
    if (i > static_cast<uint32_t>(m_length))
        throw StdRuntimeException("Index out of bounds!");
    makePrivate();
    return m_data[i];
}

template <typename T> const T& XCStringT<T>::at(uint32_t i) const {
    if (i > static_cast<uint32_t>(m_length))
        throw StdRuntimeException("Index out of bounds!");
    return m_data[i];
}

template <typename T> void XCStringT<T>::setGrowthPolicy(GrowthPolicy policy) {
    m_flags = (m_flags & ~static_cast<uint32_t>(PolicyMask)) | (policy & PolicyMask);
}

template <typename T> void XCStringT<T>::ensureGrowthPolicy(GrowthPolicy policy) {
    if (growthPolicy() == GrowthNone)
        setGrowthPolicy(policy);
}

template <typename T> XCStringT<T>& XCStringT<T>::compact() {
    if (growthPolicy() == GrowthNone)
        return *this;
    m_flags &= ~static_cast<uint32_t>(PolicyMask);
    if (spareCount() > 0) {
        T* buffer = new T[static_cast<size_t>(m_length) + 1];
        std::memcpy(buffer, m_data, (static_cast<size_t>(m_length) + 1) * sizeof(T));
        installBuffer(buffer, 0);
    }
    return *this;
}

template <typename T> bool operator==(const XCStringT<T>& a, const XCStringT<T>& b) {
    return a.length() == b.length() &&
           std::char_traits<T>::compare(a.data(), b.data(), static_cast<size_t>(a.length())) == 0;
}

template <typename T> bool operator<(const XCStringT<T>& a, const XCStringT<T>& b) {
    const int32_t n = a.length() < b.length() ? a.length() : b.length();
    const int c = std::char_traits<T>::compare(a.data(), b.data(), static_cast<size_t>(n));
    return c < 0 || (c == 0 && a.length() < b.length());
}

template class XCStringT<wchar_t>;
template class XCStringT<char>;
template bool operator==(const XCStringT<wchar_t>&, const XCStringT<wchar_t>&);
template bool operator==(const XCStringT<char>&, const XCStringT<char>&);
template bool operator<(const XCStringT<wchar_t>&, const XCStringT<wchar_t>&);
template bool operator<(const XCStringT<char>&, const XCStringT<char>&);

XCWString concat(const XCWString& a, const XCWString& b) {
    XCWString result(a);
    result.append(b);
    return result;
}

XCWString concat(const XCWString& a, const wchar_t* b) {
    XCWString result(a);
    result.appendChars(b);
    return result;
}

XCWString operator+(const XCWString& a, const XCWString& b) {
    return concat(a, b);
}
XCWString operator+(const XCWString& a, const wchar_t* b) {
    return concat(a, b);
}

XCString operator+(const XCString& a, const XCString& b) {
    XCString result(a);
    result.append(b);
    return result;
}

XCString operator+(const XCString& a, const char* b) {
    XCString result(a);
    result.appendChars(b);
    return result;
}

XCWString& copyText(const XCWString& source, XCWString& destination) {
    destination = source;
    return destination;
}
