// The event-variables devices of the running daemon: one "R$EVE_<event>"
// device per configured event, whose ST and TACT follow the event over a
// polled Generic Modbus variable (pymodbus slave), whose counters come from
// the event's record files through the user service's records.xml, and
// which follow the edited events after a reload.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Checks that a configured event shows up as a device of its own, with a live state, a running
// time and counters taken from stored records. The record file of an earlier activation is written
// before the daemon starts, while the live part is driven by changing the slave's registers and
// polling the device state. stateValue reads both the state answers and the single records, and
// its -1 for an absent variable keeps a wait going until the variable appears. The reload comes
// last, because it replaces the device name that the earlier steps ask for.
const int kEveCeilingMs = 60000;
// The event keeps this id when the reload renames it, so that step edits the same event instead of
// replacing it with another.
const char* const kAlarmId = "0F0F0F0F-1111-2222-3333-444455550001";

// Returns the port from the script's first line, or -1 after recording a failure, which the caller
// turns into the end of the test. The slave holds 5 at first, so the event starts inactive.
int startEveSlave(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--registers", "10=0,5"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// Holding registers 10 and 11 of the slave (high word first) become the
// number, written by a pymodbus client.
bool setEveSlaveValue(int port, int value) {
    // Two 16-bit words carry the signed number: 70000 would be written as 1 and 4464, because
    // 65536 + 4464 = 70000. The exit code is the only result, nonzero for an error reply as well
    // as for a failed script.
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", "-c",
         "import struct, sys\nfrom pymodbus.client import ModbusTcpClient\n"
         "hi, lo = struct.unpack('>HH', struct.pack('>i', " +
             std::to_string(value) + "))\nc = ModbusTcpClient('127.0.0.1', port=" + std::to_string(port) +
             ")\nc.connect()\nr = c.write_registers(10, [hi, lo], slave=1)\nsys.exit(1 if r.isError() else "
             "0)\n"});
    return r.exitCode == 0;
}

// Only the body comes back, without the status. A failed request therefore shows as a text that
// lacks what the caller looks for, and a polling caller simply asks again.
std::string eveGet(const DaemonFixture& d, const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--digest", "--compressed", "--max-time", "60",
                                        "-o", "-", "http://127.0.0.1:" + std::to_string(d.port()) + path},
                                       std::string(), 90000);
    return r.output;
}

// The number shown for the variable in a deviceState answer; -1 when absent.
double stateValue(const std::string& state, const std::string& variable) {
    std::smatch m;
    // The dollar sign is escaped, as it would otherwise mean the end of the text and "R$EVE" could
    // not match. The lazy ".*?" stops at the first value after the id; a greedy one would run on
    // to the last value and could return another variable's number.
    const std::regex pattern("<id>" + std::regex_replace(variable, std::regex("\\$"), "\\$") +
                             "</id>.*?<value>([-0-9.]+)</value>");
    // The values compared in this test are zero or more, so -1 cannot be taken for a real one.
    if (!std::regex_search(state, m, pattern))
        return -1;
    return std::stod(m[1]);
}

// The arguments go into the XML as they are, so a name or description with markup characters has
// to be escaped by the caller. The condition is the same for each event made here.
std::string eveEvent(const char* id, const char* name, const char* description) {
    return std::string("<event><id>") + id + "</id><name>" + name + "</name><description>" + description +
           "</description><condition>[Meter.V]&gt;20</condition><record>T</record><notify>T</notify></event>";
}

// Writes the whole events document, so the events passed are the complete set for the next start
// or reload.
void writeEveEvents(const DaemonFixture& d, const std::string& events) {
    d.root().write("mnt/f1/Cfg/default.xeve", "<main><eventsGroups/><events>" + events + "</events></main>");
}

// Needs the slave's port and has to run before the daemon starts. The function returns void
// because ASSERT_EQ requires it.
void writeEveApplication(const DaemonFixture& d, int port) {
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
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The name Alarm1 comes back in the record file's name below and in the device id
    // "R$EVE_Alarm1"; the three have to agree.
    writeEveEvents(d, eveEvent(kAlarmId, "Alarm1", "Alarm one"));
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    // An earlier activation of Alarm1 at 10:00:30 that lasted 90 s, in the
    // record file of its month, written by the independent writer.
    const ProgramResult written =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "suc",
                    d.at("mnt/f1/Data/2024/03/Alarm1 03-2024.suc")},
                   "{\"base\": 2000, \"records\": [[\"2024-03-15 10:00:30\", "
                   "\"6F9619FF-8B86-D011-B42D-00C04FC96401\", 1, "
                   "\"on\"], [\"2024-03-15 10:02:00\", \"6F9619FF-8B86-D011-B42D-00C04FC96401\", 2, \"\"]]}");
    ASSERT_EQ(0, written.exitCode) << written.output;
}

TEST(DaemonEventsVariables, EachEventIsADeviceThatFollowsItAndCountsFromItsRecords) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startEveSlave(slave);
    ASSERT_GT(port, 0);
    writeEveApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const std::string devices = eveGet(d, "/services/user/devices.xml?info=R$EVE");
    EXPECT_NE(std::string::npos, devices.find("<id>R$EVE_Alarm1</id>")) << devices;
    // The description "Alarm one" differs from the name "Alarm1", so finding it shows that the
    // description came through and not just the name.
    const std::string info = eveGet(d, "/services/user/deviceInfo.xml?id=R$EVE_Alarm1");
    EXPECT_NE(std::string::npos, info.find("Alarm one")) << info;

    // The slave holds 5: inactive.
    const std::string path = "/services/devices/deviceState.xml?id=R$EVE_Alarm1";
    std::string state;
    // Comparing with 0 also demands that both variables are present, since an absent one reads as
    // -1.
    EXPECT_TRUE(waitUntil(
        [&] {
            state = eveGet(d, path);
            return stateValue(state, "R$EVE_Alarm1.ST") == 0 && stateValue(state, "R$EVE_Alarm1.TACT") == 0;
        },
        kEveCeilingMs))
        << state;

    // Over 20: ST 1 and a TACT that grows while the condition holds.
    ASSERT_TRUE(setEveSlaveValue(port, 30));
    // Overwritten at each poll, it ends as the running time of the answer that met the condition
    // and is the base for the next wait.
    double first = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = eveGet(d, path);
            first = stateValue(state, "R$EVE_Alarm1.TACT");
            return stateValue(state, "R$EVE_Alarm1.ST") == 1 && first >= 1;
        },
        kEveCeilingMs))
        << state;
    // A strictly larger value shows that the time keeps counting; a value set once at the
    // beginning would fail here.
    EXPECT_TRUE(waitUntil(
        [&] {
            state = eveGet(d, path);
            return stateValue(state, "R$EVE_Alarm1.TACT") > first;
        },
        kEveCeilingMs))
        << state;
    ASSERT_TRUE(setEveSlaveValue(port, 5));
    EXPECT_TRUE(waitUntil(
        [&] {
            state = eveGet(d, path);
            return stateValue(state, "R$EVE_Alarm1.ST") == 0 && stateValue(state, "R$EVE_Alarm1.TACT") == 0;
        },
        kEveCeilingMs))
        << state;

    // The earlier activation, per minute: CTIM 30 and 60, one activation.
    const std::string records =
        eveGet(d, "/services/user/records.xml?var=R$EVE_Alarm1.CTIM&var=R$EVE_Alarm1.CACT"
                  "&begin=15032024&end=15032024");
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    // Captures hour and minute as four digits and the fields of one record. The lazy group ends at
    // the nearest closing tag, so neighbouring records are not merged.
    const std::regex row("<record><dateTime>15032024(\\d{4})00000</dateTime>(.*?)</record>");
    std::string rows;
    for (std::sregex_iterator it(records.begin(), records.end(), row), end; it != end; ++it) {
        const std::string fields = (*it)[2];
        rows += (*it)[1].str() + ":" +
                std::to_string(static_cast<int>(stateValue(fields, "R$EVE_Alarm1.CTIM"))) + "," +
                std::to_string(static_cast<int>(stateValue(fields, "R$EVE_Alarm1.CACT"))) + " ";
    }
    // From 10:00:30 to 10:02:00, 30 seconds fall in minute 10:00 and 60 in 10:01. The activation
    // counts in the minute it began; the second record has no CACT, hence the -1.
    EXPECT_EQ("1000:30,1 1001:60,-1 ", rows) << records;

    // A reload follows the edited events: Alarm1 renamed, a second event.
    writeEveEvents(d, eveEvent(kAlarmId, "Main", "Main alarm") +
                          eveEvent("0F0F0F0F-1111-2222-3333-444455550002", "Spare", "Spare alarm"));
    ::kill(pid, SIGUSR1);
    std::string reloaded;
    // The signal returns before the daemon has reloaded, so the list is polled until both new
    // devices are in one answer.
    EXPECT_TRUE(waitUntil(
        [&] {
            reloaded = eveGet(d, "/services/user/devices.xml?info=R$EVE");
            return reloaded.find("<id>R$EVE_Main</id>") != std::string::npos &&
                   reloaded.find("<id>R$EVE_Spare</id>") != std::string::npos;
        },
        kEveCeilingMs))
        << reloaded;
    // Looks at that same answer, so the old name has to be gone at the moment the new ones are
    // listed.
    EXPECT_EQ(std::string::npos, reloaded.find("R$EVE_Alarm1")) << reloaded;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace
