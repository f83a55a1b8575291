/*
 * Computes an MD5 digest incrementally. update collects input in m_block and passes each full 64
 * bytes to transform, which folds them into the four state words. finish sends the padding through
 * the same update path and then writes out the state. md5Hex runs the whole sequence for a single
 * buffer.
 */
#include "http/wire/XCMd5.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321.
const uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since a shift by 32 is undefined; the values in kShift run from 4 to 23.
uint32_t rotateLeft(uint32_t x, uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

XCMd5::XCMd5() {
    reset();
}

// m_block needs no clearing: with m_fill at 0, its old bytes are overwritten before transform
// reads them.
void XCMd5::reset() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_length = 0;
    m_fill = 0;
}

void XCMd5::transform(const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Words are little-endian whatever the host's byte order.
        m[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = m_state[0];
    uint32_t b = m_state[1];
    uint32_t c = m_state[2];
    uint32_t d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each group of 16 steps reads all 16 words once, in its own order: step 17 takes word (5
        // * 17 + 1) % 16 = 6, step 33 word 8 and step 49 word 7.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Computed before the words move along, because it needs the old a, b, c and d. The
        // unsigned additions wrap modulo 2^32, as the algorithm requires.
        const uint32_t rotated = rotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // Adding to the former state, rather than replacing it, chains this block to those before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void XCMd5::update(const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A null pointer adds nothing, whatever the length says.
    if (!p)
        return;
    m_length += length;
    while (length > 0) {
        // m_fill is below 64 here, so each pass takes at least one byte. With 60 bytes held and 10
        // arriving, 4 complete the block and the other 6 start the next.
        const size_t take = length < 64 - m_fill ? length : 64 - m_fill;
        std::memcpy(m_block + m_fill, p, take);
        m_fill += take;
        p += take;
        length -= take;
        if (m_fill == 64) {
            transform(m_block);
            m_fill = 0;
        }
    }
}

void XCMd5::finish(uint8_t digest[16]) {
    // Taken before the padding goes through update, which adds to m_length.
    const uint64_t bits = m_length * 8;
    // Padding: one 0x80 byte, zeros up to 56 bytes into a block, then the
    // message length in bits, little-endian.
    uint8_t padding[72];
    std::memset(padding, 0, sizeof padding);
    padding[0] = 0x80;
    // The padding always ends on a block boundary. With m_fill 3, 53 + 8 bytes fill the block;
    // with 60 the length no longer fits, so 60 + 8 bytes run to the end of a second one. The
    // largest case, m_fill 56, needs 64 + 8 = 72 bytes, the size of the array.
    const size_t padLength = m_fill < 56 ? 56 - m_fill : 120 - m_fill;
    for (int i = 0; i < 8; ++i)
        padding[padLength + i] = static_cast<uint8_t>(bits >> (8 * i));
    const uint64_t keep = m_length;
    update(padding, padLength + 8);
    // Puts back the count of message bytes, without the padding.
    m_length = keep;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            digest[i * 4 + k] = static_cast<uint8_t>(m_state[i] >> (8 * k));
    }
}

void XCMd5::toHex(const uint8_t digest[16], char out[33]) {
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first, so 0x4f becomes "4f".
        out[i * 2] = kHex[digest[i] >> 4];
        out[i * 2 + 1] = kHex[digest[i] & 15];
    }
    out[32] = 0;
}

void md5Hex(const void* bytes, size_t length, char out[33]) {
    XCMd5 md5;
    md5.update(bytes, length);
    uint8_t digest[16];
    md5.finish(digest);
    XCMd5::toHex(digest, out);
}
