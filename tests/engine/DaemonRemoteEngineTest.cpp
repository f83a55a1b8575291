// Two daemons: B polls a Generic Modbus device DEV1 from the pymodbus slave;
// A has a "TELVARO" driver ENG1 on B that publishes DEV1.VI1 and DEV1.DO1.
// A is asked with curl --digest; what reaches B's device is read in the
// slave's log; A's system events (its listener registration with B, B's
// outage) in its month file.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kRemoteEngineHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";
const char kRemoteEngineTail[] = "</commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                                 "<preferences><saveSystemEvents>T</saveSystemEvents></preferences></main>";

// B: the slave's DEV1 on a Modbus/TCP line; VI1 is register 20, DO1 coil 3.
void remoteEngineWriteB(const DaemonFixture& b, int slavePort) {
    daemonWriteEngineWithUser(b);
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kRemoteEngineHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(slavePort) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>DEV1</name><stNum>1</stNum><variables>"
                       "<variable><id>VI1</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress><functionCode>3</functionCode></variable>"
                       "<variable><id>DO1</id><type>BINARY</type><initAddress>3</initAddress>"
                       "<functionCode>1</functionCode><functionWriteCode>5</functionWriteCode>"
                       "<wr>READ_WRITE</wr></variable>"
                       "</variables></childDevice></childDevices></device>" +
                       kRemoteEngineTail);
}

// A: the driver ENG1 on B's port, registering A as a listener of B's
// events at A's public address.
void remoteEngineWriteA(const DaemonFixture& a, int bPort) {
    daemonWriteEngineWithUser(a);
    a.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kRemoteEngineHead) +
                       "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(bPort) +
                       "</socket><user>admin</user><password>secret</password><listener>T</listener>"
                       "<actived>T</actived><variables>"
                       "<variable><id>DEV1.VI1</id><sampleMode>AVERAGE</sampleMode><hasScada>T</hasScada>"
                       "</variable><variable><id>DEV1.DO1</id><sampleMode>LAST</sampleMode>"
                       "<hasForced>T</hasForced><hasScada>T</hasScada></variable></variables></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences>"
                       "<saveSystemEvents>T</saveSystemEvents><publicAddress><address>127.0.0.1</address>"
                       "<socket>" +
                       std::to_string(a.port()) + "</socket></publicAddress></preferences></main>");
}

// The text of the first "value" of a values answer ("" when there is none);
// a number as the service writes it ("4.000000").
std::string remoteEngineValueText(const DaemonFixture& d, const std::string& variable) {
    int status = 0;
    const std::string body = daemonDigestGet(d, "/services/user/values.xml?var=" + variable, status);
    const size_t open = body.find("<value>");
    const size_t close = body.find("</value>", open);
    if (status != 200 || open == std::string::npos || close == std::string::npos)
        return "";
    return body.substr(open + 7, close - open - 7);
}

// The number of records of the code in this month's system events whose
// text holds the given one.
int remoteEngineEventCount(const DaemonFixture& d, int code, const std::string& text = "") {
    return daemonSystemEventCount(d, code, text);
}

int remoteEngineStartSlave(std::unique_ptr<PeerProcess>& slave, const std::string& log) {
    slave.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", log}));
    const std::string line = slave->readLine(60000);
    return line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : -1;
}

} // namespace

TEST(DaemonRemoteEngine, ValuesComeOnDemandForcedValuesReachTheDeviceAndAnOutageIsOneError) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    const std::string slaveLog = b.at("slave.log");
    const int slavePort = remoteEngineStartSlave(slave, slaveLog);
    ASSERT_GT(slavePort, 0) << slave->errorOutput();
    remoteEngineWriteB(b, slavePort);
    remoteEngineWriteA(a, b.port());
    pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    // B tests a new listener at its address before it takes it; A's driver
    // may register before A's HTTP server runs, or while B is still busy,
    // and such a failed registration is tried again within seconds. B then
    // takes A as the listener of its events: A's listener event has the
    // text of a registration (language text 35621, "... registered with
    // ... as listener ..."), whether or not one of a failed one (35622)
    // came first. The ceiling is far beyond the few tries a busy machine
    // needs.
    EXPECT_TRUE(
        waitUntil([&] { return remoteEngineEventCount(a, 31, "ENG1 registered with 127.0.0.1:") >= 1; },
                  DaemonFixture::kChainMs))
        << daemonSystemEventDump(a) << a.stderrText();

    // The driver's status: "not read yet" until B first answers, then 1. A
    // slow daemon may first answer before the driver's variables exist: no
    // value yet, and only before "not read yet".
    std::vector<std::string> statuses;
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string s = remoteEngineValueText(a, "ENG1.STATUS");
            if (statuses.empty() || statuses.back() != s)
                statuses.push_back(s);
            // A read of VI1 makes it wanted: a values request follows.
            remoteEngineValueText(a, "ENG1.DEV1.VI1");
            return s == "1.000000";
        },
        60000))
        << a.stderrText();
    ASSERT_FALSE(statuses.empty());
    const size_t firstValue = statuses.front().empty() ? 1 : 0;
    for (size_t i = firstValue; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], "4.000000") << "status before the first answer";

    // A gives B's value of the register.
    std::string bValue;
    ASSERT_TRUE(waitUntil(
        [&] {
            bValue = remoteEngineValueText(b, "DEV1.VI1");
            return !bValue.empty();
        },
        60000))
        << b.stderrText();
    EXPECT_TRUE(waitUntil([&] { return remoteEngineValueText(a, "ENG1.DEV1.VI1") == bValue; }, 60000))
        << bValue << "\n"
        << a.stderrText();

    // A value forced on A is written to B's device.
    const ProgramResult forced = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-o", "/dev/null", "-w", "%{http_code}",
         "-H", "Content-Type: text/xml", "--data-binary",
         "<forceVariables><forceVar><forceName>ENG1.DEV1.DO1</forceName><forceValue>1</forceValue>"
         "</forceVar></forceVariables>",
         "http://127.0.0.1:" + std::to_string(a.port()) + "/services/devices/forceVariables.xml?id=ENG1"},
        std::string(), 90000);
    EXPECT_EQ(forced.output, "204") << a.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return b.root().read("slave.log").find("fc 5 addr 3") != std::string::npos; }, 60000))
        << b.root().read("slave.log") << a.stderrText() << b.stderrText();

    // B goes away: A's driver times out once, with one communication-error
    // event; B back, A's driver answers again.
    EXPECT_EQ(b.stop(bPid), 0);
    EXPECT_TRUE(waitUntil([&] { return remoteEngineValueText(a, "ENG1.STATUS") == "34.000000"; }, 60000))
        << a.stderrText();
    EXPECT_TRUE(waitUntil([&] { return remoteEngineEventCount(a, 46) == 1; }, 30000));
    bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    EXPECT_TRUE(waitUntil([&] { return remoteEngineValueText(a, "ENG1.STATUS") == "1.000000"; }, 60000))
        << a.stderrText();
    EXPECT_EQ(remoteEngineEventCount(a, 46), 1);
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
    EXPECT_EQ(a.stderrText().find("secret"), std::string::npos) << "no password in A's log";
}
