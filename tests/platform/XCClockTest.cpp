#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<int64_t> g_fakeWall{0};
int64_t fakeWall() {
    return g_fakeWall.load();
}

void noOpHandler(int) {}

TEST(ClockTest, MonotonicClockAdvancesWithSleep) {
    const uint64_t ms0 = XCClock::monotonicMs();
    const uint64_t us0 = XCClock::monotonicUs();
    XCClock::sleepMs(120);
    const uint64_t ms = XCClock::monotonicMs() - ms0;
    const uint64_t us = XCClock::monotonicUs() - us0;
    // Never less than the sleep; how much more depends on the machine's load.
    EXPECT_GE(ms, 120u);
    EXPECT_GE(us, 120000u);
    // Both read the same clock.
    EXPECT_LE(XCClock::monotonicMs(), XCClock::monotonicUs() / 1000u + 1u);
}

TEST(ClockTest, WallClockCanBeReplacedAndRestored) {
    // The host's wall clock: between two readings of the C library's
    // real-time clock. Not time(), which reads the kernel's coarse clock
    // and may lag a precise reading by a tick across a second's boundary.
    const auto hostUs = [] {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    };
    const int64_t before = hostUs();
    const int64_t realUs = XCClock::wallUs();
    const int64_t after = hostUs();
    EXPECT_GE(realUs, before);
    EXPECT_LE(realUs, after);

    g_fakeWall = 946684800123456LL; // 2000-01-01 00:00:00.123456 UTC
    XCClock::setWallSource(&fakeWall);
    EXPECT_EQ(XCClock::wallUs(), 946684800123456LL);
    g_fakeWall = -1;
    EXPECT_EQ(XCClock::wallUs(), -1);
    XCClock::setWallSource(nullptr);
    EXPECT_GE(XCClock::wallUs(), realUs);
}

// A sleep interrupted by a signal still lasts its full time.
TEST(ClockTest, SleepGoesOnAfterASignal) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = noOpHandler; // no SA_RESTART
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR2, &sa, &old), 0);
    std::atomic<uint64_t> slept{0};
    std::atomic<bool> begun{false};
    std::thread sleeper([&] {
        begun = true;
        const uint64_t t0 = XCClock::monotonicMs();
        XCClock::sleepMs(400);
        slept = XCClock::monotonicMs() - t0;
    });
    while (!begun)
        std::this_thread::yield();
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(sleeper.native_handle(), SIGUSR2);
    }
    sleeper.join();
    ::sigaction(SIGUSR2, &old, nullptr);
    EXPECT_GE(slept.load(), 400u);
}

class ClockUnderRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.empty());
        XCHostPath::setRoot(root_);
    }
    void TearDown() override { XCHostPath::resetRoot(); }
    ScratchFolder folder_;
    const std::string& root_ = folder_.path();
};

// Under a root the system clock is never touched: each request becomes one
// line of the request file, and the folders are created as needed.
TEST_F(ClockUnderRootTest, SettingTheClockOnlyRecordsTheRequest) {
    const int64_t before = static_cast<int64_t>(::time(nullptr));
    EXPECT_TRUE(XCClock::setSystemTime(1104537600)); // 2005-01-01 00:00:00
    EXPECT_TRUE(XCClock::setSystemTime(4102444800LL, 250000));
    EXPECT_TRUE(XCClock::setSystemTime(-1, 999999));
    EXPECT_FALSE(XCClock::setSystemTime(0, 1000000));
    EXPECT_FALSE(XCClock::setSystemTime(0, -1));

    std::ifstream in(root_ + "/var/lib/telvaro/clock-requests");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1104537600.000000\n4102444800.250000\n-1.999999\n");
    EXPECT_GE(static_cast<int64_t>(::time(nullptr)), before) << "the host clock moved";
}

TEST_F(ClockUnderRootTest, UnwritableRequestFileIsAFailure) {
    // A folder where the file should be cannot be appended to.
    ASSERT_TRUE(XCClock::setSystemTime(1));
    const std::string file = root_ + "/var/lib/telvaro/clock-requests";
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
    EXPECT_FALSE(XCClock::setSystemTime(2));
}

} // namespace
