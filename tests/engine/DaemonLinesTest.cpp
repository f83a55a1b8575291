// Lines of the application run by the real daemon.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

// A model without a driver: known to the catalogue, created by no factory.
const std::string kShellChild = "<childDevices><childDevice><id>D1</id><driver>DUFUR</driver><name>Dufur</"
                                "name></childDevice></childDevices>";

// The demo application with the devices as its communication system.
void writeApplication(const DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

} // namespace

// A line starts its polling thread only with a device behind it, and no
// device model that the factories can create is part of this build: the
// load shows in the refusal of the line's child, which is read only once the
// line itself was created from the catalogue and loaded.
TEST(DaemonLines, LinesOfTheApplicationAreLoaded) {
    const struct {
        const char* type;
        const char* keys;
    } cases[] = {
        {"COM_GTCP", "<address>127.0.0.1</address><socket>1502</socket>"},
        {"COM_RS", "<port>2</port><baudRate>19200</baudRate>"},
        {"COM_MBTCP", "<address>127.0.0.1</address><socket>1502</socket><socketCfg>30718</socketCfg>"},
        {"COM_GSM", "<port>3</port><baudRate>9600</baudRate><pin>3132</pin>"},
        {"COM_SIMULATOR", ""},
    };
    for (const auto& c : cases) {
        DaemonFixture d;
        writeApplication(d, std::string("<device><id>L1</id><driver>") + c.type +
                                "</driver><name>Line 1</name>" + c.keys + kShellChild + "</device>");
        const pid_t pid = d.startServing();
        EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << c.type;
        EXPECT_EQ(d.stop(pid), 0) << c.type;
        const std::string err = d.stderrText();
        EXPECT_NE(err.find("Child driver 'DUFUR' not supported! Device 'Dufur' (D1) of line 'Line 1' in "
                           "/mnt/f1/Cfg/default.xcfg is not loaded: the model has no driver in this build\n"),
                  std::string::npos)
            << c.type << "\n"
            << err;
        EXPECT_EQ(err.find("Parent driver"), std::string::npos) << c.type << "\n" << err;
    }
}

// A model no registration knows, typed by hand into a device of a line: the
// start names it in one line, the factory's words followed by the device,
// its line and the file (there used to be two lines, "Child driver
// 'GMODBUSX' not supported!" and "Couldn't load driver 'MeterLine's child
// configuration!", neither naming the device or the file), and the line
// and its other device load. A line whose model is typed wrong is named so
// too (it gave "Driver '…' not found! …" and "… is not a first level driver
// (can't be father)!").
TEST(DaemonLines, AnUnknownModelIsNamedWithItsDeviceLineAndFileInOneLine) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    std::string engine = d.root().read("mnt/f1/engine.xml");
    engine.insert(engine.find("</port>") + 7, "<address>127.0.0.1</address>");
    d.root().write("mnt/f1/engine.xml", engine);
    writeApplication(d, "<device><id>L1</id><driver>COM_MBTCP</driver><name>MeterLine</name>"
                        "<address>127.0.0.1</address><socket>1</socket><socketCfg>30718</socketCfg>"
                        "<childDevices><childDevice><id>M1</id><driver>GMODBUSX</driver><name>Meter</name>"
                        "<stNum>1</stNum></childDevice><childDevice><id>M2</id><driver>GMODBUS</driver>"
                        "<name>Other</name><stNum>2</stNum><variables/></childDevice></childDevices></device>"
                        "<device><id>L2</id><driver>COM_MBTCPX</driver><name>Typo line</name></device>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    int status = 0;
    const std::string other = daemonDigestGet(d, "/services/devices/deviceState.xml?id=M2", status);
    EXPECT_EQ(200, status) << other;
    EXPECT_EQ(d.stop(pid), 0);
    const std::string err = d.stderrText();
    EXPECT_NE(err.find("Child driver 'GMODBUSX' not supported! Device 'Meter' (M1) of line 'MeterLine' in "
                       "/mnt/f1/Cfg/default.xcfg is not loaded: no model of this build has that name\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(1u, occurrences(err, "GMODBUSX")) << err;
    // A line's model typed wrong: the same, for the line and its devices.
    EXPECT_NE(err.find("Driver 'COM_MBTCPX' not found! Not supported in this code release! Line 'Typo line' "
                       "(L2) in /mnt/f1/Cfg/default.xcfg is not loaded, nor its devices\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(1u, occurrences(err, "COM_MBTCPX")) << err;
    EXPECT_EQ(std::string::npos, err.find("child configuration")) << err;
}

// A Modbus/TCP line given another port in the application by hand (its
// revision left as it was), then SIGUSR1: the reload closes the line and
// opens it at the new port, and the meter's values come from the slave
// there while the slave at the old port still answers.
TEST(DaemonLines, AReloadOpensALineMovedToAnotherPortThere) {
    const auto slaveWith = [](const std::string& value, std::string& port) {
        std::unique_ptr<PeerProcess> slave(new PeerProcess(
            {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--registers", "20=" + value}));
        const std::string listening = slave->readLine(60000);
        EXPECT_EQ(0u, listening.rfind("PORT ", 0)) << slave->errorOutput();
        port = listening.size() > 5 ? listening.substr(5) : std::string();
        return slave;
    };
    std::string portA, portB;
    const std::unique_ptr<PeerProcess> slaveA = slaveWith("1111", portA);
    const std::unique_ptr<PeerProcess> slaveB = slaveWith("2222", portB);
    ASSERT_FALSE(portA.empty());
    ASSERT_FALSE(portB.empty());
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    const auto lineAt = [](const std::string& port) {
        return "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><revision>"
               "5b1f0c2e-0000-4000-8000-000000000001</revision><address>127.0.0.1</address><socket>" +
               port +
               "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>M1</id>"
               "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables><variable>"
               "<id>PT</id><type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
               "</variable></variables></childDevice></childDevices></device>";
    };
    writeApplication(d, lineAt(portA));
    const auto shows = [&d](const std::string& value) {
        return waitUntil(
            [&] {
                int status = 0;
                const std::string values =
                    daemonDigestGet(d, "/services/user/values.xml?var=Meter.PT", status);
                return status == 200 && values.find("<value>" + value + ".") != std::string::npos;
            },
            30000);
    };
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(shows("1111")) << d.stderrText();

    writeApplication(d, lineAt(portB));
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return d.stderrText().find("\nConfiguration reloaded: ") != std::string::npos; }, 30000))
        << d.stderrText();
    EXPECT_TRUE(shows("2222")) << d.stderrText();

    EXPECT_EQ(d.stop(pid), 0);
}
