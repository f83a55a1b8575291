// The daemon's event server over a polled Generic Modbus variable: the
// pymodbus slave's value crosses the condition, the worker records ON and
// OFF (read back by the independent reader), the RSS feed follows and
// R$SYS.NEVE holds the number of events.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Runs the daemon against a Modbus slave process and follows one event from the polled value to
// its stored records, the RSS feed and the event count. The slave starts first, because its port
// goes into the configuration that the daemon reads at its start. From then on the test only
// changes the slave's registers and waits for the string of stored states to grow: "1", "12",
// "121", "1212". Each change waits for the state before it, since a value set and taken back
// between two polls could pass unseen.
const int kEventsCeilingMs = 60000;

// The script's first output line carries the port: "PORT 5020" gives 5020, as the number begins
// after five characters. The process belongs to the caller's pointer and has to live as long as
// the daemon polls it. The registers start as 0 and 5, the number 5, below the event's threshold
// of 20.
int startEventsSlave(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--registers", "10=0,5"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        // ADD_FAILURE marks the test as failed without returning, so it can be used in a function
        // with a result; the -1 then stops the test at the caller's ASSERT_GT.
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// Writes the 32-bit number into holding registers 10 and 11 of the slave
// (high word first), as a pymodbus client.
bool setSlaveValue(int port, int value) {
    // The number is packed as a signed big-endian 32-bit integer and split into two words: 30
    // becomes 0 and 30. The script ends with 1 on a Modbus error reply, and Python itself ends
    // with a nonzero code on an uncaught exception, so both give false.
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", "-c",
         "import struct, sys\nfrom pymodbus.client import ModbusTcpClient\n"
         "hi, lo = struct.unpack('>HH', struct.pack('>i', " +
             std::to_string(value) + "))\nc = ModbusTcpClient('127.0.0.1', port=" + std::to_string(port) +
             ")\nc.connect()\nr = c.write_registers(10, [hi, lo], slave=1)\nsys.exit(1 if r.isError() else "
             "0)\n"});
    return r.exitCode == 0;
}

// curl appends a newline and the status code to the body. Without that newline the result is empty
// and the status stays as the caller set it.
std::string eventsGet(const DaemonFixture& d, const std::string& path, int* status = nullptr) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "-o", "-", "-w", "\n%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + path},
                   std::string(), 90000);
    // The last newline is the one curl added; the body may hold others, which stay in the result.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return std::string();
    if (status != nullptr)
        *status = std::atoi(r.output.c_str() + cut + 1);
    return r.output.substr(0, cut);
}

// Has to run before the daemon starts. V spans two registers from 10, the same pair that
// setSlaveValue writes.
void writeEventsApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>2</registers>"
                       "<initAddress>10</initAddress><functionCode>3</functionCode></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><rss><active>T</active><items>20</items></rss></preferences></main>");
    // "Over" begins above 20 and is recorded; "Never" needs more than a million, which no value
    // set here reaches, so it only raises the number of events to two.
    d.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups>"
        "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Plant</name></eventsGroup>"
        "</eventsGroups><events>"
        "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Over</name>"
        "<condition>[Meter.V]&gt;20</condition><record>T</record>"
        "<rssActivate>T</rssActivate><rssDeactivate>T</rssDeactivate>"
        "<annotation>V at %a1 &lt;high&gt;</annotation><arguments><argument><value>[Meter.V]</value>"
        "<format>3.1</format></argument></arguments>"
        "<eventsGroups><id>A1A1A1A1-0000-0000-0000-000000000001</id></eventsGroups></event>"
        "<event><id>1E1E1E1E-1111-2222-3333-444455556666</id><name>Never</name>"
        "<condition>[Meter.V]&gt;1000000</condition></event>"
        "</events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
}

TEST(DaemonEvents, AnEventOverAPolledVariableIsRecordedFedAndCounted) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startEventsSlave(slave);
    ASSERT_GT(port, 0);
    writeEventsApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // R$SYS.NEVE holds the number of events; the value starts below the
    // condition.
    std::string state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = eventsGet(d, "/services/devices/deviceState.xml?id=R$SYS");
            // The opening tag stands directly before the digit, so a count such as 12.000000 does
            // not match.
            return state.find("<id>R$SYS.NEVE</id><text><textValue><value>2.000000</value>") !=
                   std::string::npos;
        },
        kEventsCeilingMs))
        << state;

    ASSERT_TRUE(setSlaveValue(port, 30));
    std::string dump;
    // Each call also refreshes the dump, so a failure message shows the records as the last poll
    // saw them.
    const auto recordValues = [&] { return storedEventStates(d.root().path(), "Over", &dump); };
    EXPECT_TRUE(waitUntil([&] { return recordValues() == "1"; }, kEventsCeilingMs)) << dump << d.stderrText();
    // The annotation's %a1 has become the value that started the occurrence, and the angle
    // brackets appear in their escaped form.
    EXPECT_NE(std::string::npos, dump.find("\"V at 30 &lt;high&gt;\"")) << dump;
    ASSERT_TRUE(setSlaveValue(port, 5));
    EXPECT_TRUE(waitUntil([&] { return recordValues() == "12"; }, kEventsCeilingMs)) << dump;

    int status = 0;
    const std::string feed = eventsGet(d, "/html/events.rss", &status);
    EXPECT_EQ(200, status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, feed).exitCode) << feed;
    EXPECT_NE(std::string::npos, feed.find("Over")) << feed;

    // A reload (SIGUSR1) stops, loads and starts the events again: the
    // unchanged event's occurrence goes on (no second ON record) and ends
    // once when its condition does.
    ASSERT_TRUE(setSlaveValue(port, 40));
    // The third state has to be stored before the signal, so that an occurrence is open when the
    // reload comes.
    EXPECT_TRUE(waitUntil([&] { return recordValues() == "121"; }, kEventsCeilingMs)) << dump;
    ::kill(pid, SIGUSR1);
    // The value may drop only after this message; otherwise the end could be recorded before the
    // reload and would say nothing about the occurrence going on across it.
    EXPECT_TRUE(waitUntil([&] { return d.stderrText().find("Configuration reloaded") != std::string::npos; },
                          kEventsCeilingMs))
        << d.stderrText();
    ASSERT_TRUE(setSlaveValue(port, 5));
    // A second ON record at the reload would give "1211" and then "12112", which never equals
    // "1212".
    EXPECT_TRUE(waitUntil([&] { return recordValues() == "1212"; }, kEventsCeilingMs)) << dump;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace
