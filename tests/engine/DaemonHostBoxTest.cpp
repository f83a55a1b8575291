// The host box in the application of the real daemon: its I/O controller
// on port 3 and a field device on its external port 2, each a pymodbus RTU
// slave behind a socat pty pair under the host root.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/WaitUntil.h"

namespace {

// A socat pty pair: "dev/<port>" is the daemon's end, "dev/<port>-peer"
// the slave's.
std::unique_ptr<PeerProcess> startHostBoxPty(const DaemonFixture& d, const std::string& port) {
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/" + port),
                         "pty,raw,echo=0,link=" + d.at("dev/" + port + "-peer")}));
    EXPECT_TRUE(waitForPath(d.at("dev/" + port), 30000) && waitForPath(d.at("dev/" + port + "-peer"), 30000))
        << socat->errorOutput();
    return socat;
}

// Starts an RTU slave on the pty end; false (after a failure) when it did
// not report itself ready.
bool startHostBoxSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript()};
    argv.insert(argv.end(), args.begin(), args.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line == "READY")
        return true;
    ADD_FAILURE() << "the Modbus slave did not start (\"" << line << "\"): " << peer->errorOutput();
    return false;
}

void writeHostBoxApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>B1</id><driver>GOJOSEMBEDDED</driver><name>BOX</name>"
                   "<baudRate>19200</baudRate><comBaudRate>19200</comBaudRate>"
                   "<childDevices><childDevice><id>D1</id><driver>GMODBUS</driver><name>Meter</name>"
                   "<stNum>1</stNum><variables><variable><id>V</id><type>NUMERIC</type>"
                   "<registers>2</registers><initAddress>10</initAddress></variable></variables>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// True once the request log holds the line at least `times` times.
bool hostBoxLogHolds(const DaemonFixture& d, const std::string& file, const std::string& line, int times) {
    const std::string text = d.root().read(file);
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++found;
    return found >= times;
}

// The daemon starts the box's lines: "_INCOM" polls the controller's
// counters, inputs and outputs over and over, "_OUTCOM" the field device
// under the box; SIGTERM stops every line and the daemon in bounded time.
TEST(DaemonHostBox, TheBoxPollsItsControllerAndItsDevicesAndStops) {
    DaemonFixture d;
    d.root().makeDirs("dev");
    d.root().makeDirs("tmp");
    std::unique_ptr<PeerProcess> controllerPty = startHostBoxPty(d, "ttyS2");
    std::unique_ptr<PeerProcess> fieldPty = startHostBoxPty(d, "ttyS1");
    std::unique_ptr<PeerProcess> controller, field;
    ASSERT_TRUE(
        startHostBoxSlave(controller, {"--rtu", d.at("dev/ttyS2-peer"), "--station", "255", "--one-bank",
                                       "--registers", "0x2000=0x81", "--log", d.at("controller.log")}));
    ASSERT_TRUE(startHostBoxSlave(
        field, {"--rtu", d.at("dev/ttyS1-peer"), "--registers", "10=7,8", "--log", d.at("field.log")}));
    writeHostBoxApplication(d);
    const pid_t pid = d.startServing();

    // Two full cycles of the controller: counters, inputs, outputs.
    for (const char* request : {"fc 4 addr 0 count 16", "fc 4 addr 8192 count 1", "fc 4 addr 4096 count 1"})
        EXPECT_TRUE(waitUntil([&] { return hostBoxLogHolds(d, "controller.log", request, 2); }, 60000))
            << request << "\n"
            << d.root().read("controller.log") << d.stderrText();
    EXPECT_TRUE(waitUntil([&] { return hostBoxLogHolds(d, "field.log", "addr 10 count 2", 2); }, 60000))
        << d.root().read("field.log") << d.stderrText();
    // The inputs changed with the first cycle: the display file is written.
    EXPECT_TRUE(d.waitForFile("tmp/display.xml", 30000)) << d.stderrText();
    EXPECT_NE(std::string::npos, d.root().read("tmp/display.xml").find("10000001")) << d.stderrText();

    EXPECT_EQ(0, d.stop(pid, 30000)) << d.stderrText();
    const std::string err = d.stderrText();
    EXPECT_EQ(std::string::npos, err.find("did not stop in time")) << err;
    EXPECT_EQ(std::string::npos, err.find("did not start in time")) << err;
}

} // namespace
