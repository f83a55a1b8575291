#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/text/XCStringT.h"

// The nonce and opaque values of the server's Digest challenges, made so
// that any of them can be validated from its own text without a table of
// issued nonces.
//
// Nonce: 12 upper-case hexadecimal characters, the issue time (seconds
// since 1970, UTC, 32 bits) in 8 digits and a 16-bit check in 4. The check
// is cut from an HMAC-MD5 keyed with a secret drawn at random when the
// object is built, so a nonce cannot be forged or dated anew without it and
// no nonce outlives the process. The secret is drawn anew for each step
// back of the wall clock the record of used answers counts (renewSecret;
// any step of more than a second): no nonce issued before the step
// validates again, then or when the clock comes back to its time.
//
// Opaque: 12 upper-case hexadecimal characters, the CRC-16 of the client's
// User-Agent (the Modbus CRC with its two bytes exchanged) in 4 digits and
// a 32-bit word of this run in 8; it ties an answer to the client that got
// the challenge.
class XCDigestNonce {
public:
    // How long a nonce is accepted after its issue time, in seconds.
    static const uint32_t kLifetimeSeconds = 600;

    // A fresh random key.
    XCDigestNonce();
    XCDigestNonce(const XCDigestNonce&) = delete;
    XCDigestNonce& operator=(const XCDigestNonce&) = delete;

    // Draws a new secret for that generation of the clock (the count of
    // steps back the caller has seen) unless it already holds one for it
    // or a later one; true for the one call that renewed it. Every nonce
    // made before fails isNonceValid from then on; the key words, and so
    // the opaque values, stay. Safe beside the other calls on any thread.
    bool renewSecret(uint64_t generation);

    // The nonce issued at the given time.
    XCString makeNonce(uint32_t issueTime) const;
    // The opaque value for a client with that User-Agent text.
    XCString makeOpaque(const XCString& userAgent) const;

    // The nonce was issued by this object no longer than the lifetime ago
    // and not after now: the first (up to) 8 characters read as the issue
    // time t with now >= t and now - t < the lifetime, the last (up to) 4
    // as its check. Text that is not hexadecimal reads as far as it goes.
    bool isNonceValid(const XCString& nonce, uint32_t now) const;
    // The issue time a nonce's text carries (its first up to 8 characters).
    static uint32_t issueTimeOf(const XCString& nonce);
    // The opaque value is the one this object gives that User-Agent.
    bool isOpaqueValid(const XCString& opaque, const XCString& userAgent) const;

    // The Modbus CRC-16 of the text's bytes with its two bytes exchanged
    // ("123456789" gives 0x374B; the empty text 0xFFFF).
    static uint16_t userAgentCrc(const XCString& userAgent);

private:
    uint16_t check(uint32_t issueTime) const;

    // Guards the secret and its generation; the key words never change.
    mutable std::mutex m_secretMutex;
    uint8_t m_secret[16];
    uint64_t m_generation = 0;
    uint32_t m_keyWords[2];
};
