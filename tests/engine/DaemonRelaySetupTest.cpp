// The relays' channel set-up page and support variables through the
// running daemon's devices service (curl), over TITO relays on a serial
// line: a pymodbus RTU slave on a socat pty pair holds a relay at station 1
// (R1, and R4 with a hostile name), station 3 never answers (R3).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/relays/TitoSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

using RelayAnswer = HttpAnswer;

RelayAnswer relayGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

std::string relayXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

void writeRelayApplication(const DaemonFixture& d) {
    std::string children;
    const char* const relays[][3] = {{"R1", "R1", "1"}, {"R3", "R3", "3"}, {"R4", "R&lt;4&amp;]", "1"}};
    for (const auto& relay : relays)
        children += std::string("<childDevice><id>") + relay[0] + "</id><driver>TITO</driver><name>" +
                    relay[1] + "</name><stNum>" + relay[2] + "</stNum></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       children +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"TITO\"]}");
}

TEST(DaemonRelaySetup, ChannelSetupPageAndSupportVariables) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : TitoFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeRelayApplication(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    RelayAnswer page;
    EXPECT_TRUE(waitUntil(
        [&] {
            page = relayGet(d, "readSetup.xml?id=R1&ch=2&cxDpi=76&cyDpi=76&fontHeight=10");
            return page.status == 200;
        },
        30000))
        << page.status << " " << d.stderrText();
    EXPECT_EQ(page.body.rfind("<?xml", 0), 0u) << page.body;
    EXPECT_EQ(relayXpath(page.body, "count(/readSetup/requestMsg)"), "2");
    EXPECT_EQ(relayXpath(page.body, "count(/readSetup/dependency)"), "1");
    EXPECT_EQ(relayXpath(page.body, "string(/readSetup/dependency/from/value)"), "30.000");
    EXPECT_EQ(relayXpath(page.body, "string(/readSetup/dependency/to/value)"), "1.000");
    EXPECT_EQ(
        relayXpath(page.body, "string(//comboBox[id='channel2:R1.threshold']/option[selected='T']/value)"),
        "100.000");
    EXPECT_EQ(relayXpath(page.body, "string(//comboBox[id='channel2:R1.delay']/option[selected='T']/value)"),
              "400.000");
    EXPECT_EQ(relayGet(d, "readSetup.xml?id=R1&ch=9").status, 501);
    EXPECT_EQ(relayGet(d, "readSetup.xml?id=R1").status, 501);
    // Channel 8 is disabled: no page.
    EXPECT_EQ(relayGet(d, "readSetup.xml?id=R1&ch=8").status, 503);

    // The relay that never answers (time-out, or not yet identified),
    // whatever the channel.
    EXPECT_TRUE(waitUntil([&] { return relayGet(d, "readSetup.xml?id=R3&ch=9").status == 503; }, 30000));
    EXPECT_EQ(relayGet(d, "readSetup.xml?id=R3&ch=1").status, 503);

    // The answering relay is served after the silent one.
    EXPECT_EQ(relayGet(d, "readSetup.xml?id=R1&ch=1").status, 200);

    // Support variables: channel 3 tripped with reconnection.
    const RelayAnswer state = relayGet(d, "deviceState.xml?id=R1&type=ALL");
    ASSERT_EQ(state.status, 200);
    auto valueOf = [&](const std::string& id) {
        return relayXpath(state.body, "string(/deviceState/variable[id='" + id + "']/text/textValue/value)");
    };
    EXPECT_EQ(valueOf("R1.LedVar3"), "4") << state.body;
    EXPECT_EQ(valueOf("R1.InfoVar3"), "2");
    EXPECT_EQ(valueOf("R1.ShowDetectedVar3"), "1");
    EXPECT_EQ(valueOf("R1.LedVar1"), "1");
    EXPECT_EQ(valueOf("R1.LedVar8"), "0");
    // Without type=ALL the support variables stay out.
    EXPECT_EQ(relayGet(d, "deviceState.xml?id=R1").body.find("LedVar"), std::string::npos);

    // A device name with markup and a bracket: the answer stays XML and the
    // formulas are those of any name.
    const RelayAnswer hostile = relayGet(d, "deviceState.xml?id=R4&type=ALL");
    ASSERT_EQ(hostile.status, 200);
    EXPECT_EQ(relayXpath(hostile.body, "string(/deviceState/variable[id='R<4&]." + std::string("LedVar3") +
                                           "']/text/textValue/value)"),
              "4")
        << hostile.body;
    EXPECT_EQ(d.stop(pid), 0);
}

} // namespace
