/*
 * Makes and checks the two texts of a Digest challenge from random bytes drawn at construction, so
 * nothing has to be stored for each nonce. makeNonce writes the issue time and a check cut from a
 * keyed hash over it; isNonceValid reads the time back from the text, computes the check again and
 * compares. Only the secret changes later: renewSecret replaces it under the mutex, and check
 * copies it under the same mutex. The key words stay fixed, so they are read without the lock.
 */
#include "engine/XCDigestNonce.h"

#include <cstdio>
#include <cstring>

#include "foundation/codec/Crc16Modbus.h"
#include "foundation/codec/SecretToken.h"
#include "http/wire/XCMd5.h"

namespace {

void putLittleEndian(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the hexadecimal digits at the start of count characters; reading
// stops at the first other character.
uint32_t readHex(const char* text, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Each digit moves the value up four bits: "1A" gives 1, then 16 + 10 = 26. Eight digits
        // just fill the 32 bits, and no caller here asks for more.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

uint32_t leadingHex(const XCString& text, int count) {
    return readHex(text.data(), text.length() < count ? text.length() : count);
}

uint32_t trailingHex(const XCString& text, int count) {
    const int n = text.length() < count ? text.length() : count;
    // n is cut to the text's length, so the start never lies before the text: 3 characters with a
    // count of 4 are read whole.
    return readHex(text.data() + text.length() - n, n);
}

} // namespace

XCDigestNonce::XCDigestNonce() {
    fillRandomBytes(m_secret, sizeof m_secret);
    uint8_t words[8];
    fillRandomBytes(words, sizeof words);
    std::memcpy(m_keyWords, words, sizeof m_keyWords);
}

bool XCDigestNonce::renewSecret(uint64_t generation) {
    uint8_t fresh[sizeof m_secret];
    fillRandomBytes(fresh, sizeof fresh);
    std::lock_guard<std::mutex> lock(m_secretMutex);
    // The count starts at 0, so generation 0 renews nothing. When several threads report the same
    // step, the first one stores its bytes and the others drop theirs.
    if (generation <= m_generation)
        return false;
    std::memcpy(m_secret, fresh, sizeof m_secret);
    m_generation = generation;
    return true;
}

uint16_t XCDigestNonce::check(uint32_t issueTime) const {
    uint8_t secret[sizeof m_secret];
    {
        std::lock_guard<std::mutex> lock(m_secretMutex);
        std::memcpy(secret, m_secret, sizeof secret);
    }
    // HMAC-MD5 (RFC 2104) over the issue time and the two key words, each
    // least significant byte first.
    uint8_t message[12];
    putLittleEndian(message, issueTime);
    putLittleEndian(message + 4, m_keyWords[0]);
    putLittleEndian(message + 8, m_keyWords[1]);
    uint8_t inner[64];
    uint8_t outer[64];
    std::memset(inner, 0x36, sizeof inner);
    std::memset(outer, 0x5c, sizeof outer);
    // The 16-byte secret is shorter than the 64-byte block. HMAC pads it with zeros, so the
    // remaining bytes keep the bare 0x36 and 0x5c.
    for (size_t i = 0; i < sizeof secret; ++i) {
        inner[i] ^= secret[i];
        outer[i] ^= secret[i];
    }
    uint8_t digest[16];
    XCMd5 md5;
    md5.update(inner, sizeof inner);
    md5.update(message, sizeof message);
    md5.finish(digest);
    md5.reset();
    md5.update(outer, sizeof outer);
    md5.update(digest, sizeof digest);
    md5.finish(digest);
    return static_cast<uint16_t>(digest[0] << 8 | digest[1]);
}

uint16_t XCDigestNonce::userAgentCrc(const XCString& userAgent) {
    const uint16_t crc = crc16Modbus(reinterpret_cast<const uint8_t*>(userAgent.data()),
                                     static_cast<size_t>(userAgent.length()));
    // The cast drops the bits above 16: 0x4B37 becomes 0x4B374B before it and 0x374B after.
    return static_cast<uint16_t>((crc << 8) | (crc >> 8));
}

XCString XCDigestNonce::makeNonce(uint32_t issueTime) const {
    char text[16];
    std::snprintf(text, sizeof text, "%08X%04X", static_cast<unsigned>(issueTime),
                  static_cast<unsigned>(check(issueTime)));
    return XCString(text);
}

XCString XCDigestNonce::makeOpaque(const XCString& userAgent) const {
    char text[16];
    std::snprintf(text, sizeof text, "%04X%08X", static_cast<unsigned>(userAgentCrc(userAgent)),
                  static_cast<unsigned>(m_keyWords[0] + m_keyWords[1]));
    return XCString(text);
}

bool XCDigestNonce::isNonceValid(const XCString& nonce, uint32_t now) const {
    const uint32_t issued = leadingHex(nonce, 8);
    // The first test keeps the unsigned subtraction from wrapping. A nonce issued at 1000 passes
    // from 1000 to 1599 and fails at 1600.
    if (now < issued || now - issued >= kLifetimeSeconds)
        return false;
    return trailingHex(nonce, 4) == check(issued);
}

uint32_t XCDigestNonce::issueTimeOf(const XCString& nonce) {
    return leadingHex(nonce, 8);
}

bool XCDigestNonce::isOpaqueValid(const XCString& opaque, const XCString& userAgent) const {
    return leadingHex(opaque, 4) == userAgentCrc(userAgent) &&
           trailingHex(opaque, 8) == static_cast<uint32_t>(m_keyWords[0] + m_keyWords[1]);
}
