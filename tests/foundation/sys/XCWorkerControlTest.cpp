#include "foundation/sys/CSemaphore.h"
#include "support/WaitUntil.h"
#include "foundation/sys/XCWorkerControl.h"
#include "platform/XCClock.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A worker as the HTTP connections have it: a wake-up semaphore, a loop that
// serves each wake-up and stops when woken with a stop request.
struct Worker {
    XCWorkerControl control;
    CSemaphore wake{0, 1};
    std::atomic<int> served{0};
    CSemaphore servedOne{0, 1000};

    static void* run(void* arg) {
        auto* w = static_cast<Worker*>(arg);
        if (w->control.markRunning()) {
            while (w->wake.lock(CSyncObject::WAIT_FOREVER) == 1 && !w->control.stopRequested()) {
                ++w->served;
                w->servedOne.unlock();
            }
        }
        w->control.markStopped();
        return nullptr;
    }
};

// A thread that ignores requests until the test lets it go.
struct Stubborn {
    XCWorkerControl control;
    CSemaphore release{0, 1};
    std::atomic<bool> ranAfterStop{false};

    static void* beforeRunning(void* arg) {
        auto* s = static_cast<Stubborn*>(arg);
        s->release.lock(CSyncObject::WAIT_FOREVER);
        s->ranAfterStop = s->control.markRunning();
        s->control.markStopped();
        return nullptr;
    }
    static void* whileRunning(void* arg) {
        auto* s = static_cast<Stubborn*>(arg);
        s->control.markRunning();
        s->release.lock(CSyncObject::WAIT_FOREVER);
        s->control.markStopped();
        return nullptr;
    }
};

// A thread that pauses between rounds in waitForStopRequest: a round
// whose pause ran out, then one paused far longer than any test runs.
struct Pausing {
    XCWorkerControl control;
    std::atomic<int> firstPause{-1};
    std::atomic<int> secondPause{-1};

    static void* run(void* arg) {
        auto* p = static_cast<Pausing*>(arg);
        if (p->control.markRunning()) {
            p->firstPause = p->control.waitForStopRequest(1) ? 1 : 0;
            p->secondPause = p->control.waitForStopRequest(3600 * 1000) ? 1 : 0;
        }
        p->control.markStopped();
        return nullptr;
    }
};

uint64_t msSince(uint64_t since) {
    return XCClock::monotonicMs() - since;
}

TEST(WorkerControlTest, StartServeStopRoundTrips) {
    Worker w;
    EXPECT_EQ(w.control.state(), XCWorkerControl::IDLE);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(w.control.start(&Worker::run, &w, 5000), XCWorkerControl::STARTED) << round;
        EXPECT_EQ(w.control.state(), XCWorkerControl::RUNNING);
        EXPECT_EQ(w.control.start(&Worker::run, &w, 5000), XCWorkerControl::NOT_IDLE);

        w.wake.unlock();
        ASSERT_EQ(w.servedOne.lock(5000), 1);

        const uint64_t t0 = XCClock::monotonicMs();
        EXPECT_TRUE(w.control.requestStop());
        EXPECT_EQ(w.control.state(), XCWorkerControl::STOP_REQUESTED);
        w.wake.unlock();
        // Back as soon as the thread stopped: far before the wait's own
        // time-out, far above any load.
        EXPECT_TRUE(w.control.waitStopped(ceilingMs(60000)));
        EXPECT_LT(msSince(t0), static_cast<uint64_t>(ceilingMs(30000)));
        EXPECT_EQ(w.control.state(), XCWorkerControl::STOPPED);
        EXPECT_FALSE(w.control.requestStop()) << "nothing left to stop";
    }
    EXPECT_EQ(w.served.load(), 3);
}

TEST(WorkerControlTest, StopTimesOutBoundedlyOnAThreadThatNeverAnswers) {
    Stubborn s;
    ASSERT_EQ(s.control.start(&Stubborn::whileRunning, &s, 5000), XCWorkerControl::STARTED);
    ASSERT_TRUE(s.control.requestStop());
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_FALSE(s.control.waitStopped(200));
    const uint64_t took = msSince(t0);
    EXPECT_GE(took, 199u);
    EXPECT_LT(took, 200u + static_cast<uint64_t>(ceilingMs(20000)));
    EXPECT_EQ(s.control.state(), XCWorkerControl::STOP_REQUESTED);

    s.release.unlock(); // the thread answers late
    EXPECT_TRUE(s.control.waitStopped(5000));
    EXPECT_EQ(s.control.state(), XCWorkerControl::STOPPED);
}

// A start that is never answered returns after its time-out; a stop asked
// for meanwhile makes the late thread end without running.
TEST(WorkerControlTest, StartTimesOutBoundedlyAndALateThreadStopsAtOnce) {
    Stubborn s;
    const uint64_t t0 = XCClock::monotonicMs();
    EXPECT_EQ(s.control.start(&Stubborn::beforeRunning, &s, 200), XCWorkerControl::START_TIMED_OUT);
    const uint64_t took = msSince(t0);
    EXPECT_GE(took, 199u);
    EXPECT_LT(took, 200u + static_cast<uint64_t>(ceilingMs(20000)));
    EXPECT_EQ(s.control.state(), XCWorkerControl::STARTING);

    EXPECT_TRUE(s.control.requestStop());
    s.release.unlock();
    EXPECT_TRUE(s.control.waitStopped(5000));
    EXPECT_FALSE(s.ranAfterStop.load());
    EXPECT_EQ(s.control.state(), XCWorkerControl::STOPPED);
}

// A pause between rounds ends with its time when nobody asks for a stop,
// and at once when the owner does.
TEST(WorkerControlTest, APauseBetweenRoundsEndsAtTheStopRequest) {
    Pausing p;
    ASSERT_EQ(p.control.start(&Pausing::run, &p, 5000), XCWorkerControl::STARTED);
    // The stop is requested only once the first pause is over.
    ASSERT_TRUE(waitUntil([&] { return p.firstPause.load() >= 0; }, 30000));
    EXPECT_EQ(0, p.firstPause.load());
    ASSERT_TRUE(p.control.requestStop());
    ASSERT_TRUE(p.control.waitStopped(60000)) << "the hour-long pause did not end at the stop request";
    EXPECT_EQ(1, p.secondPause.load());
}

// Counts the threads that have ended completely: the destructor of a
// thread-local object runs after the routine has returned, as the last
// thing the thread does, and takes its time, so that a thread still ending
// when its owner has gone shows.
std::atomic<int> g_threadsEnded{0};

struct EndMark {
    ~EndMark() {
        XCClock::sleepMs(300);
        ++g_threadsEnded;
    }
};

// An owner whose thread pauses in waitForStopRequest until it is stopped.
struct Owner {
    XCWorkerControl control;
    std::atomic<int> rounds{0};

    static void* run(void* arg) {
        static thread_local EndMark mark;
        (void)&mark;
        auto* o = static_cast<Owner*>(arg);
        if (o->control.markRunning()) {
            while (!o->control.waitForStopRequest(3600 * 1000))
                ++o->rounds;
        }
        o->control.markStopped();
        return nullptr;
    }
};

// Once the owner's stop has been answered (or its control destroyed without
// one) the thread has ended, its very last steps included: the owner can be
// freed right away and the process is left with no thread of it.
TEST(WorkerControlTest, TheThreadHasEndedWhenItsOwnerGoes) {
    const int threadsBefore = baselineThreadCount();
    ASSERT_GT(threadsBefore, 0);
    const int endedBefore = g_threadsEnded.load();
    std::unique_ptr<Owner> owner(new Owner);
    ASSERT_EQ(owner->control.start(&Owner::run, owner.get(), 5000), XCWorkerControl::STARTED);
    EXPECT_GT(processThreadCount(), threadsBefore);
    ASSERT_TRUE(owner->control.requestStop());
    ASSERT_TRUE(owner->control.waitStopped(30000));
    EXPECT_FALSE(owner->control.holdsThread());
    owner.reset();
    EXPECT_EQ(g_threadsEnded.load(), endedBefore + 1);
    EXPECT_LE(settledThreadCount(threadsBefore), threadsBefore);

    // An owner that goes without a stop: the control asks for it and joins.
    owner.reset(new Owner);
    ASSERT_EQ(owner->control.start(&Owner::run, owner.get(), 5000), XCWorkerControl::STARTED);
    owner.reset();
    EXPECT_EQ(g_threadsEnded.load(), endedBefore + 2);
    EXPECT_LE(settledThreadCount(threadsBefore), threadsBefore);
}

// An owner that its own thread stops, joins and frees: what the thread asks
// of its own control is harmless (no wait for its own end, no new start),
// the freed control lets the thread go instead of ending the process, and
// the thread ends by itself as its routine returns.
struct SelfFreeingOwner {
    XCWorkerControl control;
    // Outlives the owner: the test waits on it.
    std::shared_ptr<CSemaphore> freed;
    // Given once the start that began the thread has returned: until then
    // the starter still uses the control.
    std::shared_ptr<CSemaphore> started;
    std::shared_ptr<std::atomic<int>> startAgain;

    static void* run(void* arg) {
        auto* o = static_cast<SelfFreeingOwner*>(arg);
        const std::shared_ptr<CSemaphore> freed = o->freed;
        const std::shared_ptr<CSemaphore> started = o->started;
        const std::shared_ptr<std::atomic<int>> startAgain = o->startAgain;
        o->control.markRunning();
        o->control.requestStop();
        o->control.join(L"The self-freeing test thread");
        EXPECT_FALSE(o->control.waitStopped(0)) << "the thread has not marked its stop";
        startAgain->store(o->control.start(&SelfFreeingOwner::run, o, 1000));
        o->control.markStopped();
        EXPECT_EQ(started->lock(ceilingMs(30000)), 1) << "the start did not return";
        delete o;
        freed->unlock();
        return nullptr;
    }
};

TEST(WorkerControlTest, AnOwnerJoinedAndFreedByItsOwnThreadLetsTheThreadEnd) {
    const int threadsBefore = baselineThreadCount();
    ASSERT_GT(threadsBefore, 0);
    auto freed = std::make_shared<CSemaphore>(0, 1);
    auto started = std::make_shared<CSemaphore>(0, 1);
    auto startAgain = std::make_shared<std::atomic<int>>(-1);
    auto* owner = new SelfFreeingOwner;
    owner->freed = freed;
    owner->started = started;
    owner->startAgain = startAgain;
    const int result = owner->control.start(&SelfFreeingOwner::run, owner, 30000);
    started->unlock();
    ASSERT_EQ(result, XCWorkerControl::STARTED);
    ASSERT_EQ(freed->lock(ceilingMs(30000)), 1) << "the thread did not free its owner";
    EXPECT_EQ(startAgain->load(), XCWorkerControl::NOT_IDLE);
    EXPECT_TRUE(waitUntil([&] { return processThreadCount() <= threadsBefore; }, ceilingMs(30000)))
        << "the thread let go was left running";
}

// A stop whose bounded wait ran out is followed by join, which returns once
// the late thread has ended.
TEST(WorkerControlTest, JoinWaitsPastTheStopBoundForALateThread) {
    Stubborn s;
    ASSERT_EQ(s.control.start(&Stubborn::whileRunning, &s, 5000), XCWorkerControl::STARTED);
    ASSERT_TRUE(s.control.requestStop());
    EXPECT_FALSE(s.control.waitStopped(50));
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        s.control.join(L"The late test thread");
        joined = true;
    });
    XCClock::sleepMs(200);
    EXPECT_FALSE(joined.load());
    s.release.unlock();
    EXPECT_TRUE(waitUntil([&] { return joined.load(); }, 30000));
    joiner.join();
    EXPECT_FALSE(s.control.holdsThread());
    EXPECT_EQ(s.control.state(), XCWorkerControl::STOPPED);
}

TEST(WorkerControlTest, ThreadNotCreatedIsReported) {
    XCWorkerControl control;
    EXPECT_EQ(control.start(nullptr, nullptr, 1000), XCWorkerControl::THREAD_NOT_CREATED);
    EXPECT_EQ(control.state(), XCWorkerControl::IDLE);
    EXPECT_FALSE(control.requestStop());
    EXPECT_TRUE(control.waitStopped(0)) << "no thread: nothing to wait for";
}

} // namespace
