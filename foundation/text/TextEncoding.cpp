#include "foundation/text/TextEncoding.h"

#include <limits>
#include <new>
#include <string>

namespace {

bool isHighSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

void encodeCodePoint(std::string& out, uint32_t cp) {
    if (cp <= 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Bits above 21 do not fit the four-byte form and are lost.
        out += static_cast<char>(0xF0 | ((cp >> 18) & 0x0F));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The bytes of a text that may come in pieces, read one by one as one run:
// a sequence cut between two pieces reads as it would joined.
class Utf8Bytes {
public:
    Utf8Bytes(const Utf8Piece* pieces, size_t count, bool stopAtZero)
        : m_pieces(pieces), m_count(count), m_stopAtZero(stopAtZero) {
        skipEmpty();
    }
    bool atEnd() const { return m_piece >= m_count || (m_stopAtZero && current() == 0); }
    unsigned char current() const { return static_cast<unsigned char>(m_pieces[m_piece].bytes[m_at]); }
    unsigned char take() {
        const unsigned char b = current();
        ++m_at;
        skipEmpty();
        return b;
    }

private:
    void skipEmpty() {
        while (m_piece < m_count && m_at >= m_pieces[m_piece].length) {
            ++m_piece;
            m_at = 0;
        }
    }
    const Utf8Piece* m_pieces;
    size_t m_count;
    bool m_stopAtZero;
    size_t m_piece = 0;
    size_t m_at = 0;
};

// Decodes the bytes, handing each unit of the text to unit: a code point
// above 0xFFFF as its surrogate pair, an ill-formed sequence dropped.
template <typename Unit> void walkUtf8(Utf8Bytes bytes, Unit unit) {
    while (!bytes.atEnd()) {
        const unsigned char lead = bytes.take();
        if (lead < 0x80) {
            unit(static_cast<wchar_t>(lead));
            continue;
        }
        if (isContinuation(lead))
            continue;
        if (lead >= 0xF8) {
            while (!bytes.atEnd() && isContinuation(bytes.current()))
                bytes.take();
            continue;
        }
        int following;
        uint32_t value;
        if (lead < 0xE0) {
            following = 1;
            value = lead & 0x1F;
        } else if (lead < 0xF0) {
            following = 2;
            value = lead & 0x0F;
        } else {
            following = 3;
            value = lead & 0x07;
        }
        int taken = 0;
        bool broken = false;
        while (taken < following && !bytes.atEnd()) {
            const unsigned char b = bytes.take();
            if (!isContinuation(b)) {
                broken = true; // dropped together with this byte
                break;
            }
            value = (value << 6) | (b & 0x3F);
            ++taken;
        }
        if (broken)
            continue;
        if (taken < following)
            break; // the input ends inside the sequence
        if (value <= 0xFFFF) {
            unit(static_cast<wchar_t>(value));
        } else {
            const uint32_t v = value - 0x10000;
            unit(static_cast<wchar_t>(0xD800 + (v >> 10)));
            unit(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
        }
    }
}

// The decoded text of the pieces in out, in one buffer of its length (and
// the spare room of out's growth policy): the units are counted first, so
// that the text is allocated once, never grown by copies.
void decodeUtf8Pieces(XCWString& out, const Utf8Piece* pieces, size_t count, bool stopAtZero) {
    size_t units = 0;
    walkUtf8(Utf8Bytes(pieces, count, stopAtZero), [&](wchar_t) { ++units; });
    if (units > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1))
        throw std::bad_alloc();
    wchar_t* at = out.assignUnwritten(static_cast<int32_t>(units));
    if (at != nullptr)
        walkUtf8(Utf8Bytes(pieces, count, stopAtZero), [&](wchar_t u) { *at++ = u; });
}

// Decodes bytes [p, p + count). With stopAtZero the first zero byte ends the
// input as well.
void decodeUtf8(XCWString& out, const char* p, int32_t count, bool stopAtZero) {
    out.ensureGrowthPolicy(XCWString::GrowthSmall);
    const Utf8Piece piece{p, p != nullptr && count > 0 ? static_cast<size_t>(count) : 0};
    decodeUtf8Pieces(out, &piece, 1, stopAtZero);
}

} // namespace

void wideToUtf8(XCString& out, const XCWString& in) {
    std::string bytes;
    const wchar_t* units = in.data();
    const int32_t n = in.length();
    bytes.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t u = static_cast<uint32_t>(units[i]);
        if (isHighSurrogate(u)) {
            if (i + 1 < n && isLowSurrogate(static_cast<uint32_t>(units[i + 1]))) {
                const uint32_t low = static_cast<uint32_t>(units[++i]);
                encodeCodePoint(bytes, 0x10000 + (((u & 0x3FF) << 10) | (low & 0x3FF)));
            }
            // A high surrogate without its partner is dropped; the next unit
            // is taken by itself.
            continue;
        }
        if (isLowSurrogate(u))
            continue;
        encodeCodePoint(bytes, u);
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1))
        throw std::bad_alloc();
    out.ensureGrowthPolicy(XCString::GrowthSmall);
    out.assignChars(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void utf8ToWide(XCWString& out, const XCString& in) {
    decodeUtf8(out, in.data(), in.length(), true);
}

void utf8ToWideN(XCWString& out, const char* p, int32_t count) {
    decodeUtf8(out, p, count, false);
}

void utf8PiecesToWide(XCWString& out, const Utf8Piece* pieces, size_t count) {
    decodeUtf8Pieces(out, pieces, count, false);
}

long firstInvalidUtf8(const char* bytes, size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t count;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            count = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            count = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong below U+0800
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            count = 3;
            if (c == 0xF0)
                low = 0x90; // overlong below U+10000
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return static_cast<long>(i);
        }
        if (length - i <= count)
            return static_cast<long>(i);
        if (p[i + 1] < low || p[i + 1] > high)
            return static_cast<long>(i);
        for (size_t k = 2; k <= count; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return static_cast<long>(i);
        }
        i += count + 1;
    }
    return -1;
}
