#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/ThreadSupport.h"
#include "platform/XCClock.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Launch {
    CSemaphore done{0, 1};
    void* seenArg = nullptr;
    int detachState = -1;
};

void* recordAndSignal(void* arg) {
    auto* launch = static_cast<Launch*>(arg);
    launch->seenArg = arg;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getdetachstate(&attr, &launch->detachState);
        pthread_attr_destroy(&attr);
    }
    launch->done.unlock();
    return nullptr;
}

void* doNothing(void*) {
    return nullptr;
}

TEST(ThreadSupportTest, AJoinedThreadRunsTheRoutineJoinable) {
    Launch launch;
    JoinedThread thread;
    ASSERT_TRUE(thread.start(&recordAndSignal, &launch));
    EXPECT_TRUE(thread.held());
    EXPECT_FALSE(thread.isCallingThread());
    ASSERT_EQ(launch.done.lock(5000), 1);
    EXPECT_EQ(launch.seenArg, &launch);
    EXPECT_EQ(launch.detachState, PTHREAD_CREATE_JOINABLE);
    thread.join();
    EXPECT_FALSE(thread.held());
    EXPECT_FALSE(thread.start(nullptr, &launch));
    EXPECT_FALSE(thread.held());
}

// An object holding a joined thread, which the thread itself joins, starts
// again and frees: the join and the start are refused harmlessly, and the
// object's end lets its own thread go instead of ending the process.
struct SelfFreeingHolder {
    JoinedThread thread;
    std::shared_ptr<CSemaphore> freed;
    std::shared_ptr<std::atomic<int>> answers;

    static void* run(void* arg) {
        auto* h = static_cast<SelfFreeingHolder*>(arg);
        const std::shared_ptr<CSemaphore> freed = h->freed;
        const std::shared_ptr<std::atomic<int>> answers = h->answers;
        int seen = 0;
        seen |= h->thread.isCallingThread() ? 1 : 0;
        h->thread.join();
        seen |= h->thread.held() ? 2 : 0;
        seen |= h->thread.start(&doNothing, nullptr) ? 4 : 0;
        answers->store(seen);
        delete h;
        freed->unlock();
        return nullptr;
    }
};

TEST(ThreadSupportTest, AThreadThatJoinsAndFreesItsOwnHolderEndsByItself) {
    const int threadsBefore = baselineThreadCount();
    ASSERT_GT(threadsBefore, 0);
    auto freed = std::make_shared<CSemaphore>(0, 1);
    auto answers = std::make_shared<std::atomic<int>>(-1);
    auto* holder = new SelfFreeingHolder;
    holder->freed = freed;
    holder->answers = answers;
    ASSERT_TRUE(holder->thread.start(&SelfFreeingHolder::run, holder));
    ASSERT_EQ(freed->lock(ceilingMs(30000)), 1) << "the thread did not free its holder";
    // It is its own thread, still held after its own join, and not started
    // anew.
    EXPECT_EQ(answers->load(), 1 | 2);
    EXPECT_TRUE(waitUntil([&] { return processThreadCount() <= threadsBefore; }, ceilingMs(30000)))
        << "the thread let go was left running";
}

// clang names its sanitizers only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THREAD_TEST_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define THREAD_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define THREAD_TEST_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define THREAD_TEST_THREAD_SANITIZER 1
#endif

// A thread the system refuses to create is reported as false, in a fresh
// process whose address space is full. Natively and under qemu (which
// accepts an address-space cap but enforces none) the space is filled with
// reservations; under the address sanitizer, which needs room of its own for
// a new thread, the space is capped just above what the process holds.
TEST(ThreadSupportDeathTest, AJoinedThreadReportsARefusedThread) {
#if defined(THREAD_TEST_THREAD_SANITIZER)
    GTEST_SKIP() << "the thread sanitizer reserves address space of its own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
#if defined(THREAD_TEST_ADDRESS_SANITIZER)
            pthread_attr_t attr;
            size_t stack = 0;
            pthread_getattr_default_np(&attr);
            pthread_attr_getstacksize(&attr, &stack);
            if (stack < (1u << 20))
                _exit(2); // stack too small to be refused for sure
            unsigned long pages = 0;
            FILE* f = std::fopen("/proc/self/statm", "r");
            if (!f || std::fscanf(f, "%lu", &pages) != 1)
                _exit(3);
            std::fclose(f);
            rlimit lim{};
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (256u << 10);
            if (setrlimit(RLIMIT_AS, &lim) != 0)
                _exit(4);
#else
            // From a block larger than the user address space down to one
            // page: each size is reserved until none fits any more.
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            size_t size = sizeof(void*) == 8 ? size_t(1) << 47 : size_t(1) << 31;
            while (size >= page) {
                if (mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) ==
                    MAP_FAILED)
                    size /= 2;
            }
            if (mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) !=
                MAP_FAILED)
                _exit(2); // a page still fits: the space is not full
#endif
            JoinedThread* thread = new JoinedThread();
            _exit(thread->start(&doNothing, nullptr) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ThreadSupportTest, TickFollowsTheMonotonicClock) {
    // Each reading of one clock lies between the other's readings before and
    // after it, however long the machine takes between two of them.
    const uint32_t t0 = getTickCountMs();
    const uint32_t mono = static_cast<uint32_t>(XCClock::monotonicMs());
    const uint32_t t1 = getTickCountMs();
    EXPECT_GE(tickDiffMs(mono, t0), 0);
    EXPECT_GE(tickDiffMs(t1, mono), 0);
    sleepMs(100);
    const uint32_t t2 = getTickCountMs();
    const uint32_t monoAfter = static_cast<uint32_t>(XCClock::monotonicMs());
    EXPECT_GE(tickDiffMs(t2, t1), 100);
    EXPECT_GE(tickDiffMs(monoAfter, t2), 0);
}

TEST(ThreadSupportTest, TickDifferencesStayRightAcrossTheWrap) {
    const struct {
        uint32_t now, start;
        int32_t diff;
    } cases[] = {
        {0u, 4294967295u, 1},         {5u, 4294967290u, 11}, {1000u, 400u, 600},
        {400u, 1000u, -600},          {4294967295u, 0u, -1}, {0x7FFFFFFFu, 0u, 0x7FFFFFFF},
        {0x80000000u, 0u, INT32_MIN}, {123u, 123u, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickDiffMs(c.now, c.start), c.diff) << c.now << " - " << c.start;
}

} // namespace
