#include "foundation/sys/CMutex.h"
#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CThreadResourceException.h"
#include "foundation/sys/PosixSemaphore.h"
#include "platform/XCClock.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

// Counts the permits an object hands out with a zero time-out, and gives
// them all back.
int freePermits(CSyncObject& object) {
    int n = 0;
    while (n < 1000 && object.lock(0) == 1)
        ++n;
    for (int i = 0; i < n; ++i)
        object.unlock();
    return n;
}

uint64_t elapsedMs(uint64_t since) {
    return XCClock::monotonicMs() - since;
}

TEST(MutexTest, ZeroTimeOutTakesAFreeMutexAndNeverWaits) {
    CMutex m;
    EXPECT_EQ(m.lock(0), 1);
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_EQ(m.lock(0), 0) << "not recursive: the holder is refused too";
    EXPECT_LT(elapsedMs(t0), static_cast<uint64_t>(ceilingMs(20000)));
    EXPECT_EQ(m.unlock(), 1);
    EXPECT_EQ(m.lock(0), 1);
    m.unlock();
}

// Waits are measured on the monotonic clock: a held mutex with a 1500 ms
// time-out refuses after about 1.5 s.
TEST(MutexTest, TimedLockOnAHeldMutexFailsAfterItsTimeOut) {
    CMutex m;
    ASSERT_EQ(m.lock(CSyncObject::WAIT_FOREVER), 1);
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_EQ(m.lock(1500), 0);
    const uint64_t took = elapsedMs(t0);
    EXPECT_GE(took, 1499u);
    EXPECT_LT(took, 1500u + static_cast<uint64_t>(ceilingMs(20000)));
}

TEST(MutexTest, TimedLockSucceedsWhenReleasedInTime) {
    CMutex m;
    ASSERT_EQ(m.lock(0), 1);
    std::thread releaser([&] {
        XCClock::sleepMs(100);
        m.unlock();
    });
    // Taken as soon as it is released: far before the time-out, far above
    // any load.
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_EQ(m.lock(ceilingMs(60000)), 1);
    EXPECT_LT(elapsedMs(t0), static_cast<uint64_t>(ceilingMs(30000)));
    releaser.join();
}

// A release while nobody holds the mutex must not let two holders in.
TEST(MutexTest, StrayReleaseIsRefused) {
    CMutex m;
    EXPECT_EQ(m.unlock(), 0);
    EXPECT_EQ(m.unlockCount(5), 1);
    EXPECT_EQ(freePermits(m), 1);
}

TEST(MutexTest, ExcludesConcurrentHolders) {
    CMutex m;
    long counter = 0; // guarded by m only
    const int threads = 4, rounds = 20000;
    std::vector<std::thread> pool;
    std::atomic<int> failed{0};
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                CSyncLock lock(&m);
                if (lock.lock(CSyncObject::WAIT_FOREVER) != 1) {
                    ++failed;
                    continue;
                }
                const long seen = counter;
                if ((i & 255) == 0)
                    std::this_thread::yield();
                counter = seen + 1;
            }
        });
    for (auto& th : pool)
        th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
    EXPECT_EQ(freePermits(m), 1);
}

// Takers with a time-out that find the mutex held for a while go to sleep;
// every release must wake one of them, or a taker waits out its whole
// time-out while the mutex is free and its lock fails.
TEST(MutexTest, TimedTakersAsleepAreWokenByEveryRelease) {
    CMutex m;
    long counter = 0; // guarded by m only
    const int threads = 6, rounds = 3000;
    std::atomic<int> failed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                if (m.lock(20000) != 1) {
                    ++failed;
                    continue;
                }
                ++counter;
                // Now and then a hold long enough that the others sleep.
                if ((i + t) % 97 == 0)
                    XCClock::sleepMs(1);
                m.unlock();
            }
        });
    for (auto& th : pool)
        th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
    EXPECT_EQ(freePermits(m), 1);
}

// Several threads release a held mutex at the same moment: exactly one
// release may count, and afterwards exactly one holder may get in. A release
// that checks "is it free?" and then posts in a second step lets two of them
// post, and then two holders in at once.
TEST(MutexTest, ConcurrentReleasesOfAHeldMutexLetOneHolderIn) {
    CMutex m;
    const int kThreads = 4;
    const int kRounds = 200;
    int doubleReleases = 0;
    int extraHolders = 0;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(m.lock(0), 1);
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::atomic<int> released{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (!go.load())
                    std::this_thread::yield();
                released.fetch_add(m.unlock());
            });
        while (ready.load() < kThreads)
            std::this_thread::yield();
        go.store(true);
        for (std::thread& t : threads)
            t.join();
        if (released.load() != 1)
            ++doubleReleases;
        int holders = 0;
        while (holders < kThreads + 1 && m.lock(0) == 1)
            ++holders;
        if (holders != 1)
            ++extraHolders;
        // Back to free for the next round.
        for (int i = 0; i < holders; ++i)
            m.unlock();
    }
    EXPECT_EQ(doubleReleases, 0) << "rounds where more than one release counted";
    EXPECT_EQ(extraHolders, 0) << "rounds where two holders got in at once";
}

TEST(SemaphoreTest, StartsWithTheInitialCountWithinZeroAndTheMaximum) {
    const struct {
        int32_t initial, maximum;
        int permits;
    } cases[] = {
        {50, 50, 50}, {32, 32, 32}, {1, 1, 1}, {0, 1, 0}, {3, 10, 3}, {7, 2, 2}, {-4, 2, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        CSemaphore s(c.initial, c.maximum);
        EXPECT_EQ(s.maximum(), c.maximum);
        EXPECT_EQ(freePermits(s), c.permits) << c.initial << "/" << c.maximum;
    }
}

TEST(SemaphoreTest, FiftyPermitsRefuseTheFiftyFirstHolder) {
    CSemaphore s(50, 50);
    std::vector<std::unique_ptr<CSyncLock>> holders;
    for (int i = 0; i < 50; ++i) {
        holders.emplace_back(new CSyncLock(&s));
        ASSERT_EQ(holders.back()->lock(0), 1) << "holder " << i + 1;
    }
    CSyncLock fiftyFirst(&s);
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_EQ(fiftyFirst.lock(100), 0);
    EXPECT_GE(elapsedMs(t0), 99u);
    holders.pop_back(); // one holder leaves
    EXPECT_EQ(fiftyFirst.lock(100), 1);
    EXPECT_EQ(s.lock(0), 0);
}

TEST(SemaphoreTest, WakeUpSignalOfOnePermit) {
    CSemaphore s(0, 1);
    EXPECT_EQ(s.lock(0), 0);
    EXPECT_EQ(s.unlock(), 1);
    EXPECT_EQ(s.lock(0), 1);
    EXPECT_EQ(s.lock(0), 0);
}

TEST(SemaphoreTest, UnlockCountReleasesThatManyPermits) {
    const struct {
        int32_t count;
        int permits;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) {
        CSemaphore s(0, 5);
        EXPECT_EQ(s.unlockCount(c.count), 1);
        EXPECT_EQ(freePermits(s), c.permits) << c.count;
    }
}

TEST(SyncLockTest, ReleasesOnlyWhatItHolds) {
    CMutex m;
    {
        CSyncLock holder(&m);
        ASSERT_EQ(holder.lock(0), 1);
        {
            CSyncLock other(&m);
            EXPECT_EQ(other.lock(0), 0);
            other.unlock(); // holds nothing: must not free the holder's mutex
            EXPECT_EQ(m.lock(0), 0) << "explicit unlock of a failed lock released the mutex";
        } // destroyed without holding
        EXPECT_EQ(m.lock(0), 0) << "destroying a failed lock released the mutex";
        holder.unlock();
        EXPECT_EQ(freePermits(m), 1);
        ASSERT_EQ(holder.lock(0), 1);
        EXPECT_EQ(holder.lock(0), 1) << "a second lock of the same record holds the same permit";
    } // holder destroyed while holding
    EXPECT_EQ(freePermits(m), 1);

    CSemaphore s(2, 2);
    {
        CSyncLock a(&s);
        ASSERT_EQ(a.lock(0), 1);
        ASSERT_EQ(a.lock(0), 1);
        a.unlock();
        a.unlock();
        EXPECT_EQ(freePermits(s), 2) << "a semaphore gained or lost permits";
    }
    EXPECT_EQ(freePermits(s), 2);

    CSyncLock none(nullptr);
    EXPECT_EQ(none.lock(0), 0);
    none.unlock();
}

TEST(PosixSemaphoreTest, DeadlineCarriesIntoTheNextSecond) {
    const struct {
        time_t sec;
        long nsec;
        uint32_t ms;
        time_t wantSec;
        long wantNsec;
    } cases[] = {
        {100, 0, 1500, 101, 500000000},          {100, 500000000, 1500, 102, 0},
        {100, 999999999, 1, 101, 999999},        {100, 123, 0, 100, 123},
        {0, 0, 0xFFFFFFFEu, 4294967, 294000000},
    };
    for (const auto& c : cases) {
        const timespec d = PosixSemaphore::deadlineAfter(timespec{c.sec, c.nsec}, c.ms);
        EXPECT_EQ(d.tv_sec, c.wantSec) << c.sec << "." << c.nsec << " + " << c.ms;
        EXPECT_EQ(d.tv_nsec, c.wantNsec) << c.sec << "." << c.nsec << " + " << c.ms;
    }
}

TEST(SyncObjectTest, CreationFailureThrowsTheResourceException) {
    bool caughtAsStandard = false;
    std::string text;
    try {
        CSemaphore s(0, -1);
    } catch (const std::exception&) {
        caughtAsStandard = true;
    } catch (const CThreadResourceException& e) {
        text = e.getText();
    }
    EXPECT_FALSE(caughtAsStandard);
    EXPECT_EQ(text, "Thread resource exception: Unable to create a mutex.");
}

// ---- Waits interrupted by a signal go on waiting.

void noOpHandler(int) {}

class InterruptedWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction sa {};
        sa.sa_handler = noOpHandler; // no SA_RESTART: the wait sees EINTR
        sigemptyset(&sa.sa_mask);
        ASSERT_EQ(::sigaction(SIGUSR2, &sa, &old_), 0);
    }
    void TearDown() override { ::sigaction(SIGUSR2, &old_, nullptr); }

    struct sigaction old_ {};
};

TEST_F(InterruptedWaitTest, SignalsDoNotEndAWait) {
    struct Case {
        const char* name;
        std::function<CSyncObject*()> make; // returns an object with no free permit
        uint32_t timeoutMs;
    };
    const Case cases[] = {
        {"mutex, no limit",
         [] {
             auto* m = new CMutex;
             m->lock(0);
             return m;
         },
         CSyncObject::WAIT_FOREVER},
        {"mutex, 600 ms",
         [] {
             auto* m = new CMutex;
             m->lock(0);
             return m;
         },
         600},
        {"semaphore, no limit", [] { return new CSemaphore(0, 1); }, CSyncObject::WAIT_FOREVER},
        {"semaphore, 600 ms", [] { return new CSemaphore(0, 1); }, 600},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSyncObject> object(c.make());
        std::atomic<int> result{-1};
        std::atomic<bool> begun{false};
        std::atomic<uint64_t> took{0};
        std::atomic<uint64_t> waitBegan{0};
        std::thread waiter([&] {
            const uint64_t t0 = XCClock::monotonicMs();
            waitBegan = t0;
            begun = true;
            result = object->lock(c.timeoutMs);
            took = XCClock::monotonicMs() - t0;
        });
        while (!begun)
            std::this_thread::yield();
        for (int i = 0; i < 4; ++i) {
            XCClock::sleepMs(50);
            pthread_kill(waiter.native_handle(), SIGUSR2);
        }
        XCClock::sleepMs(50);
        // A time-limited wait may end by itself when a load delayed the
        // signals past its deadline; until then it must still be waiting.
        const int stillWaiting = result.load();
        const uint64_t checkedAt = XCClock::monotonicMs();
        if (c.timeoutMs == CSyncObject::WAIT_FOREVER || checkedAt - waitBegan.load() < c.timeoutMs) {
            EXPECT_EQ(stillWaiting, -1) << c.name << ": the wait ended at a signal";
        }
        if (c.timeoutMs == CSyncObject::WAIT_FOREVER)
            object->unlock();
        waiter.join();
        if (c.timeoutMs == CSyncObject::WAIT_FOREVER) {
            EXPECT_EQ(result.load(), 1) << c.name;
        } else {
            EXPECT_EQ(result.load(), 0) << c.name;
            EXPECT_GE(took.load(), c.timeoutMs - 1) << c.name << ": ended before its deadline";
        }
    }
}

} // namespace
