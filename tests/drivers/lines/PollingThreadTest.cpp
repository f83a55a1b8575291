#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "support/WaitUntil.h"
#include "LinePeers.h"
#include "drivers/framework/XCDriverDevice.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "drivers/lines/XCConnectionEthBase.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/time/XCDateTime.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {
// A device that reads two registers of its station on every poll step.
class TestDevice : public XCDriverDevice {
public:
    explicit TestDevice(int station, const wchar_t* id)
        : XCDriverDevice(new XCDriverVars()), m_station(station) {
        setId(id);
        setName(id);
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int pollStep(XCDriverConnection* line) override {
        XCModBusTransaction t;
        t.buildReadRegisters(m_station, 0, 2, 3);
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK) {
            value = t.getRegister(1);
            ++answers;
            setStatus(1);
        } else {
            setStatus(34);
        }
        ++polls;
        return 0;
    }
    void onStoreTick(const XCDateTime&) override { ++storeTicks; }
    void stop() override { stopped = true; }
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress*, XmlDocument*) override {
        requestType = type;
        return 0;
    }
    std::atomic<int> polls{0}, answers{0}, storeTicks{0}, value{0}, requestType{0};
    std::atomic<bool> stopped{false};

private:
    int m_station;
};

class RecordingProgress : public XCHttpTaskProgress {
public:
    void setTitle(int id) override { titles.push_back(id); }
    void setDescription(int id) override { descriptions.push_back(id); }
    void setDescriptions(int a, int b, int) override {
        descriptions.push_back(a);
        descriptions.push_back(b);
    }
    void setPercentDone(double p) override { percent = p; }
    std::vector<int> titles, descriptions;
    double percent = -1;
};

// A line without a medium: every exchange only takes a moment, as one on a
// fast line does, so the polling thread keeps the turn most of the time.
class BusyLine : public XCDriverConnection {
public:
    const wchar_t* getType() const override { return L"COM_TCP"; }
    int isOpen() override { return 1; }
    void execute(XCDeviceTransaction*, bool) override { sleepMs(1); }
    int open() override { return 1; }
    void close() override {}
    int isLineReady() override { return 1; }
    void setLineParameters(int, int, int, int) override {}
    int matchesLineConfig() override { return 2; }
};

// A device whose every turn is one exchange; a request notes how many turns
// had ended when it ran.
class TurnCountingDevice : public XCDriverDevice {
public:
    TurnCountingDevice() : XCDriverDevice(new XCDriverVars()) {
        setId(L"busy");
        setName(L"busy");
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int pollStep(XCDriverConnection* line) override {
        line->execute(nullptr, true);
        ++turns;
        return 0;
    }
    void stop() override {}
    int deviceRequest(XCDriverConnection*, int, XCHttpTaskProgress*, XmlDocument*) override {
        turnsAtRequest = turns.load();
        return 0;
    }
    std::atomic<int> turns{0}, turnsAtRequest{-1};
};

void stopLine(XCDriverConnection& line) {
    line.stop();
    EXPECT_TRUE(waitUntil([&] { return line.isStopped(); }, 30000));
}
} // namespace

TEST(PollingThread, PollsEveryDeviceAndStopsInOrder) {
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp"});
    ASSERT_GT(port, 0);
    XCDriverConnectionGMBTCP line;
    line.setName(L"line1");
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
    TestDevice a(1, L"a"), missing(7, L"missing");
    line.addChild(&a);
    line.addChild(&missing);
    XCDriverConnectionGMBTCP::setAnswerLimitMs(300);

    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return line.isStarted(); }, 30000));
    EXPECT_EQ(XCDriverConnection::RUNNING, line.getLineState());
    ASSERT_TRUE(waitUntil([&] { return a.answers >= 3 && missing.polls >= 2; }, 10000));
    EXPECT_EQ(0x1001, a.value.load());
    EXPECT_EQ(1, a.getStatus());
    EXPECT_EQ(0, missing.answers.load());
    EXPECT_EQ(34, missing.getStatus());
    EXPECT_GT(line.getPollingTime(), 0u);
    EXPECT_NE(0, line.findVariable(L"VDTTM")->getValueStatus());

    // The second tick reaches the devices from the polling thread.
    XCDateTime now;
    now.setToNowUtc();
    line.onSecondTick(now);
    EXPECT_TRUE(waitUntil([&] { return a.storeTicks > 0 && missing.storeTicks > 0; }, 30000));
    EXPECT_THROW(line.onSecondTick(XCDateTime()), StdRuntimeException);

    // A line request waits for the turn and runs on the line's thread of control.
    RecordingProgress progress;
    EXPECT_EQ(0, line.lineRequest(2, &progress, &a, nullptr));
    EXPECT_EQ(2, a.requestType.load());
    EXPECT_EQ((std::vector<int>{35030, 35032}), progress.titles);
    EXPECT_EQ((std::vector<int>{24561, 35028, 35034}), progress.descriptions);
    EXPECT_EQ(0.0, progress.percent);
    EXPECT_EQ(4097, line.lineRequest(7, &progress, &a, nullptr));
    EXPECT_EQ(4097, line.lineRequest(63, &progress, &a, nullptr));

    stopLine(line);
    EXPECT_TRUE(a.stopped);
    EXPECT_TRUE(missing.stopped);
    EXPECT_EQ(0, line.isOpen());
    XCDriverConnectionGMBTCP::setAnswerLimitMs(30000);
}

// A device's store tick reads what a set-up request changes: it waits while
// a request holds the line, and comes once the request has ended.
TEST(PollingThread, AStoreTickWaitsForTheRequestHoldingTheLine) {
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp"});
    ASSERT_GT(port, 0);
    class RequestDevice : public TestDevice {
    public:
        using TestDevice::TestDevice;
        void onStoreTick(const XCDateTime& time) override {
            if (inRequest)
                overlapped = true;
            TestDevice::onStoreTick(time);
        }
        int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                          XmlDocument* document) override {
            inRequest = true;
            // The store flag goes up while the request holds the line; a
            // store tick that does not wait for the turn runs now.
            const int before = storeTicks;
            XCDateTime now;
            now.setToNowUtc();
            line->onSecondTick(now);
            waitUntil([&] { return storeTicks != before; }, 2000);
            inRequest = false;
            return TestDevice::deviceRequest(line, type, progress, document);
        }
        std::atomic<bool> inRequest{false}, overlapped{false};
    };
    XCDriverConnectionGMBTCP line;
    line.setName(L"line1");
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
    RequestDevice a(1, L"a");
    line.addChild(&a);
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return a.answers >= 2; }, 30000));
    RecordingProgress progress;
    for (int i = 0; i < 3; ++i) {
        const int before = a.storeTicks;
        EXPECT_EQ(0, line.lineRequest(2, &progress, &a, nullptr));
        EXPECT_TRUE(waitUntil([&] { return a.storeTicks > before; }, 30000));
    }
    EXPECT_FALSE(a.overlapped);
    stopLine(line);
}

TEST(PollingThread, LinesWithoutDevicesDisabledOrUnopenable) {
    // No devices: no thread, started and stopped at once.
    XCDriverConnectionGTCP empty;
    EXPECT_EQ(1, empty.start());
    EXPECT_TRUE(empty.isStarted());
    EXPECT_TRUE(empty.isStopped());
    empty.stop();
    EXPECT_EQ(XCDriverConnection::STOPPED, empty.getLineState());

    // A line whose peer is not there: devices get 18, the line 34; a request
    // finds the line unusable.
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp", "--framer", "rtu"});
    ASSERT_GT(port, 0);
    slave->stop(); // the port is free again: nobody listens
    XCDriverConnectionGTCP down;
    static_cast<XCConnectionEthBase*>(down.getConnection())->setAddress("127.0.0.1", port);
    TestDevice d(1, L"d");
    down.addChild(&d);
    ASSERT_EQ(1, down.start());
    EXPECT_TRUE(waitUntil([&] { return d.getStatus() == 18 && down.getStatus() == 34; }, 30000));
    EXPECT_EQ(0, d.polls.load());
    RecordingProgress progress;
    EXPECT_EQ(4112, down.lineRequest(1, &progress, &d, nullptr));
    EXPECT_EQ(0, d.requestType.load());
    stopLine(down);

    // Communication disabled: the line goes to 257 once, its enabled
    // devices to 4 and its disabled ones to 257.
    XCDriverConnectionGTCP off;
    off.setCommEnabled(false);
    TestDevice on(1, L"on"), disabled(2, L"disabled");
    disabled.setCommEnabled(false);
    on.setStatus(1);
    off.addChild(&on);
    off.addChild(&disabled);
    ASSERT_EQ(1, off.start());
    EXPECT_TRUE(waitUntil([&] { return off.getStatus() == 257; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return on.getStatus() == 4 && disabled.getStatus() == 257; }, 30000));
    EXPECT_EQ(0, on.polls.load());
    stopLine(off);
}

// A stop that comes while the start hand-off still runs (the owner stops
// a line it has just started) is not lost: the line stops, its devices
// with it, and the owner may free it.
TEST(PollingThread, AStopRightAfterTheStartStopsTheLine) {
    XCDriverConnectionGTCP line;
    line.setCommEnabled(false);
    TestDevice d(1, L"d");
    line.addChild(&d);
    ASSERT_EQ(1, line.start());
    line.stop();
    const bool stopped = waitUntil([&] { return line.isStopped(); }, 10000);
    EXPECT_TRUE(stopped) << "line state " << line.getLineState();
    EXPECT_TRUE(d.stopped);
    if (!stopped)
        stopLine(line); // the line may not be freed under its threads
}

TEST(PollingThread, ChildrenAndConfiguration) {
    XCDriverConnectionGTCP line;
    TestDevice a(1, L"a"), b(2, L"b");
    line.addChild(&a);
    line.addChild(&b);
    line.addChild(&a);
    EXPECT_EQ(3, line.getChildCount());
    line.removeChild(&a);
    EXPECT_EQ(1, line.getChildCount());
    EXPECT_FALSE(line.containsDriver(&a));
    EXPECT_TRUE(line.containsDriver(&b));
    EXPECT_THROW(line.addChild(nullptr), Domain::CoreExceptionNS::CoreException);
    EXPECT_THROW(line.removeChild(nullptr), Domain::CoreExceptionNS::CoreException);

    struct Case {
        int lines;
        int sleep;
    } cases[] = {{3, 100}, {10, 100}, {50, 260}, {109, 496}, {110, 500}, {1000, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(c.sleep, line.computeIdleSleep(c.lines)) << c.lines;

    struct Title {
        int type;
        int id;
    } titles[] = {{1, 35029},  {56, 35030}, {35, 35038}, {62, 35031}, {52, 35047}, {13, 35046},
                  {61, 35045}, {25, 35044}, {26, 35043}, {28, 35042}, {60, 35036}, {30, 35041},
                  {31, 35040}, {32, 35039}, {42, 35037}, {53, 36711}, {59, 39178}, {11, 0},
                  {5, -1},     {58, -1},    {0, -1},     {63, -1}};
    for (const Title& t : titles)
        EXPECT_EQ(t.id, XCDriverConnection::requestTitleId(t.type)) << t.type;
}

// A request that waits for a line the polling thread keeps busy gets the
// line once the device turn running now (or the one that began before the
// request was counted) has ended, every time: the polling thread does not
// take the turn back before it.
TEST(PollingThread, ARequestWaitingForABusyLineGetsTheNextTurn) {
    BusyLine line;
    line.setName(L"busy line");
    TurnCountingDevice device;
    line.addChild(&device);
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return device.turns >= 3; }, 30000));
    for (int i = 0; i < 30; ++i) {
        const int before = device.turns.load();
        ASSERT_EQ(0, line.lineRequest(11, nullptr, &device, nullptr));
        EXPECT_LE(device.turnsAtRequest.load() - before, 2) << "request " << i;
        EXPECT_GE(device.turnsAtRequest.load(), before) << "request " << i;
    }
    stopLine(line);
}

// Every cycle's polling time goes to the PTIME the line's table holds at the
// time: a PTIME made anew after the old one was removed gets the next
// cycles' times, and nothing writes to the removed one.
TEST(PollingThread, ThePollingTimeGoesToThePTIMETheTableHolds) {
    BusyLine line;
    line.setName(L"busy line");
    TurnCountingDevice device;
    line.addChild(&device);
    auto published = [&line] {
        const XCVSVariable* pollingTime = line.findVariable(L"PTIME");
        uint32_t ms = 0;
        if (pollingTime == nullptr || pollingTime->getValueStatus() == 0)
            return false;
        pollingTime->getValueUInt(ms);
        return ms >= 1;
    };
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil(published, 30000));
    stopLine(line);

    ASSERT_TRUE(line.removeVariable(kCodeLinePollingTime));
    EXPECT_EQ(nullptr, line.findVariable(L"PTIME"));
    ASSERT_TRUE(line.getVariables()->createVariables());
    ASSERT_NE(nullptr, line.findVariable(L"PTIME"));
    EXPECT_FALSE(published());
    ASSERT_EQ(1, line.start());
    EXPECT_TRUE(waitUntil(published, 30000));
    stopLine(line);
}

// A line whose devices have no store tick's work is not ticked: the second
// tick passes it by. Once a device needs the store tick, the ticks after the
// line's next cycle reach it.
TEST(PollingThread, ALineIsTickedOnlyWhileADeviceNeedsTheStoreTick) {
    class QuietDevice : public TurnCountingDevice {
    public:
        bool needsStoreTick() const override { return needed.load(); }
        void onStoreTick(const XCDateTime&) override { ++storeTicks; }
        std::atomic<bool> needed{false};
        std::atomic<int> storeTicks{0};
    };
    BusyLine line;
    line.setName(L"busy line");
    QuietDevice device;
    line.addChild(&device);
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return device.turns >= 3; }, 30000));
    XCDateTime now;
    now.setToNowUtc();
    line.onSecondTick(now);
    const int turns = device.turns.load();
    ASSERT_TRUE(waitUntil([&] { return device.turns >= turns + 3; }, 30000));
    EXPECT_EQ(0, device.storeTicks.load());

    // Each device turn ends a cycle of this one-device line: two turns on,
    // a cycle has ended since the device needs the tick.
    device.needed = true;
    const int later = device.turns.load();
    ASSERT_TRUE(waitUntil([&] { return device.turns >= later + 2; }, 30000));
    line.onSecondTick(now);
    EXPECT_TRUE(waitUntil([&] { return device.storeTicks > 0; }, 30000));
    stopLine(line);
}
