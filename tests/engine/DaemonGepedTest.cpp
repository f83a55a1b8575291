// The daemon creates the GEPED analysers of its application through their
// registrations: RUMIN and VEVI on a "COM_RS" line (a socat pty pair), a
// RUMINTCP container and a GEPEDEOLICO device, and the devices service
// lists their variable tables. With the analyser responder of tests/peers
// on the ptys and on a TCP port, it identifies and polls them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cstdio>

#include <sys/stat.h>

#include "../drivers/quality_analysers/GepedSetupImage.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

std::string gepedTcpDevice(const char* id, const char* driver, const char* name) {
    // Nothing listens at port 1: the device is created and its line stays
    // unconnected.
    return std::string("<device><id>") + id + "</id><driver>" + driver + "</driver><name>" + name +
           "</name><stNum>1</stNum><type>TCP</type><address>127.0.0.1</address><socket>1</socket>"
           "<socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>600</savePeriod></device>";
}

} // namespace

TEST(DaemonGeped, CreatesTheAnalysersThroughTheirRegistrationsWithTheirTables) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>"
                   "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
                   "<downloadCfg><type>1</type><value>2</value></downloadCfg><olsonZone>LTC</olsonZone>"
                   "</childDevice>"
                   "<childDevice><id>D2</id><driver>VEVI</driver><name>Vevi</name><stNum>2</stNum>"
                   "</childDevice></childDevices></device>" +
                       gepedTcpDevice("D3", "RUMINTCP", "RuminTcp") +
                       gepedTcpDevice("D4", "GEPEDEOLICO", "Eolico") +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // Every model variable (codes 0 to 865, or 0 to 392) in code order, then
    // the four standard ones; the harmonic of order 50 of phase 3 is code
    // 250 of the serial table and 227 of the TCP one.
    struct Device {
        const char* id;
        const char* name;
        int count;
        int arm50v3;
    } devices[] = {{"D1", "Rumin", 866, 250},
                   {"D2", "Vevi", 866, 250},
                   {"D3", "RuminTcp", 866, 250},
                   {"D4", "Eolico", 393, 227}};
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.id);
        int status = 0;
        // Nothing answers: the table shows once the device has left its
        // first status (4) for the time-out (34).
        std::string state;
        waitUntil(
            [&] {
                state =
                    daemonDigestGet(d, std::string("/services/devices/deviceState.xml?id=") + dev.id, status);
                return status != 200 || xmlXpath(state, "count(/deviceState/variable)") != "2";
            },
            120000);
        ASSERT_EQ(200, status) << state << d.stderrText();
        EXPECT_TRUE(daemonWellFormed(state)) << state;
        EXPECT_EQ(std::to_string(dev.count + 4), xmlXpath(state, "count(/deviceState/variable)"));
        const std::string name(dev.name);
        EXPECT_EQ(name + ".VI1", xmlXpath(state, "string(/deviceState/variable[1]/id)"));
        EXPECT_EQ(name + ".ARM50V3", xmlXpath(state, "string(/deviceState/variable[" +
                                                         std::to_string(dev.arm50v3 + 1) + "]/id)"));
        EXPECT_EQ(name + ".NER",
                  xmlXpath(state, "string(/deviceState/variable[" + std::to_string(dev.count) + "]/id)"));
    }
    EXPECT_EQ(std::string::npos, d.stderrText().find("not supported")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("not part of this build")) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// One GEPED analyser responder (tests/peers) on the slave end of a pty, or
// on a TCP port, with its set-up file and its state.
struct DaemonGepedAnalyser {
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> peer;
    int port = 0;

    DaemonGepedAnalyser(const std::string& tty, int station, const std::string& state, bool tcp) {
        GepedImageSpec spec;
        spec.blocks = tcp ? 5 : 3;
        spec.standardMarks = true;
        const std::vector<uint8_t> image = gepedImage(spec);
        folder.write("STD-PROG.SET", std::string(image.begin(), image.end()));
        folder.write("state.json", state);
        std::vector<std::string> argv = {"/usr/bin/python3", TELVARO_PEERS_DIR "/geped_analyser.py",
                                         "--folder",         folder.path(),
                                         "--state",          folder.at("state.json"),
                                         "--station",        std::to_string(station)};
        if (tcp)
            argv.push_back("--tcp");
        else
            argv.insert(argv.end(), {"--tty", tty});
        peer.reset(new PeerProcess(argv));
        const std::string ready = peer->readLine(60000);
        if (tcp && ready.rfind("PORT ", 0) == 0)
            port = std::stoi(ready.substr(5));
        EXPECT_TRUE(tcp ? port > 0 : ready == "READY") << ready << peer->errorOutput();
    }
};

// The analysers' passwords: they must never reach the log or an answer.
const char* const kDaemonGepedState =
    "{\"passwords\": [\"Qx7z\", \"Wv9k\"], \"tar\": \"%s\", \"counters\": [1, 2, 3, 4, 5, 6, 7, 8, 9], "
    "\"vps\": {\"V0\": 2301, \"EV\": -1, \"A0\": 52, \"EA\": -1, \"HZ\": 4998, \"EF\": -2}}";

std::string daemonGepedState(const char* tar) {
    char text[512];
    std::snprintf(text, sizeof text, kDaemonGepedState, tar);
    return text;
}

// Waits until the values service shows every expected value of the device.
bool daemonGepedValues(const DaemonFixture& d, const std::string& device,
                       const std::vector<std::pair<std::string, std::string>>& expected,
                       std::string& values) {
    std::string request = "/services/user/values.xml?";
    for (const auto& e : expected)
        request += "var=" + device + "." + e.first + "&";
    return waitUntil(
        [&] {
            int status = 0;
            values = daemonDigestGet(d, request, status);
            for (const auto& e : expected)
                if (values.find("<id>" + device + "." + e.first + "</id><value>" + e.second) ==
                    std::string::npos)
                    return false;
            return status == 200;
        },
        120000);
}

} // namespace

TEST(DaemonGeped, IdentifiesAndPollsRuminVeviAndTheTcpAnalyser) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat1({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                        "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    PeerProcess socat2({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS3"),
                        "pty,raw,echo=0,link=" + d.at("dev/ttyS4")});
    ASSERT_TRUE(waitUntil(
        [&] {
            return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")) &&
                   daemonPathExists(d.at("dev/ttyS3")) && daemonPathExists(d.at("dev/ttyS4"));
        },
        30000));
    // RUMIN model 6 (no neutral), VEVI model 5, a GEPEDEOLICO (byte 4 bit 2).
    DaemonGepedAnalyser rumin(d.at("dev/ttyS2"), 1, daemonGepedState("00000006"), false);
    DaemonGepedAnalyser vevi(d.at("dev/ttyS4"), 2, daemonGepedState("00000005"), false);
    DaemonGepedAnalyser eolico("", 1, daemonGepedState("0000000004"), true);
    daemonWriteEngineWithUser(d);
    const std::string line = "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>";
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line1</name><port>2</port>" +
            line +
            "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
            "<olsonZone>UTC</olsonZone></childDevice></childDevices></device>"
            "<device><id>L2</id><driver>COM_RS</driver><name>Line2</name><port>4</port>" +
            line +
            "<childDevice><id>D2</id><driver>VEVI</driver><name>Vevi</name><stNum>2</stNum>"
            "<olsonZone>UTC</olsonZone></childDevice></childDevices></device>"
            "<device><id>D4</id><driver>GEPEDEOLICO</driver><name>Eolico</name><stNum>1</stNum>"
            "<type>TCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(eolico.port) +
            "</socket><socketCfg>0</socketCfg><timeOut>2000</timeOut><savePeriod>600</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    struct Device {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
    } devices[] = {
        {"Rumin",
         {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"AI1", "5.2"}, {"HZI", "49.98"}, {"ALEVEI1", "0.0"}}},
        {"Vevi", {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"HZI", "49.98"}}},
        {"Eolico", {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"AI1", "5.2"}, {"HZI", "49.98"}}},
    };
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.name);
        std::string values;
        EXPECT_TRUE(daemonGepedValues(d, dev.name, dev.values, values)) << values << d.stderrText();
        EXPECT_EQ(std::string::npos, values.find("Qx7z"));
        EXPECT_EQ(std::string::npos, values.find("Wv9k"));
    }
    // The models' channels: no neutral on the RUMIN of model 6, the neutral
    // voltage but no current on the VEVI of model 5.
    int status = 0;
    const std::string state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D1", status);
    ASSERT_EQ(200, status);
    const std::string veviState = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D2", status);
    ASSERT_EQ(200, status);
    const struct {
        const std::string& state;
        const char* id;
        const char* shown;
    } channels[] = {{state, "Rumin.VNI", "0"},    {state, "Rumin.ANI", "0"},    {state, "Rumin.AI1", "1"},
                    {veviState, "Vevi.VNI", "1"}, {veviState, "Vevi.ANI", "0"}, {veviState, "Vevi.AI1", "0"}};
    for (const auto& c : channels)
        EXPECT_EQ(c.shown, xmlXpath(c.state, std::string("count(/deviceState/variable[id='") + c.id + "'])"))
            << c.id;
    EXPECT_EQ(std::string::npos, d.stderrText().find("Qx7z")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("Wv9k"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
