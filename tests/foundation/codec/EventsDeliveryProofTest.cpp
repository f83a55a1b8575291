#include "foundation/codec/EventsDeliveryProof.h"
#include "foundation/codec/HmacSha256.h"
#include "foundation/codec/SecretToken.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Python's own hmac module over the same key and message (hex in, hex out).
std::string pythonHmac(const std::string& key, const std::string& message) {
    auto hex = [](const std::string& bytes) {
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
        return out;
    };
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c",
                    "import hmac,hashlib,sys;k,m=sys.stdin.read().split(' ');"
                    "print(hmac.new(bytes.fromhex(k),bytes.fromhex(m),hashlib.sha256).hexdigest(),end='')"},
                   hex(key) + " " + (message.empty() ? std::string() : hex(message)));
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
}

} // namespace

// The HMAC-SHA-256 of RFC 4231's first cases and of Python's hmac over keys
// and messages across the block and padding boundaries (55, 56, 64 bytes,
// keys longer than a block).
TEST(HmacSha256, AgreesWithRfc4231AndPython) {
    EXPECT_EQ(HmacSha256::hmacHex(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(HmacSha256::hmacHex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    std::mt19937 random(2026);
    for (size_t keyLength : {0u, 1u, 32u, 64u, 65u, 131u})
        for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
            std::string key(keyLength, '\0'), message(length, '\0');
            for (char& c : key)
                c = static_cast<char>(random());
            for (char& c : message)
                c = static_cast<char>(random());
            EXPECT_EQ(HmacSha256::hmacHex(key, message), pythonHmac(key, message))
                << keyLength << " " << length;
        }
}

// Every byte of a secret counts, the first and the last alike; a prefix, a
// longer text or an empty one is no match.
TEST(SecretToken, EqualOnlyWhenEveryByteIs) {
    const XCString token("0123456789abcdef0123456789abcdef");
    struct Case {
        const char* other;
        bool equal;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789abcdef0123456789abcdee", false}, // the last character
        {"1123456789abcdef0123456789abcdef", false}, // the first
        {"0123456789abcdef0123456789abcde", false},  // a prefix
        {"0123456789abcdef", false},
        {"0123456789abcdef0123456789abcdef0", false}, // longer
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secretTokensEqual(token, XCString(c.other)), c.equal) << c.other;
        EXPECT_EQ(secretTokensEqual(XCString(c.other), token), c.equal) << c.other;
    }
    EXPECT_FALSE(secretTokensEqual(XCString(""), XCString("")));
    EXPECT_NE(std::string(makeSecretToken().data()), std::string(makeSecretToken().data()));
}

// A proof holds for its key, count, target and body only: a changed byte of
// any of them, or of the proof itself, makes it fail.
TEST(EventsDeliveryProof, HoldsForItsOwnDeliveryOnly) {
    const XCString key = EventsDeliveryProof::keyFromLogin(XCString("939e7578ed9e3c518a452acee763bce9"),
                                                           XCString("n1"), XCString("c1"), 1);
    ASSERT_EQ(key.length(), 64);
    EXPECT_FALSE(key == EventsDeliveryProof::keyFromLogin(XCString("939e7578ed9e3c518a452acee763bce9"),
                                                          XCString("n1"), XCString("c2"), 1));
    EXPECT_FALSE(key == EventsDeliveryProof::keyFromLogin(XCString("939e7578ed9e3c518a452acee763bce8"),
                                                          XCString("n1"), XCString("c1"), 1));
    EXPECT_TRUE(EventsDeliveryProof::keyFromLogin(XCString(""), XCString("n"), XCString("c"), 1).isEmpty());
    EXPECT_TRUE(EventsDeliveryProof::keyFromSecret(XCString("")).isEmpty());
    const std::string body = "<producer><driverId>SiteA</driverId><all>T</all></producer>";
    const char* target = "/services/events/producer.xml";
    const XCString value = EventsDeliveryProof::make(key, 7, target, body.data(), body.size());
    EventsDeliveryProof proof;
    ASSERT_TRUE(proof.parse(value)) << value.data();
    EXPECT_EQ(proof.count(), 7u);
    EXPECT_TRUE(proof.headHolds(key, target, static_cast<long long>(body.size())));
    EXPECT_TRUE(proof.bodyHolds(key, target, body.data(), body.size()));
    const XCString other = EventsDeliveryProof::keyFromSecret(XCString("0123"));
    EXPECT_FALSE(proof.headHolds(other, target, static_cast<long long>(body.size())));
    EXPECT_FALSE(proof.bodyHolds(other, target, body.data(), body.size()));
    EXPECT_FALSE(proof.headHolds(key, "/services/user/producer.xml", static_cast<long long>(body.size())));
    EXPECT_FALSE(proof.headHolds(key, target, static_cast<long long>(body.size()) + 1));
    std::string changed = body;
    changed[changed.size() - 2] = 'x';
    EXPECT_FALSE(proof.bodyHolds(key, target, changed.data(), changed.size()));
    EXPECT_FALSE(proof.bodyHolds(key, target, body.data(), body.size() - 1));

    // The same delivery numbered otherwise, or a proof with one character
    // changed, its last included, is no proof.
    std::string text(value.data());
    const std::string renumbered = "8" + text.substr(1);
    EventsDeliveryProof moved;
    ASSERT_TRUE(moved.parse(XCString(renumbered.c_str())));
    EXPECT_FALSE(moved.headHolds(key, target, static_cast<long long>(body.size())));
    EXPECT_FALSE(moved.bodyHolds(key, target, body.data(), body.size()));
    for (size_t at : {size_t(2), size_t(65), text.size() - 1}) {
        std::string flipped = text;
        flipped[at] = flipped[at] == '0' ? '1' : '0';
        EventsDeliveryProof bad;
        ASSERT_TRUE(bad.parse(XCString(flipped.c_str()))) << at;
        EXPECT_FALSE(bad.headHolds(key, target, static_cast<long long>(body.size())) &&
                     bad.bodyHolds(key, target, body.data(), body.size()))
            << at;
    }
    // Texts that are no proof.
    for (const std::string& bad :
         {std::string(""), std::string("00112233445566778899aabbccddeeff"), text.substr(0, text.size() - 1),
          "0" + text.substr(1), "x" + text.substr(1), text + "0", text.substr(0, 2) + "G" + text.substr(3),
          "99999999999999999999999" + text.substr(1)}) {
        EventsDeliveryProof none;
        EXPECT_FALSE(none.parse(XCString(bad.c_str()))) << bad;
        EXPECT_EQ(none.count(), 0u);
    }
}
