// The daemon polls a MOROD analyser of its application on a serial line:
// the analyser simulator of tests/peers (Modbus RTU and ZelBus, one at a
// time) on a socat pty pair. Values, the view and the set-up document are
// asked with curl while it runs; the stored file is read back by the
// independent STD reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

// Checks that the daemon can share one serial line between two protocols of the same analyser,
// polling in one and reading the set-up in the other. The simulator's log shows the order of the
// requests and which of them it ignored for being in the wrong protocol. Once a record is stored,
// the values, the view and the set-up are asked over HTTP while polling goes on. The answers are
// kept in strings and judged after the daemon has stopped, so a failed check cannot leave it
// running.
TEST(DaemonMorod, PollsOverModbusAndIsSetUpOverZelBus) {
    // Declared first and so destroyed last: the two peers go before the root that holds their
    // links and log.
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    // Each option is a first register and its words, high word first. Register 2 holds 230,
    // register 202 holds 12345 and register 84 holds 31; the polls "read 0 62", "read 202 54" and
    // "read 82 14" cover them in that order.
    PeerProcess analyser({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py",
                          d.at("dev/ttyS2"), "--analyser", "--log", d.at("requests.log"), "--registers",
                          "2=0,230,0,5000,0,1000", "--registers", "202=0,12345", "--registers", "84=0,31"});
    ASSERT_EQ("READY", analyser.readLine(30000)) << analyser.errorOutput();

    // The daemon has to listen on the port the fixture picked, since the HTTP helpers send their
    // requests there.
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    // The device's name becomes the prefix of its variables (Panel.VI1), and the short savePeriod
    // brings a record within the wait.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>9600</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>MOROD</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"MOROD\"]}");
    const pid_t pid = d.startServing();

    std::string dump;
    // "read 82 14" is the last block of a poll round, so the stored file is looked for only after
    // a full round has been asked.
    const bool stored = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("read 82 14") == std::string::npos)
                return false;
            const std::vector<std::string> files = daemonStdFiles(d.at("mnt/f1/Data"));
            // One device is expected to have one file. While there is none, files[0] would be out
            // of range.
            if (files.size() != 1)
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", files[0]});
            // A failed dump clears the text, so the condition stays false and the file is read
            // again.
            dump = r.exitCode == 0 ? r.output : "";
            return dump.find("record ") != std::string::npos;
        },
        180000);

    int valuesStatus = 0, viewStatus = 0, setupStatus = 0;
    std::string values, view, setup, logAfterSetup;
    // Without a stored record the requests are skipped, but control still reaches the stop below
    // before the ASSERT ends the test.
    if (stored) {
        values = daemonDigestGet(d, "/services/user/values.xml?var=Panel.VI1&var=Panel.AET1&var=Panel.DVI1",
                                 valuesStatus);
        view = daemonDigestGet(
            d, "/services/devices/varsViewer.xml?id=Panel&cxDpi=76&cyDpi=76&fontHeight=10&type=TEXT",
            viewStatus);
        // After the set-up read ("MBS" last) the poll goes on reading at
        // once.
        const size_t before = d.root().read("requests.log").size();
        // The answer comes in several parts, and the last one is the result.
        setup = daemonLastPart(daemonDigestGet(
            d,
            "/services/devices/"
            "getCommand.xml?command=READ_CFG&driver=MOROD&stnum=1&parentDriver=COM_RS&parentPort=2",
            setupStatus));
        // The outcome is not tested here: if the wait runs out, the check on logAfterSetup fails
        // and prints the log.
        waitUntil(
            [&] {
                // The search starts at the earlier log size because identification already left
                // the same two lines; from 0 it would match those at once.
                return d.root().read("requests.log").find("zel MBS\nread 0 62", before) != std::string::npos;
            },
            30000);
        logAfterSetup = d.root().read("requests.log").substr(before);
    }
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");

    // Identification: the first "VER" meets a device in Modbus, the write
    // of 0 to register 0 switches it, and "MBS" ends it.
    const std::string log = d.root().read("requests.log");
    // Position 0 pins the whole sequence to the very first request, so an extra request at the
    // start or in between fails the check.
    EXPECT_EQ(0u, log.find("ignored zel VER\nwrite6 0 0\nzel VER\nzel RPE\nzel TAR\nzel MBS\nread 0 62\n"
                           "read 202 54\nread 82 14\n"))
        << log.substr(0, 400);

    EXPECT_NE(std::string::npos, dump.find("name DrvMOROD\n")) << dump.substr(0, 400);
    EXPECT_NE(std::string::npos, dump.find("187 12\n")) << dump.substr(0, 400);

    EXPECT_EQ(200, valuesStatus);
    // The raw words come out scaled: 230 stays 230, 12345 becomes 12.345 (by 1000) and 31 becomes
    // 3.1 (by 10).
    EXPECT_NE(std::string::npos, values.find("<id>Panel.VI1</id><value>230.000000</value>")) << values;
    EXPECT_NE(std::string::npos, values.find("<id>Panel.AET1</id><value>12.345000</value>")) << values;
    EXPECT_NE(std::string::npos, values.find("<id>Panel.DVI1</id><value>3.100000</value>")) << values;

    EXPECT_EQ(200, viewStatus);
    EXPECT_TRUE(daemonWellFormed(view)) << view;
    EXPECT_NE(std::string::npos, view.find("<tab>")) << view;

    EXPECT_EQ(200, setupStatus);
    EXPECT_TRUE(daemonWellFormed(setup)) << setup;
    EXPECT_NE(std::string::npos, setup.find("<primaryVoltage>000400</primaryVoltage>")) << setup;
    EXPECT_NE(std::string::npos, setup.find("<varCode>21</varCode><period>15</period>")) << setup;
    EXPECT_NE(std::string::npos, setup.find("<alarms>")) << setup;
    EXPECT_NE(std::string::npos, logAfterSetup.find("zel MBS\nread 0 62")) << logAfterSetup;
    // A poll sent while the analyser was still in ZelBus would be logged as ignored, so this shows
    // the switch back came before the next read.
    EXPECT_EQ(std::string::npos, logAfterSetup.find("ignored modbus")) << logAfterSetup;
}
