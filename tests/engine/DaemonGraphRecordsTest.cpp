// Graphs of one record in the running daemon: a BABA analyser (a pymodbus
// RTU slave on a socat pty pair) stores its current harmonics every 10 s;
// the graph service shows the record nearest to the asked time, with the
// records around it on the record buttons, checked against the record times
// the independent STD reader finds, and xmllint.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"
#include "foundation/time/PackedTimestamp.h"

namespace {

// The row times (a record's date less its 10 s period) of the STD file, as
// the independent reader finds them, one a line ("ddmmyyyyhhmmss").
const char* const kGraphRecordsRowTimes = R"(
import subprocess, sys, datetime
lines = subprocess.run(["/usr/bin/python3", sys.argv[1], "dump", sys.argv[2]], capture_output=True,
                       text=True).stdout.splitlines()
codes = [c for l in lines if l.startswith("codes ") for c in l.split()[1:]]
column = codes.index("1139")
def unpack(w):  # year from 2000 (6 bits), month, day, hour, minute, second
    return datetime.datetime(2000 + (w >> 26), (w >> 22) & 15, (w >> 17) & 31, (w >> 12) & 31, (w >> 6) & 63,
                             w & 63)
for l in lines:
    if l.startswith("record "):
        print((unpack(int(l.split()[3 + column])) - datetime.timedelta(seconds=10)).strftime("%d%m%Y%H%M%S"))
)";

std::vector<std::string> graphRecordsRowTimes(const std::string& file) {
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c", kGraphRecordsRowTimes, TELVARO_PEERS_DIR "/std_file.py", file});
    std::vector<std::string> out;
    std::istringstream in(r.output);
    for (std::string l; std::getline(in, l);)
        if (l.size() == 14)
            out.push_back(l);
    return out;
}

std::string graphRecordsButton(const std::string& xml, int button, const std::string& what) {
    return xmlXpath(xml, "string(/graph/toolbar/button[" + std::to_string(button) + "]/" + what + ")");
}

} // namespace

TEST(DaemonGraphRecords, HarmonicsShowTheNearestStoredRecordWithItsNeighbours) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : BabaFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices><childDevice><id>D1</id>"
                   "<driver>BABA</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // Three stored records, in every month file the daemon wrote (a run
    // may meet the turn of a month), in date order.
    std::vector<std::string> rows;
    const bool stored = waitUntil(
        [&] {
            rows.clear();
            for (const std::string& file : daemonStdFiles(d.at("mnt/f1/Data")))
                for (const std::string& row : graphRecordsRowTimes(file))
                    rows.push_back(row);
            std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
                return compactDateSeconds(a) < compactDateSeconds(b);
            });
            return rows.size() >= 3;
        },
        180000);
    ASSERT_TRUE(stored) << d.stderrText();
    const std::time_t t0 = compactDateSeconds(rows[0]), t1 = compactDateSeconds(rows[1]),
                      t2 = compactDateSeconds(rows[2]);
    ASSERT_LT(t0, t1);
    ASSERT_LT(t1, t2);

    // Between the second and the third record, nearer the second.
    const std::time_t target = t1 + (t2 - t1) / 2 - 1;
    int status = 0;
    const std::string xml =
        daemonDigestGet(d,
                        "/services/logger/graph.xml?var=Panel.ARMA1&begin=" + compactDateOf(target) +
                            "&end=" + compactDateOf(target + 1),
                        status);
    ASSERT_EQ(200, status) << xml;
    ASSERT_TRUE(daemonWellFormed(xml)) << xml.substr(0, 2000);
    EXPECT_EQ("GARM", xmlXpath(xml, "string(/graph/type)"));
    EXPECT_EQ(rows[1], xmlXpath(xml, "string(/graph/title/subtitle/text/textDate/date)"));
    // Record back: the record before, up to the shown one; record next: the
    // one after; go to: the shown record.
    EXPECT_EQ("T " + rows[0] + " " + rows[1], graphRecordsButton(xml, 1, "enabled") + " " +
                                                  graphRecordsButton(xml, 1, "params/begin") + " " +
                                                  graphRecordsButton(xml, 1, "params/end"));
    EXPECT_EQ("T " + rows[2],
              graphRecordsButton(xml, 2, "enabled") + " " + graphRecordsButton(xml, 2, "params/begin"));
    EXPECT_EQ("BGOTO " + rows[1] + " Panel.ARMA1", graphRecordsButton(xml, 3, "type") + " " +
                                                       graphRecordsButton(xml, 3, "params/begin") + " " +
                                                       graphRecordsButton(xml, 3, "params/var"));
    // One bar per stored order, 2 to 15, and the axis lists the same orders.
    EXPECT_EQ("1", xmlXpath(xml, "count(//subset)"));
    EXPECT_EQ("14 2 15 BAR", xmlXpath(xml, "concat(count(//subset/value), ' ', //subset/value[1]/x, ' ', "
                                           "//subset/value[last()]/x, ' ', //subset/graphInfo/type)"));
    EXPECT_EQ("14 2 15", xmlXpath(xml, "concat(count(//axis/xInfo/value), ' ', //axis/xInfo/value[1]/x, ' ', "
                                       "//axis/xInfo/value[last()]/x)"));

    // Long before any record: nothing to show, both record buttons off, go
    // to keeps the asked time.
    const std::time_t early = t0 - 3 * 366 * 86400;
    const std::string none =
        daemonDigestGet(d,
                        "/services/logger/graph.xml?var=Panel.ARMA1&begin=" + compactDateOf(early) +
                            "&end=" + compactDateOf(early + 1),
                        status);
    ASSERT_EQ(200, status) << none;
    ASSERT_TRUE(daemonWellFormed(none)) << none.substr(0, 2000);
    EXPECT_EQ("F F " + compactDateOf(early) + " 0 0",
              graphRecordsButton(none, 1, "enabled") + " " + graphRecordsButton(none, 2, "enabled") + " " +
                  graphRecordsButton(none, 3, "params/begin") + " " +
                  xmlXpath(none, "concat(count(/graph/title), ' ', count(//subset/value))"));

    // A standard graph of this week: no next window yet.
    const std::string week =
        daemonDigestGet(d, "/services/logger/graph.xml?var=Panel.VI1&groupBy=WEEK", status);
    ASSERT_EQ(200, status) << week;
    ASSERT_TRUE(daemonWellFormed(week)) << week.substr(0, 2000);
    EXPECT_EQ("GSTD T F BGOTO",
              xmlXpath(week, "concat(/graph/type, ' ', /graph/toolbar/button[1]/enabled, ' ', "
                             "/graph/toolbar/button[2]/enabled, ' ', /graph/toolbar/button[3]/type)"));
    EXPECT_EQ("5", xmlXpath(week, "count(/graph/toolbar/button)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// A month file of the GEPED analyser "Rumin" below the daemon's data folder,
// as its downloads leave them, written by the independent writer: the
// header items after the name and the 600 s period, the record codes after
// the date, one row per record.
void graphRecordsGepedMonth(const DaemonFixture& d, const char* extension, const std::string& moreHeader,
                            const std::vector<unsigned>& codes, const std::vector<std::string>& rows,
                            const std::string& extras = "") {
    std::string json = "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":[[20780,2000],[310,600]" +
                       moreHeader + "],\"records\":{\"codes\":[4409";
    for (unsigned code : codes)
        json += "," + std::to_string(code);
    json += "],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? ",[" : "[") + rows[i] + "]";
    json += "]" + (extras.empty() ? "" : ",\"extras\":" + extras) + "}}";
    const std::string path = d.at(std::string("mnt/f1/Data/2026/06/Rumin 06-2026.") + extension);
    runProgram({"/bin/mkdir", "-p", d.at("mnt/f1/Data/2026/06")});
    const ProgramResult w =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
}

std::string graphRecordsPacked(int hour, int minute, int second) {
    return std::to_string(static_cast<unsigned long>(packTimestamp(
                              XCDateTime(2026, 6, 1, hour, minute, 0, 0, 0).toUnixTime(), 2000)) +
                          second);
}

} // namespace

TEST(DaemonGraphRecords, GepedWaveformsAndQualityEventsFromItsMonthFiles) {
    // No analyser behind the line: the records come from the files.
    DaemonFixture d;
    // A waveform of 128 samples (-64 to 63) of the first voltage at 10:10,
    // the row of 10:00; three events of phase 1 (nominal 1) of 40, 10 and 10
    // ms (half cycles over a frequency of 50 Hz) at 64, 49 and 36 % of the
    // nominal squared.
    std::string samples;
    for (int i = 0; i < 128; ++i)
        samples += (i ? "," : "") + std::to_string(i - 64);
    graphRecordsGepedMonth(d, "std", "", {0xE800}, {graphRecordsPacked(10, 10, 0) + ",[" + samples + "]"});
    const unsigned dbl = 0x7000;
    // The first event carries its voltage from its start on, a half cycle
    // (10 ms) apart: one block (mode 1) of three samples in an extra value
    // of 10 bytes (code 896; header 489, the voltage kind).
    graphRecordsGepedMonth(
        d, "evq", ",[29035,1],[20969,1]", {dbl | 342, dbl | 346, dbl | 343, dbl | 344, 0x5380},
        {graphRecordsPacked(10, 0, 0) + ",1,0.64,500,4,10", graphRecordsPacked(10, 0, 5) + ",1,0.49,500,1,0",
         graphRecordsPacked(10, 0, 10) + ",1,0.36,500,1,0"},
        "[[16387,2301,2302,2303],null,null]");
    daemonWriteEngineWithUser(d);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id><driver>RUMIN</driver>"
        "<name>Rumin</name><stNum>1</stNum><savePeriod>600</savePeriod></childDevice></childDevices>"
        "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The waveform: its record found near 10:04, one point per sample at
    // its offset, the largest step between the rounded offsets as period,
    // the values as stored.
    int status = 0;
    const std::string wave = daemonDigestGet(
        d, "/services/logger/graph.xml?var=Rumin.FOV1&begin=01062026100400&end=01062026100401", status);
    ASSERT_EQ(200, status) << wave << d.stderrText();
    ASSERT_TRUE(daemonWellFormed(wave)) << wave.substr(0, 2000);
    EXPECT_EQ("GFO 01062026100000",
              xmlXpath(wave, "concat(/graph/type, ' ', /graph/title/subtitle/text/textDate/date)"));
    EXPECT_EQ("128 0.157000", xmlXpath(wave, "concat(count(//subset/value), ' ', //subset/period)"));
    EXPECT_EQ("0.000000 -64.000000 0.156000 0.313000 19.844000 63.000000",
              xmlXpath(wave,
                       "concat(//subset/value[1]/x, ' ', //subset/value[1]/y, ' ', //subset/value[2]/x, ' ', "
                       "//subset/value[3]/x, ' ', //subset/value[128]/x, ' ', //subset/value[128]/y)"));
    EXPECT_EQ("128 ms", xmlXpath(wave, "concat(count(//axis/xInfo/value), ' ', //axis/xInfo/title)"));
    EXPECT_EQ(
        "F F",
        xmlXpath(wave, "concat(/graph/toolbar/button[1]/enabled, ' ', /graph/toolbar/button[2]/enabled)"));

    // The events of the day: by duration, then value.
    const std::string events = daemonDigestGet(
        d, "/services/logger/graph.xml?var=Rumin.DEVQ1&begin=01062026000000&end=02062026000000", status);
    ASSERT_EQ(200, status) << events;
    ASSERT_TRUE(daemonWellFormed(events)) << events.substr(0, 2000);
    std::string points = xmlXpath(events, "string(/graph/type)");
    for (int i = 1; i <= 3; ++i)
        points += xmlXpath(events, "concat(' (', //subset/value[" + std::to_string(i) +
                                       "]/x, ',', number(//subset/value[" + std::to_string(i) + "]/y), ')')");
    EXPECT_EQ("GDEVQ (10,60) (10,70) (40,80)", points) << events.substr(0, 3000);
    EXPECT_EQ("4", xmlXpath(events, "count(/graph/toolbar/button)"));

    // The first event's voltage, shown by the millisecond: its column's
    // colour, a start and an end marker at 95 and 93.
    const std::string voltage = daemonDigestGet(
        d, "/services/logger/graph.xml?var=Rumin.VEVQ1&begin=01062026100001&end=01062026100002", status);
    ASSERT_EQ(200, status) << voltage;
    ASSERT_TRUE(daemonWellFormed(voltage)) << voltage.substr(0, 2000);
    EXPECT_EQ("GVEVQ 01062026100000 0000FF 3 01062026100000020",
              xmlXpath(voltage,
                       "concat(/graph/type, ' ', /graph/title/subtitle/text/textDate/date, ' ', "
                       "//subset/graphInfo/color, ' ', count(//subset/value), ' ', //subset/value[3]/x)"))
        << voltage.substr(0, 3000);
    EXPECT_EQ("01062026100000 95 0000FF 01062026100000040 93",
              xmlXpath(voltage,
                       "concat(//axis/annotation[1]/xLimit, ' ', //axis/annotation[1]/annotationText/y, ' ', "
                       "//axis/annotation[1]/graphInfo/color, ' ', //axis/annotation[2]/xLimit, ' ', "
                       "//axis/annotation[2]/annotationText/y)"));
    // The next event is the record after it.
    EXPECT_EQ("F T 01062026100005",
              xmlXpath(voltage,
                       "concat(/graph/toolbar/button[1]/enabled, ' ', /graph/toolbar/button[2]/enabled, ' ', "
                       "/graph/toolbar/button[2]/params/begin)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The packed stamp of a time of June 2026 in the analyser's month files.
std::string graphRecordsPackedJune(long long second) {
    return std::to_string(static_cast<unsigned long>(
        packTimestamp(XCDateTime(2026, 6, 1, 0, 0, 0, 0, 0).toUnixTime() + second, 2000)));
}

} // namespace

// The quality events of the analyser are read whole by the forms that count
// them (the duration table, the interval graph) as its own event log is by
// its table: a viewer's June of an event
// every 9 s (280,000 rows of its three phases, 840,000 values; as many
// logged events) is refused in
// words, as any answer read whole past what it may hold, with the daemon's
// resident memory raised by no more than that budget, while a day of them
// is answered.
TEST(DaemonGraphRecords, AViewersMonthOfQualityEventsReadWholeIsRefusedInWords) {
    DaemonFixture d;
    const unsigned dbl = 0x7000;
    const int kEvents = 280000;
    std::vector<std::string> rows;
    rows.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i)
        rows.push_back(graphRecordsPackedJune(9LL * i) + ",1,0.49,500,1");
    graphRecordsGepedMonth(d, "evq", ",[29035,1],[20969,1]", {dbl | 342, dbl | 346, dbl | 343, dbl | 344},
                           rows);
    // Its own event log as often: code 9 every 9 s.
    std::string log;
    const time_t june = static_cast<time_t>(XCDateTime(2026, 6, 1, 0, 0, 0, 0, 0).toUnixTime());
    for (int i = 0; i < kEvents; ++i) {
        const time_t at = june + 9 * static_cast<time_t>(i);
        struct tm parts;
        gmtime_r(&at, &parts);
        char text[40];
        std::strftime(text, sizeof text, "[\"%Y-%m-%d %H:%M:%S\", 9]", &parts);
        log += (i ? "," : "") + std::string(text);
    }
    const ProgramResult eve = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write",
                                          "eve", d.at("mnt/f1/Data/2026/06/Rumin 06-2026.eve")},
                                         "{\"name\":\"GEPEDEVE\",\"version\":\"1.0\",\"device\":\"RUMIN\","
                                         "\"mode\":0,\"base\":2026,\"records\":[" +
                                             log + "]}");
    ASSERT_EQ(0, eve.exitCode) << eve.output;
    daemonWriteEngineWithUser(d);
    writeSecurityFiles(d.root(), "T", {{"viewer", "pv"}});
    writeOperatorDevices(d.root(), {"D1"}, {}, 1);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id><driver>RUMIN</driver>"
        "<name>Rumin</name><stNum>1</stNum><savePeriod>600</savePeriod></childDevice></childDevices>"
        "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing(DaemonFixture::memoryEnvironment());
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const std::string vars = "var=Rumin.DEVQ1&var=Rumin.DEVQ2&var=Rumin.DEVQ3";
    const std::string month = "&begin=01062026000000&end=01072026000000";
    const std::string day = "&begin=02062026000000&end=03062026000000";
    const struct {
        const char* name;
        std::string path;
        int status;
        // Of an answer: what it shows (an XPath, or a jq filter behind
        // "json:"), and its value; of a refusal: the records named in its
        // words.
        const char* shown;
        const char* expected;
    } cases[] = {
        // The day's 9,600 events of 10 ms on the first phase: one row of
        // their duration, one point each.
        {"table-day", "/services/logger/table.xml?" + vars + day + "&groupBy=USER", 200,
         "concat(/table/type, ' ', count(/table/row), ' ', "
         "/table/row/column[id='Rumin.DEVQ1']/text/textValue[1]/value)",
         "TDEVQ 1 9600.000000"},
        {"graph-day", "/services/logger/graph.xml?" + vars + day, 200,
         "concat(/graph/type, ' ', count(//subset/value))", "GDEVQ 9600"},
        {"table-month", "/services/logger/table.xml?" + vars + month + "&groupBy=USER", 413, nullptr,
         "table's records"},
        {"graph-month", "/services/logger/graph.xml?" + vars + month, 413, nullptr, "graph's records"},
        // The day's 9,600 logged events, a row each.
        {"log-table-day", "/services/logger/table.xml?var=Rumin.TEVE" + day + "&groupBy=USER", 200,
         "concat(/table/type, ' ', count(/table/row))", "TEVE 9600"},
        {"log-table-month", "/services/logger/table.xml?var=Rumin.TEVE" + month + "&groupBy=USER", 413,
         nullptr, "table's records"},
        // The records services of the same events: a record each (the
        // user's services list the end's own instant with them).
        {"user-eve-day", "/services/user/recordsEve.xml?id=D1" + day, 200, "count(/main/recordGroup/record)",
         "9601"},
        {"user-eve-month", "/services/user/recordsEve.xml?id=D1" + month, 413, nullptr, "records"},
        {"html5-eve-day", "/services/html5Api/recordsEve.json?id=D1" + day, 200,
         "json:[.. | objects | select(has(\"dateTime\"))] | length", "9601"},
        {"html5-eve-month", "/services/html5Api/recordsEve.json?id=D1" + month, 413, nullptr, "records"},
        {"bd-eve-day", "/services/bd/recordsEve.xml?var=D1.TEVECODE" + day, 200, "count(/recordGroup/record)",
         "9600"},
        {"bd-eve-month", "/services/bd/recordsEve.xml?var=D1.TEVECODE" + month, 413, nullptr, "records"},
    };
    for (const auto& c : cases) {
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
        int status = 0;
        const std::string body = daemonDigestGet(d, c.path, status, "viewer:pv");
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        std::printf("%s: %d, %zu bytes; resident %ld KiB before, peak %ld KiB\n", c.name, status, body.size(),
                    before, peak);
        ASSERT_EQ(c.status, status) << c.name << "\n" << body.substr(0, 600) << d.stderrText();
        // What an answer read whole may hold (80,000 values: 17 MiB of
        // quality events, 24 MiB of logged ones under the sanitizers, with
        // the analyser's files read); read without the bound the month took
        // 150 and 86 MiB.
        // ThreadSanitizer's runtime keeps a shadow and freed memory of its
        // own beside every block the daemon holds: there the rise is shown,
        // not judged.
        EXPECT_GT(before, 0);
        if (!DaemonFixture::kUnderThreadSanitizer) {
            EXPECT_LT(peak - before, 40 * 1024) << c.name;
        }
        if (c.shown != nullptr && std::strncmp(c.shown, "json:", 5) == 0) {
            const ProgramResult r = runProgram({"/usr/bin/jq", "-e", c.shown + 5}, body);
            EXPECT_EQ(std::string(c.expected) + "\n", r.output) << c.name << body.substr(0, 2000);
        } else if (c.shown != nullptr) {
            ASSERT_TRUE(daemonWellFormed(body)) << c.name << body.substr(0, 2000);
            EXPECT_EQ(c.expected, xmlXpath(body, c.shown)) << c.name;
        } else {
            EXPECT_EQ("The " + std::string(c.expected) +
                          " would hold more than 80000 values (records times variables): ask for a shorter "
                          "span (begin, end)\n",
                      body)
                << c.name;
        }
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
