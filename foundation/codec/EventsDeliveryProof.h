#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/text/XCStringT.h"

// The proof a server gives with each events delivery to the server that
// listens to it, in the X-Events-Credential header: the delivery's count
// (strictly increasing for one key) and two HMAC-SHA-256 values keyed by
// the key the two servers share, one over the count, the request target and
// the body's length (checked from the head, before the body is read), one
// over the count, the target and the body. Nothing of the key crosses the
// wire: a delivery seen proves no other body and, its count taken, not even
// its own again.
//
// The key is made at the listener's registration, on both sides: from the
// Digest login of the registration (the HA1 of its user, which the
// registering server knows from its password and the registered one from
// its user table, with that login's nonce, client nonce and count), or,
// where the registered server asks no login, from a secret the registration
// carries.
//
// Header value: "<count>.<head proof>.<body proof>", the count in decimal,
// each proof 64 lower-case hexadecimal digits.
class EventsDeliveryProof {
public:
    static const size_t kHexLength = 64;

    // The key of a registration made with a Digest login; empty when a
    // part is missing.
    static XCString keyFromLogin(const XCString& ha1Hex, const XCString& nonce, const XCString& cnonce,
                                 uint32_t nc);
    // The key of a registration that carried a secret; empty for none.
    static XCString keyFromSecret(const XCString& secret);

    // The header value of delivery number count of target with that body.
    static XCString make(const XCString& key, uint64_t count, const char* target, const char* body,
                         size_t length);

    // Reads a header value; false (and count 0) when it is not one.
    bool parse(const XCString& value);
    uint64_t count() const { return m_count; }
    // Whether the head proof holds for that key, target and body length.
    bool headHolds(const XCString& key, const char* target, long long length) const;
    // Whether the body proof holds for that key, target and body.
    bool bodyHolds(const XCString& key, const char* target, const char* body, size_t length) const;

private:
    uint64_t m_count = 0;
    XCString m_head;
    XCString m_body;
};
