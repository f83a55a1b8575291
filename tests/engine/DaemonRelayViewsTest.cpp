// The relays' device views and channel set-up writing through the running
// daemon (curl with Digest credentials, xmllint): pymodbus RTU slaves on
// socat pty pairs hold a RALON (R1), a TITO (T1) and a BAGIK (B1); the views
// match their golden files and a channel set-up write reaches the RALON's
// slave, while every refused write leaves the bus alone.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/relays/RalonSlaveFixture.h"
#include "../drivers/relays/TitoSlaveFixture.h"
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

// Three serial lines, a relay on each at station 1: the RALON R1 on port 2
// (ttyS1), the TITO T1 on port 4 (ttyS3), the BAGIK B1 on port 6 (ttyS5).
// R1's channel 2 carries a name with markup; channel 4 a name that only
// repeats the default caption ("Channel 4" in the demo's English table).
void writeRelayViewApplication(const DaemonFixture& d) {
    auto line = [](const char* id, int port, const std::string& child) {
        return std::string("<device><id>") + id + "</id><driver>COM_RS</driver><name>" + id +
               "</name><port>" + std::to_string(port) + "</port><baudRate>19200</baudRate><childDevices>" +
               child + "</childDevices></device>";
    };
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       line("L1", 2,
                            "<childDevice><id>R1</id><driver>RALON</driver><name>R1</name><stNum>1</stNum>"
                            "<channels><channel><num>2</num><description>A&amp;B</description></channel>"
                            "<channel><num>4</num><description>Channel 4</description></channel>"
                            "</channels></childDevice>") +
                       line("L2", 4,
                            "<childDevice><id>T1</id><driver>TITO</driver><name>T1</name><stNum>1</stNum>"
                            "</childDevice>") +
                       line("L3", 6,
                            "<childDevice><id>B1</id><driver>BAGIK</driver><name>B1</name><stNum>1</stNum>"
                            "</childDevice>") +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"RALON\", \"TITO\", \"BAGIK\"]}");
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
        TitoFixture bagik;
        bagik.serial = 395000123u;
        startRelay(1, RalonFixture().args(d.at("requests.log")));
        startRelay(3, TitoFixture().args(d.at("tito.log")));
        startRelay(5, bagik.args(d.at("bagik.log")));
        writeRelayViewApplication(d);
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // A pty pair ttyS<port>/ttyS<port + 1> with the relay's slave on the
    // far end.
    void startRelay(int port, const std::vector<std::string>& fixture) {
        const std::string near = d.at("dev/ttyS" + std::to_string(port));
        const std::string far = d.at("dev/ttyS" + std::to_string(port + 1));
        socats.emplace_back(
            new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}));
        ASSERT_TRUE(waitUntil([&] { return relayViewPathExists(near) && relayViewPathExists(far); }, 30000))
            << socats.back()->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", far};
        argv.insert(argv.end(), fixture.begin(), fixture.end());
        slaves.emplace_back(new PeerProcess(argv));
        ASSERT_EQ("READY", slaves.back()->readLine(60000)) << slaves.back()->errorOutput();
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    // The view once the relay has been read (no longer the status strip).
    HttpAnswer readView(const std::string& id = "R1") {
        HttpAnswer view;
        EXPECT_TRUE(waitUntil(
            [&] {
                view = relayViewGet(d, "varsViewer.xml?id=" + id + "&cxDpi=96&cyDpi=96&fontHeight=13");
                return view.status == 200 && view.body.find("setupDialog") != std::string::npos;
            },
            60000))
            << view.status << " " << view.body << d.stderrText();
        return view;
    }

    DaemonFixture d;
    std::vector<std::unique_ptr<PeerProcess>> socats;
    std::vector<std::unique_ptr<PeerProcess>> slaves;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonRelayViews, RalonViewAndSelection) {
    const HttpAnswer view = readView();
    ASSERT_TRUE(relayViewWellFormed(view.body)) << view.body;
    EXPECT_EQ("R1", viewXpath(view.body, "string(/varsViewer/device)"));
    EXPECT_EQ("ANALOG", viewXpath(view.body, "string(/varsViewer/type)"));
    // Four channel boxes, each with its set-up dialog for its channel.
    ASSERT_EQ("4", viewXpath(view.body, "count(//setupDialog)"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(std::to_string(n),
                  viewXpath(view.body, "string((//setupDialog)[" + std::to_string(n) + "]/parameter/value)"));
    // The configured name reaches the client as literal, escaped text; the
    // name that repeats the default caption gives way to the text id.
    EXPECT_NE(std::string::npos, view.body.find("A&amp;B")) << view.body;
    EXPECT_NE("0", viewXpath(view.body, "count(//text/textParams[textId='IDS_32147'][paramInteger='4'])"))
        << view.body;
    EXPECT_EQ(std::string::npos, view.body.find("Channel 4")) << view.body;
    expectViewGolden("RelayViewRalon.xml", view.body);

    // EVENT alone, and beside MAXMIN, reaches every relay's selection: the
    // event editor asks with it, and each relay offers its channels'
    // variables to events.
    for (const char* id : {"R1", "T1", "B1"}) {
        readView(id);
        for (const char* type : {"type=EVENT", "type=MAXMIN&type=EVENT", "type=SCADA"}) {
            SCOPED_TRACE(std::string(id) + " " + type);
            const HttpAnswer selection =
                relayViewGet(d, std::string("varsSelection.xml?") + type + "&id=" + id);
            EXPECT_EQ(200, selection.status) << selection.body;
            EXPECT_TRUE(relayViewWellFormed(selection.body)) << selection.body;
            EXPECT_NE(
                "0", viewXpath(selection.body, "count(//check[starts-with(id, '" + std::string(id) + ".')])"))
                << selection.body;
        }
    }
}

// Eight channel boxes and the command row; the TITO fixture's channel 8 is
// not in use, channel 3 reconnects, BAGIK's channel 2 works in relay mode
// with its latch on.
TEST_F(DaemonRelayViews, EightChannelViews) {
    for (const char* id : {"T1", "B1"}) {
        const HttpAnswer view = readView(id);
        ASSERT_TRUE(relayViewWellFormed(view.body)) << view.body;
        EXPECT_EQ("7", viewXpath(view.body, "count(//setupDialog)")) << id;
        EXPECT_EQ("1", viewXpath(view.body, "count(//valueCondition[.//textId='IDS_32149'])")) << id;
        EXPECT_EQ("7", viewXpath(view.body, "count(//showTable/variable)")) << id;
        expectViewGolden(std::string("RelayView") + (id[0] == 'T' ? "Tito" : "Bagik") + ".xml", view.body);
    }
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

    // A BAGIK channel in differential mode needs no off-delay: threshold
    // 100 mA and delay 400 ms reach registers 267 and 275 of channel 1.
    readView("B1");
    EXPECT_EQ(204,
              relayViewPut(d, "writeSetup.xml?id=B1&ch=1",
                           relaySetupBody({{"channel1:B1.threshold", "100"}, {"channel1:B1.delay", "400"}}))
                  .status);
    const std::string bagik = d.root().read("bagik.log");
    EXPECT_NE(std::string::npos, bagik.find("set 6 addr 267 values 100")) << bagik;
    EXPECT_NE(std::string::npos, bagik.find("set 6 addr 275 values 400")) << bagik;
}

TEST_F(DaemonRelayViews, SilentRelayFailsWithinBoundedTime) {
    readView();
    slaves.front().reset();
    const auto start = std::chrono::steady_clock::now();
    const HttpAnswer answer =
        relayViewPut(d, "writeSetup.xml?id=R1&ch=1",
                     relaySetupBody({{"channel1:R1.threshold", "2"}, {"channel1:R1.delay", "1"}}));
    EXPECT_EQ(400, answer.status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}
