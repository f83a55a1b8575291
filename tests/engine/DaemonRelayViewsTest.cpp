// The relays' device views and channel set-up writing through the running
// daemon (curl with Digest credentials, xmllint): a pymodbus RTU slave on a
// socat pty pair holds a RALON relay at station 1 (R1); the view matches
// its golden file and a channel set-up write reaches the slave, while every
// refused write leaves the bus alone.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/relays/RalonSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool relayViewPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Channel 2 carries a name with markup; channel 4 a name that only repeats
// the default caption (no language table: the text id itself).
void writeRelayViewApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>R1</id>"
                   "<driver>RALON</driver><name>R1</name><stNum>1</stNum>"
                   "<channels><channel><num>2</num><description>A&amp;B</description></channel>"
                   "<channel><num>4</num><description>IDS_32147</description></channel>"
                   "</channels></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"RALON\"]}");
}

HttpAnswer relayViewGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "admin:secret"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

// A body goes without credentials: curl sends the body of a Digest request
// only after a challenge, which an application without authentication
// never makes.
HttpAnswer relayViewPut(const DaemonFixture& d, const std::string& request, const std::string& body) {
    return curlAnswer(
        {"--max-time", "90", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary", body},
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 120000);
}

std::string relaySetupBody(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><setup>";
    for (const auto& v : variables)
        body += "<variable><id>" + v.first + "</id><value>" + v.second + "</value></variable>";
    return body + "</setup>";
}

bool relayViewWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

size_t relayWrites(const std::string& log) {
    size_t count = 0;
    for (size_t at = log.find("set "); at != std::string::npos; at = log.find("set ", at + 1))
        ++count;
    return count;
}

class DaemonRelayViews : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return relayViewPathExists(d.at("dev/ttyS1")) && relayViewPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : RalonFixture().args(d.at("requests.log")))
            argv.push_back(a);
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        writeRelayViewApplication(d);
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0)
            EXPECT_EQ(0, d.stop(pid));
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    // The view once the relay has been read (no longer the status strip).
    HttpAnswer readView() {
        HttpAnswer view;
        EXPECT_TRUE(waitUntil(
            [&] {
                view = relayViewGet(d, "varsViewer.xml?id=R1&cxDpi=96&cyDpi=96&fontHeight=13");
                return view.status == 200 && view.body.find("setupDialog") != std::string::npos;
            },
            60000))
            << view.status << " " << view.body << d.stderrText();
        return view;
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonRelayViews, RalonViewAndSelection) {
    const HttpAnswer view = readView();
    ASSERT_TRUE(relayViewWellFormed(view.body)) << view.body;
    EXPECT_EQ("R1", viewXpath(view.body, "string(/varsViewer/device)"));
    EXPECT_EQ("TEXT", viewXpath(view.body, "string(/varsViewer/type)"));
    // Four channel boxes, each with its set-up dialog for its channel.
    ASSERT_EQ("4", viewXpath(view.body, "count(//setupDialog)"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(std::to_string(n),
                  viewXpath(view.body, "string((//setupDialog)[" + std::to_string(n) + "]/parameter/value)"));
    // The configured name reaches the client as literal, escaped text; the
    // name that repeats the default caption gives way to the text id.
    EXPECT_NE(std::string::npos, view.body.find("A&amp;B")) << view.body;
    expectViewGolden("RelayViewRalon.xml", view.body);

    // EVENT alone reaches the RALON's selection.
    const HttpAnswer selection = relayViewGet(d, "varsSelection.xml?id=R1&type=EVENT");
    EXPECT_EQ(200, selection.status) << selection.body;
    EXPECT_TRUE(relayViewWellFormed(selection.body)) << selection.body;
}

TEST_F(DaemonRelayViews, ChannelSetupWriteReachesTheRelay) {
    readView();
    // Refused: nothing goes to the relay.
    struct Refused {
        const char* query;
        std::vector<std::pair<std::string, std::string>> variables;
    };
    const std::vector<Refused> refused = {
        {"ch=0", {{"channel0:R1.threshold", "3"}, {"channel0:R1.delay", "1"}}},
        {"ch=5", {{"channel5:R1.threshold", "3"}, {"channel5:R1.delay", "1"}}},
        {"", {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}},
        {"ch=2", {{"channel2:R1.threshold", "3"}}},
        {"ch=2", {{"channel2:R1.threshold", "262"}, {"channel2:R1.delay", "1"}}},
        {"ch=2", {{"channel2:R1.threshold", "nan"}, {"channel2:R1.delay", "1"}}},
        {"ch=2", {{"channel2:R1.threshold", "1e300"}, {"channel2:R1.delay", "1"}}},
        {"ch=2", {{"channel2:R1.threshold", "-1"}, {"channel2:R1.delay", "1"}}},
        {"ch=2", {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "99"}}},
        {"ch=2", {{"channel2:R2.threshold", "3"}, {"channel2:R2.delay", "1"}}},
        {"ch=2", {{"channel3:R1.threshold", "3"}, {"channel3:R1.delay", "1"}}},
    };
    const size_t before = relayWrites(slaveLog());
    for (const Refused& r : refused) {
        const std::string query = std::string("writeSetup.xml?id=R1") + (*r.query ? "&" : "") + r.query;
        EXPECT_EQ(400, relayViewPut(d, query, relaySetupBody(r.variables)).status) << query;
    }
    EXPECT_EQ(before, relayWrites(slaveLog())) << slaveLog();

    // Channel 2: threshold index 3 and delay index 1 reach registers 5 and 9
    // inside the set-up frame; the first "ch=" chooses the channel, as the
    // set-up page does; a qualifier after the scope is ignored.
    const HttpAnswer written =
        relayViewPut(d, "writeSetup.xml?id=R1&ch=2&ch=3",
                     relaySetupBody({{"channel2@x:R1.threshold", "3.9"}, {"channel2:R1.delay", "1"}}));
    EXPECT_EQ(204, written.status) << d.stderrText();
    const std::string wire = slaveLog();
    const size_t open = wire.find("set 6 addr 35 values 170");
    const size_t threshold = wire.find("set 6 addr 5 values 3", open);
    const size_t delay = wire.find("set 6 addr 9 values 1", open);
    ASSERT_NE(std::string::npos, open) << wire;
    EXPECT_NE(std::string::npos, threshold) << wire;
    EXPECT_NE(std::string::npos, delay) << wire;
    EXPECT_EQ(std::string::npos, wire.find("addr 6 values 3")) << wire;
}

TEST_F(DaemonRelayViews, SilentRelayFailsWithinBoundedTime) {
    readView();
    slave.reset();
    const auto start = std::chrono::steady_clock::now();
    const HttpAnswer answer =
        relayViewPut(d, "writeSetup.xml?id=R1&ch=1",
                     relaySetupBody({{"channel1:R1.threshold", "2"}, {"channel1:R1.delay", "1"}}));
    EXPECT_EQ(400, answer.status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}
