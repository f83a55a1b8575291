// The daemon runs a "COM_NOTU" converter line: the NOTU peer plays the
// converter's set-up interface and the pymodbus slave the device behind it.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// A peer script of tests/peers; its port, or -1.
int startNotuDaemonPeer(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& argv) {
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << argv[1] << " did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writeNotuDaemonApplication(const DaemonFixture& d, int slavePort, int setupPort) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_NOTU</driver><name>Converter</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(slavePort) + "</socket><socketCfg>" + std::to_string(setupPort) +
                       "</socketCfg><type>ModbusTCP</type><user>admin</user><password>n0tu-pass</password>"
                       "<childDevices><childDevice><id>D1</id><driver>GMODBUS</driver><name>Meter</name>"
                       "<stNum>1</stNum><variables><variable><id>V</id><type>NUMERIC</type>"
                       "<registers>2</registers><initAddress>10</initAddress></variable></variables>"
                       "</childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string notuDaemonState(const DaemonFixture& d, const std::string& id) {
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60",
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/deviceState.xml?id=" + id},
        std::string(), 90000);
    return r.output;
}

} // namespace

// A converter that is not a NOTU of the awaited kind keeps the line from
// polling: checks and status-34 cycles alternate, and no request reaches the
// device behind it.
TEST(DaemonNotuLine, OtherSerialIdKeepsTheLineFromPolling) {
    DaemonFixture d;
    const std::string log = d.at("requests.log");
    std::unique_ptr<PeerProcess> slave, notu;
    const int slavePort =
        startNotuDaemonPeer(slave, {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", log});
    const int setupPort =
        startNotuDaemonPeer(notu, {"/usr/bin/python3", TELVARO_PEERS_DIR "/notu_converter.py", "--password",
                                   "n0tu-pass", "--serial-id", "871"});
    ASSERT_GT(slavePort, 0);
    ASSERT_GT(setupPort, 0);
    writeNotuDaemonApplication(d, slavePort, setupPort);
    const pid_t pid = d.startServing();

    // Three checks, each a login and a read of the device information.
    std::vector<std::string> lines;
    size_t infos = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const std::string& l : notu->readLines(50)) {
                lines.push_back(l);
                infos += l == "REQ GET /api/v1/device-info ok" ? 1 : 0;
            }
            return infos >= 3;
        },
        60000));
    const std::string device = notuDaemonState(d, "D1");
    const std::string line = notuDaemonState(d, "L1");
    EXPECT_EQ(0, d.stop(pid));
    size_t logins = 0;
    for (const std::string& l : lines)
        logins += l.rfind("LOGIN 200 \"admin\"", 0) == 0 ? 1 : 0;
    EXPECT_GE(logins, 3u);
    EXPECT_FALSE(d.root().exists("requests.log") && !d.root().read("requests.log").empty())
        << d.root().read("requests.log");
    // The device behind the line never answered.
    // The line stays in status 34, the device behind it in 18.
    EXPECT_NE(std::string::npos,
              line.find("<id>Converter.STATUS</id><text><textValue><value>34.000000</value>"))
        << line;
    EXPECT_NE(std::string::npos,
              device.find("<id>Meter.STATUS</id><text><textValue><value>18.000000</value>"))
        << device;
    EXPECT_EQ(std::string::npos, d.stderrText().find("n0tu-pass"));
    EXPECT_EQ(std::string::npos, d.stdoutText().find("n0tu-pass"));
}

// The NOTU converter the line waits for: its device is polled through it.
TEST(DaemonNotuLine, DeviceIsPolledThroughTheConverter) {
    DaemonFixture d;
    const std::string log = d.at("requests.log");
    std::unique_ptr<PeerProcess> slave, notu;
    const int slavePort =
        startNotuDaemonPeer(slave, {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", log});
    const int setupPort = startNotuDaemonPeer(
        notu, {"/usr/bin/python3", TELVARO_PEERS_DIR "/notu_converter.py", "--password", "n0tu-pass"});
    ASSERT_GT(slavePort, 0);
    ASSERT_GT(setupPort, 0);
    writeNotuDaemonApplication(d, slavePort, setupPort);
    const pid_t pid = d.startServing();
    const bool polled = waitUntil(
        [&] {
            return d.root().exists("requests.log") &&
                   d.root().read("requests.log").find("addr 10 count 2") != std::string::npos;
        },
        60000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(polled) << d.stderrText();
    // One check: one login, one read of the device information.
    size_t logins = 0;
    for (const std::string& l : notu->readLines(200))
        logins += l.rfind("LOGIN 200", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1u, logins);
}
