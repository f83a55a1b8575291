/*
 * Makes and checks the header value that proves an events delivery. Both sides derive the same key
 * with keyFromLogin or keyFromSecret; the sender calls make, and the receiver calls parse, then
 * headHolds and, once the body is read, bodyHolds. The two sides share the message builders below,
 * so a change to their layout must reach both at once. The object keeps just the last parsed
 * value, and count() hands its number to the caller.
 */
#include "foundation/codec/EventsDeliveryProof.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/codec/HmacSha256.h"
#include "foundation/codec/SecretToken.h"

namespace {

std::string proofCount(uint64_t count) {
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(count));
    return text;
}

std::string proofHeadMessage(uint64_t count, const char* target, long long length) {
    // The first line names the kind of message, so head, body and key messages under one key
    // differ from the start. A null target counts as an empty one.
    return "events head\n" + proofCount(count) + "\n" + (target ? target : "") + "\n" +
           std::to_string(length);
}

std::string proofBodyMessage(uint64_t count, const char* target, const char* body, size_t length) {
    std::string out = "events body\n" + proofCount(count) + "\n" + (target ? target : "") + "\n";
    if (body != nullptr)
        out.append(body, length);
    return out;
}

std::string proofKeyText(const XCString& key) {
    return std::string(key.data() ? key.data() : "", static_cast<size_t>(key.length()));
}

bool proofIsHex(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Upper-case digits are refused: hmacHex writes lower case, and the proofs are later
        // compared byte by byte.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

XCString EventsDeliveryProof::keyFromLogin(const XCString& ha1Hex, const XCString& nonce,
                                           const XCString& cnonce, uint32_t nc) {
    if (ha1Hex.isEmpty() || nonce.isEmpty() || cnonce.isEmpty())
        return XCString();
    char count[12];
    // The count enters as eight hexadecimal digits, so nc 1 becomes "00000001"; both sides must
    // format it alike to get the same key.
    std::snprintf(count, sizeof count, "%08x", nc);
    const std::string message =
        std::string("events key\n") + nonce.data() + "\n" + cnonce.data() + "\n" + count;
    return XCString(HmacSha256::hmacHex(proofKeyText(ha1Hex), message).c_str());
}

XCString EventsDeliveryProof::keyFromSecret(const XCString& secret) {
    if (secret.isEmpty())
        return XCString();
    return XCString(HmacSha256::hmacHex(proofKeyText(secret), "events key\n").c_str());
}

XCString EventsDeliveryProof::make(const XCString& key, uint64_t count, const char* target, const char* body,
                                   size_t length) {
    const std::string k = proofKeyText(key);
    const std::string value =
        proofCount(count) + "." +
        HmacSha256::hmacHex(k, proofHeadMessage(count, target, static_cast<long long>(length))) + "." +
        HmacSha256::hmacHex(k, proofBodyMessage(count, target, body, length));
    return XCString(value.c_str());
}

bool EventsDeliveryProof::parse(const XCString& value) {
    // Clearing first means that a failed parse leaves m_count at 0, which headHolds and bodyHolds
    // refuse.
    m_count = 0;
    m_head = XCString();
    m_body = XCString();
    const char* text = value.data();
    const size_t length = static_cast<size_t>(value.length());
    if (text == nullptr || length < 2 * kHexLength + 3)
        return false;
    size_t digits = 0;
    uint64_t count = 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9') {
        const uint64_t next = count * 10 + static_cast<uint64_t>(text[digits] - '0');
        // A twentieth digit is refused, so count stays below 10^19 and fits in 64 bits.
        if (digits >= 19 || next < count)
            return false;
        count = next;
        ++digits;
    }
    // The exact length is tested before the dots are looked up, which keeps both indexes inside
    // the text. A count of 3 digits needs 3 + 2 + 128 = 133 characters, with dots at 3 and 68.
    if (digits == 0 || count == 0 || length != digits + 2 + 2 * kHexLength || text[digits] != '.' ||
        text[digits + 1 + kHexLength] != '.')
        return false;
    const char* head = text + digits + 1;
    const char* body = head + kHexLength + 1;
    if (!proofIsHex(head, kHexLength) || !proofIsHex(body, kHexLength))
        return false;
    m_count = count;
    m_head = XCString(std::string(head, kHexLength).c_str());
    m_body = XCString(std::string(body, kHexLength).c_str());
    return true;
}

bool EventsDeliveryProof::headHolds(const XCString& key, const char* target, long long length) const {
    if (m_count == 0 || key.isEmpty())
        return false;
    // The expected proof is rebuilt from the parsed count and the caller's own target and length,
    // so a change in one of them gives another HMAC.
    const XCString expected(
        HmacSha256::hmacHex(proofKeyText(key), proofHeadMessage(m_count, target, length)).c_str());
    return secretTokensEqual(m_head, expected);
}

bool EventsDeliveryProof::bodyHolds(const XCString& key, const char* target, const char* body,
                                    size_t length) const {
    if (m_count == 0 || key.isEmpty())
        return false;
    const XCString expected(
        HmacSha256::hmacHex(proofKeyText(key), proofBodyMessage(m_count, target, body, length)).c_str());
    return secretTokensEqual(m_body, expected);
}
