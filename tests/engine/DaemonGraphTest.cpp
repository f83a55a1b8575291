// The graph document of services/logger/graph.xml in the running daemon: the
// demo's Generic Modbus meter polled from the simulated meter and its month
// file read back by the independent reader; a year of 10-minute records
// written by that reader's writer, asked over Digest with curl, inflated
// with python's zlib and checked with xmllint.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

std::string graphReplace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "not in the demo application: " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// The demo's application: its meter on the port, stored every savePeriod
// seconds, its energy counter summed (DIFFERENTIAL), authentication on (as
// the demo has it), and with quirky a second meter whose id holds the five
// XML characters.
std::string graphApplication(int port, int savePeriod, bool quirky) {
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg";
    std::string a = runProgram({"/bin/cat", demo}).output;
    a = graphReplace(a, "<socket>15020</socket>", "<socket>" + std::to_string(port) + "</socket>");
    a = graphReplace(a, "<savePeriod>10</savePeriod>",
                     "<savePeriod>" + std::to_string(savePeriod) + "</savePeriod>");
    a = graphReplace(a, "<sampleMode>LAST</sampleMode>", "<sampleMode>DIFFERENTIAL</sampleMode>");
    if (a.find("<authentication>T</authentication>") == std::string::npos)
        ADD_FAILURE() << "the demo application has no authentication on";
    if (!quirky)
        return a;
    a = graphReplace(a, "</childDevice>",
                     "</childDevice><childDevice><id>Q&amp;&lt;&quot;&apos;&gt;</id><driver>GMODBUS</driver>"
                     "<name>Quirky</name><stNum>2</stNum><savePeriod>600</savePeriod><variables><variable>"
                     "<id>VL1</id><name>Voltage L1</name><type>NUMERIC</type><registers>1</registers>"
                     "<initAddress>0</initAddress><functionCode>3</functionCode><units>#V</units>"
                     "<precision>1</precision><save>T</save><varCode>1</varCode></variable></variables>"
                     "</childDevice>");
    return a;
}

// Before the application: the security files write an application of their
// own. "ana" may see the meter and the quirky one.
void graphSecurity(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"DemoMeter", "Q&amp;&lt;&quot;&apos;&gt;"});
}

struct GraphAnswer {
    int status = 0;
    std::string headers;
    std::string body; // inflated when it came deflated
};

// GET services/logger/graph.xml?query as "ana" over Digest; deflated when
// asked, inflated by python's zlib.
GraphAnswer graphGet(const DaemonFixture& d, const std::string& query, bool deflate) {
    const std::string headers = d.at("graph-head.txt");
    const std::string body = d.at("graph-body.bin");
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "120", "--digest", "-u",
                                     "ana:pw",        "-D", headers,      "-o",  body,       "-w",
                                     "%{http_code}"};
    if (deflate) {
        argv.push_back("-H");
        argv.push_back("Accept-Encoding: deflate");
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/logger/graph.xml?" + query);
    GraphAnswer out;
    const ProgramResult r = runProgram(argv, "", 150000);
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.headers = d.root().read("graph-head.txt");
    if (deflate && out.headers.find("Content-Encoding: deflate") != std::string::npos)
        out.body = runProgram({"/usr/bin/python3", "-c",
                               "import sys, zlib; sys.stdout.write(zlib.decompress(open(sys.argv[1], 'rb')"
                               ".read()).decode('utf-8'))",
                               body})
                       .output;
    else
        out.body = d.root().read("graph-body.bin");
    return out;
}

bool graphWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 60000).exitCode == 0;
}

std::string graphXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

// Compares the points of the answer (in a file) with the meter's month files
// as the independent reader dumps them (a file): a record dated t is the row of t minus
// the 10 s period; VL1 is shown with three decimals; EA's bars are the
// counter's rises over a row (its record's value less the one before).
// Prints "points n" or the first difference.
const char* const kGraphCompare = R"(
import sys, datetime, xml.etree.ElementTree as ET
from decimal import Decimal, ROUND_HALF_UP
root = ET.parse(sys.argv[1]).getroot()
dump = open(sys.argv[2], encoding="utf-8").read()
records = {}
for line in dump.splitlines():
    if line.startswith("record "):
        parts = line.split()
        records[float(parts[3])] = dict((int(k), float(v)) for k, v in (p.split("=") for p in parts[4:]))
def stamp(t):
    return datetime.datetime.fromtimestamp(t, datetime.timezone.utc).strftime("%d%m%Y%H%M%S")
def shown(v):
    return "%f" % float(Decimal(repr(v)).quantize(Decimal("0.001"), rounding=ROUND_HALF_UP))
rows = dict((stamp(t - 10), t) for t in records)
def points(name):
    s = [s for s in root.iter("subset") if s.findtext("id") == name][0]
    return [(v.findtext("x"), v.findtext("y")) for v in s.findall("value")]
vl1 = points("DemoMeter.VL1")
for x, y in vl1:
    if x not in rows or shown(records[rows[x]][1]) != y:
        print("VL1 %s %s not in the file" % (x, y)); sys.exit(0)
for x, y in points("DemoMeter.EA"):
    t = rows.get(x)
    if t is None or t - 10 not in records:
        print("EA %s %s has no record" % (x, y)); sys.exit(0)
    if shown(records[t][8] - records[t - 10][8]) != y:
        print("EA %s %s differs" % (x, y)); sys.exit(0)
print("points %d" % len(vl1))
)";

} // namespace

TEST(DaemonGraph, LiveMeterRecordsAsAStandardGraph) {
    DaemonFixture d;
    PeerProcess meter({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py"});
    const std::string line = meter.readLine(60000);
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << meter.errorOutput();
    graphSecurity(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", graphApplication(std::stoi(line.substr(5)), 10, false));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Three stored records, around the daemon's own clock.
    const long long now = d.clockSeconds();
    ASSERT_TRUE(waitForStoredRecords(d.root().path(), "Meter", 3, 120000)) << d.stderrText();

    // The day around them, as the file stores it: deflated on request.
    const std::string begin = compactDateOf(now - 3600), end = compactDateOf(now + 3600);
    const GraphAnswer answer =
        graphGet(d,
                 "var=DemoMeter.VL1&var=DemoMeter.EA&var=DemoMeter.IL1&begin=" + begin + "&end=" + end +
                     "&period=FILE",
                 true);
    ASSERT_EQ(200, answer.status) << answer.headers;
    EXPECT_NE(std::string::npos, answer.headers.find("Content-Encoding: deflate")) << answer.headers;
    ASSERT_TRUE(graphWellFormed(answer.body)) << answer.body.substr(0, 2000);
    const std::string& xml = answer.body;
    EXPECT_EQ("GSTD", graphXpath(xml, "string(/graph/type)"));
    EXPECT_EQ("ALL", graphXpath(xml, "string(/graph/info)"));
    // Volts, watt-hours and amperes: a zone each.
    EXPECT_EQ("3", graphXpath(xml, "count(/graph/zone)"));
    EXPECT_EQ("DemoMeter.IL1", graphXpath(xml, "string(/graph/zone[3]/axis/subset/id)"));
    EXPECT_EQ("BAR", graphXpath(xml, "string(//subset[id='DemoMeter.EA']/graphInfo/type)"));
    EXPECT_EQ("SUM", graphXpath(xml, "string(//subset[id='DemoMeter.EA']/legend/type)"));
    EXPECT_EQ("LINE", graphXpath(xml, "string(//subset[id='DemoMeter.VL1']/graphInfo/type)"));
    EXPECT_EQ("10", graphXpath(xml, "string(//subset[id='DemoMeter.VL1']/period)"));

    // The points are the file's records.
    d.root().write("graph.xml", xml);
    d.root().write("meter-records.txt", storedRecordsDump(d.root().path(), "Meter"));
    const ProgramResult compared =
        runProgram({"/usr/bin/python3", "-c", kGraphCompare, d.at("graph.xml"), d.at("meter-records.txt")});
    EXPECT_EQ(0u, compared.output.rfind("points ", 0)) << compared.output;
    EXPECT_GE(std::atoi(compared.output.c_str() + 7), 3) << compared.output;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// A year of 10-minute records of the demo meter (2025, UTC), one file a
// month by the records' dates, written by the independent writer: record k
// (dated k times 600 s after the year's start) holds VL1 200 + (k mod 500)
// / 10, IL1 5 and the counter EA 1000 + 5 k.
const char* const kGraphYear = R"(
import calendar, json, subprocess, sys, os
start = calendar.timegm((2025, 1, 1, 0, 0, 0))
months = {}
for k in range(1, 365 * 144 + 1):
    t = start + 600 * k
    y, m = [int(x) for x in __import__("time").strftime("%Y %m", __import__("time").gmtime(t)).split()]
    months.setdefault((y, m), []).append([float(t), [[1, 200 + (k % 500) / 10.0], [4, 5.0], [8, 1000.0 + 5 * k]]])
for (y, m), records in months.items():
    folder = os.path.join(sys.argv[1], "%04d" % y, "%02d" % m)
    os.makedirs(folder, exist_ok=True)
    spec = {"format": "1.0", "period": 600, "name": "Meter", "records": records}
    subprocess.run(["/usr/bin/python3", sys.argv[2], "write", os.path.join(folder, "Meter %02d-%04d.std" % (m, y))],
                   input=json.dumps(spec), text=True, check=True)
print("ok")
)";

// Seconds since the epoch of a compact date "DDMMYYYYhhmmss" taken as UTC.
long long graphSeconds(const std::string& text) {
    if (text.size() < 14)
        return -1;
    std::tm t = {};
    t.tm_mday = std::stoi(text.substr(0, 2));
    t.tm_mon = std::stoi(text.substr(2, 2)) - 1;
    t.tm_year = std::stoi(text.substr(4, 4)) - 1900;
    t.tm_hour = std::stoi(text.substr(8, 2));
    t.tm_min = std::stoi(text.substr(10, 2));
    t.tm_sec = std::stoi(text.substr(12, 2));
    return static_cast<long long>(timegm(&t));
}

} // namespace

TEST(DaemonGraph, AYearOfRecordsAggregatedGoneBackAndRefused) {
    DaemonFixture d;
    // No meter behind the line: the records come from the files.
    graphSecurity(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", graphApplication(DaemonFixture::freePort(), 600, true));
    const ProgramResult written = runProgram({"/usr/bin/python3", "-c", kGraphYear, d.at("mnt/f1/Data"),
                                              std::string(TELVARO_PEERS_DIR) + "/virtual_file.py"},
                                             "", 120000);
    ASSERT_EQ("ok\n", written.output);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string year = "begin=01012025&end=01012026";

    // Every record of the year, streamed in chunks as it is written.
    {
        const GraphAnswer a = graphGet(d, "var=DemoMeter.VL1&var=DemoMeter.EA&period=FILE&" + year, false);
        ASSERT_EQ(200, a.status) << a.headers;
        EXPECT_NE(std::string::npos, a.headers.find("Transfer-Encoding: chunked")) << a.headers;
        ASSERT_TRUE(graphWellFormed(a.body)) << a.body.substr(0, 2000);
        EXPECT_EQ("52560", graphXpath(a.body, "count(//subset[id='DemoMeter.VL1']/value)"));
        EXPECT_EQ("01012025000000", graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/value[1]/x)"));
        EXPECT_EQ("200.100000", graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/value[1]/y)"));
        EXPECT_EQ("31122025235000",
                  graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/value[last()]/x)"));
        // 52560 mod 500 = 60
        EXPECT_EQ("206.000000", graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/value[last()]/y)"));
        EXPECT_EQ("600", graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/period)"));
        EXPECT_EQ("BAR", graphXpath(a.body, "string(//subset[id='DemoMeter.EA']/graphInfo/type)"));
        EXPECT_EQ("5.000000", graphXpath(a.body, "string(//subset[id='DemoMeter.EA']/value[100]/y)"));
        EXPECT_EQ("01012025000000", graphXpath(a.body, "string(//xInfo/min)"));
    }
    // AUTO over a year: one point a day, its sum for the counter; the x
    // range moved back by half a day.
    {
        const GraphAnswer a = graphGet(d, "var=DemoMeter.VL1&var=DemoMeter.EA&period=AUTO&" + year, true);
        ASSERT_EQ(200, a.status);
        ASSERT_TRUE(graphWellFormed(a.body)) << a.body.substr(0, 2000);
        EXPECT_EQ("365", graphXpath(a.body, "count(//subset[id='DemoMeter.VL1']/value)"));
        EXPECT_EQ("86400", graphXpath(a.body, "string(//subset[id='DemoMeter.VL1']/period)"));
        EXPECT_EQ("720.000000", graphXpath(a.body, "string(//subset[id='DemoMeter.EA']/value[2]/y)"));
        EXPECT_EQ("31122024120000", graphXpath(a.body, "string(//zone[1]/axis/xInfo/min)"));
    }
    // A variable and itself one day back: each its own window, the earlier
    // one keeping its own times; values only, no presentation.
    {
        const GraphAnswer a =
            graphGet(d,
                     "var=DemoMeter.VL1&var=GOBACK@1:DemoMeter.VL1&begin=10062025&end=11062025&groupBy=DAY"
                     "&period=FILE&info=VALUES",
                     true);
        ASSERT_EQ(200, a.status);
        ASSERT_TRUE(graphWellFormed(a.body)) << a.body.substr(0, 2000);
        const std::string now = "//subset[id='DemoMeter.VL1']/value";
        const std::string back = "//subset[id='GOBACK@1:DemoMeter.VL1']/value";
        EXPECT_EQ("144", graphXpath(a.body, "count(" + now + ")"));
        EXPECT_EQ("144", graphXpath(a.body, "count(" + back + ")"));
        EXPECT_EQ("10062025000000", graphXpath(a.body, "string(" + now + "[1]/x)"));
        EXPECT_EQ("09062025000000", graphXpath(a.body, "string(" + back + "[1]/x)"));
        EXPECT_EQ("09062025235000", graphXpath(a.body, "string(" + back + "[last()]/x)"));
        // Day 160 of the year (k = 159 * 144 + 1 = 22897, mod 500 = 397).
        EXPECT_EQ("239.700000", graphXpath(a.body, "string(" + back + "[1]/y)"));
        EXPECT_EQ("VALUES", graphXpath(a.body, "string(/graph/info)"));
        EXPECT_EQ("0", graphXpath(a.body, "count(/graph/graphInfo | /graph/font | //axis//graphInfo)"));
        EXPECT_EQ("0", graphXpath(a.body, "count(//legend)"));
    }
    // Names with the XML characters come escaped; a variable nobody knows
    // is left out.
    {
        const GraphAnswer a = graphGet(
            d, "var=DemoMeter.VL1&var=Q%26%3C%22%27%3E.VL1&var=Nobody.VL1&period=FILE&" + year, false);
        ASSERT_EQ(200, a.status);
        ASSERT_TRUE(graphWellFormed(a.body)) << a.body.substr(0, 2000);
        EXPECT_EQ("2", graphXpath(a.body, "count(//subset)"));
        EXPECT_EQ("Q&<\"'>.VL1", graphXpath(a.body, "string((//subset)[2]/id)"));
        EXPECT_NE(std::string::npos, a.body.find("<id>Q&amp;&lt;&quot;&apos;&gt;.VL1</id>"));
    }
    // Only unknown variables: 404 saying so.
    {
        const GraphAnswer a = graphGet(d, "var=Nobody.VL1&var=DemoMeter.NONE&" + year, false);
        EXPECT_EQ(404, a.status);
        EXPECT_EQ("No variable of the request (var) has records a graph can show\n", a.body);
    }
    // Without dates: the default window of the group, a day around now.
    {
        // The window holds the moment of the answer, which lies between
        // the daemon clock's readings before and after it (a day may turn
        // between; the daemon's clock is behind the fixture's by the
        // moment of its start-up at which it read its start).
        const long long before = d.clockSeconds() - 2;
        const GraphAnswer a = graphGet(d, "var=DemoMeter.VL1&groupBy=DAY&period=FILE", false);
        const long long after = d.clockSeconds() + 1;
        ASSERT_EQ(200, a.status);
        const long long min = graphSeconds(graphXpath(a.body, "string(//xInfo/min)"));
        const long long max = graphSeconds(graphXpath(a.body, "string(//xInfo/max)"));
        EXPECT_EQ(86400, max - min) << a.body.substr(0, 2000);
        EXPECT_LE(min, after);
        EXPECT_GE(max, before);
    }
    // Dates that do not parse are a bad request naming the form.
    {
        const GraphAnswer a =
            graphGet(d, "var=DemoMeter.VL1&begin=never&end=x&groupBy=DAY&period=FILE", false);
        EXPECT_EQ(400, a.status);
        EXPECT_EQ("begin 'never' is not a date of the form DDMMYYYY[hhmmss]\n", a.body);
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
