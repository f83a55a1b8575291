/*
 * Converts between bytes and base64 text. Encoding turns three bytes at a time into four
 * characters. Decoding has two forms over the shared helpers readGroup and writeGroup:
 * decodeUnbounded trusts the caller to have sized the output with decodedLength, while
 * base64Decode checks its buffer before each group and ends the result with a zero byte. The
 * helpers are templates, so narrow and wide text follow the same path.
 */
#include "foundation/codec/Base64.h"

#include <cstring>
#include <cwchar>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int valueOf(uint32_t c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

uint32_t unitOf(char c) {
    // Going through unsigned char turns bytes from 0x80 up into 128 to 255, which valueOf rejects,
    // instead of negative numbers.
    return static_cast<unsigned char>(c);
}
uint32_t unitOf(wchar_t c) {
    return static_cast<uint32_t>(c);
}

template <typename C> int32_t decodedLength(const C* text, int32_t length) {
    if (!text)
        return 0;
    // The product 3 * n is taken in 64 bits because it can exceed the int32_t range while the
    // quotient still fits. "TWE=" has n = 3 after the padding is dropped, which gives 9 / 4 = 2
    // bytes.
    int64_t n = length;
    if (n < 0) {
        n = 0;
        while (text[n])
            ++n;
    }
    while (n > 0 && text[n - 1] == C('='))
        --n;
    return static_cast<int32_t>(3 * n / 4);
}

// Reads the next group of up to four characters from text[i]. Returns the
// number of characters read (0 at "=" or the end), or -1 at a character
// outside the alphabet.
template <typename C> int readGroup(const C* text, size_t& i, int values[4]) {
    // At a bad character i stays on that character and the rest of values is left unset, so the
    // caller must not use the group. After a short group the unread values are zero, which lets
    // writeGroup combine four values without a special case.
    int k = 0;
    while (k < 4 && text[i] && text[i] != C('=')) {
        const int v = valueOf(unitOf(text[i]));
        if (v < 0)
            return -1;
        values[k++] = v;
        ++i;
    }
    for (int j = k; j < 4; ++j)
        values[j] = 0;
    return k;
}

void writeGroup(unsigned char* out, const int values[4], int bytes) {
    // Four 6-bit values make 24 bits, and bytes (1 to 3) says how many to store from the top.
    // "TWE=" gives 19, 22, 4, 0, so bits is 0x4D6100 and two bytes come out as 0x4D 0x61, "Ma".
    const uint32_t bits = (static_cast<uint32_t>(values[0]) << 18) |
                          (static_cast<uint32_t>(values[1]) << 12) | (static_cast<uint32_t>(values[2]) << 6) |
                          static_cast<uint32_t>(values[3]);
    for (int b = 0; b < bytes; ++b)
        out[b] = static_cast<unsigned char>(bits >> (16 - 8 * b));
}

template <typename C> bool decodeUnbounded(void* out, const C* text) {
    if (!text)
        return true;
    unsigned char* p = static_cast<unsigned char*>(out);
    size_t i = 0;
    for (;;) {
        int values[4];
        const int k = readGroup(text, i, values);
        if (k < 0)
            return false;
        // k characters carry k - 1 whole bytes. A lone character holds six bits, less than a byte,
        // and writes nothing.
        if (k >= 2) {
            writeGroup(p, values, k - 1);
            p += k - 1;
        }
        if (k < 4)
            return true;
    }
}

} // namespace

int32_t base64EncodedLength(int32_t count) {
    if (count <= 0)
        return 0;
    // Rounds up to whole groups of three: 4 bytes give 6 / 3 = 2 groups, 8 characters.
    return static_cast<int32_t>((static_cast<int64_t>(count) + 2) / 3 * 4);
}

void base64Encode(const void* bytes, int32_t count, char* out) {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (int32_t i = 0; i < count; i += 3) {
        const int32_t left = count - i;
        // Bytes past the end count as zero bits, and "=" stands where a character would hold
        // nothing but such bits. The single byte 0x41 gives "QQ==".
        const uint32_t bits = (static_cast<uint32_t>(in[i]) << 16) |
                              (left > 1 ? static_cast<uint32_t>(in[i + 1]) << 8 : 0) |
                              (left > 2 ? static_cast<uint32_t>(in[i + 2]) : 0);
        *out++ = kAlphabet[(bits >> 18) & 0x3F];
        *out++ = kAlphabet[(bits >> 12) & 0x3F];
        *out++ = left > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
        *out++ = left > 2 ? kAlphabet[bits & 0x3F] : '=';
    }
}

int32_t base64DecodedLength(const wchar_t* text, int32_t length) {
    return decodedLength(text, length);
}
int32_t base64DecodedLength(const char* text, int32_t length) {
    return decodedLength(text, length);
}
int32_t base64DecodedLength(const XCWString& text) {
    return decodedLength(text.data(), text.length());
}
int32_t base64DecodedLength(const XCString& text) {
    return decodedLength(text.data(), text.length());
}

bool base64DecodeWide(void* out, const wchar_t* text) {
    return decodeUnbounded(out, text);
}
bool base64DecodeUnbounded(void* out, const char* text) {
    return decodeUnbounded(out, text);
}

bool base64Decode(void* out, const char* text, int32_t size) {
    if (size < 1)
        return false;
    unsigned char* p = static_cast<unsigned char*>(out);
    int32_t pos = 0;
    size_t i = 0;
    while (text && text[i] && text[i] != '=') {
        // A group needs three bytes plus one for the terminator, so pos stays below size and
        // p[pos] is in range at both terminator writes. With size 4, one group fits; a second
        // finds 1 byte left and fails with the zero at p[3].
        if (size - pos <= 3) {
            p[pos] = 0;
            return false;
        }
        int values[4];
        const int k = readGroup(text, i, values);
        if (k < 0)
            return false;
        // Three bytes go out whatever k is, so "QQ==" stores 0x41, 0, 0 and needs a size of at
        // least 4.
        writeGroup(p + pos, values, 3);
        pos += 3;
        if (k < 4)
            break;
    }
    p[pos] = 0;
    return true;
}
