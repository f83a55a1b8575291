#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/ThreadSupport.h"
#include "platform/XCClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <pthread.h>
#include <sys/mman.h>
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

TEST(ThreadSupportTest, StartThreadRunsTheRoutineDetached) {
    Launch launch;
    ASSERT_EQ(startThread(&recordAndSignal, &launch), 1);
    ASSERT_EQ(launch.done.lock(5000), 1);
    EXPECT_EQ(launch.seenArg, &launch);
    EXPECT_EQ(launch.detachState, PTHREAD_CREATE_DETACHED);
    EXPECT_EQ(startThread(nullptr, &launch), 0);
}

// A thread the system refuses to create is reported as 0. Run in a fresh
// process, whose free address space is then filled with inaccessible
// reservations, so that no thread stack fits anywhere. (A cap on the address
// space, RLIMIT_AS, is no way here: qemu's user-mode emulation, under which
// the ARM build's tests run, accepts the cap and enforces none.)
TEST(ThreadSupportDeathTest, StartThreadReportsARefusedThread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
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
            _exit(startThread(&doNothing, nullptr) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ThreadSupportTest, TickFollowsTheMonotonicClock) {
    const uint32_t t0 = getTickCountMs();
    const uint32_t mono = static_cast<uint32_t>(XCClock::monotonicMs());
    EXPECT_LE(tickDiffMs(mono, t0), 1);
    EXPECT_GE(tickDiffMs(mono, t0), 0);
    sleepMs(100);
    const int32_t d = tickDiffMs(getTickCountMs(), t0);
    EXPECT_GE(d, 100);
    EXPECT_LT(d, 2000);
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
