#pragma once

#include <cstddef>
#include <cstdint>

// The MD5 message digest (RFC 1321), fed in pieces of any size.
class XCMd5 {
public:
    XCMd5();

    // Starts a new digest.
    void reset();
    void update(const void* bytes, size_t length);
    // Writes the 16 digest bytes; the object must be reset before it is fed
    // again.
    void finish(uint8_t digest[16]);

    // The 32 lower-case hexadecimal characters of 16 digest bytes and a NUL
    // into out (33 characters).
    static void toHex(const uint8_t digest[16], char out[33]);

private:
    void transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint64_t m_length; // bytes fed so far
    uint8_t m_block[64];
    size_t m_fill;
};

// The MD5 of length bytes as 32 lower-case hexadecimal characters and a NUL
// (out holds 33 characters). A null buffer counts as empty.
void md5Hex(const void* bytes, size_t length, char out[33]);
