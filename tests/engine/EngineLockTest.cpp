// The editing lock's 300 s window on a fake clock, its ids, and the busy
// flag as a test-and-set between threads: the requests a taking waits for,
// and the free time it leaves between holds, read from the lock's own trace
// of them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/XCEngineLock.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "support/WaitUntil.h"

namespace {

std::atomic<uint64_t> g_fakeMs{1000000};
uint64_t fakeClock() {
    return g_fakeMs.load();
}

class EngineLockTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        g_fakeMs = 1000000;
        XCEngineLock::setClockSource(&fakeClock);
    }
    void TearDown() override {
        XCEngineLock::setClockSource(nullptr);
        EngineRootFixture::TearDown();
    }
};

bool isGuidText(const std::string& s) {
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])) || std::islower(s[i]))
            return false;
    }
    return true;
}

// Counts what a taking tells its watch; keepWaiting answers `keep`.
class CountingWatch : public XCEngineLock::TakingWatch {
public:
    void requestsKeptItOut(int requests) override {
        lastRequests = requests;
        ++keptOut;
    }
    bool keepWaiting() override { return keep.load(); }
    std::atomic<int> keptOut{0};
    std::atomic<int> lastRequests{0};
    std::atomic<bool> keep{true};
};

// A request on a thread of its own that stays in progress until it is let
// go.
class HeldRequest {
public:
    explicit HeldRequest(XCEngineLock& lock) {
        m_thread = std::thread([this, &lock]() {
            admitted = lock.enterRequest();
            entered = true;
            while (!m_letGo.load())
                std::this_thread::yield();
            if (admitted)
                lock.leaveRequest();
        });
        while (!entered.load())
            std::this_thread::yield();
    }
    ~HeldRequest() { end(); }
    void end() {
        m_letGo = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> admitted{false};

private:
    std::atomic<bool> m_letGo{false};
    std::thread m_thread;
};

// Whether a short request on another thread comes in.
bool shortRequestAdmitted(XCEngineLock& lock) {
    bool admitted = false;
    std::thread([&]() {
        admitted = lock.enterRequest();
        if (admitted)
            lock.leaveRequest();
    }).join();
    return admitted;
}

// The holds of the busy flag, with the lock's own times.
class HoldRecorder : public XCEngineLock::HoldTrace {
public:
    struct Hold {
        XCEngineLock::Clock::time_point taken, waitEnded, free;
    };
    void held(XCEngineLock::Clock::time_point takenAt, XCEngineLock::Clock::time_point waitEndedAt,
              XCEngineLock::Clock::time_point freeAt) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_holds.push_back({takenAt, waitEndedAt, freeAt});
    }
    std::vector<Hold> holds() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_holds;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Hold> m_holds;
};

long long microseconds(XCEngineLock::Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// Between two holds the flag stayed free at least as long as the first one
// waited for requests with it: clients were never kept out by two waits in
// a row.
void expectFreeAsLongAsHeld(const std::vector<HoldRecorder::Hold>& holds) {
    for (size_t i = 1; i < holds.size(); ++i) {
        const HoldRecorder::Hold& last = holds[i - 1];
        EXPECT_GE(microseconds(holds[i].taken - last.free), microseconds(last.waitEnded - last.taken))
            << "hold " << i << " began too soon after hold " << i - 1 << " (times in µs)";
    }
}

} // namespace

TEST_F(EngineLockTest, SecondLockIsRefusedForThreeHundredSecondsAfterTheFirst) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCEngineLock& lock = *XCEngineLock::getInstance();
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.getLockId().isEmpty());

    ASSERT_TRUE(lock.lock());
    const std::string first = lock.getLockId().data();
    EXPECT_TRUE(isGuidText(first)) << first;
    EXPECT_TRUE(lock.isLockId(first.data(), first.size()));

    const struct {
        uint64_t afterMs; // since the first lock
        bool granted;
    } steps[] = {{10000, false}, {299999, false}};
    for (const auto& s : steps) {
        g_fakeMs = 1000000 + s.afterMs;
        EXPECT_EQ(lock.lock(), s.granted) << s.afterMs;
        EXPECT_EQ(std::string(lock.getLockId().data()), first) << "the first id stays valid";
    }

    g_fakeMs = 1000000 + 300000;
    ASSERT_TRUE(lock.lock()) << "a lock 300 s old is replaced";
    const std::string second = lock.getLockId().data();
    EXPECT_NE(second, first);
    EXPECT_FALSE(lock.isLockId(first.data(), first.size())) << "the old id no longer opens anything";
    EXPECT_TRUE(lock.isLockId(second.data(), second.size()));

    // The window counts from the replacement, not from the first lock.
    g_fakeMs = 1000000 + 300000 + 299000;
    EXPECT_FALSE(lock.lock());
}

TEST_F(EngineLockTest, LockIdComparison) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCEngineLock& lock = *XCEngineLock::getInstance();
    EXPECT_FALSE(lock.isLockId("", 0)) << "no lock: not even the empty id";
    ASSERT_TRUE(lock.lock());
    const std::string id = lock.getLockId().data();
    std::string lower = id;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    std::string lastDiffers = id;
    lastDiffers.back() = lastDiffers.back() == '0' ? '1' : '0';
    const struct {
        std::string text;
        bool matches;
    } cases[] = {
        {id, true},        {id.substr(0, 35), false},
        {id + "/", false}, {lastDiffers, false},
        {"", false},       {lower == id ? std::string("x") : lower, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lock.isLockId(c.text.data(), c.text.size()), c.matches) << c.text;
    EXPECT_FALSE(lock.isLockId(nullptr, 36));
}

TEST_F(EngineLockTest, LockAndUnlockEmptyTheUploadFolders) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCEngineLock& lock = *XCEngineLock::getInstance();
    const auto upload = [this]() {
        root().write("mnt/f1/Temp/Cfg/C1.view.xscn", "<x/>");
        root().write("mnt/f1/Temp/Images/sub/pic.png", "png");
    };

    upload();
    lock.unlock(); // without a lock: folders emptied, state stays free
    EXPECT_FALSE(root().exists("mnt/f1/Temp/Cfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Temp/Images"));
    EXPECT_FALSE(lock.isLocked());

    upload();
    ASSERT_TRUE(lock.lock());
    EXPECT_FALSE(root().exists("mnt/f1/Temp/Cfg/C1.view.xscn"));
    upload();
    EXPECT_FALSE(lock.lock()) << "a refused lock leaves the uploads alone";
    EXPECT_TRUE(root().exists("mnt/f1/Temp/Cfg/C1.view.xscn"));
    lock.unlock();
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.getLockId().isEmpty());
    EXPECT_FALSE(root().exists("mnt/f1/Temp/Images/sub/pic.png"));
    EXPECT_TRUE(lock.lock()) << "after an unlock the next client gets the lock at once";
}

TEST_F(EngineLockTest, BusyFlagIsATestAndSet) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();

    // Many threads race for the flag: exactly one wins, the others time out.
    const int kThreads = 8;
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&]() {
            while (!go.load())
                std::this_thread::yield();
            if (lock.setBusy(true, 50))
                ++winners;
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_TRUE(lock.isBusy());

    // A waiter gets the flag as soon as the holder releases it within its
    // time-out.
    std::atomic<bool> got{false};
    std::thread waiter([&]() { got = lock.setBusy(true, 5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got.load());
    ASSERT_TRUE(lock.setBusy(false, 0));
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(lock.isBusy());
    ASSERT_TRUE(lock.setBusy(false, 0));
    EXPECT_FALSE(lock.isBusy());
}

// Requests in progress when a reload takes the busy flag may still use what
// the reload frees: the taking waits for them, and fails (flag free again)
// when they do not end within its time-out.
TEST_F(EngineLockTest, TakingTheBusyFlagWaitsForRequestsInProgress) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();

    HeldRequest request(lock);
    ASSERT_TRUE(request.admitted.load());
    EXPECT_EQ(lock.requestsInProgress(), 1);

    // A request that does not end in time: the taking fails and new
    // requests come in as before.
    EXPECT_FALSE(lock.setBusy(true, 50));
    EXPECT_FALSE(lock.isBusy());
    EXPECT_TRUE(shortRequestAdmitted(lock));

    // A taking with time enough: new requests are refused at once, and the
    // flag comes when the request in progress ends.
    std::atomic<bool> taken{false};
    std::thread reload([&]() { taken = lock.setBusy(true, 60000); });
    while (!lock.isBusy())
        std::this_thread::yield();
    EXPECT_FALSE(shortRequestAdmitted(lock)) << "a request that comes while the reload waits is refused";
    EXPECT_FALSE(taken.load()) << "the reload does not run under a request in progress";
    request.end();
    reload.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(lock.requestsInProgress(), 0);
    ASSERT_TRUE(lock.setBusy(false, 0));
}

// A reload asked for by a request does not wait for that request, nor two
// such requests for each other; each counts again once it gives the flag
// back, until it ends.
TEST_F(EngineLockTest, RequestsThatReloadDoNotWaitForThemselves) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();

    std::atomic<int> entered{0};
    std::atomic<int> reloaded{0};
    auto reloadingRequest = [&]() {
        EXPECT_TRUE(lock.enterRequest());
        EXPECT_TRUE(lock.enterRequest()) << "a thread already in a request counts once";
        ++entered;
        while (entered.load() < 2)
            std::this_thread::yield();
        if (lock.setBusy(true, 60000)) {
            ++reloaded;
            lock.setBusy(false, 0);
        }
        lock.leaveRequest();
        lock.leaveRequest();
    };
    std::thread first(reloadingRequest);
    std::thread second(reloadingRequest);
    first.join();
    second.join();
    EXPECT_EQ(reloaded.load(), 2);
    EXPECT_EQ(lock.requestsInProgress(), 0);
    EXPECT_FALSE(lock.isBusy());

    // After its reload the request counts again: another reload waits for it.
    std::atomic<bool> holding{false};
    std::atomic<bool> finish{false};
    std::thread request([&]() {
        ASSERT_TRUE(lock.enterRequest());
        ASSERT_TRUE(lock.setBusy(true, 1000));
        ASSERT_TRUE(lock.setBusy(false, 0));
        holding = true;
        while (!finish.load())
            std::this_thread::yield();
        lock.leaveRequest();
    });
    while (!holding.load())
        std::this_thread::yield();
    EXPECT_EQ(lock.requestsInProgress(), 1);
    EXPECT_FALSE(lock.setBusy(true, 50));
    finish = true;
    request.join();
    EXPECT_TRUE(lock.setBusy(true, 0));
    ASSERT_TRUE(lock.setBusy(false, 0));
}

// A request that runs long keeps new requests out for one held wait only:
// the taking then gives the flag back, new requests come in while it waits
// for the long one, and it takes the flag once that one ended. A request
// that came in meanwhile and is still running then keeps the next try out
// for one held wait in its turn.
TEST_F(EngineLockTest, ALongRequestKeepsNewOnesOutForOneHeldWaitOnly) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();
    lock.setHeldWaitMs(20);

    std::unique_ptr<HeldRequest> longRequest(new HeldRequest(lock));
    ASSERT_TRUE(longRequest->admitted.load());
    CountingWatch watch;
    std::atomic<bool> done{false};
    XCEngineLock::Taking taking = XCEngineLock::Taking::GivenUp;
    std::thread reload([&]() {
        taking = lock.takeBusy(600000, &watch);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return watch.keptOut.load() >= 1; }, 60000));
    EXPECT_EQ(watch.lastRequests.load(), 1);
    EXPECT_FALSE(lock.isBusy()) << "the flag is given back after one held wait";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shortRequestAdmitted(lock)) << "a new request waits for no reload while a long one runs";
    std::unique_ptr<HeldRequest> lateRequest(new HeldRequest(lock));
    EXPECT_TRUE(lateRequest->admitted.load());
    EXPECT_FALSE(done.load()) << "the reload ran under a request in progress";

    // The long request ends: the next try holds the flag and waits for the
    // late one, which keeps it out for one held wait in its turn.
    longRequest->end();
    EXPECT_TRUE(waitUntil([&] { return watch.keptOut.load() >= 2; }, 60000));
    EXPECT_EQ(watch.lastRequests.load(), 1);
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(shortRequestAdmitted(lock));

    lateRequest->end();
    reload.join();
    EXPECT_EQ(taking, XCEngineLock::Taking::Taken);
    EXPECT_TRUE(lock.isBusy());
    EXPECT_FALSE(shortRequestAdmitted(lock));
    EXPECT_EQ(watch.keptOut.load(), 2);
    EXPECT_EQ(lock.requestsInProgress(), 0);
    ASSERT_TRUE(lock.setBusy(false, 0));
    EXPECT_TRUE(shortRequestAdmitted(lock));
}

// A taking that does not get the flag within its time-out, or whose watch
// ends it, fails with the flag free, says why, and leaves the requests
// counted as they were.
TEST_F(EngineLockTest, ATakingThatDoesNotGetItsTurnEndsWithTheFlagFree) {
    enum Holder { ARequest, AnotherTaker, ARequestAndTheWatchGivesUp };
    const struct {
        Holder holder;
        int timeoutMs;
        XCEngineLock::Taking expected;
        int keptOut;
    } cases[] = {
        {ARequest, 300, XCEngineLock::Taking::RequestsInProgress, 1},
        {AnotherTaker, 300, XCEngineLock::Taking::HeldElsewhere, 0},
        {ARequestAndTheWatchGivesUp, 600000, XCEngineLock::Taking::GivenUp, 1},
    };
    for (const auto& c : cases) {
        XCEngineSupport engine;
        XCEngineLock& lock = *XCEngineLock::getInstance();
        lock.setHeldWaitMs(20);
        HeldRequest request(lock);
        if (c.holder == AnotherTaker) {
            request.end();
            ASSERT_TRUE(lock.setBusy(true, 0));
        }
        CountingWatch watch;
        watch.keep = c.holder != ARequestAndTheWatchGivesUp;
        EXPECT_EQ(lock.takeBusy(c.timeoutMs, &watch), c.expected) << c.holder;
        EXPECT_EQ(watch.keptOut.load(), c.keptOut) << c.holder;
        if (c.holder == AnotherTaker) {
            EXPECT_TRUE(lock.isBusy()) << "the other holder keeps the flag";
            ASSERT_TRUE(lock.setBusy(false, 0));
        } else {
            EXPECT_FALSE(lock.isBusy()) << c.holder;
            EXPECT_EQ(lock.requestsInProgress(), 1) << c.holder;
            EXPECT_TRUE(shortRequestAdmitted(lock)) << c.holder;
        }
        request.end();
        EXPECT_EQ(lock.requestsInProgress(), 0) << c.holder;
        EXPECT_TRUE(lock.setBusy(true, 0)) << c.holder;
        ASSERT_TRUE(lock.setBusy(false, 0));
    }
}

// A try that gave the flag back leaves it free as long as it held it, even
// when the requests that kept it out end at once: the next try does not
// follow straight on.
TEST_F(EngineLockTest, TheFlagStaysFreeAsLongAsATryHeldIt) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();
    lock.setHeldWaitMs(30);
    HoldRecorder trace;
    lock.setHoldTrace(&trace);
    HeldRequest longRequest(lock);
    ASSERT_TRUE(longRequest.admitted.load());
    struct EndingWatch : CountingWatch {
        explicit EndingWatch(HeldRequest& request) : m_request(request) {}
        void requestsKeptItOut(int requests) override {
            CountingWatch::requestsKeptItOut(requests);
            m_request.end();
        }
        HeldRequest& m_request;
    } watch(longRequest);
    EXPECT_EQ(lock.takeBusy(600000, &watch), XCEngineLock::Taking::Taken);
    ASSERT_TRUE(lock.setBusy(false, 0));
    lock.setHoldTrace(nullptr);
    EXPECT_EQ(watch.keptOut.load(), 1);
    const std::vector<HoldRecorder::Hold> holds = trace.holds();
    ASSERT_EQ(holds.size(), 2u) << "a try given back, then one that took the flag";
    EXPECT_EQ(holds[0].waitEnded, holds[0].free);
    expectFreeAsLongAsHeld(holds);
}

// Several takings waiting while a long request runs: each try of one leaves
// the flag free as long as it held it before a try of another begins, so
// clients are kept out for one held wait at most in a row; every taking
// gets the flag once the request has ended.
TEST_F(EngineLockTest, SeveralTakingsKeepClientsOutForOneHeldWaitInARow) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();
    lock.setHeldWaitMs(30);
    HoldRecorder trace;
    lock.setHoldTrace(&trace);
    std::unique_ptr<HeldRequest> longRequest(new HeldRequest(lock));
    ASSERT_TRUE(longRequest->admitted.load());
    const int kTakings = 3;
    std::atomic<int> taken{0};
    std::vector<std::thread> takings;
    for (int i = 0; i < kTakings; ++i)
        takings.emplace_back([&]() {
            if (lock.takeBusy(600000, nullptr) == XCEngineLock::Taking::Taken) {
                ++taken;
                lock.setBusy(false, 0);
            }
        });
    // Every taking has tried once while the request runs.
    EXPECT_TRUE(waitUntil([&] { return trace.holds().size() >= static_cast<size_t>(kTakings); }, 60000));
    longRequest->end();
    for (std::thread& t : takings)
        t.join();
    lock.setHoldTrace(nullptr);
    EXPECT_EQ(taken.load(), kTakings);
    EXPECT_FALSE(lock.isBusy());
    const std::vector<HoldRecorder::Hold> holds = trace.holds();
    EXPECT_EQ(holds.size(), static_cast<size_t>(2 * kTakings)) << "one try given back and one taken each";
    expectFreeAsLongAsHeld(holds);
}

// A taking that got the flag after waiting for a request with it leaves the
// flag free as long, once its reload released it, before the next taking's
// try begins.
TEST_F(EngineLockTest, AfterAReloadThatWaitedTheFlagStaysFreeAsLong) {
    XCEngineSupport engine;
    XCEngineLock& lock = *XCEngineLock::getInstance();
    HoldRecorder trace;
    lock.setHoldTrace(&trace);
    std::unique_ptr<HeldRequest> request(new HeldRequest(lock));
    ASSERT_TRUE(request->admitted.load());
    std::atomic<bool> firstTaken{false};
    std::thread first([&]() {
        firstTaken = lock.takeBusy(600000, nullptr) == XCEngineLock::Taking::Taken;
        if (firstTaken.load())
            lock.setBusy(false, 0);
    });
    while (!lock.isBusy())
        std::this_thread::yield();
    // The request runs on a while the flag is held, so that the first
    // taking's wait is long enough to tell from none.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    request->end();
    first.join();
    ASSERT_TRUE(firstTaken.load());
    EXPECT_EQ(lock.takeBusy(600000, nullptr), XCEngineLock::Taking::Taken);
    ASSERT_TRUE(lock.setBusy(false, 0));
    lock.setHoldTrace(nullptr);
    const std::vector<HoldRecorder::Hold> holds = trace.holds();
    ASSERT_EQ(holds.size(), 2u);
    EXPECT_GE(microseconds(holds[0].waitEnded - holds[0].taken), 30000);
    expectFreeAsLongAsHeld(holds);
}
