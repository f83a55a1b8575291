// The daemon polls a BOKOS regulator of its application: a pymodbus RTU
// slave holding the regulator's fixture on a socat pty pair behind a
// "COM_RS" line. Its values are asked of the devices service with curl
// (Digest) while it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/regulators/BokosSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool bokosPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The value part of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string bokosStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

} // namespace

TEST(DaemonBokos, IdentifiesAndPollsTheRegulatorOnASerialLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return bokosPathExists(d.at("dev/ttyS1")) && bokosPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    BokosFixture fixture;
    fixture.clockLagSeconds = 600;
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    // The engine file with the HTTP user "admin" ("secret" in base64).
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>BOKOS</driver><name>Regulator</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // A complete cycle (its last step read), a store tick's reset and the
    // next cycle's first read after it.
    std::string state;
    const bool polled = waitUntil(
        [&] {
            const std::string requests = d.root().read("requests.log");
            const size_t reset = requests.find("fc 15 addr 12304 count 1");
            if (reset == std::string::npos || requests.find("fc 4 addr 6624 count 4") == std::string::npos ||
                requests.find("fc 4 addr 0 count 54", reset) == std::string::npos)
                return false;
            const ProgramResult r = runProgram(
                {"/usr/bin/curl", "-s", "--max-time", "20", "--digest", "-u", "admin:secret",
                 "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/deviceState.xml?id=D1"},
                std::string(), 30000);
            state = r.exitCode == 0 ? r.output : std::string();
            return bokosStateValue(state, "Regulator.VI1").find("230.12") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << requests;

    // Identification set the clock (10 minutes behind) before the cycle.
    const size_t clock = requests.find("set 16 addr 58112 values ");
    ASSERT_NE(std::string::npos, clock) << requests;
    EXPECT_LT(clock, requests.find("fc 4 addr 0 count 54"));

    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.NAPI2").find("0.5")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.API2").find(">0")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.DAI2").find(">0")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.DAI1").find("12.3")) << state;
}
