/*
 * Makes random secrets and compares them. makeSecretToken draws its bytes from fillRandomBytes,
 * which asks the kernel first and turns to GUIDs for what is left, and secretTokensEqual checks
 * one text against another.
 */
#include "foundation/codec/SecretToken.h"

#include <cerrno>

#include <sys/random.h>

#include "foundation/codec/XCGuid.h"

void fillRandomBytes(uint8_t* out, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        // getrandom may return fewer bytes than asked, so filled moves on by what came and the
        // loop asks for the rest.
        const ssize_t got = ::getrandom(out + filled, length - filled, 0);
        if (got > 0) {
            filled += static_cast<size_t>(got);
            continue;
        }
        // A signal is no failure and the call is repeated; another error leaves the remaining
        // bytes to the GUID loop.
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    while (filled < length) {
        const XCGuid guid = XCGuid::makeRandom();
        const uint8_t* tail = guid.data4();
        for (int i = 0; i < 8 && filled < length; ++i)
            out[filled++] ^= tail[i];
    }
}

XCString makeSecretToken() {
    uint8_t bytes[16];
    fillRandomBytes(bytes, sizeof bytes);
    static const char kDigits[] = "0123456789abcdef";
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    text[2 * sizeof bytes] = 0;
    return XCString(text);
}

bool secretTokensEqual(const XCString& a, const XCString& b) {
    const size_t length = static_cast<size_t>(a.length());
    if (length == 0 || length != static_cast<size_t>(b.length()))
        return false;
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a.data());
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b.data());
    // Every byte is compared, whatever came before.
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference = static_cast<unsigned char>(difference | (left[i] ^ right[i]));
    return difference == 0;
}
