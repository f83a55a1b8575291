// The TOLOS view of the running daemon, asked with curl while it polls a
// TOLOSEXTENDED on a serial line: a pymodbus RTU slave on a socat pty pair
// holds the analyser's fixture. What identification reads of the energy
// accumulation mode decides whether the view's energy page shows the
// tariffs or the totals.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/compact/TolosSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string tolosDaemonView(const DaemonFixture& d) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--digest", "--max-time", "60", "-o", "-",
                    "http://127.0.0.1:" + std::to_string(d.port()) +
                        "/services/devices/varsViewer.xml?id=TL1&cxDpi=76&cyDpi=76&fontHeight=10&type=TEXT"},
                   std::string(), 90000);
    return r.output;
}

} // namespace

TEST(DaemonTolos, EnergyPageFollowsTheAccumulationMode) {
    for (unsigned tariffs : {1u, 0u}) {
        SCOPED_TRACE(tariffs);
        DaemonFixture d;
        ::mkdir(d.at("dev").c_str(), 0755);
        PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                           "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
        struct stat st;
        ASSERT_TRUE(waitUntil(
            [&] {
                return ::stat(d.at("dev/ttyS1").c_str(), &st) == 0 &&
                       ::stat(d.at("dev/ttyS2").c_str(), &st) == 0;
            },
            30000))
            << socat.errorOutput();
        TolosFixture fixture;
        fixture.tariffs = tariffs;
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : fixture.args(d.at("requests.log")))
            argv.push_back(a);
        PeerProcess slave(argv);
        ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
        d.root().write(
            "mnt/f1/Cfg/default.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
            "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
            "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
            "<baudRate>9600</baudRate><childDevices><childDevice><id>D1</id>"
            "<driver>TOLOSEXTENDED</driver><name>TL1</name><stNum>1</stNum><savePeriod>60</savePeriod>"
            "</childDevice></childDevices></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        // Once a whole cycle was read (its last read, the inputs), the view
        // holds what identification found.
        ASSERT_TRUE(waitUntil(
            [&] { return d.root().read("requests.log").find("fc 4 addr 75 count 1") != std::string::npos; },
            120000))
            << d.stderrText();
        const std::string view = tolosDaemonView(d);
        ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, view).exitCode) << view;
        // Per tariff: the T1 and T2 headers; otherwise the total's.
        EXPECT_EQ(tariffs != 0, view.find("IDS_00216") != std::string::npos) << view;
        EXPECT_EQ(tariffs != 0, view.find("IDS_00219") != std::string::npos) << view;
        EXPECT_EQ(tariffs == 0, view.find("IDS_32312") != std::string::npos) << view;
        EXPECT_EQ(0, d.stop(pid));
    }
}
