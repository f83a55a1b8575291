#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "events/EventActionSmsSend.h"
#include "events/EventActionSmsSendForOldLinux.h"
#include "events/XCEventActionSms.h"
#include "events/rebootSystem.h"
#include "platform/XCClock.h"
#include "platform/XCHostReboot.h"
#include "MessagingTestSupport.h"
#include "support/WaitUntil.h"

namespace {

class SmsSendingTest : public MessagingFixture {
protected:
    void TearDown() override {
        EventActionSmsSendForOldLinux::setTimeoutMs(60000);
        MessagingFixture::TearDown();
    }
    // A stand-in "sms" program under the root: it appends one line per run,
    // its arguments separated by "|", and ends with status 0 unless its
    // number is listed in "sms.fail" (status 2) or "sms.hang" (it sleeps).
    void writeSmsStub() {
        const std::string s = scratch.path();
        scratch.write("usr/bin/sms",
                      "#!/bin/sh\n"
                      "printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$3\" >> '" +
                          s +
                          "/sms.log'\n"
                          "while [ -f '" +
                          s +
                          "/sms.hold' ]; do sleep 0.05; done\n"
                          "if grep -qxF -- \"$2\" '" +
                          s +
                          "/sms.hang' 2>/dev/null; then exec sleep 30; fi\n"
                          "if grep -qxF -- \"$2\" '" +
                          s +
                          "/sms.fail' 2>/dev/null; then exit 2; fi\n"
                          "exit 0\n",
                      0755);
    }
    std::vector<std::string> smsRuns() {
        std::vector<std::string> lines;
        if (!scratch.exists("sms.log"))
            return lines;
        const std::string log = scratch.read("sms.log");
        size_t start = 0;
        for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', start)) {
            lines.push_back(log.substr(start, at - start));
            start = at + 1;
        }
        return lines;
    }
};

TEST(SmsCutting, TextsAreCutIntoMessagesOfAtMost160BytesOnCharacterBoundaries) {
    const std::string e2 = "\xC3\xA9"; // 2 bytes
    struct Case {
        std::string text;
        bool force;
        std::vector<size_t> sizes;
    } cases[] = {
        {"", false, {0}},
        {std::string(160, 'a'), false, {160}},
        {std::string(161, 'a'), false, {160, 1}},
        {std::string(161, 'a'), true, {160}},
        {std::string(400, 'a'), false, {160, 160, 80}},
        {std::string(159, 'a') + e2 + "b", false, {159, 3}},
        {std::string(159, 'a') + e2, true, {159}},
    };
    for (const Case& c : cases) {
        const std::vector<XCString> pieces = EventActionSmsQueue::cutText(c.text.c_str(), c.force);
        std::vector<size_t> sizes;
        std::string joined;
        for (const XCString& p : pieces) {
            sizes.push_back(static_cast<size_t>(p.length()));
            joined += n(p);
        }
        EXPECT_EQ(c.sizes, sizes) << c.text.size() << (c.force ? " forced" : "");
        if (!c.force) {
            EXPECT_EQ(c.text, joined);
        }
    }
}

TEST(SmsNumbers, NumbersKeepDigitsAndALeadingPlus) {
    struct Case {
        const wchar_t* text;
        const char* number; // null: refused
    } cases[] = {
        {L"+41 79-123.45.67", "+41791234567"},
        {L"0044 20 7946 0018", "00442079460018"},
        {L"12+3", nullptr},
        {L"123abc", nullptr},
        {L"1;reboot", nullptr},
        {L"$(id)", nullptr},
        {L"+", nullptr},
        {L" - ", nullptr},
        {L"12\n3", nullptr},
    };
    for (const Case& c : cases) {
        XCString number;
        const bool ok = XCEventActionSms::normalizeNumber(XCWString(c.text), number);
        EXPECT_EQ(c.number != nullptr, ok) << w(XCWString(c.text)).size();
        if (ok && c.number != nullptr) {
            EXPECT_EQ(std::string(c.number), n(number));
        }
    }
}

TEST_F(SmsSendingTest, An400ByteTextGoesOutInThreeMessagesToEveryNumber) {
    writeSmsStub();
    const std::string text(400, 'x');
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96521</id><name>Sms</name>"
                              "<condition>[D.X]&gt;3</condition><actions><activate><sms>"
                              "<message>" +
                              text +
                              "</message>"
                              "<phone>+41 79-123.45.67</phone><phone>12;rm</phone><phone>0044 20</phone>"
                              "</sms></activate></actions></event>"));
    XCEventDriver* sms = event(L"Sms");
    ASSERT_NE(nullptr, sms);
    setX(4.0);
    step(sms);
    ASSERT_TRUE(waitUntil([&] { return smsRuns().size() >= 6; }, 60000));
    ASSERT_TRUE(waitUntil([] { return EventActionSmsQueue::process().groupCount() == 0; }, 30000));
    const std::string device = scratch.path() + "/dev/modem-aux";
    const std::vector<std::string> expected = {
        device + "|+41791234567|" + std::string(160, 'x'), device + "|+41791234567|" + std::string(160, 'x'),
        device + "|+41791234567|" + std::string(80, 'x'),  device + "|004420|" + std::string(160, 'x'),
        device + "|004420|" + std::string(160, 'x'),       device + "|004420|" + std::string(80, 'x'),
    };
    EXPECT_EQ(expected, smsRuns());
    EXPECT_EQ(0, countCode(38));
}

TEST_F(SmsSendingTest, AFailingOrHangingProgramGivesCode39AndTheNextNumberIsStillTried) {
    writeSmsStub();
    scratch.write("sms.fail", "111\n");
    scratch.write("sms.hang", "222\n");
    // Queueing never waits for a run: every run is held, under a time-out
    // of a minute, until the group is queued. A queue that waited would be
    // freed only at that time-out, far past this ceiling.
    EventActionSmsSendForOldLinux::setTimeoutMs(60000);
    scratch.write("sms.hold", "");
    std::atomic<bool> queued{false};
    std::thread producer([&] {
        queueSmsGroup(EventActionSmsQueue::process(), {XCString("111"), XCString("222"), XCString("333")},
                      "alarm", false);
        queued = true;
    });
    EXPECT_TRUE(waitUntil([&] { return queued.load(); }, ceilingMs(30000)))
        << "queueing never waits for a run";
    EXPECT_EQ(0, countCode(39));
    // Long enough for a good run to finish on a busy machine; the hanging
    // run is cut at it (the stub sleeps 30 s). Under emulation a run takes
    // several times longer: the bound grows with the tests' ceilings.
    EventActionSmsSendForOldLinux::setTimeoutMs(ceilingMs(3000));
    ::unlink(scratch.at("sms.hold").c_str());
    producer.join();
    // Three tries of the two bad numbers, then the group is dropped.
    ASSERT_TRUE(waitUntil([&] { return countCode(38) == 1; }, ceilingMs(60000)));
    EXPECT_EQ(6, countCode(39)) << "every failing run is reported";
    int good = 0, bad = 0;
    for (const std::string& run : smsRuns()) {
        good += run.find("|333|") != std::string::npos ? 1 : 0;
        bad += run.find("|111|") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(1, good) << "the good number is served once, in the first try";
    EXPECT_EQ(3, bad);
}

// A sender that blocks until the test lets it go, counting its calls.
class SmsGate : public EventActionSmsSend {
public:
    bool send(const char*, const char*) override {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        return ok;
    }
    void release(bool result) {
        std::lock_guard<std::mutex> lock(mutex);
        ok = result;
        open = true;
        changed.notify_all();
    }
    bool waitCalls(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ceilingMs(30000)),
                                [&] { return calls >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool open = false;
    bool ok = true;
};

TEST_F(SmsSendingTest, OverflowAndShutdownDropGroupsWithTheDropEvent) {
    TestMessagingSupport::shared().setSizes(128, 2);
    SmsGate* gate = new SmsGate();
    {
        EventActionSmsQueue queue(gate);
        queueSmsGroup(queue, {XCString("1")}, "first", false);
        ASSERT_TRUE(gate->waitCalls(1));
        // The sender is busy: producers still queue at once, and the group
        // being sent counts against the limit.
        const uint64_t before = XCClock::monotonicMs();
        queueSmsGroup(queue, {XCString("2")}, "second", false);
        EXPECT_EQ(0, countCode(38));
        queueSmsGroup(queue, {XCString("3")}, "third", false);
        // The gate stays shut until below: a producer that waited for the
        // sender would never get here.
        EXPECT_LT(XCClock::monotonicMs() - before, static_cast<uint64_t>(ceilingMs(30000)));
        EXPECT_EQ(1, countCode(38)) << "the oldest group is dropped when the limit is passed";
        EXPECT_EQ(2u, queue.groupCount());
        gate->release(false);
        ASSERT_TRUE(waitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(gate->mutex);
                return gate->calls >= 3;
            },
            30000));
        // Shutdown reports what is left.
        EXPECT_TRUE(queue.shutdown(10000));
        EXPECT_EQ(0u, queue.groupCount());
        EXPECT_EQ(3, countCode(38));
    }
}

TEST_F(SmsSendingTest, RebootRecordsTheFirstCandidatePresentUnderTheRoot) {
    const std::string requests = "var/lib/telvaro/reboot-requests";
    EXPECT_FALSE(rebootSystem()) << "no candidate";
    EXPECT_FALSE(scratch.exists(requests));

    scratch.write("sbin/reboot", "#!/bin/sh\ntouch '" + scratch.at("rebooted") + "'\n", 0755);
    const uint64_t before = XCClock::monotonicMs();
    EXPECT_TRUE(rebootSystem());
    // The 5 s delay is handed on, not waited for: the ceiling is half of it,
    // far above a load's delay, and not scaled so that it stays below it.
    EXPECT_LT(XCClock::monotonicMs() - before, 2500u);
    EXPECT_EQ("/sbin/reboot 5000\n", scratch.read(requests));

    scratch.write("usr/local/bin/save_reboot", "", 0644); // present, even without execute permission
    EXPECT_TRUE(rebootSystem());
    scratch.write("usr/bin/save_reboot", "", 0755);
    EXPECT_TRUE(rebootSystem());
    EXPECT_EQ("/sbin/reboot 5000\n/usr/local/bin/save_reboot 5000\n/usr/bin/save_reboot 5000\n",
              scratch.read(requests));
    EXPECT_FALSE(scratch.exists("rebooted")) << "nothing is started under a root";
}

} // namespace
