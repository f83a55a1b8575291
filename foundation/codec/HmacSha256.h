#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104) over byte strings, for
// the proofs one server gives another of the documents it sends.
class HmacSha256 {
public:
    static const size_t kDigestSize = 32;

    static void sha256(const void* data, size_t length, uint8_t out[kDigestSize]);
    static void hmac(const void* key, size_t keyLength, const void* data, size_t length,
                     uint8_t out[kDigestSize]);
    // The HMAC as 64 lower-case hexadecimal digits.
    static std::string hmacHex(const std::string& key, const std::string& data);
};
