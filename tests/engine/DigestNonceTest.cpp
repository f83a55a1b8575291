// Nonces and opaque values of the Digest challenges.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/XCDigestNonce.h"
#include "support/WaitUntil.h"

TEST(DigestNonce, UserAgentCrcIsTheModbusCrcWithItsBytesExchanged) {
    EXPECT_EQ(XCDigestNonce::userAgentCrc(XCString("123456789")), 0x374B);
    EXPECT_EQ(XCDigestNonce::userAgentCrc(XCString("")), 0xFFFF);
    XCDigestNonce maker;
    const std::string opaque = maker.makeOpaque(XCString("123456789")).data();
    EXPECT_EQ(opaque.substr(0, 4), "374B");
    EXPECT_EQ(opaque.size(), 12u);
}

TEST(DigestNonce, AgeCheckAndOpaqueDecideValidity) {
    XCDigestNonce maker;
    const uint32_t t = 1700000000;
    const XCString nonce = maker.makeNonce(t);
    char start[16];
    std::snprintf(start, sizeof start, "%08X", t);
    ASSERT_EQ(std::string(nonce.data()).substr(0, 8), start);
    struct Case {
        std::string nonce;
        int64_t now;
        bool valid;
    } cases[] = {
        {nonce.data(), t, true},
        {nonce.data(), t + 599, true},
        {nonce.data(), t + 600, false},
        {nonce.data(), t - 1, false},
        {std::string(nonce.data()).substr(0, 8), t, false}, // no check part
        {"", t, false},
        {"zzzzzzzzzzzz", 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maker.isNonceValid(XCString(c.nonce.c_str()), static_cast<uint32_t>(c.now)), c.valid)
            << c.nonce << " at " << c.now;
    // A check that fits another time does not fit this one.
    const std::string other = maker.makeNonce(t + 1).data();
    const std::string spliced = std::string(start) + other.substr(8);
    if (other.substr(8) != std::string(nonce.data()).substr(8)) {
        EXPECT_FALSE(maker.isNonceValid(XCString(spliced.c_str()), t));
    }

    const XCString opaque = maker.makeOpaque(XCString("agent/1"));
    EXPECT_TRUE(maker.isOpaqueValid(opaque, XCString("agent/1")));
    EXPECT_FALSE(maker.isOpaqueValid(opaque, XCString("agent/2")));
    EXPECT_FALSE(maker.isOpaqueValid(XCString(""), XCString("agent/1")));
}

TEST(DigestNonce, EveryRunHasItsOwnKey) {
    XCDigestNonce first;
    XCDigestNonce second;
    const XCString agent("agent/1");
    EXPECT_FALSE(second.isOpaqueValid(first.makeOpaque(agent), agent));
    // A 16-bit check may agree by chance for one time, not for many.
    int accepted = 0;
    for (uint32_t t = 1700000000; t < 1700000000 + 16; ++t)
        accepted += second.isNonceValid(first.makeNonce(t), t) ? 1 : 0;
    EXPECT_LT(accepted, 3);
}

// A renewed secret invalidates every nonce made before (a 16-bit check may
// agree by chance for one time, not for many) and keeps the opaque values;
// it is renewed once per generation.
TEST(DigestNonce, ARenewedSecretRefusesEarlierNoncesAndKeepsTheOpaque) {
    XCDigestNonce maker;
    const uint32_t t = 1700000000;
    const XCString agent("agent/1");
    const XCString opaque = maker.makeOpaque(agent);
    std::vector<XCString> before;
    for (uint32_t i = 0; i < 16; ++i)
        before.push_back(maker.makeNonce(t + i));
    EXPECT_FALSE(maker.renewSecret(0)) << "the generation it was made with";
    EXPECT_TRUE(maker.renewSecret(1));
    EXPECT_FALSE(maker.renewSecret(1)) << "the same generation again";
    int accepted = 0;
    for (uint32_t i = 0; i < 16; ++i)
        accepted += maker.isNonceValid(before[i], t + i) ? 1 : 0;
    EXPECT_LT(accepted, 3);
    EXPECT_TRUE(maker.isNonceValid(maker.makeNonce(t), t + 1));
    EXPECT_TRUE(maker.isOpaqueValid(opaque, agent));
    EXPECT_EQ(std::string(maker.makeOpaque(agent).data()), opaque.data());
}

// Workers make and check nonces while the secret is renewed: every
// generation is renewed by exactly one caller, and a nonce made after the
// last renewal holds.
TEST(DigestNonce, RenewalBesideWorkersIsSafe) {
    XCDigestNonce maker;
    const uint32_t t = 1700000000;
    std::atomic<bool> stop{false};
    std::atomic<int> renewed{0};
    std::vector<std::thread> workers;
    std::atomic<int> made{0};
    // The worker that makes and checks nonces runs before and while the
    // secret is renewed.
    workers.emplace_back([&] {
        while (!stop.load()) {
            const XCString nonce = maker.makeNonce(t);
            maker.isNonceValid(nonce, t);
            ++made;
        }
    });
    EXPECT_TRUE(waitUntil([&] { return made.load() > 0; }, 60000));
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            for (uint64_t g = 1; g <= 200; ++g)
                renewed += maker.renewSecret(g) ? 1 : 0;
        });
    }
    for (size_t i = 1; i < workers.size(); ++i)
        workers[i].join();
    stop = true;
    workers[0].join();
    EXPECT_EQ(renewed.load(), 200);
    EXPECT_GT(made.load(), 0);
    EXPECT_TRUE(maker.isNonceValid(maker.makeNonce(t), t));
}
