// The daemon polls a BABA analyser of its application on a serial line: a
// pymodbus RTU slave holding the analyser's fixture on a socat pty pair,
// with the records read back by the independent STD reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "AnalyserDaemonRecords.h"
#include "engine/DaemonFixture.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool babaDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The application: line "COM_RS" on port 2 (/dev/ttyS1 below the root),
// with the analyser at station 1 storing every 10 seconds.
void writeBabaApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>BABA</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::vector<std::string> babaDaemonLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The STD files below the data folder.
std::vector<std::string> babaDaemonStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

// The read requests of the slave's log. Only the reads: the maxima reset
// written at a period's end may fall anywhere among them, and a read
// repeated after a late answer (a busy machine) is the same step.
std::vector<std::string> babaDaemonReads(const std::string& log) {
    std::vector<std::string> requests;
    for (const std::string& l : babaDaemonLines(log))
        if (std::regex_match(l, std::regex("fc [1-4] .*")) && (requests.empty() || requests.back() != l))
            requests.push_back(l);
    return requests;
}

std::string babaDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// Compares the points of a graph answer (stdin) with the STD file's records
// read by the independent reader: "points n" and the distinct values of the
// active power, or the first difference.
const char* const kBabaGraphCompare = R"(
import subprocess, sys, datetime, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.read())
lines = subprocess.run(["/usr/bin/python3", sys.argv[1], "dump", sys.argv[2]], capture_output=True,
                       text=True).stdout.splitlines()
codes = [c for l in lines if l.startswith("codes ") for c in l.split()[1:]]
column = codes.index("1139")
def unpack(w):  # year from 2000 (6 bits), month, day, hour, minute, second
    return datetime.datetime(2000 + (w >> 26), (w >> 22) & 15, (w >> 17) & 31, (w >> 12) & 31, (w >> 6) & 63,
                             w & 63)
rows = set((unpack(int(l.split()[3 + column])) - datetime.timedelta(seconds=10)).strftime("%d%m%Y%H%M%S")
           for l in lines if l.startswith("record "))
zones = [z.findtext("axis/subset/id") for z in root.findall("zone")]
if zones != ["Panel.VAI1", "Panel.API"]:
    print("zones %s" % zones); sys.exit(0)
api = [(v.findtext("x"), v.findtext("y")) for s in root.iter("subset") if s.findtext("id") == "Panel.API"
       for v in s.findall("value")]
for x, y in api:
    if x not in rows:
        print("API %s has no record" % x); sys.exit(0)
print("points %d %s" % (len(api), " ".join(sorted(set(y for x, y in api)))))
)";

// A graph of the panel's apparent and active power over the hour around now,
// compared with its STD file (the daemon runs mid-month: a single file).
std::string babaDaemonGraph(const DaemonFixture& d) {
    const std::vector<std::string> files = babaDaemonStdFiles(d.at("mnt/f1/Data"));
    if (files.size() != 1)
        return "no file";
    const long long now = d.clockSeconds();
    const std::string begin = compactDateOf(now - 3600), end = compactDateOf(now + 3600);
    const HttpAnswer a = curlAnswer({"--max-time", "60"}, "http://127.0.0.1:" + std::to_string(d.port()) +
                                                              "/services/logger/graph.xml?var=Panel.VAI1&var="
                                                              "Panel.API&period=FILE&begin=" +
                                                              begin + "&end=" + end);
    if (a.status != 200 || runProgram({"/usr/bin/xmllint", "--noout", "-"}, a.body).exitCode != 0)
        return "answer " + std::to_string(a.status) + " " + a.body;
    return runProgram(
               {"/usr/bin/python3", "-c", kBabaGraphCompare, TELVARO_PEERS_DIR "/std_file.py", files[0]},
               a.body)
        .output;
}

} // namespace

TEST(DaemonBaba, IdentifiesPollsItsStepsAndStoresScaledRecords) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return babaDaemonPathExists(d.at("dev/ttyS1")) && babaDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();

    const std::string log = d.at("requests.log");
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : BabaFixture().args(log))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    writeBabaApplication(d);
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();

    // Identification: serial, firmware, capability bits, demand set-up;
    // then the steps this device's capabilities visit, cycle after cycle.
    const std::vector<std::string> identification = {"fc 4 addr 10000 count 2", "fc 4 addr 1400 count 3",
                                                     "fc 1 addr 10000 count 96", "fc 4 addr 1250 count 2"};
    const std::vector<std::string> steps = {"fc 4 addr 0 count 40",   "fc 4 addr 40 count 34",
                                            "fc 4 addr 96 count 40",  "fc 4 addr 136 count 34",
                                            "fc 4 addr 192 count 40", "fc 4 addr 232 count 34",
                                            "fc 4 addr 500 count 30", "fc 4 addr 530 count 30",
                                            "fc 4 addr 560 count 30", "fc 1 addr 0 count 8"};

    // The device's maxima and minima reset that follows a stored period,
    // then the record of that period (the reader runs only once the cheap
    // check passed), and two whole cycles after the identification, so that
    // a period stored early still leaves the steps below to compare.
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            const std::string text = d.root().read("requests.log");
            if (text.find("set 5 addr 2102 values 1") == std::string::npos ||
                babaDaemonReads(text).size() < identification.size() + 2 * steps.size())
                return false;
            const std::vector<std::string> files = babaDaemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            dump = babaDaemonDump(files[0]);
            return dump.find("record ") != std::string::npos;
        },
        120000);
    // The graph service draws the records of the STD file: each point is the
    // row of a record the independent reader finds (its date less the 10 s
    // period), volt-amperes and watts in zones of their own.
    const std::string graph = babaDaemonGraph(d);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");
    // At least one point, the panel's constant 1 + 2 + 3 kW at each.
    EXPECT_TRUE(std::regex_match(graph, std::regex("points [1-9][0-9]* 6[.]000000\n"))) << graph;

    const std::vector<std::string> requests = babaDaemonReads(d.root().read("requests.log"));
    ASSERT_GE(requests.size(), identification.size() + 2 * steps.size()) << d.root().read("requests.log");
    EXPECT_TRUE(std::equal(identification.begin(), identification.end(), requests.begin()));
    for (size_t cycle = 0; cycle < 2; ++cycle)
        EXPECT_TRUE(
            std::equal(steps.begin(), steps.end(),
                       requests.begin() + static_cast<long>(identification.size() + cycle * steps.size())))
            << "cycle " << cycle << "\n"
            << d.root().read("requests.log");

    // The independent reader: the name, the header items (store period 10 s,
    // the scale factors, demand on active power) and the values scaled.
    EXPECT_NE(std::string::npos, dump.find("name DrvBABA\n")) << dump;
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n",
                             "header 2188 1\n", "header 2189 -3\n", "header 5187 12\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;
    // VI1..VI3 230.0 / 231.0 / 232.0 V in tenths.
    EXPECT_NE(std::string::npos, dump.find(" 2300 2310 2320 ")) << dump;

    // The records read back through a record set: the apparent power of
    // phase 1 (230.0 V x 5.000 A x 0.001 = 1.15 kVA, above its 1.000 kW),
    // the three-phase active power (1 + 2 + 3 kW), the current harmonics of
    // phase 1 to order 15 as one payload, and the active energy counter
    // (12.345 kWh) at the end of the period.
    enum { VAI1, API, ARMA1, AEE };
    const AnalyserLoadedRows loaded = loadDaemonAnalyserRows(d, "BABA", {L"VAI1", L"API", L"ARMA1", L"AEE"});
    ASSERT_FALSE(loaded.rows.empty());
    const AnalyserLoadedRows::Row& row = loaded.rows.back();
    double value = 0;
    ASSERT_TRUE(row.number(VAI1, value));
    EXPECT_NEAR(1.15, value, 1e-9);
    ASSERT_TRUE(row.number(API, value));
    EXPECT_NEAR(6.0, value, 1e-9);
    ASSERT_TRUE(row.number(AEE, value));
    EXPECT_NEAR(12.345, value, 1e-9);
    std::vector<int> orders;
    for (int k = 2; k <= 15; ++k)
        orders.push_back(k);
    EXPECT_EQ(orders, row.orders(ARMA1));
}
