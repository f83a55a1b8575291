// The daemon polls a POSEL charge point of its application on a serial line
// (a pymodbus RTU slave on a socat pty pair), shows it through the devices
// service, tells a device-event listener (the listener stub) about its plug
// and keeps the plug's record in the ".xaux" file across a restart.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool poselPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Line "COM_RS" on port 2 with the charge point P1 at station 1, and the
// listener stub as the device-event listener.
void writePoselApplication(const DaemonFixture& d, int listenerPort) {
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><childDevices><childDevice><id>P1</id>"
        "<driver>POSEL</driver><name>P1</name><stNum>1</stNum></childDevice></childDevices></device>"
        "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences><deviceListeners>"
        "<deviceListener><id>LST</id><ip>127.0.0.1</ip><socket>" +
            std::to_string(listenerPort) +
            "</socket><uri>/events.xml</uri></deviceListener></deviceListeners></preferences></main>");
}

HttpAnswer poselCall(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "admin:secret"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

bool poselWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

// The slave's registers: readings 0..7 with the pilot state and the relay,
// settings 0x500.., identification 0x480C (code 72, version 1.2).
std::vector<std::string> poselSlaveArgs(const DaemonFixture& d, unsigned pilot, unsigned relay) {
    return {"/usr/bin/python3",
            modbusSlaveScript(),
            "--rtu",
            d.at("dev/ttyS2"),
            "--one-bank",
            "--registers",
            "0=899,16," + std::to_string(pilot) + ",0,0," + std::to_string(relay) + ",0,0",
            "--registers",
            "1280=0,32,0,0,0,0",
            "--registers",
            "13568=18444"};
}

class DaemonPosel : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return poselPathExists(d.at("dev/ttyS1")) && poselPathExists(d.at("dev/ttyS2")); }, 30000))
            << socat->errorOutput();
        listener.reset(new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/listener_stub.py", "204"}));
        const std::string line = listener->readLine(30000);
        ASSERT_EQ(0u, line.rfind("PORT ", 0)) << listener->errorOutput();
        writePoselApplication(d, std::stoi(line.substr(5)));
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"POSEL\"]}");
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    void startSlave(unsigned pilot, unsigned relay) {
        slave.reset();
        slave.reset(new PeerProcess(poselSlaveArgs(d, pilot, relay)));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
    }
    // The next event the listener received: "<id>" code and the body.
    std::string nextEvent() { return listener->readLine(90000); }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<PeerProcess> listener;
    pid_t pid = -1;
};

std::string poselEventPart(const std::string& line, const std::string& tag) {
    const size_t begin = line.find("<" + tag + ">");
    const size_t end = line.find("</" + tag + ">", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return std::string();
    return line.substr(begin + tag.size() + 2, end - begin - tag.size() - 2);
}

// The XML body of a listener line ("REQ PUT <path> <status> <body>").
std::string poselEventBody(const std::string& line) {
    const size_t at = line.find('<');
    return at == std::string::npos ? std::string() : line.substr(at);
}

} // namespace

TEST_F(DaemonPosel, PolledPlugEventsToTheListenerAndTheRecordKeptOverARestart) {
    startSlave('B', 0);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The first reading: the plug's state (6), no charge.
    std::string event = nextEvent();
    EXPECT_EQ("100", poselEventPart(event, "id")) << event << d.stderrText();
    EXPECT_NE(std::string::npos, event.find("<state>6</state>")) << event;
    EXPECT_TRUE(poselWellFormed(poselEventBody(event))) << event;

    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = poselCall(d, "/services/devices/deviceState.xml?id=P1");
            return state.status == 200 &&
                   xmlXpath(state.body,
                            "string(/deviceState/variable[id='P1.STCHPLUG']/text/textValue/value)")
                           .find("66") == 0;
        },
        60000))
        << state.body;
    EXPECT_TRUE(poselWellFormed(state.body)) << state.body;

    // The car asks for current and the relay closes: the plug's new state,
    // then the start of a charge with its identifier.
    startSlave('C', 1);
    event = nextEvent();
    EXPECT_EQ("100", poselEventPart(event, "id")) << event;
    EXPECT_NE(std::string::npos, event.find("<state>8</state>")) << event;
    event = nextEvent();
    EXPECT_EQ("101", poselEventPart(event, "id")) << event;
    EXPECT_TRUE(poselWellFormed(poselEventBody(event))) << event;
    std::string aux;
    EXPECT_TRUE(waitUntil(
        [&] {
            aux = d.root().read("mnt/f1/Cfg/P1.xaux");
            return aux.find("<state>8</state>") != std::string::npos;
        },
        30000))
        << aux;
    const std::string chargeId = poselEventPart(aux, "chargeId");
    EXPECT_EQ(36u, chargeId.size()) << aux;
    EXPECT_NE("00000000-0000-0000-0000-000000000000", chargeId);

    // A restart reads the record back: the plug stays at 8 with its charge.
    ASSERT_EQ(0, d.stop(pid));
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] {
            state = poselCall(d, "/services/devices/deviceState.xml?id=P1");
            return state.status == 200 &&
                   xmlXpath(state.body,
                            "string(/deviceState/variable[id='P1.STCHPLUG']/text/textValue/value)")
                           .find("67") == 0;
        },
        60000))
        << state.body;
    aux = d.root().read("mnt/f1/Cfg/P1.xaux");
    EXPECT_NE(std::string::npos, aux.find("<state>8</state>")) << aux;
    EXPECT_EQ(chargeId, poselEventPart(aux, "chargeId")) << aux;
}
