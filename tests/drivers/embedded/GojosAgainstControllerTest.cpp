/*
 * Drives the box through its internal line and checks both directions of the data. Register values
 * set in the slave reach the box's variables through a poll cycle, while forced values wait in the
 * box until writePendingValues sends them, and readRegister then asks the slave what it holds.
 * Set-up requests take a third path, between registers and an XML document. Most tests call these
 * steps by hand on the opened line; the start and stop test closes it first and leaves the polling
 * to the line's own thread. The host root is process-wide, so it is set before the box is loaded
 * and reset after it is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "../lines/LinePeers.h"
#include "GojosTestSupport.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "model/variables/XCVSVariableFlow.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// The host box against a pymodbus RTU slave playing its I/O controller at
// station 255, behind a socat pty pair standing in for the internal port 3
// ("/dev/ttyS2" under the host root).

namespace {

// The configured station is 7, yet the box talks to 255, as the first test checks. Only counter 2
// has a factor, so C1 shows the raw count, and flow 1 goes with counter 1.
const char* const kControllerApplication =
    "<devices><device><id>B1</id><name>BOX</name><driver>GOJOSEMBEDDED</driver><stNum>7</stNum>"
    "<counters><counter><num>2</num><factor>0.5</factor></counter></counters>"
    "<flows><flow><num>1</num><enabled>T</enabled><time>3600</time><window>900</window></flow></flows>"
    "</device></devices>";

class GojosController : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        root.makeDirs("dev");
        root.makeDirs("etc");
        // The root must be set before the box is loaded and its line opened, so that "/dev/ttyS2"
        // leads into the scratch folder and not to a real port.
        XCHostPath::setRoot(root.path());
        // Raw mode without echo passes the binary RTU frames unchanged in both directions; a
        // terminal's usual processing would alter some bytes and send requests back to their
        // sender.
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + root.at("dev/ttyS2"),
                                     "pty,raw,echo=0,link=" + root.at("dev/controller")}));
        // Socat creates the two links some time after it starts, and both the slave and the box
        // open one by its path, so both must exist before going on.
        ASSERT_TRUE(waitForPath(root.at("dev/ttyS2"), 30000) && waitForPath(root.at("dev/controller"), 30000))
            << socat->errorOutput();
        // Counters 1 and 2 (65538 and the largest count), DO1 on, inputs
        // 0xA5, timer bytes 5, 0, 7, 0, 0, 0, the version text "V1.02".
        ASSERT_EQ(0, startSlave(slave, {"--rtu", root.at("dev/controller"), "--station", "255", "--one-bank",
                                        "--registers", "0=1,2,65535,65535,0,0,0,0,0,0,0,0,0,0,0,0",
                                        "--registers", "0x1000=1", "--registers", "0x1500=0xFF",
                                        "--registers", "0x2000=0xA5", "--registers", "0x2500=5,7,0",
                                        "--registers", "0x3500=0x0056,0x312E,0x3032,1,2"}));
        settings.reset(new GojosSettings(kControllerApplication));
        box = loadGojosBox(settings->document());
        line = box->getInComLine();
        ASSERT_EQ(1, line->open());
    }
    // Takes things down from user to used: the box before the settings whose document it was
    // loaded from, and the slave before the pty pair it talks over.
    void TearDown() override {
        box.reset();
        settings.reset();
        slave.reset();
        socat.reset();
        XCHostPath::resetRoot();
        events.reset();
    }
    // Runs one poll cycle (three reads); the result of the last step.
    int pollCycle() {
        // A step answers 1 while the cycle has more to do, and a full cycle ends with 2. A closed
        // line answers 2 on its first step too, so tests that care also look at the status.
        int result = 1;
        for (int step = 0; step < 3 && result == 1; ++step)
            result = box->pollStep(line);
        return result;
    }
    // Reads with function 3 over the box's own line but past its variables, so it shows what the
    // controller holds and not what the box believes.
    int readRegister(int address) {
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readRegistersWithRetry(t, line, 255, address, 1, 3, 3));
        return t.getRegister(address);
    }

    ScratchFolder root;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<GojosSettings> settings;
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> box;
    // Points to a line owned by the box and is valid only as long as that box; a test that
    // replaces the box has to fetch it again.
    XCDriverConnection* line = nullptr;
};

TEST_F(GojosController, InputsOutputsAndCountersFollowTheController) {
    EXPECT_EQ(255, box->getStationNumber());
    EXPECT_EQ(2, pollCycle());
    EXPECT_EQ(XCDriver::STATUS_OK, box->getStatus());
    // A counter is two registers, high word first: 1*65536 + 2 = 65538. Counter 2 is 65535 in
    // both, 4294967295, and its factor halves it to 2147483647.5, so the count must not pass
    // through a signed 32-bit value.
    EXPECT_DOUBLE_EQ(65538.0, gojosValue(*box, L"C1"));
    EXPECT_DOUBLE_EQ(4294967295.0 * 0.5, gojosValue(*box, L"C2"));
    // DI1 is the lowest bit: 0xA5 is 1010 0101 in binary, read here from right to left.
    const double inputs[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    for (int n = 1; n <= 8; ++n)
        EXPECT_DOUBLE_EQ(inputs[n - 1], gojosValue(*box, (L"DI" + std::to_wstring(n)).c_str())) << n;
    EXPECT_DOUBLE_EQ(1.0, gojosValue(*box, L"DO1"));
    EXPECT_DOUBLE_EQ(0.0, gojosValue(*box, L"DO2"));
}

TEST_F(GojosController, ForcedOutputsKeepTheOtherBitsAndPulsesWriteTheirMask) {
    EXPECT_EQ(2, pollCycle());
    ASSERT_TRUE(gojosForce(*box, L"DO3", 1));
    // Forcing only marks the value as pending; the controller sees nothing until
    // writePendingValues runs.
    ASSERT_TRUE(box->isWritePending());
    EXPECT_EQ(1, box->writePendingValues(line));
    // DO3 is bit 2, so 0x0001 becomes 0x0001 | 0x0004 = 0x0005 and DO1 stays on.
    EXPECT_EQ(0x0005, readRegister(0x1000));
    EXPECT_FALSE(box->isWritePending());

    // A pulse forced to 0 is dropped without a write; a pulse forced to 1
    // writes its bit alone.
    ASSERT_TRUE(gojosForce(*box, L"DOP2", 0));
    EXPECT_EQ(1, box->writePendingValues(line));
    // The slave started with 0xFF here, a value no single pulse would write, so finding it again
    // proves that no write took place.
    EXPECT_EQ(0x00FF, readRegister(0x1500));
    ASSERT_TRUE(gojosForce(*box, L"DOP2", 1));
    EXPECT_EQ(1, box->writePendingValues(line));
    // DOP2 is bit 1, and 0x0002 replaces 0xFF entirely: unlike the outputs, pulses are not merged
    // with what the register held.
    EXPECT_EQ(0x0002, readRegister(0x1500));

    EXPECT_EQ(2, pollCycle());
    EXPECT_DOUBLE_EQ(1.0, gojosValue(*box, L"DO3"));
    EXPECT_DOUBLE_EQ(1.0, gojosValue(*box, L"DO1"));
}

TEST_F(GojosController, ACounterPresetRestartsItsFlow) {
    EXPECT_EQ(2, pollCycle());
    XCVSVariableFlow* flow = dynamic_cast<XCVSVariableFlow*>(box->findVariable(L"F1"));
    ASSERT_NE(nullptr, flow);
    XCDateTime now;
    now.setToNowUtc();
    // All ten ticks carry the same time, and the flow ends up with one kept value.
    for (int tick = 0; tick < 10; ++tick)
        box->onStoreTick(now);
    EXPECT_EQ(1u, flow->getKeptCount());

    ASSERT_TRUE(gojosForce(*box, L"C1", 1000));
    EXPECT_EQ(1, box->writePendingValues(line));
    EXPECT_EQ(0, readRegister(0));
    EXPECT_EQ(1000, readRegister(1));
    // The preset moves the count from 65538 to 1000. Set against the old kept value, that would
    // look like a flow of -64538, so the kept values are dropped.
    EXPECT_EQ(0u, flow->getKeptCount());
    EXPECT_EQ(0, flow->getValueStatus());
    EXPECT_EQ(2, pollCycle());
    EXPECT_DOUBLE_EQ(1000.0, gojosValue(*box, L"C1"));
}

TEST_F(GojosController, TimersSurviveARoundTripOfTheSetUp) {
    root.write("etc/version", "2.1.4\nbuilt somewhere\n");
    XmlDocument setup;
    EXPECT_EQ(0, box->lineRequest(1, nullptr, box.get(), &setup));
    const XmlNode* cfg = setup.getRoot();
    ASSERT_NE(nullptr, cfg);
    XCWString text;
    cfg->getChildText(text, L"information/version", L"");
    EXPECT_EQ(XCWString(L"V1.02"), text);
    cfg->getChildText(text, L"information/firmwareVersion", L"");
    EXPECT_EQ(XCWString(L"2.1.4"), text);
    cfg->getChildText(text, L"counters/counter?num=1?/value", L"");
    // The set-up numbers counters from 0, so num=1 is C2, and it gives the raw count without the
    // factor of 0.5.
    EXPECT_EQ(XCWString(L"4294967295"), text);
    // Each timer keeps the number of its place.
    cfg->getChildText(text, L"timers/timer?num=0?/value", L"");
    EXPECT_EQ(XCWString(L"5"), text);
    cfg->getChildText(text, L"timers/timer?num=2?/value", L"");
    // Two timers share a register, low byte first: 0x2500 holds timers 0 and 1, so timer 2 is the
    // low byte of 0x2501.
    EXPECT_EQ(XCWString(L"7"), text);
    // Of the six timer bytes 5, 0, 7, 0, 0, 0 only the two that are not zero are listed.
    EXPECT_EQ(2, setup.getRoot()->findNode(L"timers")->childCount());

    // Written back unchanged, nothing changes.
    EXPECT_EQ(0, box->lineRequest(2, nullptr, box.get(), &setup));
    EXPECT_EQ(5, readRegister(0x2500));
    EXPECT_EQ(7, readRegister(0x2501));
    EXPECT_EQ(0, readRegister(0x2502));
    EXPECT_EQ(2, readRegister(1));

    // A changed counter and timer; the timer missing keeps its byte.
    XmlDocument change;
    change.parse(
        "<deviceCfg><counters><counter><num>0</num><value>70000</value><changed>T</changed></counter>"
        "</counters><timers><timer><num>1</num><value>9</value></timer></timers></deviceCfg>");
    EXPECT_EQ(0, box->lineRequest(2, nullptr, box.get(), &change));
    // Timer 1 is the high byte: 9 goes in above the 5 of timer 0, which the request did not
    // mention, so the byte has to be merged into the register's present value.
    EXPECT_EQ(0x0905, readRegister(0x2500));
    EXPECT_EQ(7, readRegister(0x2501));
    EXPECT_EQ(1, readRegister(0));
    // 70000 is 1*65536 + 4464, so the high register holds 1 and this one 4464.
    EXPECT_EQ(70000 - 65536, readRegister(1));
}

TEST_F(GojosController, TheFirmwareVersionIsTheVersionFilesFirstLine) {
    // An empty file gives "?", while a missing one leaves the element out, so the lookup's default
    // "absent" comes back. A first line without a newline is taken up to the end of the file.
    const struct {
        const char* content; // null: no file
        const wchar_t* expected;
    } cases[] = {{"2.1.4\nmore\n", L"2.1.4"}, {"", L"?"}, {"3.0", L"3.0"}, {nullptr, L"absent"}};
    for (const auto& c : cases) {
        ::unlink(root.at("etc/version").c_str());
        if (c.content)
            root.write("etc/version", c.content);
        XmlDocument setup;
        ASSERT_EQ(0, box->deviceRequest(line, 1, nullptr, &setup));
        XCWString text;
        setup.getRoot()->getChildText(text, L"information/firmwareVersion", L"absent");
        EXPECT_EQ(XCWString(c.expected), text) << (c.content ? c.content : "(none)");
    }
    // A version file of one long line is read only so far.
    root.write("etc/version", std::string(100000, 'x'));
    XmlDocument setup;
    ASSERT_EQ(0, box->deviceRequest(line, 1, nullptr, &setup));
    XCWString text;
    setup.getRoot()->getChildText(text, L"information/firmwareVersion", L"");
    EXPECT_EQ(4096, text.length());
}

TEST_F(GojosController, AClosedLineIsUnusableNotAnotherModel) {
    line->close();
    // The first step already ends the cycle with 2, and the status tells this apart from a
    // finished one.
    EXPECT_EQ(2, box->pollStep(line));
    EXPECT_EQ(XCDriver::STATUS_BADCONNECTION, box->getStatus());
    XmlDocument setup;
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, box->deviceRequest(line, 1, nullptr, &setup));
}

TEST_F(GojosController, TheLinesStartAndStopWithinABoundedTime) {
    // SetUp opened the line for polling by hand; it is closed so that start can bring it up
    // itself.
    line->close();
    XCDriverConnection::setHandOffTimeoutMs(20000);
    XCDriverEmbeddedDeviceGOJOS::setLineWaitMs(20000);
    EXPECT_EQ(1, box->start());
    EXPECT_TRUE(line->isStarted());
    // The polling thread of "_INCOM" reads the controller by itself.
    EXPECT_TRUE(waitUntil([this] { return gojosValue(*box, L"C1") == 65538.0; }, 30000));
    EXPECT_EQ(XCDriver::STATUS_OK, box->getStatus());
    box->stop();
    // Checked straight after stop returns, without waiting: stop itself must see both lines to
    // their end.
    EXPECT_EQ(XCDriverConnection::STOPPED, line->getLineState());
    EXPECT_TRUE(box->isStopped());
    EXPECT_EQ(XCDriverConnection::STOPPED, box->getOutComLine()->getLineState());
}

// Values change on every poll cycle, yet the display file is rewritten at
// most once per display interval; a change after the interval is written.
TEST_F(GojosController, TheDisplayIsRewrittenAtMostOncePerInterval) {
    const std::string application =
        "<devices><device><id>B1</id><name>BOX</name><driver>GOJOSEMBEDDED</driver>"
        "<displayVars><enableDateTime>F</enableDateTime><vars><var><num>1</num><name>BOX.C1</name>"
        "<description>Count</description></var></vars></displayVars></device></devices>";
    root.makeDirs("tmp");
    // The old box goes before the settings it was loaded from, and the line pointer is stale from
    // here until it is fetched from the new box.
    box.reset();
    settings.reset(new GojosSettings(application));
    box = loadGojosBox(settings->document());
    box->registerName();
    line = box->getInComLine();
    ASSERT_EQ(1, line->open());
    const int intervalMs = 400;
    XCDriverEmbeddedDeviceGOJOS::setDisplayIntervalMs(intervalMs);
    // A failed ASSERT returns from the test, and the destructor still puts the static interval
    // back to 1000 ms.
    struct RestoreInterval {
        ~RestoreInterval() { XCDriverEmbeddedDeviceGOJOS::setDisplayIntervalMs(1000); }
    } restore;

    const std::string file = root.at("tmp/display.xml");
    // Each rewrite renames a new file into place: a new inode.
    auto inode = [&file]() -> ino_t {
        struct stat st;
        return ::lstat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Plays the controller's counting by writing registers 0 and 1 directly, high byte first:
    // 100000 is 0x000186A0, so they get 1 and 0x86A0.
    auto setCount = [this](uint32_t count) {
        const uint8_t data[4] = {static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                                 static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
        XCModBusTransaction t;
        return XCDriver::writeRegistersWithRetry(t, line, 255, 0, 2, data, 16, 3);
    };
    typedef std::chrono::steady_clock Clock;
    auto sinceMs = [](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    };

    const Clock::time_point begin = Clock::now();
    Clock::time_point lastRewrite = begin;
    ino_t current = inode();
    int rewrites = 0, cycles = 0;
    // At least four intervals of cycles, each with a new count; bounded
    // by a generous ceiling for a busy machine.
    while ((sinceMs(begin) < 4 * intervalMs || rewrites < 2) && sinceMs(begin) < ceilingMs(60000)) {
        ASSERT_TRUE(setCount(100000 + static_cast<uint32_t>(cycles)));
        ASSERT_EQ(2, pollCycle());
        ++cycles;
        const ino_t now = inode();
        // An inode of 0 means there is no file, which does not count as a rewrite.
        if (now != 0 && now != current) {
            current = now;
            lastRewrite = Clock::now();
            ++rewrites;
        }
    }
    const long long elapsed = sinceMs(begin);
    EXPECT_GE(rewrites, 2);
    // One rewrite may come at once and then one per full interval: 1700 ms at 400 ms allows
    // 1700/400 + 1 = 5.
    EXPECT_LE(rewrites, elapsed / intervalMs + 1) << cycles << " cycles in " << elapsed << " ms";
    EXPECT_TRUE(runProgram({"/usr/bin/xmllint", "--noout", file}).exitCode == 0);

    // A new count after the last rewrite shows once the interval passed.
    ASSERT_TRUE(setCount(777777));
    EXPECT_TRUE(waitUntil(
        [&] {
            // No polling thread runs in this test, so the condition has to poll for the new count
            // to reach the display.
            EXPECT_EQ(2, pollCycle());
            return inode() != current;
        },
        30000));
    // The time of the last rewrite was taken only after a poll cycle had noticed it, so the
    // measured gap can be shorter than the true one; half the interval leaves room for that.
    EXPECT_GE(sinceMs(lastRewrite), intervalMs / 2);
    EXPECT_NE(std::string::npos, root.read("tmp/display.xml").find("777777")) << root.read("tmp/display.xml");
}

} // namespace
