// Graphs of one record in the running daemon: a BABA analyser (a pymodbus
// RTU slave on a socat pty pair) stores its current harmonics every 10 s;
// the graph service shows the record nearest to the asked time, with the
// records around it on the record buttons, checked against the record times
// the independent STD reader finds, and xmllint.

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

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

std::time_t graphRecordsSeconds(const std::string& text) {
    std::tm t = {};
    t.tm_mday = std::stoi(text.substr(0, 2));
    t.tm_mon = std::stoi(text.substr(2, 2)) - 1;
    t.tm_year = std::stoi(text.substr(4, 4)) - 1900;
    t.tm_hour = std::stoi(text.substr(8, 2));
    t.tm_min = std::stoi(text.substr(10, 2));
    t.tm_sec = std::stoi(text.substr(12, 2));
    return timegm(&t);
}

std::string graphRecordsText(std::time_t t) {
    char text[32];
    std::tm parts;
    std::strftime(text, sizeof text, "%d%m%Y%H%M%S", gmtime_r(&t, &parts));
    return text;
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

    // Three stored records.
    std::vector<std::string> rows;
    const bool stored = waitUntil(
        [&] {
            const std::vector<std::string> files = daemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            rows = graphRecordsRowTimes(files[0]);
            return rows.size() >= 3;
        },
        180000);
    ASSERT_TRUE(stored) << d.stderrText();
    const std::time_t t0 = graphRecordsSeconds(rows[0]), t1 = graphRecordsSeconds(rows[1]),
                      t2 = graphRecordsSeconds(rows[2]);
    ASSERT_LT(t0, t1);
    ASSERT_LT(t1, t2);

    // Between the second and the third record, nearer the second.
    const std::time_t target = t1 + (t2 - t1) / 2 - 1;
    int status = 0;
    const std::string xml =
        daemonDigestGet(d,
                        "/services/logger/graph.xml?var=Panel.ARMA1&begin=" + graphRecordsText(target) +
                            "&end=" + graphRecordsText(target + 1),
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
                        "/services/logger/graph.xml?var=Panel.ARMA1&begin=" + graphRecordsText(early) +
                            "&end=" + graphRecordsText(early + 1),
                        status);
    ASSERT_EQ(200, status) << none;
    ASSERT_TRUE(daemonWellFormed(none)) << none.substr(0, 2000);
    EXPECT_EQ("F F " + graphRecordsText(early) + " 0 0",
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
