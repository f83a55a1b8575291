// The daemon creates the GEPED analysers of its application through their
// registrations: RUMIN and VEVI on a "COM_RS" line (a socat pty pair), a
// RUMINTCP container and a GEPEDEOLICO device, and the devices service
// lists their variable tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/stat.h>

#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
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
        const std::string state =
            daemonDigestGet(d, std::string("/services/devices/deviceState.xml?id=") + dev.id, status);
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
