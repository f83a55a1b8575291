// The daemon polls VEBOX regulators of its application: one pymodbus RTU
// slave serving a regulator at each of the stations 1 to 5 on a socat pty
// pair behind a "COM_RS" line. Values, set-up and records are asked of the
// services with curl (Digest).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/regulators/VeboxSlaveFixture.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The number of the value part ("<value>5.670000</value>" gives 5.67); NaN
// without one.
double veboxStateNumber(const std::string& state, const std::string& id) {
    const std::string part = daemonStateValue(state, id);
    const size_t at = part.find("<value>");
    return at == std::string::npos ? std::nan("") : std::atof(part.c_str() + at + 7);
}

// The slave's log lines of one station, without the station prefix.
std::vector<std::string> veboxStationLog(const std::string& log, int station) {
    const std::string prefix = "st " + std::to_string(station) + " ";
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l.substr(prefix.size()));
    return out;
}

size_t veboxCount(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const std::string& l : lines)
        n += l == line ? 1 : 0;
    return n;
}

struct VeboxRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// The pty pair, the slave serving each fixture at its station (station i + 1;
// the alarm outputs of stations listed in `shortStores` absent), the engine
// file and an application with one regulator "Vebox<n>" per station on a
// line with generous answer waits.
void startVeboxRig(DaemonFixture& d, const std::vector<VeboxFixture>& stations, VeboxRig& rig, int savePeriod,
                   const std::vector<int>& shortStores = {}) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    std::vector<std::string> argv = {
        "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
        d.at("requests.log"), "--log-stations"};
    std::string devices;
    for (size_t i = 0; i < stations.size(); ++i) {
        const int station = static_cast<int>(i) + 1;
        if (station > 1) {
            argv.push_back("--station");
            argv.push_back(std::to_string(station));
        }
        bool shortStore = false;
        for (int s : shortStores)
            shortStore = shortStore || s == station;
        argv.push_back("--registers");
        argv.push_back(stations[i].registerSetting(station, shortStore ? 1408 : 1440));
        devices += "<childDevice><id>V" + std::to_string(station) + "</id><driver>VEBOX</driver><name>Vebox" +
                   std::to_string(station) + "</name><stNum>" + std::to_string(station) +
                   "</stNum><savePeriod>" + std::to_string(savePeriod) + "</savePeriod></childDevice>";
    }
    rig.slave.reset(new PeerProcess(argv));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>" +
                       devices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"VEBOX\"]}");
}

// A device command (getCommand or putCommand) of the regulator at the
// station.
std::string veboxCommand(const DaemonFixture& d, const char* method, const std::string& command, int station,
                         const std::string& body, int& status) {
    const std::string uri = std::string("/services/devices/") +
                            (std::string(method) == "GET" ? "getCommand" : "putCommand") +
                            ".xml?command=" + command + "&driver=VEBOX&stnum=" + std::to_string(station) +
                            "&parentDriver=COM_RS&parentPort=2";
    std::vector<std::string> args = {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u",
                                     "admin:secret",  "-X", method,       "-o", "-",        "-w",
                                     "\n%{http_code}"};
    if (!body.empty())
        args.insert(args.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    args.push_back("http://127.0.0.1:" + std::to_string(d.port()) + uri);
    const ProgramResult r = runProgram(args, std::string(), 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return daemonLastPart(cut == std::string::npos ? std::string() : r.output.substr(0, cut));
}

std::string veboxDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

} // namespace

// Five regulators on one line, each a case of its own: the N power set with
// a capacitive cos type and counts in thousands; raw words without scale
// flags and counts in tens; scaled words; no data at register 704; a
// serial number of another model. The store ticks restart the extremes of
// the regulators that are read, and their records hold the 107 stored
// variables.
TEST(DaemonVebox, PollsFiveRegulatorsAsATableOfCases) {
    DaemonFixture d;
    std::vector<VeboxFixture> stations(5);
    stations[0].registers[690] = 0;
    stations[0].registers[601] = 2;
    stations[1].registers[645] = 0;
    stations[1].registers[646] = 0;
    stations[1].registers[647] = 0;
    stations[1].registers[1203] = 0x0100;
    stations[2].registers[646] = 0x0101;
    stations[3].registers[704] = 20000;
    stations[4].serial = 808000000000ull;
    VeboxRig rig;
    startVeboxRig(d, stations, rig, 10);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();

    // Two cycles of the regulators that are read, two restarts of the
    // first, two identifications of the other model, and a record of each
    // of the three complete ones.
    std::string log;
    const bool polled = waitUntil(
        [&] {
            log = d.root().read("requests.log");
            for (int s = 1; s <= 3; ++s)
                if (veboxCount(veboxStationLog(log, s), "fc 4 addr 1203 count 1") < 2)
                    return false;
            return veboxCount(veboxStationLog(log, 1), "set 16 addr 1012 values 1") >= 2 &&
                   veboxCount(veboxStationLog(log, 4), "fc 4 addr 704 count 5") >= 2 &&
                   veboxCount(veboxStationLog(log, 5), "fc 4 addr 1301 count 3") >= 2 &&
                   daemonStdDevices(d.at("mnt/f1/Data")).size() >= 3;
        },
        180000);
    ASSERT_TRUE(polled) << d.stderrText() << "\n" << log;

    std::vector<std::string> states(6);
    int status = 0;
    for (int s = 1; s <= 5; ++s) {
        states[s] = daemonDigestGet(d, "/services/devices/deviceState.xml?id=V" + std::to_string(s), status);
        EXPECT_EQ(200, status);
        EXPECT_TRUE(daemonWellFormed(states[s])) << states[s];
    }
    const struct {
        int station;
        const char* variable;
        double value;
    } cases[] = {
        {1, "NCPI", 5.67},    {1, "NIPI", 0},        {1, "NAPI", 12.34}, {1, "NCOSI", 0.95},
        {1, "API", 0},        {1, "CPI", 0},         {1, "IPI", 0},      {1, "VAI", 0},
        {1, "COSI", 0},       {1, "PFI", 0},         {1, "NCC1", 5000},  {1, "DO3", 4},
        {1, "DO1", 0},        {2, "API", 1234},      {2, "IPI", 567},    {2, "VAI", 1500},
        {2, "AI", 250},       {2, "NCC1", 50},       {2, "NCPI", 0},     {3, "API", 12.34},
        {3, "IPI", 5.67},     {3, "VAI", 15},        {3, "AI", 2.5},     {3, "RP_ESCALEI", 256},
        {3, "VA_ESCALEI", 1}, {3, "STATUS", 1},      {4, "STATUS", 1},   {4, "COSI", 0.95},
        {5, "STATUS", 66},    {3, "VA_ESCALEMX", 1}, {3, "VAMX", 21},
    };
    for (const auto& c : cases) {
        const std::string id = "Vebox" + std::to_string(c.station) + "." + c.variable;
        EXPECT_NEAR(c.value, veboxStateNumber(states[c.station], id), 1e-6) << id << "\n"
                                                                            << states[c.station];
    }

    // Station 4: every cycle ends at the marker of step 11, before any
    // maximum is decoded or any later register read.
    const std::vector<std::string> fourth = veboxStationLog(log, 4);
    EXPECT_EQ(0u, veboxCount(fourth, "fc 4 addr 700 count 4"));
    EXPECT_EQ(0u, veboxCount(fourth, "fc 4 addr 1203 count 1"));
    // Station 5: only identification.
    for (const std::string& l : veboxStationLog(log, 5))
        EXPECT_EQ("fc 4 addr 1301 count 3", l);
    // The store ticks' restarts: register 1012, each time before a read.
    const std::vector<std::string> first = veboxStationLog(log, 1);
    for (size_t i = 0; i + 1 < first.size(); ++i)
        if (first[i] == "set 16 addr 1012 values 1") {
            EXPECT_EQ(0u, first[i + 1].find("fc 4 addr ")) << first[i + 1];
        }

    EXPECT_EQ(0, d.stop(pid));
    // Three regulators stored (a run that meets the turn of a month stores
    // each in two month files).
    EXPECT_EQ((std::set<std::string>{"Vebox1", "Vebox2", "Vebox3"}), daemonStdDevices(d.at("mnt/f1/Data")));
    for (const std::string& f : daemonStdFiles(d.at("mnt/f1/Data"))) {
        EXPECT_EQ(std::string::npos, f.find("Vebox4")) << f;
        const std::string dump =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", f}).output;
        EXPECT_NE(std::string::npos, dump.find("name DrvVEBOX\nversion Alpha\n")) << dump;
        const size_t at = dump.find("codes ");
        ASSERT_NE(std::string::npos, at) << dump;
        std::istringstream codes(dump.substr(at + 6, dump.find('\n', at) - at - 6));
        size_t items = 0;
        for (std::string w; codes >> w;)
            ++items;
        EXPECT_EQ(108u, items) << "the date and 107 variables\n" << dump;
        EXPECT_NE(std::string::npos, dump.find("\nrecord ")) << dump;
    }
}

// The set-up document through the command service; a failure at the alarm
// outputs answers 4100; the set-up is never written (4097); a new station
// rewrites the speed index 7, which the device does not know, as 19200
// baud.
TEST(DaemonVebox, SetupDocumentAndStationThroughTheCommandServices) {
    DaemonFixture d;
    std::vector<VeboxFixture> stations(2);
    stations[0].registers[1103] = 7;
    stations[1].registers[1121] = 7;
    VeboxRig rig;
    startVeboxRig(d, stations, rig, 900, {2});
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = d.root().read("requests.log");
            return veboxCount(veboxStationLog(log, 1), "fc 4 addr 1203 count 1") >= 1 &&
                   veboxCount(veboxStationLog(log, 2), "fc 4 addr 1203 count 1") >= 1;
        },
        120000))
        << d.stderrText();

    int status = 0;
    const std::string setup = veboxCommand(d, "GET", "READ_CFG", 1, "", status);
    EXPECT_EQ(200, status) << setup;
    EXPECT_TRUE(daemonWellFormed(setup)) << setup;
    EXPECT_EQ("400V, 12 ", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("12", xmlXpath(setup, "string(/deviceCfg/information/steps)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(/deviceCfg/information/program)")) << setup;
    EXPECT_EQ("16", xmlXpath(setup, "count(/deviceCfg/alarms/alarm)")) << setup;

    const std::string failed = veboxCommand(d, "GET", "READ_CFG", 2, "", status);
    EXPECT_EQ(200, status) << failed;
    EXPECT_NE(std::string::npos, failed.find("<errorCode>4100</errorCode>")) << failed;

    const std::string written =
        veboxCommand(d, "PUT", "WRITE_CFG", 1, "<?xml version=\"1.0\"?><deviceCfg/>", status);
    EXPECT_EQ(200, status) << written;
    EXPECT_NE(std::string::npos, written.find("<errorCode>4097</errorCode>")) << written;

    const std::string moved =
        veboxCommand(d, "PUT", "CHANGE_DEVICE_STNUM", 2, "<cmd><newStnum>9</newStnum></cmd>", status);
    EXPECT_EQ(200, status) << moved;
    EXPECT_EQ(std::string::npos, moved.find("<errors>")) << moved;
    EXPECT_EQ(0, d.stop(pid));
    const std::vector<std::string> second = veboxStationLog(d.root().read("requests.log"), 2);
    EXPECT_EQ(1u, veboxCount(second, "set 16 addr 1121 values 1"));
    EXPECT_EQ(1u, veboxCount(second, "set 16 addr 1124 values 9"));
    // Nothing but the restarts was ever written to the first regulator.
    for (const std::string& l : veboxStationLog(d.root().read("requests.log"), 1))
        if (l.compare(0, 4, "set ") == 0) {
            EXPECT_EQ("set 16 addr 1012 values 1", l);
        }
}

// A month's file written with a 900 s period is read back by its own period
// while the regulator stores every 300 s; a record that fails its check is
// skipped; a range after the last record gives no rows and no error.
TEST(DaemonVebox, RecordsOfAnOlderFileByItsOwnPeriod) {
    DaemonFixture d;
    VeboxRig rig;
    startVeboxRig(d, std::vector<VeboxFixture>(1), rig, 300);
    if (HasFatalFailure())
        return;
    // Last month's file by the daemon's clock, which the regulator no
    // longer writes.
    const XCDateTime now = d.clockNow();
    const int year = now.getMonth() == 1 ? now.getYear() - 1 : now.getYear();
    const int month = now.getMonth() == 1 ? 12 : now.getMonth() - 1;
    char relative[128];
    std::snprintf(relative, sizeof relative, "mnt/f1/Data/%04d/%02d/Vebox1 %02d-%04d.std", year, month, month,
                  year);
    const std::string path = d.at(relative);
    ASSERT_EQ(0, runProgram({"/bin/mkdir", "-p", path.substr(0, path.rfind('/'))}).exitCode);
    auto stamp = [&](int hour, int minute, int second) {
        return std::to_string(static_cast<unsigned long long>(
            packTimestamp(XCDateTime(year, month, 10, hour, minute, second, 0, 0).toUnixTime(), 2000)));
    };
    const std::string json =
        "{\"name\":\"DrvVEBOX\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
        "[8512,-1],[8513,-3],[8584,1],[8585,-3],[8610,-1],[8687,-2]],"
        "\"records\":{\"codes\":[4409,1033],\"rows\":[[" +
        stamp(10, 15, 7) + ",95],[" + stamp(10, 30, 7) + ",96],[" + stamp(10, 45, 7) + ",97]]}}";
    const ProgramResult written =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, written.exitCode) << written.output << json;
    const std::string dump =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path}).output;
    std::vector<long> positions;
    std::istringstream lines(dump);
    for (std::string l; std::getline(lines, l);)
        if (l.compare(0, 7, "record ") == 0)
            positions.push_back(std::stol(l.substr(7)));
    ASSERT_EQ(3u, positions.size()) << dump;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(positions[1] + 7);
        file.put(static_cast<char>(0x55));
    }
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(60000)) << d.stderrText();

    const XCDateTime day(year, month, 10, 0, 0, 0, 0, 0);
    const XCTimeSpan oneDay(1, 0, 0, 0, 0, 0);
    int status = 0;
    const std::string records =
        daemonDigestGet(d,
                        "/services/user/records.xml?var=Vebox1.COSI&period=FILE&begin=" + veboxDay(day) +
                            "&end=" + veboxDay(day + oneDay),
                        status);
    const std::string after = daemonDigestGet(
        d,
        "/services/user/records.xml?var=Vebox1.COSI&period=FILE&begin=" + veboxDay(day + oneDay) +
            "&end=" + veboxDay(day + oneDay + oneDay),
        status);
    const int afterStatus = status;
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(daemonWellFormed(records)) << records;
    ASSERT_EQ("2", xmlXpath(records, "count(/recordGroup/record)")) << records;
    // "ddmmyyyyhhmmssmmm": the records' ends less 900 s, seconds cut to 5.
    EXPECT_EQ("100005000", xmlXpath(records, "string(/recordGroup/record[1]/dateTime)").substr(8)) << records;
    EXPECT_EQ("103005000", xmlXpath(records, "string(/recordGroup/record[2]/dateTime)").substr(8)) << records;
    EXPECT_EQ("0.970000", xmlXpath(records, "string(/recordGroup/record[2]/field[id='Vebox1.COSI']/value)"))
        << records;
    EXPECT_EQ(200, afterStatus) << after;
    EXPECT_TRUE(daemonWellFormed(after)) << after;
    EXPECT_EQ("0", xmlXpath(after, "count(/recordGroup/record)")) << after;
    EXPECT_EQ(std::string::npos, after.find("<error")) << after;
}

// The selections of a polled regulator over Digest: graphs and harmonic
// sets together get the sheets of graphs and never the harmonic sets; the
// maximum/minimum selection carries both check images, the frequency
// maximum under L1 and the analog input under III captioned 565 with -1.
TEST(DaemonVebox, SelectionsOverDigest) {
    DaemonFixture d;
    std::vector<VeboxFixture> stations(1);
    VeboxRig rig;
    startVeboxRig(d, stations, rig, 10);
    if (HasFatalFailure())
        return;
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(waitUntil(
        [&] {
            return veboxCount(veboxStationLog(d.root().read("requests.log"), 1), "fc 4 addr 1203 count 1") >=
                   1;
        },
        120000))
        << d.stderrText();
    const std::string metrics = "&cxDpi=76&cyDpi=76&fontHeight=10";
    int graphsStatus = 0, maxMinStatus = 0;
    const std::string graphs = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?id=V1&type=GSTD&type=GARM" + metrics, graphsStatus);
    const std::string maxMin =
        daemonDigestGet(d, "/services/devices/varsSelection.xml?id=V1&type=MAXMIN" + metrics, maxMinStatus);
    EXPECT_EQ(0, d.stop(pid));

    ASSERT_EQ(200, graphsStatus) << graphs;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, graphs).exitCode) << graphs;
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    EXPECT_EQ("5", xmlXpath(graphs, "count(" + sheets + ")")) << graphs;
    EXPECT_EQ("0", xmlXpath(graphs, "count(" + sheets + "[text/textId='IDS_00562'])"));
    EXPECT_EQ("1", xmlXpath(graphs, "count(//check[id='Vebox1.VI1'])")) << graphs;
    EXPECT_EQ("1", xmlXpath(graphs, "count(//check[id='Vebox1.ARM13VMX'])"));
    EXPECT_EQ("12", xmlXpath(graphs, "count(" + sheets + "[text/textId='IDS_34766']//check[id])"));

    ASSERT_EQ(200, maxMinStatus) << maxMin;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, maxMin).exitCode) << maxMin;
    EXPECT_EQ("2", xmlXpath(maxMin, "count(/varsSelection/image)"));
    EXPECT_EQ("check-image-bytes", runProgram({"/usr/bin/base64", "-d"},
                                              xmlXpath(maxMin, "string(/varsSelection/image[1]/image64)"))
                                       .output);
    EXPECT_EQ("1", xmlXpath(maxMin, "count(//multiCheck[text/textStr='L1'][check='Vebox1.HZMX'])")) << maxMin;
    EXPECT_EQ("1", xmlXpath(maxMin, "count(//multiCheck[text/textStr='III'][check='Vebox1.AIMX'])"));
    EXPECT_EQ("-1", xmlXpath(maxMin, "string(//multiCheck[text//textId='IDS_00565']//paramInteger)"));
    EXPECT_EQ("0", xmlXpath(maxMin, "count(//multiCheck[checked][check='Vebox1.VMX123'])"));
}
