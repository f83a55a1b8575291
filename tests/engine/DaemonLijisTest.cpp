// The daemon polls, commands and sets up a LIJIS RA relay of its application
// on a serial line: a pymodbus RTU slave holding the relay's fixture on a
// socat pty pair, asked with curl, its documents checked with xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../drivers/relays/HuzixSlaveFixture.h"
#include "../drivers/relays/LijisSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Questions go with Digest credentials, which an application without
// authentication never asks for; a body goes without them (curl sends the
// body of a Digest request only after the challenge, which never comes).
HttpAnswer lijisCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string lijisForceBody(const std::string& value, const std::string& variable = "L1.RST") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[" + variable +
           "]</forceName><forceValue>" + value + "</forceValue></forceVar></forceVariables>";
}

// The application: line C1 (COM_RS on port 2, /dev/ttyS1 below the root)
// with one relay at station 1.
std::string lijisApplication(const std::string& id, const std::string& type) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>C1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
           "<baudRate>19200</baudRate><childDevices><childDevice><id>" +
           id + "</id><driver>" + type + "</driver><name>" + id +
           "</name><stNum>1</stNum><savePeriod>10</savePeriod></childDevice></childDevices></device>"
           "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>";
}

class DaemonLijis : public ::testing::Test {
protected:
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // The slave with the fixture's arguments on the pty pair, then the
    // daemon serving an application of one relay of the type.
    template <class Fixture>
    void serve(const Fixture& fixture, const std::string& id, const std::string& type) {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : fixture.args(d.at("requests.log")))
            argv.push_back(a);
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        d.root().write("mnt/f1/Cfg/default.xcfg", lijisApplication(id, type));
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"" + type + "\"]}");
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    std::string stateValue(const std::string& state, const std::string& variable,
                           const std::string& id = "L1") const {
        return xmlXpath(state, "string(/deviceState/variable[id='" + id + "." + variable +
                                   "']/text/textValue/value)");
    }
    size_t slaveLines(const std::string& text) const {
        const std::string log = slaveLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonLijis, ReclosingRelayPolledCommandedAndSetUp) {
    serve(LijisFixture(), "L1", "LIJIS");
    // Status bit 12: the state reads 6.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = lijisCall(d, "GET", "/services/devices/deviceState.xml?id=L1");
            // The document reads each variable under its own lock: the
            // values checked below are waited for with the state.
            return state.status == 200 && std::atof(stateValue(state.body, "ST").c_str()) == 6.0 &&
                   !stateValue(state.body, "AELI").empty() && !stateValue(state.body, "RCTD").empty();
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;
    EXPECT_NEAR(0.03, std::atof(stateValue(state.body, "AELI").c_str()), 1e-9) << state.body;
    EXPECT_EQ(3.0, std::atof(stateValue(state.body, "RCTD").c_str())) << state.body;

    // Its tables were read through pointer words up to their 0.
    const std::string identification = slaveLog();
    for (const char* pointer : {"set 6 addr 34 values 6143", "set 6 addr 35 values 4095",
                                "set 6 addr 45 values 10239", "set 6 addr 46 values 10239"})
        EXPECT_NE(std::string::npos, identification.find(pointer)) << pointer << "\n" << identification;
    EXPECT_EQ(std::string::npos, identification.find("set 6 addr 35 values 6143")) << identification;

    // Commands: 1 writes 0xFFFF to register 25; 2 is refused unsent.
    EXPECT_EQ(204,
              lijisCall(d, "PUT", "/services/devices/forceVariables.xml?id=L1", lijisForceBody("1")).status)
        << d.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 6 addr 25 values 65535") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(400,
              lijisCall(d, "PUT", "/services/devices/forceVariables.xml?id=L1", lijisForceBody("2")).status);

    // The set-up document: the relay's tables, the built-in sequence rows
    // and the relay's own sequence after them.
    const std::string device = "&driver=LIJIS&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = lijisCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    ASSERT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("LIJIS RA", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("2.3", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("2", xmlXpath(setup, "count(/deviceCfg/thresholdCurrentTable/thresholdCurrent)")) << setup;
    EXPECT_EQ("15", xmlXpath(setup, "count(//reconnectionDifferentialSequence)")) << setup;
    EXPECT_EQ("3 - 45\" (3) - 20'",
              xmlXpath(setup, "string(//reconnectionDifferentialSequence[num='14']/value)"))
        << setup;
    EXPECT_EQ("3", xmlXpath(setup, "count(//reconnectionCutElementString)")) << setup;

    // Written as a plain LIJIS: registers 3..10 in one frame between the
    // open and close words.
    std::string plain = setup;
    const std::string model = "<model>LIJIS RA</model>";
    ASSERT_NE(std::string::npos, plain.find(model));
    plain.replace(plain.find(model), model.size(), "<model>LIJIS</model>");
    const HttpAnswer written =
        lijisCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, plain);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    const std::string wire = slaveLog();
    const size_t open = wire.find("set 6 addr 26 values 170");
    const size_t block = wire.find("set 16 addr 3 values 50,2,1,0,0,0,0,1");
    const size_t close = wire.find("set 6 addr 26 values 85");
    ASSERT_NE(std::string::npos, open) << wire;
    ASSERT_NE(std::string::npos, block) << wire;
    ASSERT_NE(std::string::npos, close) << wire;
    EXPECT_LT(open, block);
    EXPECT_LT(block, close);
    EXPECT_EQ(std::string::npos, wire.find("set 16 addr 9 ")) << wire;
}

TEST_F(DaemonLijis, DescribedRelayPolledWithTripRecordsClockAndSetUp) {
    d.root().write("usr/share/telvaro/driverJson/HUZIX.json", huzixDescriptionText());
    serve(HuzixFixture(), "H1", "HUZIX");
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = lijisCall(d, "GET", "/services/devices/deviceState.xml?id=H1");
            return state.status == 200 && std::atof(stateValue(state.body, "IL1", "H1").c_str()) == 0.03 &&
                   !stateValue(state.body, "TRIP1_2", "H1").empty();
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;
    EXPECT_EQ(1.0, std::atof(stateValue(state.body, "TRIP1_2", "H1").c_str())) << state.body;
    // The described blocks, and the trip records read at identification.
    EXPECT_TRUE(waitUntil([&] { return slaveLines("fc 3 addr 200 count 1") > 0; }, 30000)) << slaveLog();
    EXPECT_GT(slaveLines("fc 4 addr 100 count 2"), 0u) << slaveLog();
    EXPECT_EQ(1u, slaveLines("set 16 addr 5000 values 1")) << slaveLog();
    EXPECT_GE(slaveLines("fc 4 addr 5050 count 1"), 1u) << slaveLog();
    EXPECT_EQ(2u, slaveLines("set 16 addr 5001 values ")) << slaveLog();

    // RSTEVENT: the trip records are read again.
    EXPECT_EQ(204, lijisCall(d, "PUT", "/services/devices/forceVariables.xml?id=H1",
                             lijisForceBody("1", "H1.RSTEVENT"))
                       .status)
        << d.stderrText();
    EXPECT_TRUE(waitUntil([&] { return slaveLines("set 16 addr 5001 values ") == 4; }, 30000)) << slaveLog();

    const std::string device = "&driver=HUZIX&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer clock =
        lijisCall(d, "PUT", "/services/devices/putCommand.xml?command=SEND_CLOCK" + device,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command/>");
    EXPECT_EQ(200, clock.status) << clock.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(clock.body).find("<errors>")) << clock.body;
    EXPECT_EQ(1u, slaveLines("set 16 addr 10300 values ")) << slaveLog();

    // The set-up document tells that the relay has a password, never which.
    const HttpAnswer read = lijisCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    ASSERT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("T", xmlXpath(setup, "string(/deviceCfg/information/hasPassword)")) << setup;
    EXPECT_EQ("", xmlXpath(setup, "string(/deviceCfg/information/password)")) << setup;
    EXPECT_EQ(std::string::npos, setup.find("4321")) << setup;
    EXPECT_EQ("1.4.2", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
}

TEST_F(DaemonLijis, RelayWithoutItsDescriptionIsLeftOut) {
    // The demo ships HUZIX's description: this host root lacks it.
    ::unlink(d.at("usr/share/telvaro/driverJson/HUZIX.json").c_str());
    serve(HuzixFixture(), "H1", "HUZIX");
    // The daemon serves, with a log line; the relay is not there.
    const HttpAnswer state = lijisCall(d, "GET", "/services/devices/deviceState.xml?id=H1");
    EXPECT_EQ(404, state.status);
    EXPECT_EQ("No device has the id 'H1'\n", state.body);
    EXPECT_NE(std::string::npos, d.stderrText().find("HUZIX driver not created")) << d.stderrText();
    EXPECT_EQ(200, lijisCall(d, "GET", "/services/devices/deviceState.xml?id=C1").status) << d.stderrText();
}
