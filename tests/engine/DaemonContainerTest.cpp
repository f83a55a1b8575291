// The daemon runs a BABATCP container of its application as one driver: its
// Modbus/TCP line polls a pymodbus slave holding the analyser's fixture,
// and the line's PTIME and the analyser's values are read through the
// container's name. A container whose "type" names no medium fails to load.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string containerDevice(const std::string& id, const std::string& name, const std::string& type,
                            int port) {
    return "<device><id>" + id + "</id><driver>BABATCP</driver><name>" + name +
           "</name><stNum>1</stNum><type>" + type + "</type><address>127.0.0.1</address><socket>" +
           std::to_string(port) +
           "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod></device>";
}

std::string containerValues(const DaemonFixture& d, const std::string& query) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/" + query},
                   std::string(), 90000);
    return r.output;
}

} // namespace

TEST(DaemonContainer, ABabaContainerPollsAsOneDriver) {
    DaemonFixture d;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : BabaFixture().args(d.at("requests.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       containerDevice("C1", "Panel", "ModbusTCP", port) +
                       containerDevice("C2", "Lower", "gsm", port) +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The analyser identified and polled through the container's line; its
    // status and the line's cycle time read by the container's name.
    std::string values;
    const bool polled = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("fc 4 addr 0 count") == std::string::npos)
                return false;
            values = containerValues(d, "values.xml?var=Panel.STATUS&var=Panel.PTIME");
            return values.find("<id>Panel.STATUS</id><value>1.000000</value>") != std::string::npos &&
                   values.find("<id>Panel.PTIME</id><value>") != std::string::npos &&
                   values.find("<id>Panel.PTIME</id><value>0.000000</value>") == std::string::npos;
        },
        120000);
    EXPECT_TRUE(polled) << values << "\n" << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_NE(std::string::npos, d.root().read("requests.log").find("fc 4 addr 10000 count 2"));
    EXPECT_EQ(0, d.stop(pid));

    const std::string err = d.stderrText();
    // The failed container never loaded its device, whose name it answers.
    EXPECT_NE(std::string::npos, err.find("Container 'Lower': line type 'gsm' is not one of its media!"))
        << err;
    EXPECT_NE(std::string::npos, err.find("Couldn't load driver 'DefaultName's configuration!")) << err;
    EXPECT_EQ(std::string::npos, err.find("Couldn't load driver 'Panel'")) << err;
}
