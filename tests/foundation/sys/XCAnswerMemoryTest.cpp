// The room answers take at once for what they convert whole: one at a time
// for a user, all of them within the budget unless one stands alone, and
// the users taking their turns, so that one who asks many at once waits
// behind his own and never before another's.
#include "foundation/sys/XCAnswerMemory.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RestoreBudget {
    ~RestoreBudget() {
        XCAnswerMemory::setBudget(0);
        XCAnswerMemory::setCurrent(nullptr);
    }
};

const int64_t kMiB = 1024 * 1024;

// A thread serving an answer of the login (or, when empty, of the address)
// that takes its room and holds it until released.
struct Taker {
    std::atomic<bool> release{false};
    std::atomic<int> result{-1};
    std::thread thread;
    Taker(uint32_t peer, const std::string& login, int64_t bytes, int waitMs, std::mutex& orderMutex,
          std::vector<std::string>& order, const std::string& name) {
        thread = std::thread([=, &orderMutex, &order] {
            XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(peer, login));
            XCAnswerMemory::Reservation room;
            const bool taken = room.take(bytes, waitMs);
            if (taken) {
                std::lock_guard<std::mutex> guard(orderMutex);
                order.push_back(name);
            }
            result = taken ? 1 : 0;
            waitUntil([&] { return release.load(); }, 30000);
            XCAnswerMemory::setCurrent(nullptr);
        });
    }
    ~Taker() {
        release = true;
        if (thread.joinable())
            thread.join();
    }
};

} // namespace

TEST(XCAnswerMemoryReservation, AloneItAlwaysHasRoomAndAThreadWithoutAnAnswerNeverWaits) {
    RestoreBudget restore;
    XCAnswerMemory::setBudget(8 * kMiB);
    {
        // No answer: room at once, nothing reserved.
        XCAnswerMemory::Reservation room;
        EXPECT_TRUE(room.take(64 * kMiB, 0));
        EXPECT_EQ(0, XCAnswerMemory::reservedNow());
    }
    XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(1u, "operator"));
    {
        XCAnswerMemory::Reservation room;
        EXPECT_TRUE(room.take(64 * kMiB, 0)) << "more than the budget, alone";
        EXPECT_EQ(64 * kMiB, XCAnswerMemory::reservedNow());
        // The same user's second waits for his first, and gets no room
        // while it stands.
        XCAnswerMemory::Reservation second;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(second.take(kMiB, 200));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        room.release();
        EXPECT_TRUE(second.take(kMiB, 0));
    }
    EXPECT_EQ(0, XCAnswerMemory::reservedNow());
    {
        // Within the budget too, one user's second waits for his first,
        // while another user's goes beside it at once.
        XCAnswerMemory::Reservation first, second, another;
        EXPECT_TRUE(first.take(kMiB, 0));
        EXPECT_FALSE(second.take(kMiB, 100)) << "the same user, the budget having room";
        const std::shared_ptr<XCAnswerMemory::Account> mine = XCAnswerMemory::current();
        XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(2u, "viewer"));
        EXPECT_TRUE(another.take(kMiB, 0)) << "another user";
        EXPECT_EQ(2 * kMiB, XCAnswerMemory::reservedNow());
        another.release();
        XCAnswerMemory::setCurrent(mine);
    }
    EXPECT_EQ(0, XCAnswerMemory::reservedNow());
}

// Another user's room fits beside within the budget; past it he waits for
// the first to end. A user's many waiting ones go after another's that came
// later, and the logins' turns follow their last ones; addresses without a
// login are holders of their own.
TEST(XCAnswerMemoryReservation, UsersTakeTheirTurnsWithinTheBudget) {
    RestoreBudget restore;
    XCAnswerMemory::setBudget(8 * kMiB);
    std::mutex orderMutex;
    std::vector<std::string> order;
    const auto taken = [&] {
        std::lock_guard<std::mutex> guard(orderMutex);
        return order;
    };
    Taker first(2u, "viewer", 5 * kMiB, 5000, orderMutex, order, "viewer 1");
    ASSERT_TRUE(waitUntil([&] { return first.result.load() == 1; }, 10000));
    // Beside it within the budget: an address without a login.
    Taker beside(3u, "", 2 * kMiB, 5000, orderMutex, order, "address 2 MiB");
    ASSERT_TRUE(waitUntil([&] { return beside.result.load() == 1; }, 10000));
    beside.release = true;
    ASSERT_TRUE(waitUntil([] { return XCAnswerMemory::reservedNow() == 5 * kMiB; }, 10000));
    // The viewer's further ones wait behind his first; the operator's, past
    // the budget beside it, waits too, and goes first when it ends.
    Taker second(4u, "viewer", 5 * kMiB, 20000, orderMutex, order, "viewer 2");
    Taker third(5u, "viewer", 5 * kMiB, 20000, orderMutex, order, "viewer 3");
    ASSERT_TRUE(waitUntil([] { return XCAnswerMemory::waitingNow() == 2; }, 10000));
    Taker theOperator(6u, "operator", 5 * kMiB, 20000, orderMutex, order, "operator");
    ASSERT_TRUE(waitUntil([] { return XCAnswerMemory::waitingNow() == 3; }, 10000));
    EXPECT_EQ(2u, taken().size());
    first.release = true;
    ASSERT_TRUE(waitUntil([&] { return theOperator.result.load() == 1; }, 10000));
    EXPECT_EQ(-1, second.result.load());
    EXPECT_EQ(-1, third.result.load());
    theOperator.release = true;
    ASSERT_TRUE(waitUntil([&] { return second.result.load() == 1 || third.result.load() == 1; }, 10000));
    second.release = true;
    third.release = true;
    ASSERT_TRUE(waitUntil([&] { return second.result.load() == 1 && third.result.load() == 1; }, 10000));
    const std::vector<std::string> all = taken();
    ASSERT_EQ(5u, all.size());
    EXPECT_EQ("viewer 1", all[0]);
    EXPECT_EQ("address 2 MiB", all[1]);
    EXPECT_EQ("operator", all[2]);
}

// The room an answer claims counts for it before its buffers hold anything,
// their bytes fill it and count past it, and it goes with the claim: the
// answers judged meanwhile see what it is about to hold, never twice.
TEST(XCAnswerMemoryClaim, AClaimCountsUntilItsAnswersBuffersHoldMore) {
    RestoreBudget restore;
    const int64_t before = XCAnswerMemory::heldNow();
    const auto account = std::make_shared<XCAnswerMemory::Account>(7u, "viewer");
    XCAnswerMemory::setCurrent(account);
    const auto heldByViewer = [] {
        int64_t bytes = 0;
        for (const XCAnswerMemory::Holding& h : XCAnswerMemory::holdings())
            bytes += h.login == "viewer" ? h.bytes : 0;
        return bytes;
    };
    {
        XCAnswerMemory::Claim room;
        room.set(static_cast<size_t>(4 * kMiB));
        EXPECT_EQ(4 * kMiB, account->bytes());
        EXPECT_EQ(4 * kMiB, heldByViewer());
        EXPECT_EQ(before + 4 * kMiB, XCAnswerMemory::heldNow());
        XCAnswerMemory::Hold rows;
        rows.set(static_cast<size_t>(3 * kMiB));
        EXPECT_EQ(4 * kMiB, account->bytes());
        EXPECT_EQ(before + 4 * kMiB, XCAnswerMemory::heldNow());
        rows.set(static_cast<size_t>(5 * kMiB));
        EXPECT_EQ(5 * kMiB, account->bytes());
        EXPECT_EQ(before + 5 * kMiB, XCAnswerMemory::heldNow());
        rows.set(0);
        EXPECT_EQ(4 * kMiB, heldByViewer());
    }
    EXPECT_EQ(0, account->bytes());
    EXPECT_EQ(0, heldByViewer());
    EXPECT_EQ(before, XCAnswerMemory::heldNow());
    // A thread serving no answer claims for none.
    XCAnswerMemory::setCurrent(nullptr);
    XCAnswerMemory::Claim none;
    none.set(static_cast<size_t>(2 * kMiB));
    EXPECT_EQ(before, XCAnswerMemory::heldNow());
}
