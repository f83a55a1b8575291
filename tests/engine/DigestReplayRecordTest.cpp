// The record of accepted Digest answers and the pace of refused logins.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/XCDigestReplayRecord.h"
#include "engine/XCRefusalPacer.h"

namespace {

const uint32_t kIssued = 1700000000;

} // namespace

TEST(DigestReplayRecord, EachAnswerIsAcceptedOnce) {
    XCDigestReplayRecord record(64, 600);
    struct Case {
        const char* what;
        const char* nonce;
        const char* cnonce;
        uint32_t nc;
        bool accepted;
    } cases[] = {
        {"first answer", "6553F1000000", "abc", 1, true},
        {"the same again", "6553F1000000", "abc", 1, false},
        {"the next count", "6553F1000000", "abc", 2, true},
        {"another client nonce", "6553F1000000", "abd", 1, true},
        {"another nonce", "6553F1010000", "abc", 1, true},
        // The texts are told apart by their lengths: bytes moved from the
        // nonce to the client nonce make another answer.
        {"bytes moved between the texts", "6553F100000", "0abc", 1, true},
        {"the next count again", "6553F1000000", "abc", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.accept(XCString(c.nonce), kIssued, XCString(c.cnonce), c.nc, kIssued + 5),
                  c.accepted)
            << c.what;
}

// Full, the record forgets its oldest answer, and with it refuses every
// nonce issued no later: a forgotten answer is never accepted again.
TEST(DigestReplayRecord, AFullRecordRefusesTheNoncesItForgot) {
    XCDigestReplayRecord record(3, 600);
    const XCString cnonce("c");
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(record.accept(XCString("n"), kIssued + i, cnonce, i + 1, kIssued + 10));
    EXPECT_EQ(record.size(), 3u);
    // A fourth answer pushes out the first (issued at kIssued).
    ASSERT_TRUE(record.accept(XCString("n"), kIssued + 3, cnonce, 4, kIssued + 10));
    EXPECT_EQ(record.size(), 3u);
    EXPECT_EQ(record.forgottenUpTo(), kIssued);
    EXPECT_FALSE(record.accept(XCString("n"), kIssued, cnonce, 1, kIssued + 10)) << "the forgotten answer";
    EXPECT_FALSE(record.accept(XCString("n"), kIssued, cnonce, 9, kIssued + 10))
        << "its nonce, another count";
    EXPECT_TRUE(record.accept(XCString("n"), kIssued + 1, cnonce, 9, kIssued + 10)) << "a younger nonce";
}

// Answers whose nonce has outlived its lifetime leave the record, which so
// holds only what can still be accepted.
TEST(DigestReplayRecord, ExpiredAnswersLeave) {
    XCDigestReplayRecord record(100, 600);
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(record.accept(XCString("n"), kIssued, XCString("c"), i, kIssued));
    EXPECT_EQ(record.size(), 10u);
    ASSERT_TRUE(record.accept(XCString("m"), kIssued + 600, XCString("c"), 1, kIssued + 600));
    EXPECT_EQ(record.size(), 1u);
    EXPECT_EQ(record.forgottenUpTo(), 0u);
}

// Full and then with the clock set back, by any step, the record takes
// the logins that follow (each answering a nonce of its own second), and
// they expire by the times told after the step; a step forward a day
// expires what came before it.
TEST(DigestReplayRecord, LoginsGoOnAfterAClockStep) {
    struct Case {
        const char* what;
        int64_t step;
    } cases[] = {
        {"back a day", -86400},
        {"forward a day", 86400},
        {"back by more than a nonce lives", -620},
        {"back by just less than a nonce lives", -599},
        {"back by half a nonce's life", -300},
        {"back by two seconds", -2},
    };
    for (const Case& c : cases) {
        XCDigestReplayRecord record(8, 600);
        // Full, with answers forgotten for room.
        for (uint32_t i = 0; i < 20; ++i)
            ASSERT_TRUE(record.accept(XCString("n"), kIssued + i, XCString("c"), i + 1, kIssued + i))
                << c.what;
        ASSERT_EQ(record.size(), 8u);
        // The step counts from the last time told.
        const uint32_t stepped = static_cast<uint32_t>(kIssued + 19 + c.step);
        int accepted = 0;
        for (uint32_t i = 0; i < 100; ++i)
            accepted += record.accept(XCString("m"), stepped + i, XCString("c"), i + 1, stepped + i) ? 1 : 0;
        EXPECT_EQ(accepted, 100) << c.what;
        // A repeat of the last answer is still refused.
        EXPECT_FALSE(record.accept(XCString("m"), stepped + 99, XCString("c"), 100, stepped + 99)) << c.what;
        // A lifetime later by the clock after the step, its answers are gone.
        ASSERT_TRUE(record.accept(XCString("k"), stepped + 700, XCString("c"), 1, stepped + 700)) << c.what;
        EXPECT_EQ(record.size(), 1u) << c.what;
    }
}

// A worker checks a nonce after the steps back it has followed, then records
// its answer. A step followed in between, by another worker or by this very
// record (the worker's time now lies behind a later one told), may have
// drawn the secret that refuses the nonce: the answer is refused and not
// recorded, and the same answer checked after the step is taken once.
TEST(DigestReplayRecord, AStepBetweenTheNonceCheckAndTheRecordRefusesTheAnswer) {
    const struct {
        const char* what;
        uint32_t stepAt;   // the time another worker tells first
        uint32_t answerAt; // the time of the answer recorded
    } cases[] = {
        {"another worker followed a step back", kIssued, kIssued + 100},
        {"the record follows the step itself", kIssued + 300, kIssued + 100},
    };
    for (const auto& c : cases) {
        XCDigestReplayRecord record(100, 600);
        const uint64_t seen = record.noteClock(kIssued + 100);
        // Meanwhile: the other worker's time, a step back in the first case;
        // in the second the answer's own time is a step back from it.
        record.noteClock(c.stepAt);
        uint64_t steps = 0;
        EXPECT_FALSE(record.accept(XCString("n"), kIssued + 50, XCString("c"), 1, c.answerAt, &steps, seen))
            << c.what;
        EXPECT_EQ(steps, seen + 1) << c.what;
        EXPECT_EQ(record.size(), 0u) << c.what << ": nothing recorded";
        EXPECT_TRUE(record.accept(XCString("n"), kIssued + 50, XCString("c"), 1, c.answerAt, nullptr, steps))
            << c.what << ": checked after the step";
        EXPECT_FALSE(record.accept(XCString("n"), kIssued + 50, XCString("c"), 1, c.answerAt, nullptr, steps))
            << c.what << ": once";
    }
}

// Workers tell their times out of order by a second around its turn: that
// is no step, and the answers ahead of the time told stay, so that a
// replayed answer is still refused.
TEST(DigestReplayRecord, TimesOneSecondOutOfOrderKeepTheAnswersAheadOfTheClock) {
    XCDigestReplayRecord record(100, 600);
    ASSERT_TRUE(record.accept(XCString("n"), kIssued + 100, XCString("c"), 1, kIssued + 100));
    uint64_t steps = 9;
    ASSERT_TRUE(record.accept(XCString("m"), kIssued + 99, XCString("c"), 1, kIssued + 99, &steps));
    EXPECT_EQ(steps, 0u);
    EXPECT_EQ(record.size(), 2u);
    EXPECT_FALSE(record.accept(XCString("n"), kIssued + 100, XCString("c"), 1, kIssued + 100));
}

// A short step back (less than a nonce lives) of a full record: the bound
// of the answers it forgot, which lies ahead of the new time, refuses no
// fresh nonce, the answers ahead of the clock leave (the caller's new
// secret refuses their nonces), and the step is counted.
TEST(DigestReplayRecord, AShortStepBackOfAFullRecordRefusesNoFreshNonce) {
    for (const uint32_t back : {2u, 300u, 599u}) {
        XCDigestReplayRecord record(4, 600);
        for (uint32_t i = 0; i < 10; ++i)
            record.accept(XCString("n"), kIssued, XCString("c"), i + 1, kIssued);
        ASSERT_EQ(record.forgottenUpTo(), kIssued);
        EXPECT_EQ(record.noteClock(kIssued - back), 1u) << back;
        EXPECT_LT(record.forgottenUpTo(), kIssued - back) << back;
        EXPECT_EQ(record.size(), 0u) << back;
        // Each login answers a nonce of its own second, as the clock runs on.
        for (uint32_t i = 0; i < 10; ++i)
            EXPECT_TRUE(record.accept(XCString(("f" + std::to_string(i)).c_str()), kIssued - back + i,
                                      XCString("c"), 1, kIssued - back + i))
                << back << " login " << i;
        EXPECT_FALSE(record.accept(XCString("f9"), kIssued - back + 9, XCString("c"), 1, kIssued - back + 9))
            << back;
    }
}

// A long step back lets go of the answers ahead of the new time only: an
// answer whose nonce the new clock accepts again is still refused.
TEST(DigestReplayRecord, ALongStepBackKeepsTheAnswersTheNewClockStillAccepts) {
    XCDigestReplayRecord record(100, 600);
    ASSERT_TRUE(record.accept(XCString("b"), kIssued + 900, XCString("c"), 1, kIssued + 900));
    // An answer of an older nonce, recorded late.
    ASSERT_TRUE(record.accept(XCString("a"), kIssued + 400, XCString("c"), 1, kIssued + 950));
    ASSERT_TRUE(record.accept(XCString("x"), kIssued + 1000, XCString("c"), 1, kIssued + 1000));
    // Back by a lifetime: "a" is a nonce the clock accepts again.
    EXPECT_FALSE(record.accept(XCString("a"), kIssued + 400, XCString("c"), 1, kIssued + 400));
    EXPECT_EQ(record.size(), 1u);
    EXPECT_TRUE(record.accept(XCString("n"), kIssued + 400, XCString("c"), 1, kIssued + 400));
}

// An answer that has expired stays refused when the clock is then set back
// by less than a nonce lives, into its nonce's lifetime again.
TEST(DigestReplayRecord, AnExpiredAnswerStaysRefusedAfterAShortStepBack) {
    struct Case {
        const char* what;
        uint32_t expiredAt;
        uint32_t backTo;
    } cases[] = {
        {"expired as the clock ran", 600, 590},
        {"expired by a step forward", 700, 500},
    };
    for (const Case& c : cases) {
        XCDigestReplayRecord record(100, 600);
        ASSERT_TRUE(record.accept(XCString("a"), kIssued, XCString("c"), 1, kIssued)) << c.what;
        ASSERT_TRUE(
            record.accept(XCString("x"), kIssued + c.expiredAt, XCString("c"), 1, kIssued + c.expiredAt))
            << c.what;
        EXPECT_EQ(record.size(), 1u) << c.what;
        EXPECT_FALSE(record.accept(XCString("a"), kIssued, XCString("c"), 1, kIssued + c.backTo)) << c.what;
        // Answers of nonces issued later are taken.
        EXPECT_TRUE(record.accept(XCString("b"), kIssued + 1, XCString("c"), 1, kIssued + c.backTo))
            << c.what;
    }
}

// Every step back of more than a second is counted, once each, whichever
// call tells the time; a second back is workers out of order.
TEST(DigestReplayRecord, StepsBackAreCountedWhateverTheirSize) {
    XCDigestReplayRecord record(100, 600);
    EXPECT_EQ(record.noteClock(kIssued), 0u);
    EXPECT_EQ(record.noteClock(kIssued - 1), 0u) << "a second back";
    EXPECT_EQ(record.noteClock(kIssued - 2), 1u) << "two seconds back";
    EXPECT_EQ(record.noteClock(kIssued - 2), 1u) << "the same time again";
    EXPECT_EQ(record.noteClock(kIssued - 300), 2u) << "back by half a nonce's life";
    EXPECT_EQ(record.noteClock(kIssued - 299), 2u) << "on from there";
    EXPECT_EQ(record.noteClock(kIssued + 86400), 2u) << "forward a day";
    EXPECT_EQ(record.noteClock(kIssued), 3u) << "back a day";
    uint64_t steps = 0;
    ASSERT_TRUE(record.accept(XCString("a"), kIssued - 599, XCString("c"), 1, kIssued - 599, &steps));
    EXPECT_EQ(steps, 4u) << "back by just less than the lifetime, told by an answer";
}

// Workers record at once: every answer is accepted exactly once.
TEST(DigestReplayRecord, AnswersRecordedAtOnceAreEachAcceptedOnce) {
    XCDigestReplayRecord record(1 << 16, 600);
    std::vector<std::thread> workers;
    std::vector<int> accepted(4, 0);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&record, &accepted, w] {
            for (uint32_t nc = 1; nc <= 2000; ++nc)
                accepted[static_cast<size_t>(w)] +=
                    record.accept(XCString("6553F1000000"), kIssued, XCString("c"), nc, kIssued) ? 1 : 0;
        });
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(accepted[0] + accepted[1] + accepted[2] + accepted[3], 2000);
}

namespace {

XCRefusalPacer::Attempt attemptOf(const std::string& address, const std::string& name, bool known = true) {
    XCRefusalPacer::Attempt attempt;
    attempt.address = address;
    attempt.name = name;
    attempt.knownName = known;
    return attempt;
}

} // namespace

// Refusals of one client come one interval apart at least, and the
// interval grows as they go on; another user name is not touched.
TEST(RefusalPacer, RefusalsOfOneClientAreSpacedOutAndSlowDown) {
    XCRefusalPacer pacer;
    const uint64_t now = 1000000;
    uint64_t last = 0;
    uint64_t firstGap = 0;
    uint64_t lastGap = 0;
    for (int i = 0; i < 40; ++i) {
        const uint64_t at = pacer.scheduleRefusal(attemptOf("10.0.0.1", "admin"), now);
        if (i == 0) {
            EXPECT_EQ(at, now + XCRefusalPacer::kBaseMs);
        }
        if (i == 1)
            firstGap = at - last;
        if (i > 0)
            lastGap = at - last;
        last = at;
    }
    EXPECT_EQ(firstGap, static_cast<uint64_t>(XCRefusalPacer::kIntervalMs));
    EXPECT_GT(lastGap, firstGap);
    EXPECT_LE(lastGap, static_cast<uint64_t>(XCRefusalPacer::kLongestIntervalMs));
    // Another name from the same address: the base pause only.
    EXPECT_EQ(pacer.scheduleRefusal(attemptOf("10.0.0.1", "ana"), now), now + XCRefusalPacer::kBaseMs);
}

// The refusals of one user name from many addresses (one refusal from
// each) take the turns one address would: each an interval after the one
// before, and once they are queued far ahead every address is dropped. A
// made-up name is paced the same way, and names that differ only past
// their end (a NUL, a longer text) are names of their own.
TEST(RefusalPacer, OneNameFromManyAddressesIsPacedAsOneClient) {
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "a user's name" : "a made-up name");
        XCRefusalPacer pacer;
        const uint64_t now = 1000000;
        XCRefusalPacer pacedAlone;
        int address = 0;
        for (; address < 200; ++address) {
            const XCRefusalPacer::Attempt attempt =
                attemptOf("10.0.1." + std::to_string(address), "admin", known);
            if (pacer.verdict(attempt, now) == XCRefusalPacer::Drop)
                break;
            // The turns one address gets for the same refusals.
            EXPECT_EQ(pacer.scheduleRefusal(attempt, now),
                      pacedAlone.scheduleRefusal(attemptOf("10.0.0.1", "admin", known), now))
                << address;
        }
        EXPECT_LT(address, 40);
        EXPECT_EQ(pacer.verdict(attemptOf("10.0.2.1", "admin", known), now), XCRefusalPacer::Drop);
        EXPECT_EQ(pacer.verdict(attemptOf("10.0.2.1", "admin2", known), now), XCRefusalPacer::Check);
        EXPECT_EQ(pacer.verdict(attemptOf("10.0.2.1", std::string("admin\0", 6), known), now),
                  XCRefusalPacer::Check);
    }
}

TEST(RefusalPacer, AQueueFarAheadHoldsBackThenDrops) {
    XCRefusalPacer pacer;
    const uint64_t now = 5000000;
    const XCRefusalPacer::Attempt client = attemptOf("10.0.0.1", "admin");
    EXPECT_EQ(pacer.verdict(client, now), XCRefusalPacer::Check);
    uint64_t at = 0;
    while (at <= now + XCRefusalPacer::kHoldBackMs)
        at = pacer.scheduleRefusal(client, now);
    EXPECT_EQ(pacer.verdict(client, now), XCRefusalPacer::HoldBack);
    while (at <= now + XCRefusalPacer::kDropMs)
        at = pacer.scheduleRefusal(client, now);
    EXPECT_EQ(pacer.verdict(client, now), XCRefusalPacer::Drop);
    EXPECT_EQ(pacer.verdict(attemptOf("10.0.0.1", "ana"), now), XCRefusalPacer::Check);
    // Once the queue has passed, the client's credentials are checked again.
    EXPECT_EQ(pacer.verdict(client, at + 1), XCRefusalPacer::Check);
}

// Full tables make room: they never grow past their capacity, however long
// the names; made-up names from many addresses never push out the pacing
// of a user's name.
TEST(RefusalPacer, TheTablesAreBoundedAndMadeUpNamesLeaveAUsersPacing) {
    XCRefusalPacer pacer;
    const XCRefusalPacer::Attempt user = attemptOf("10.0.0.1", "admin");
    uint64_t at = 0;
    while (at <= 1000000 + XCRefusalPacer::kDropMs)
        at = pacer.scheduleRefusal(user, 1000000);
    const std::string longName(4096, 'n');
    for (size_t i = 0; i < 3 * XCRefusalPacer::kCapacity; ++i)
        pacer.scheduleRefusal(attemptOf("10.1." + std::to_string(i), longName + std::to_string(i), false),
                              1000000 + i / 64);
    // Each full table holds exactly its capacity: the clients' and the
    // made-up names', beside the one user's name.
    EXPECT_EQ(pacer.size(), 2 * XCRefusalPacer::kCapacity + 1);
    EXPECT_EQ(pacer.verdict(attemptOf("10.2.0.1", "admin"), 1000000 + 3 * XCRefusalPacer::kCapacity / 64),
              XCRefusalPacer::Drop);
}
