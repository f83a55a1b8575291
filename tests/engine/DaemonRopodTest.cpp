// The daemon polls a ROPOD regulator of its application: a pymodbus RTU
// slave holding the regulator's fixture on a socat pty pair behind a
// "COM_RS" line. Its values, set-up, commands and records are asked of the
// services with curl (Digest) while it runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/regulators/RopodSlaveFixture.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The value part of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string ropodStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

// The regulator as the command services name it.
const char* const kRopodDevice = "&driver=ROPOD&stnum=1&parentDriver=COM_RS&parentPort=2";

// The rig: a socat pty pair at dev/ttyS1 and dev/ttyS2 below the root, the
// slave holding the fixture on ttyS2, the engine file with the HTTP user
// and an application whose line "COM_RS" on port 2 polls the regulator R1
// ("Regulator") at station 1, storing every 10 s.
struct RopodRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

void startRopodRig(DaemonFixture& d, const RopodFixture& fixture, RopodRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    rig.slave.reset(new PeerProcess(argv));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>R1</id>"
                   "<driver>ROPOD</driver><name>Regulator</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The line may hold the regulator (the command services check it).
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"ROPOD\"]}");
}

HttpAnswer ropodCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// The function-4 reads of the log's last complete cycle (from one read of
// register 0 to the next), as "first count".
std::vector<std::string> ropodLastCycle(const std::string& log) {
    std::vector<size_t> starts;
    for (size_t at = log.find("fc 4 addr 0 count 52\n"); at != std::string::npos;
         at = log.find("fc 4 addr 0 count 52\n", at + 1))
        starts.push_back(at);
    std::vector<std::string> reads;
    if (starts.size() < 3)
        return reads;
    const size_t from = starts[starts.size() - 2], to = starts.back();
    size_t at = from;
    while (at < to) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        if (line.compare(0, 5, "fc 4 ") == 0)
            reads.push_back(line.substr(10));
        at = end + 1;
    }
    return reads;
}

} // namespace

// A single-phase regulator of 6 steps: 25 reads per cycle besides the
// resets of its maxima (coil 544); its values through the devices service;
// its set-up document read, written back unchanged and its counters reset
// through the command services.
TEST(DaemonRopod, PollsSetsUpAndCommandsASinglePhaseRegulator) {
    DaemonFixture d;
    RopodFixture fixture;
    fixture.connectionType = 2;
    fixture.model = 0x200;
    fixture.registers[4384] = 4242;   // the set-up access code
    fixture.registers[4247] = 0xFFFF; // secondary tension 4294967295
    fixture.registers[4248] = 0xFFFF;
    RopodRig rig;
    startRopodRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();

    std::string state;
    std::vector<std::string> cycle;
    const bool polled = waitUntil(
        [&] {
            cycle = ropodLastCycle(d.root().read("requests.log"));
            if (cycle.empty())
                return false;
            int status = 0;
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=R1", status);
            return ropodStateValue(state, "Regulator.VI1").find("230.12") != std::string::npos;
        },
        120000);
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_EQ(25u, cycle.size());
    const std::vector<std::string> expected = {
        "0 count 52",   "52 count 68",  "124 count 44",  "1026 count 20", "1092 count 20",
        "1024 count 2", "1090 count 2", "512 count 52",  "564 count 68",  "636 count 12",
        "1156 count 2", "1222 count 2", "1158 count 20", "1224 count 20", "768 count 52",
        "820 count 68", "1536 count 1", "1541 count 2",  "4437 count 17", "4464 count 17",
        "1552 count 1", "4428 count 2", "4368 count 6",  "1568 count 1",  "1573 count 12"};
    EXPECT_EQ(expected, cycle);
    EXPECT_NE(std::string::npos, d.root().read("requests.log").find("set 5 addr 544 values 1"));
    EXPECT_TRUE(daemonWellFormed(state)) << state;
    EXPECT_NE(std::string::npos, ropodStateValue(state, "Regulator.STATUS").find(">1.000000<")) << state;
    // Outputs 1 and 3 on: their bits' weights.
    EXPECT_NE(std::string::npos, ropodStateValue(state, "Regulator.DO1").find(">1")) << state;
    EXPECT_NE(std::string::npos, ropodStateValue(state, "Regulator.DO3").find(">4")) << state;
    EXPECT_NE(std::string::npos, ropodStateValue(state, "Regulator.AII").find("-10")) << state;

    const HttpAnswer read =
        ropodCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kRopodDevice));
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    ASSERT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("01.00.00", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("18", xmlXpath(setup, "count(/deviceCfg/alarms/alarmCfg)")) << setup;
    EXPECT_EQ("4", xmlXpath(setup, "count(/deviceCfg/information/cosinus)")) << setup;
    EXPECT_EQ("220V, 6R", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("T", xmlXpath(setup, "string(/deviceCfg/information/hasPassword)")) << setup;
    EXPECT_EQ(std::string::npos, setup.find("4242")) << setup;
    EXPECT_EQ("4294967295", xmlXpath(setup, "string(/deviceCfg/information/secundaryTension)")) << setup;

    // The document written back as it was read.
    const HttpAnswer written = ropodCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kRopodDevice), setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;

    for (const char* command : {"RESET_COUNTER", "RESET_PULSES"}) {
        const HttpAnswer answer = ropodCall(
            d, "PUT", std::string("/services/devices/putCommand.xml?command=") + command + kRopodDevice,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command/>");
        EXPECT_EQ(200, answer.status) << command << answer.body;
        EXPECT_EQ(std::string::npos, daemonLastPart(answer.body).find("<errors>")) << command << answer.body;
    }
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    EXPECT_NE(std::string::npos, requests.find("set 16 addr 4389 values 0,0,0,0,0\n")) << requests;
    EXPECT_NE(std::string::npos, requests.find("set 16 addr 4428 values 0,0\n")) << requests;
    EXPECT_NE(std::string::npos, requests.find("set 5 addr 560 values 1")) << requests;
    EXPECT_NE(std::string::npos, requests.find("set 5 addr 592 values 1")) << requests;
}

// The daemon stores a record every 10 s in the month's file (under the name
// "DrvVEBOX" its files have always had), which an independent reader reads,
// and the records service reads it back in rows at their period's start:
// the energy as the period's increase (none for the first row), its
// readings at the beginning and end, and the voltage harmonic table.
TEST(DaemonRopod, StoresItsRecordsAndReadsThemBack) {
    DaemonFixture d;
    RopodFixture fixture;
    fixture.connectionType = 2;
    fixture.registers[1027] = 45; // order 3 of the phase-1 voltage, in tenths
    RopodRig rig;
    startRopodRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();

    std::string dump;
    const bool stored = waitUntil(
        [&] {
            const std::vector<std::string> files = daemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", files[0]});
            dump = r.exitCode == 0 ? r.output : "";
            size_t records = 0;
            for (size_t at = dump.find("\nrecord "); at != std::string::npos;
                 at = dump.find("\nrecord ", at + 1))
                ++records;
            return records >= 3;
        },
        180000);
    ASSERT_TRUE(stored) << dump << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvVEBOX\nversion Alpha\n")) << dump;
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2188 1\n",
                             "header 2189 -3\n", "header 21a2 -1\n", "header 21ef -2\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;

    const XCDateTime now = d.clockNow();
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    auto dayText = [](const XCDateTime& t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
        return std::string(text);
    };
    int status = 0;
    const std::string records = daemonDigestGet(
        d,
        "/services/user/records.xml?var=Regulator.AE&var=Regulator.AEB&var=Regulator.AEE&var=Regulator.ARMV1"
        "&period=FILE&begin=" +
            dayText(now - day) + "&end=" + dayText(now + day),
        status);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, status) << records;
    ASSERT_TRUE(daemonWellFormed(records)) << records;
    const int rows = std::atoi(xmlXpath(records, "count(/recordGroup/record)").c_str());
    ASSERT_GE(rows, 3) << records;
    for (int i = 1; i <= rows; ++i) {
        const std::string at = "/recordGroup/record[" + std::to_string(i) + "]";
        const std::string row = xmlXpath(records, "string(" + at + "/dateTime)");
        ASSERT_EQ(17u, row.size()) << records;
        EXPECT_EQ("0000", row.substr(13, 4)) << row;
        EXPECT_EQ("1234.567000", xmlXpath(records, "string(" + at + "/field[id='Regulator.AEE']/value)"))
            << records;
        EXPECT_EQ(i == 1 ? "" : "0.000000",
                  xmlXpath(records, "string(" + at + "/field[id='Regulator.AE']/value)"))
            << records;
        EXPECT_EQ(i == 1 ? "" : "1234.567000",
                  xmlXpath(records, "string(" + at + "/field[id='Regulator.AEB']/value)"))
            << records;
        const std::string spectrum = at + "/fieldARM[id='Regulator.ARMV1']";
        EXPECT_EQ("19", xmlXpath(records, "count(" + spectrum + "/element)")) << records;
        EXPECT_EQ("2", xmlXpath(records, "string(" + spectrum + "/element[1]/harmonic)")) << records;
        EXPECT_EQ("20", xmlXpath(records, "string(" + spectrum + "/element[19]/harmonic)")) << records;
        EXPECT_EQ("4.5", xmlXpath(records, "substring(" + spectrum + "/element[harmonic=3]/value, 1, 3)"))
            << records;
    }
}

// The selections of a polled regulator of 6 steps over Digest: the switch
// counters NCC1 to NCC6 only; the harmonic sets for harmonic-set requests;
// the maximum/minimum selection with both check images and no harmonic
// minimum in the minimum column's header checks.
TEST(DaemonRopod, SelectionsFollowTheStepCountOverDigest) {
    DaemonFixture d;
    RopodFixture fixture;
    fixture.connectionType = 2;
    fixture.model = 0x200;
    RopodRig rig;
    startRopodRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(waitUntil([&] { return !ropodLastCycle(d.root().read("requests.log")).empty(); }, 120000))
        << d.stderrText();
    const std::string metrics = "&cxDpi=76&cyDpi=76&fontHeight=10";
    int graphsStatus = 0, setsStatus = 0, maxMinStatus = 0;
    const std::string graphs =
        daemonDigestGet(d, "/services/devices/varsSelection.xml?id=R1&type=GSTD" + metrics, graphsStatus);
    const std::string sets =
        daemonDigestGet(d, "/services/devices/varsSelection.xml?id=R1&type=GARM" + metrics, setsStatus);
    const std::string maxMin =
        daemonDigestGet(d, "/services/devices/varsSelection.xml?id=R1&type=MAXMIN" + metrics, maxMinStatus);
    EXPECT_EQ(0, d.stop(pid));

    ASSERT_EQ(200, graphsStatus) << graphs;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, graphs).exitCode) << graphs;
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    const std::string steps = sheets + "[text/textId='IDS_34766']";
    EXPECT_EQ("6", xmlXpath(graphs, "count(" + steps + "//check[id])")) << graphs;
    EXPECT_EQ("Regulator.NCC6", xmlXpath(graphs, "string((" + steps + "//check[id])[6]/id)"));
    EXPECT_EQ("0", xmlXpath(graphs, "count(" + sheets + "[text/textId='IDS_00562'])"));

    ASSERT_EQ(200, setsStatus) << sets;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, sets).exitCode) << sets;
    EXPECT_EQ("1", xmlXpath(sets, "count(" + sheets + "[text/textId='IDS_00562'])")) << sets;

    ASSERT_EQ(200, maxMinStatus) << maxMin;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, maxMin).exitCode) << maxMin;
    EXPECT_EQ("2", xmlXpath(maxMin, "count(/varsSelection/image)"));
    EXPECT_EQ("uncheck-image-bytes", runProgram({"/usr/bin/base64", "-d"},
                                                xmlXpath(maxMin, "string(/varsSelection/image[2]/image64)"))
                                         .output);
    const std::string minima = "/varsSelection/horizontal/vertical[3]/box";
    EXPECT_EQ("0", xmlXpath(maxMin, "count(" + minima + "//multiCheck[text]/check[contains(., '.ARM')])"))
        << maxMin;
    EXPECT_NE("0",
              xmlXpath(maxMin, "count(//multiCheck[text]/check[contains(., '.ARM')][contains(., 'MX')])"));
}
