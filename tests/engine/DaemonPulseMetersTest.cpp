// The daemon polls the TOREL, JATE and LG energy meters of its application
// on one serial line: a pymodbus RTU slave on a socat pty pair answers as a
// JATE (station 1, serial 1015000000), a TOREL (2, 4265000000), an LG (3,
// 326000001), another JATE (4, 1020000000) and another LG (5, 327000000).
// Values, forced outputs, commands and set-up documents go through the HTTP
// services with curl (Digest); the slave's request log shows what reached
// the meters; month files are read and written by the independent STD
// reader of tests/peers/std_file.py.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string pulseDaemonList(const std::vector<uint32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Registers holding 32-bit values (high word first) from 0.
std::string pulseDaemonBlock(int station, size_t size, const std::vector<std::pair<int, uint32_t>>& values) {
    std::vector<uint32_t> regs(size, 0);
    for (const auto& v : values) {
        regs[static_cast<size_t>(v.first)] = v.second >> 16;
        regs[static_cast<size_t>(v.first) + 1] = v.second & 0xFFFF;
    }
    return std::to_string(station) + ":0=" + pulseDaemonList(regs);
}

std::string pulseDaemonSerial(int station, uint32_t serial) {
    return std::to_string(station) + ":10000=" + std::to_string(serial >> 16) + "," +
           std::to_string(serial & 0xFFFF);
}

// The description coils from 10000 with the given coils set, each data
// byte's most significant bit being its first coil.
std::string pulseDaemonDescription(int station, size_t count, const std::vector<int>& set) {
    std::vector<uint32_t> coils(count, 0);
    for (int coil : set) {
        const int j = coil - 10000;
        coils[static_cast<size_t>(j / 8 * 8 + 7 - j % 8)] = 1;
    }
    return std::to_string(station) + ":10000=" + pulseDaemonList(coils);
}

struct PulseDaemonRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// The line "COM_RS" on port 2 with E1 (JATE, station 1), T2 (TOREL, 2), G3
// (LG, 3), E4 (JATE, 4) and G5 (LG, 5), storing every 10 seconds.
void writePulseDaemonApplication(const DaemonFixture& d) {
    daemonWriteEngineWithUser(d);
    const struct {
        const char* id;
        const char* driver;
    } devices[] = {{"E1", "JATE"}, {"T2", "TOREL"}, {"G3", "LG"}, {"E4", "JATE"}, {"G5", "LG"}};
    std::string children;
    int n = 0;
    for (const auto& device : devices)
        children += std::string("<childDevice><id>") + device.id + "</id><driver>" + device.driver +
                    "</driver><name>" + device.id + "</name><stNum>" + std::to_string(++n) +
                    "</stNum><savePeriod>10</savePeriod></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       children +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
}

void startPulseDaemonRig(DaemonFixture& d, PulseDaemonRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    // JATE: digital inputs, input 1 counting with 3 decimals, input 2 a
    // state; both outputs fitted with pulse constant 0 (switchable); four
    // quadrants, partial counters hidden. TOREL: pulse outputs, partial
    // counters shown, transformer ratios 20000/110 and 100/5. LG: an alarm
    // output, maxima not formed yet.
    std::vector<uint32_t> jateSetup(27, 0);
    jateSetup[1106 - 1100] = 1;
    jateSetup[1121 - 1100] = 3;
    jateSetup[1122 - 1100] = 1;
    const std::vector<uint32_t> torelSetup = {0, 20000, 110, 0, 100, 5, 1, 10, 0, 1, 0, 50, 0, 60, 0, 2};
    std::vector<std::string> argv = {
        "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
        d.at("requests.log"), "--log-stations"};
    for (int station = 2; station <= 5; ++station)
        argv.insert(argv.end(), {"--station", std::to_string(station)});
    const std::vector<std::string> settings[] = {
        {"--registers", pulseDaemonBlock(1, 64, {{0, 123456}, {2, 789}, {60, 12345}}), "--registers",
         pulseDaemonSerial(1, 1015000000u), "--registers", "1:1100=" + pulseDaemonList(jateSetup), "--bits",
         "1:0=0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0", "--bits",
         pulseDaemonDescription(1, 96, {10002, 10003})},
        {"--registers", pulseDaemonBlock(2, 64, {{0, 55500}, {48, 1250}}), "--registers",
         pulseDaemonSerial(2, 4265000000u), "--registers", "2:1100=" + pulseDaemonList(torelSetup), "--bits",
         pulseDaemonDescription(2, 96, {10003})},
        {"--registers", pulseDaemonBlock(3, 108, {{0, 2301}, {8, 1234567}, {96, 0x80000001u}}), "--registers",
         pulseDaemonSerial(3, 326000001u), "--registers", "3:1150=0,900,0,100,5,1792", "--bits",
         pulseDaemonDescription(3, 56, {10006, 10055})},
        {"--registers", pulseDaemonSerial(4, 1020000000u)},
        {"--registers", pulseDaemonSerial(5, 327000000u)},
        // Firmware "000105", the communication set-up and the command coils of
        // every station.
        {"--registers", "1000=1,3,0,1,0", "--registers", "1400=12336,12337,12341", "--bits", "2000=0",
         "--bits", "2100=0,0,0,0", "--bits", "11000=0", "--bits", "12003=0"},
    };
    for (const auto& s : settings)
        argv.insert(argv.end(), s.begin(), s.end());
    rig.slave.reset(new PeerProcess(argv));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();
    writePulseDaemonApplication(d);
    // The command services reach these models on a serial line.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"JATE\", \"TOREL\", \"LG\"]}");
}

HttpAnswer pulseDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "", bool basic = false) {
    std::vector<std::string> options = {
        "--max-time", "60", basic ? "--basic" : "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string pulseDaemonState(const DaemonFixture& d, const std::string& id, const std::string& variable) {
    const HttpAnswer state = pulseDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=" + id);
    return xmlXpath(state.body,
                    "string(/deviceState/variable[id='" + id + "." + variable + "']/text/textValue/value)");
}

std::string pulseDaemonDevice(const char* driver, int station) {
    return std::string("&driver=") + driver + "&stnum=" + std::to_string(station) +
           "&parentDriver=COM_RS&parentPort=2";
}

// The lines of the request log from `from` on that start with the prefix.
std::vector<std::string> pulseDaemonLines(const std::string& log, const std::string& prefix,
                                          size_t from = 0) {
    std::vector<std::string> out;
    size_t at = from;
    while (at < log.size()) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

} // namespace

TEST(DaemonPulseMeters, PolledCommandedAndSetUpEndToEnd) {
    DaemonFixture d;
    PulseDaemonRig rig;
    startPulseDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto slaveLog = [&] { return d.root().read("requests.log"); };

    // Values of the three meters; the other models give 66.
    const struct {
        const char* id;
        const char* variable;
        const char* value;
    } values[] = {
        {"E1", "STATUS", "1.000000"},  {"E1", "AE", "1234.560000"},
        {"E1", "NAE", "7.890000"},     {"E1", "C1", "12.345000"},
        {"E1", "DI2", "1.000000"},     {"E1", "DO1", "0.000000"},
        {"E1", "DO2", "1.000000"},     {"T2", "STATUS", "1.000000"},
        {"T2", "AE", "555.000000"},    {"T2", "PAE", "12.500000"},
        {"G3", "STATUS", "1.000000"},  {"G3", "VI1", "230.100000"},
        {"G3", "AE", "1234.567000"},   {"G3", "VMX1", ""},
        {"G3", "DO1", "0.000000"},     {"E4", "STATUS", "66.000000"},
        {"G5", "STATUS", "66.000000"},
    };
    for (const auto& v : values) {
        std::string shown;
        EXPECT_TRUE(waitUntil(
            [&] {
                shown = pulseDaemonState(d, v.id, v.variable);
                return shown == v.value && pulseDaemonState(d, v.id, "STATUS") != "4.000000";
            },
            120000))
            << v.id << "." << v.variable << " shows \"" << shown << "\"\n"
            << d.stderrText();
    }
    const HttpAnswer state = pulseDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=E1");
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;
    // The JATE's cycle: totals, pulse counts, outputs, inputs. The last
    // cycle in the log may still be running, and a loaded machine may ask
    // again for an answer that came late: some whole cycle shows the order.
    const std::vector<std::string> jateCycle = {"st 1 fc 4 addr 0 count 12", "st 1 fc 4 addr 60 count 4",
                                                "st 1 fc 1 addr 0 count 8", "st 1 fc 1 addr 20 count 2"};
    const std::string cycleStart = jateCycle.front() + "\n";
    std::string log;
    const bool cycled = waitUntil(
        [&] {
            log = slaveLog();
            for (size_t at = log.find(cycleStart); at != std::string::npos;
                 at = log.find(cycleStart, at + 1)) {
                const std::vector<std::string> reads = pulseDaemonLines(log, "st 1 fc ", at);
                if (reads.size() >= jateCycle.size() &&
                    std::equal(jateCycle.begin(), jateCycle.end(), reads.begin()))
                    return true;
            }
            return false;
        },
        120000);
    EXPECT_TRUE(cycled) << log.substr(0, 3000);

    // Forcing DO1 writes coil 0; DO1 keeps showing coil 1, DO2 shows coil 0.
    const HttpAnswer forced =
        pulseDaemonCall(d, "PUT", "/services/devices/forceVariables.xml?id=E1",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar>"
                        "<forceName>[E1.DO1]</forceName><forceValue>1</forceValue></forceVar>"
                        "</forceVariables>",
                        true);
    EXPECT_EQ(204, forced.status) << forced.body;
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("st 1 set 5 addr 0 values 1") != std::string::npos; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return pulseDaemonState(d, "E1", "DO2") == "0.000000"; }, 30000));
    EXPECT_EQ("0.000000", pulseDaemonState(d, "E1", "DO1"));

    // The counter reset: enable, command, disable.
    size_t before = slaveLog().size();
    const HttpAnswer reset = pulseDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=RESET_COUNTER" + pulseDaemonDevice("JATE", 1),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command/>");
    EXPECT_EQ(200, reset.status) << reset.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(reset.body).find("<errors>")) << reset.body;
    EXPECT_EQ((std::vector<std::string>{"st 1 set 5 addr 11000 values 1", "st 1 set 5 addr 2101 values 1",
                                        "st 1 set 5 addr 11000 values 0"}),
              pulseDaemonLines(slaveLog(), "st 1 set ", before));

    // The TOREL's set-up written back without its transformer ratios: the
    // meter keeps them; the write ends with the apply coil.
    const HttpAnswer read = pulseDaemonCall(
        d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + pulseDaemonDevice("TOREL", 2));
    ASSERT_EQ(200, read.status) << read.body;
    std::string setup = daemonLastPart(read.body);
    EXPECT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("20000", xmlXpath(setup, "string(/deviceCfg/transformationRelation/primaryVoltage)")) << setup;
    EXPECT_EQ("1.05", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("INDUCTIVE-", xmlXpath(setup, "string(/deviceCfg/reactiveOutput/variable)")) << setup;
    const size_t ratios = setup.find("<transformationRelation>");
    const size_t ratiosEnd = setup.find("</transformationRelation>");
    ASSERT_NE(std::string::npos, ratiosEnd) << setup;
    setup.erase(ratios, ratiosEnd + std::string("</transformationRelation>").size() - ratios);
    before = slaveLog().size();
    const HttpAnswer written = pulseDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + pulseDaemonDevice("TOREL", 2),
        setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    EXPECT_EQ((std::vector<std::string>{"st 2 set 16 addr 1106 values 1", "st 2 set 16 addr 1107 values 10",
                                        "st 2 set 16 addr 1108 values 0", "st 2 set 16 addr 1109 values 1",
                                        "st 2 set 16 addr 1110 values 0,50",
                                        "st 2 set 16 addr 1112 values 0,60", "st 2 set 16 addr 1114 values 0",
                                        "st 2 set 16 addr 1115 values 2", "st 2 set 5 addr 12003 values 1"}),
              pulseDaemonLines(slaveLog(), "st 2 set ", before));

    // The LG's alarm: read, written with a new maximum to 1150-1155, then
    // applied; an alarm output said to be there without its alarm is
    // refused.
    const HttpAnswer alarmRead = pulseDaemonCall(
        d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + pulseDaemonDevice("LG", 3));
    ASSERT_EQ(200, alarmRead.status) << alarmRead.body;
    std::string alarm = daemonLastPart(alarmRead.body);
    EXPECT_EQ("T", xmlXpath(alarm, "string(/deviceCfg/information/hasAlarm)")) << alarm;
    EXPECT_EQ("900", xmlXpath(alarm, "string(/deviceCfg/alarms/alarm/max)")) << alarm;
    const size_t max = alarm.find("<max>900</max>");
    ASSERT_NE(std::string::npos, max) << alarm;
    alarm.replace(max, 14, "<max>2000</max>");
    before = slaveLog().size();
    const HttpAnswer alarmWritten = pulseDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + pulseDaemonDevice("LG", 3), alarm);
    ASSERT_EQ(200, alarmWritten.status) << alarmWritten.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(alarmWritten.body).find("<errors>")) << alarmWritten.body;
    // (The restarts of the maxima, coil 2102, go on meanwhile.)
    const std::string afterAlarm = slaveLog().substr(before);
    EXPECT_EQ(std::vector<std::string>{"st 3 set 16 addr 1150 values 0,2000,0,100,5,1792"},
              pulseDaemonLines(afterAlarm, "st 3 set 16 "));
    const size_t alarmAt = afterAlarm.find("st 3 set 16 addr 1150 ");
    EXPECT_NE(std::string::npos, afterAlarm.find("st 3 set 5 addr 2000 values 1", alarmAt)) << afterAlarm;
    const HttpAnswer refused = pulseDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + pulseDaemonDevice("LG", 3),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><deviceCfg><information><hasAlarm>T</hasAlarm>"
        "</information></deviceCfg>");
    ASSERT_EQ(200, refused.status) << refused.body;
    EXPECT_NE(std::string::npos, daemonLastPart(refused.body).find("<errorCode>4100</errorCode>"))
        << refused.body;

    // The LG's maxima are restarted before they are read, and its cycles
    // complete although its maxima are not formed: its records keep
    // coming. The restart follows the LG's first stored record, which may
    // not have come yet: the test waits for the restart and the read of the
    // maxima after it.
    std::string lgLog;
    EXPECT_TRUE(waitUntil(
        [&] {
            lgLog = slaveLog();
            const size_t restart = lgLog.find("st 3 set 5 addr 2102 values 1");
            return restart != std::string::npos &&
                   lgLog.find("st 3 fc 4 addr 96 count 12", restart) != std::string::npos;
        },
        90000))
        << lgLog;
    std::string dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const std::string& f : daemonStdFiles(d.at("mnt/f1/Data")))
                if (f.find("/G3 ") != std::string::npos) {
                    const ProgramResult r =
                        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", f});
                    dump = r.output;
                }
            size_t records = 0;
            for (size_t at = dump.find("\nrecord "); at != std::string::npos;
                 at = dump.find("\nrecord ", at + 1))
                ++records;
            return records >= 2;
        },
        90000))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("name DrvLG")) << dump;
    EXPECT_EQ(0, d.stop(pid));
}

namespace {

unsigned long pulseDaemonPacked(int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// A month file of device `name` (period 900 s) with one counter per record:
// its record code (type bits included) and the values as the file keeps
// them.
void pulseDaemonMonth(const DaemonFixture& d, const std::string& name, const std::string& model, int month,
                      const std::string& headerExtra, int code,
                      const std::vector<std::pair<unsigned long, std::string>>& rows) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "mnt/f1/Data/2024/%02d/", month);
    char file[64];
    std::snprintf(file, sizeof file, " %02d-2024.std", month);
    const std::string path = d.at(folder + name + file);
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    std::string json = "{\"name\":\"Drv" + model +
                       "\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900]" + headerExtra +
                       "],\"records\":{\"codes\":[4409," + std::to_string(code) + "],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i)
        json += std::string(i ? "," : "") + "[" + std::to_string(rows[i].first) + "," + rows[i].second + "]";
    json += "]}}";
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

std::string pulseDaemonField(const std::string& records, const std::string& date, const std::string& field) {
    return xmlXpath(records, "string(//record[date='" + date + "']/field[id='" + field + "']/value)");
}

} // namespace

// The history of month files written by the independent writer, through
// the bulk-data service: each period's consumption across a counter's wrap
// (at 9,999,999 for TOREL and JATE, at 999,999,999 counts for LG), from the
// previous month's last record for a month's first row, none for a counter
// that went back, and the start and end readings.
TEST(DaemonPulseMeters, HistoryOfTheCountersThroughTheBulkDataService) {
    DaemonFixture d;
    writePulseDaemonApplication(d);
    // TOREL: AE (46) as whole and thousandths, behind the header's 322 = 3
    // (read as it is kept).
    const std::string torelHeader = ",[20802,3]";
    pulseDaemonMonth(d, "T2", "TOREL", 4, torelHeader, 0x802E,
                     {{pulseDaemonPacked(4, 30, 23, 45), "9900000.0"}});
    pulseDaemonMonth(d, "T2", "TOREL", 5, torelHeader, 0x802E,
                     {{pulseDaemonPacked(5, 1, 0, 0), "5.0"},
                      {pulseDaemonPacked(5, 1, 0, 15), "5000.0"},
                      {pulseDaemonPacked(5, 1, 0, 30), "4000.0"},
                      {pulseDaemonPacked(5, 1, 0, 45), "4010.5"}});
    // JATE: AE (2072), no April file.
    pulseDaemonMonth(d, "E1", "JATE", 5, "", 0x8818,
                     {{pulseDaemonPacked(5, 1, 0, 0), "9900000.0"},
                      {pulseDaemonPacked(5, 1, 0, 15), "5.0"},
                      {pulseDaemonPacked(5, 1, 0, 30), "5000.0"},
                      {pulseDaemonPacked(5, 1, 0, 45), "4000.0"}});
    // LG: AE (46) in counts of 0.001 kWh.
    pulseDaemonMonth(d, "G3", "LG", 4, "", 0x102E, {{pulseDaemonPacked(4, 30, 23, 45), "999999500"}});
    pulseDaemonMonth(d, "G3", "LG", 5, "", 0x102E,
                     {{pulseDaemonPacked(5, 1, 0, 0), "300"}, {pulseDaemonPacked(5, 1, 0, 15), "1300"}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto records = [&](const std::string& id, const std::string& variables) {
        std::string query = "/services/bd/records.xml?begin=30042024&end=02052024";
        for (const char* v : {"AE", "AEB", "AEE"})
            if (variables.find(v) != std::string::npos)
                query += "&var=" + id + "." + v;
        const HttpAnswer answer = pulseDaemonCall(d, "GET", query);
        EXPECT_EQ(200, answer.status) << answer.body;
        EXPECT_TRUE(daemonWellFormed(answer.body)) << answer.body;
        return answer.body;
    };
    const std::string torel = records("T2", "AE AEB AEE");
    const std::string jate = records("E1", "AE AEB");
    const std::string lg = records("G3", "AE AEB AEE");
    EXPECT_EQ(0, d.stop(pid));
    // Rows are dated at their period's start.
    const struct {
        const std::string* records;
        const char* date;
        const char* field;
        const char* value;
    } cells[] = {
        {&torel, "30042024234500", "AE", "100005.000000"},
        {&torel, "30042024234500", "AEB", "9900000.000000"},
        {&torel, "30042024234500", "AEE", "5.000000"},
        {&torel, "01052024000000", "AE", "4995.000000"},
        {&torel, "01052024001500", "AE", ""},
        {&torel, "01052024001500", "AEE", "4000.000000"},
        {&torel, "01052024003000", "AE", "10.500000"},
        {&jate, "30042024234500", "AE", ""},
        {&jate, "30042024234500", "AEB", ""},
        {&jate, "01052024000000", "AE", "100005.000000"},
        {&jate, "01052024001500", "AE", "4995.000000"},
        {&jate, "01052024003000", "AE", ""},
        {&jate, "01052024003000", "AEB", "5000.000000"},
        {&lg, "30042024234500", "AE", "0.800000"},
        {&lg, "30042024234500", "AEB", "999999.500000"},
        {&lg, "30042024234500", "AEE", "0.300000"},
        {&lg, "01052024000000", "AE", "1.000000"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.value, pulseDaemonField(*c.records, c.date, c.field)) << c.date << " " << c.field << "\n"
                                                                          << c.records->substr(0, 3000);
}

// The views of the polled meters, asked with curl (Digest): JATE and TOREL
// write no "type"; the JATE embeds "JATE-SELECTED.png" once, its input 1
// counting (C1, 32065) and input 2 a state (DI2, 572); the LG has its reset button with
// "SYSTEM-reset.png". The JATE has no maximum/minimum selection, so MAXMIN
// alone answers 404; the LG's SCADA selection is its small meter page.
TEST(DaemonPulseMeters, ViewsOfThePolledMeters) {
    DaemonFixture d;
    PulseDaemonRig rig;
    startPulseDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    d.root().write("usr/share/telvaro/resources/JATE-SELECTED.png", "selected-bytes");
    d.root().write("usr/share/telvaro/resources/SYSTEM-reset.png", "reset-bytes");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto view = [&](const char* id, const char* type) {
        return pulseDaemonCall(d, "GET",
                               std::string("/services/devices/varsViewer.xml?id=") + id + "&type=" + type +
                                   "&cxDpi=76&cyDpi=76&fontHeight=10");
    };
    HttpAnswer jate, torel, lg;
    const bool read = waitUntil(
        [&] {
            jate = view("E1", "TEXT");
            torel = view("T2", "TEXT");
            lg = view("G3", "TEXT");
            // Past the status-only form of a meter not read yet.
            return jate.body.find("IDS_00181") != std::string::npos &&
                   torel.body.find("IDS_00181") != std::string::npos &&
                   lg.body.find("IDS_03329") != std::string::npos;
        },
        120000);
    HttpAnswer lgAnalog = view("G3", "ANALOG");
    const int jateSelection =
        pulseDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=E1&type=MAXMIN&cxDpi=76&cyDpi=76")
            .status;
    const int lgSelection =
        pulseDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=G3&type=SCADA&cxDpi=76&cyDpi=76")
            .status;
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << jate.body << "\n" << torel.body << "\n" << lg.body << "\n" << d.stderrText();
    for (const HttpAnswer* a : {&jate, &torel, &lg, &lgAnalog}) {
        EXPECT_EQ(200, a->status);
        EXPECT_TRUE(daemonWellFormed(a->body)) << a->body;
    }
    EXPECT_EQ("0", xmlXpath(jate.body, "count(/varsViewer/type)"));
    EXPECT_EQ("0", xmlXpath(torel.body, "count(/varsViewer/type)"));
    EXPECT_EQ("TEXT", xmlXpath(lg.body, "string(/varsViewer/type)"));
    EXPECT_EQ("1", xmlXpath(jate.body, "count(/varsViewer/image)"));
    // This JATE counts on its inputs, so it has no tariffs: the image is
    // embedded but no column is marked.
    EXPECT_EQ("0", xmlXpath(jate.body, "count(//valueCondition)"));
    EXPECT_EQ("0", xmlXpath(jate.body, "count(//label[text/textStr='T1'])"));
    EXPECT_EQ("E1.AE",
              xmlXpath(jate.body, "string(//vertical[label/text/textId='IDS_32943']/value[1]/variable/id)"));
    EXPECT_EQ("c2VsZWN0ZWQtYnl0ZXM=", xmlXpath(jate.body, "string(/varsViewer/image/image64)"));
    const std::string inputs = "//box[text/textId='IDS_00570']/vertical/horizontal";
    EXPECT_EQ("IDS_32065 E1.C1", xmlXpath(jate.body, "concat((" + inputs + ")[1]/label//textId,' ',(" +
                                                         inputs + ")[1]/*[variable]/variable/id)"));
    EXPECT_EQ("IDS_00572 E1.DI2", xmlXpath(jate.body, "concat((" + inputs + ")[2]/label//textId,' ',(" +
                                                          inputs + ")[2]/*[variable]/variable/id)"));
    EXPECT_EQ("T2.PAE", xmlXpath(torel.body, "string(//box[text/textId='IDS_33867']//value/variable/id)"));
    for (const HttpAnswer* a : {&lg, &lgAnalog}) {
        EXPECT_EQ("G3", xmlXpath(a->body, "string(//resetMaxMin/device)"));
        EXPECT_EQ("cmVzZXQtYnl0ZXM=", xmlXpath(a->body, "string(//resetMaxMin/image/image64)"));
    }
    EXPECT_EQ("G3.DO1", xmlXpath(lg.body, "string(//box[text/textId='IDS_00571']//*[variable]/variable/id)"));
    EXPECT_EQ(404, jateSelection);
    EXPECT_EQ(200, lgSelection);
}
