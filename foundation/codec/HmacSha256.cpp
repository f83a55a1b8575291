/*
 * Computes SHA-256 digests and, from two nested digests, HMAC-SHA-256. Sha256State takes input in
 * pieces through add, compresses each full 64-byte block into its eight words, and writes the
 * digest in finish. sha256 runs one such state and hmac runs two, the second over the first one's
 * result; hmacHex puts the HMAC into text.
 */
#include "foundation/codec/HmacSha256.h"

#include <cstring>

namespace {

// One constant for each round of compress, set by the standard; a changed value gives digests that
// no other implementation matches.
const uint32_t kSha256Round[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t sha256Rotate(uint32_t x, int n) {
    // n must lie between 1 and 31, since a shift of a 32-bit value by 32 is undefined.
    return (x >> n) | (x << (32 - n));
}

// Holds one running digest. finish feeds padding through the same block, so a state serves for a
// single message and a new one is needed for the next.
struct Sha256State {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block[64] = {};
    size_t used = 0;
    uint64_t total = 0;

    void compress() {
        uint32_t w[64];
        // Words are read high byte first, independent of the machine's byte order; the 16 from the
        // block are then stretched to 64, one per round.
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
                   (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = sha256Rotate(w[i - 15], 7) ^ sha256Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = sha256Rotate(w[i - 2], 17) ^ sha256Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // The eighth working variable is k, as h would hide the member array.
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = k + (sha256Rotate(e, 6) ^ sha256Rotate(e, 11) ^ sha256Rotate(e, 25)) +
                                ((e & f) ^ (~e & g)) + kSha256Round[i] + w[i];
            const uint32_t t2 = (sha256Rotate(a, 2) ^ sha256Rotate(a, 13) ^ sha256Rotate(a, 22)) +
                                ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old words, not replacing them, chains each block to those before it.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
    }

    void add(const void* data, size_t length) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        total += length;
        while (length > 0) {
            // Between calls used stays below 64, so take is at least 1 and the loop ends. A length
            // of 0 leaves data untouched, so it may then be null.
            const size_t take = length < 64 - used ? length : 64 - used;
            std::memcpy(block + used, p, take);
            used += take;
            p += take;
            length -= take;
            if (used == 64) {
                compress();
                used = 0;
            }
        }
    }

    void finish(uint8_t out[HmacSha256::kDigestSize]) {
        // The bit count must be taken before padding, because add raises total for padding bytes
        // too.
        const uint64_t bits = total * 8;
        const uint8_t one = 0x80;
        add(&one, 1);
        const uint8_t zero = 0;
        // Zeros run until 8 bytes are left in the block, which the length then fills, setting off
        // the last compress. A 3-byte message takes 52 zeros; one of 60 bytes has no room left
        // after 0x80, so 3 zeros close its block and 56 more start another.
        while (used != 56)
            add(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        add(length, 8);
        for (int i = 0; i < 8; ++i) {
            out[4 * i] = static_cast<uint8_t>(h[i] >> 24);
            out[4 * i + 1] = static_cast<uint8_t>(h[i] >> 16);
            out[4 * i + 2] = static_cast<uint8_t>(h[i] >> 8);
            out[4 * i + 3] = static_cast<uint8_t>(h[i]);
        }
    }
};

} // namespace

void HmacSha256::sha256(const void* data, size_t length, uint8_t out[kDigestSize]) {
    Sha256State state;
    state.add(data, length);
    state.finish(out);
}

void HmacSha256::hmac(const void* key, size_t keyLength, const void* data, size_t length,
                      uint8_t out[kDigestSize]) {
    uint8_t padded[64] = {};
    // A key longer than a block is replaced by its 32-byte digest and a shorter one is used as it
    // is; the rest of padded stays zero. An empty key skips memcpy, so key may then be null.
    if (keyLength > sizeof padded)
        sha256(key, keyLength, padded);
    else if (keyLength > 0)
        std::memcpy(padded, key, keyLength);
    uint8_t pad[64];
    // The inner digest covers the key mixed with 0x36 and then the data; the outer one covers the
    // key mixed with 0x5c and then the inner digest.
    for (size_t i = 0; i < sizeof pad; ++i)
        pad[i] = static_cast<uint8_t>(padded[i] ^ 0x36);
    uint8_t inner[kDigestSize];
    Sha256State first;
    first.add(pad, sizeof pad);
    first.add(data, length);
    first.finish(inner);
    for (size_t i = 0; i < sizeof pad; ++i)
        pad[i] = static_cast<uint8_t>(padded[i] ^ 0x5c);
    Sha256State second;
    second.add(pad, sizeof pad);
    second.add(inner, sizeof inner);
    second.finish(out);
}

std::string HmacSha256::hmacHex(const std::string& key, const std::string& data) {
    uint8_t digest[kDigestSize];
    hmac(key.data(), key.size(), data.data(), data.size(), digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string out(2 * kDigestSize, '0');
    for (size_t i = 0; i < kDigestSize; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return out;
}
