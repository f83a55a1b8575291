// The standard records table of the logger service in the running daemon:
// the demo meter's records of two days written by the independent writer
// (tests/peers/virtual_file.py), asked over Digest with curl and checked
// with xmllint and jq.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

namespace {

std::string standardTableReplace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "not in the demo application: " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// The demo's application: its meter on a port nothing answers, stored every
// 900 s, its energy counter summed (DIFFERENTIAL).
std::string standardTableApplication() {
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg";
    std::string a = runProgram({"/bin/cat", demo}).output;
    a = standardTableReplace(a, "<socket>15020</socket>",
                             "<socket>" + std::to_string(DaemonFixture::freePort()) + "</socket>");
    a = standardTableReplace(a, "<savePeriod>10</savePeriod>", "<savePeriod>900</savePeriod>");
    a = standardTableReplace(a, "<sampleMode>LAST</sampleMode>", "<sampleMode>DIFFERENTIAL</sampleMode>");
    return a;
}

// 9 and 10 June 2025 (UTC), a record every 900 s from 00:00: record k holds
// VL1 200 + k / 10 and the counter EA 1000 + 5 k (k counted from 9 June).
const char* const kStandardTableDays = R"(
import calendar, json, subprocess, sys, os
start = calendar.timegm((2025, 6, 9, 0, 0, 0))
records = [[float(start + 900 * k), [[1, 200 + k / 10.0], [8, 1000.0 + 5 * k]]] for k in range(2 * 96)]
folder = os.path.join(sys.argv[1], "2025", "06")
os.makedirs(folder, exist_ok=True)
spec = {"format": "1.0", "period": 900, "name": "Meter", "records": records}
subprocess.run(["/usr/bin/python3", sys.argv[2], "write", os.path.join(folder, "Meter 06-2025.std")],
               input=json.dumps(spec), text=True, check=True)
print("ok")
)";

struct StandardTableAnswer {
    int status = 0;
    std::string body;
};

StandardTableAnswer standardTableGet(const DaemonFixture& d, const std::string& pathAndQuery) {
    const std::string body = d.at("standard-body.txt");
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--compressed", "--digest", "-u", "ana:pw",
                    "-o", body, "-w", "%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/logger/" + pathAndQuery},
                   "", 90000);
    StandardTableAnswer out;
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.body = d.root().read("standard-body.txt");
    return out;
}

bool standardTableWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 60000).exitCode == 0;
}

} // namespace

TEST(DaemonStandardTable, ADayOfRecordsWithTotalsSpansAndPeriods) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"DemoMeter"});
    d.root().write("mnt/f1/Cfg/default.xcfg", standardTableApplication());
    const ProgramResult written =
        runProgram({"/usr/bin/python3", "-c", kStandardTableDays, d.at("mnt/f1/Data"),
                    std::string(TELVARO_PEERS_DIR) + "/virtual_file.py"},
                   "", 60000);
    ASSERT_EQ("ok\n", written.output);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string day = "&begin=10062025&end=11062025&groupBy=DAY&period=AUTO";

    const StandardTableAnswer answer =
        standardTableGet(d, "table.xml?var=DemoMeter.VL1&var=DemoMeter.EA" + day);
    ASSERT_EQ(200, answer.status) << answer.body.substr(0, 500) << d.stderrText();
    const std::string& xml = answer.body;
    ASSERT_TRUE(standardTableWellFormed(xml)) << xml.substr(0, 3000);
    EXPECT_EQ("TSTD", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ("EEEE, d MMMM yyyy", xmlXpath(xml, "string(/table/title/text/textDate/pattern)"));
    EXPECT_EQ("10062025000000", xmlXpath(xml, "string(/table/title/text/textDate/date)"));
    // A day of 15-minute rows. The records are stamped at the ends of
    // their periods and a row at its period's begin: the record of 00:15
    // makes the first row; the one stamped 24:00 lies on the range's end,
    // which the record set leaves out.
    EXPECT_EQ("95", xmlXpath(xml, "count(/table/row)"));
    EXPECT_EQ("10062025000000", xmlXpath(xml, "string(/table/row[1]/id)"));
    EXPECT_EQ("10062025233000", xmlXpath(xml, "string(/table/row[last()]/id)"));
    EXPECT_EQ("HH:mm:ss", xmlXpath(xml, "string(/table/row[1]/column[id='DATE']/text/textDate/pattern)"));
    // Record 97 of the file: 200 + 9.7.
    EXPECT_EQ("209.700000",
              xmlXpath(xml, "string(/table/row[1]/column[id='DemoMeter.VL1']/text/textValue/value)"));
    // The energy's total in its header is the sum of its shown rows.
    const std::string rowsSum =
        xmlXpath(xml, "sum(/table/row/column[id='DemoMeter.EA']/text/textValue/value)");
    const std::string total =
        xmlXpath(xml, "string(/table/tableInfo/header[id='DemoMeter.EA']/text/textValue/value)");
    ASSERT_FALSE(total.empty()) << xml.substr(0, 3000);
    EXPECT_DOUBLE_EQ(std::atof(rowsSum.c_str()), std::atof(total.c_str()));
    EXPECT_GT(std::atof(total.c_str()), 0.0);
    // The five spans, the day checked; the aggregation periods of a day of
    // 900 s records: automatic, the records' own, the longer ones below a
    // day, the long-span aggregate; automatic checked.
    EXPECT_EQ("5", xmlXpath(xml, "count(/table/toolbar/button[4]/option)"));
    EXPECT_EQ("DAY", xmlXpath(xml, "string(/table/toolbar/button[4]/option[checked='T']/params/groupBy)"));
    std::string periods;
    const int options = std::atoi(xmlXpath(xml, "count(/table/toolbar/button[5]/option)").c_str());
    for (int i = 1; i <= options; ++i)
        periods += xmlXpath(xml, "string(/table/toolbar/button[5]/option[" + std::to_string(i) +
                                     "]/params/period)") +
                   " ";
    EXPECT_EQ("-1 900 1200 1800 3600 -2 ", periods);
    EXPECT_EQ("-1", xmlXpath(xml, "string(/table/toolbar/button[5]/option[checked='T']/params/period)"));
    // Back to the day before, next to the day after.
    EXPECT_EQ("09062025000000", xmlXpath(xml, "string(/table/toolbar/button[1]/params/begin)"));
    EXPECT_EQ("11062025000000", xmlXpath(xml, "string(/table/toolbar/button[2]/params/begin)"));

    // Values only: the rows and nothing else.
    const StandardTableAnswer values =
        standardTableGet(d, "table.xml?var=DemoMeter.VL1&var=DemoMeter.EA&info=VALUES" + day);
    ASSERT_EQ(200, values.status);
    EXPECT_EQ("95", xmlXpath(values.body, "count(/table/row)"));
    EXPECT_EQ("0", xmlXpath(values.body, "count(/table/title | /table/tableInfo | /table/toolbar)"));

    // The JSON form of the same rows.
    const StandardTableAnswer json =
        standardTableGet(d, "table.json?var=DemoMeter.VL1&var=DemoMeter.EA" + day);
    ASSERT_EQ(200, json.status) << json.body.substr(0, 500);
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", "."}, json.body, 30000).exitCode)
        << json.body.substr(0, 500);
    EXPECT_NE(std::string::npos, json.body.find("209.7")) << json.body.substr(0, 500);

    // A variable one day back: its own day's rows, merged by their dates;
    // the two days together make half-hour rows.
    const StandardTableAnswer back =
        standardTableGet(d, "table.xml?var=GOBACK@1:DemoMeter.VL1&var=DemoMeter.VL1" + day);
    ASSERT_EQ(200, back.status) << back.body.substr(0, 500);
    ASSERT_TRUE(standardTableWellFormed(back.body)) << back.body.substr(0, 2000);
    const std::string shifted = "column[id='GOBACK@1:DemoMeter.VL1']";
    EXPECT_EQ("96", xmlXpath(back.body, "count(/table/row)"));
    EXPECT_EQ("48", xmlXpath(back.body, "count(/table/row/" + shifted + ")"));
    EXPECT_EQ("09062025000000", xmlXpath(back.body, "string(/table/row[1]/id)"));
    // Records 1 and 2 of 9 June.
    EXPECT_EQ("200.150000",
              xmlXpath(back.body, "string(/table/row[1]/" + shifted + "/text/textValue/value)"));
    EXPECT_EQ("0", xmlXpath(back.body, "count(/table/row[1]/column[id='DemoMeter.VL1'])"));
    EXPECT_EQ("10062025000000", xmlXpath(back.body, "string(/table/row[column[id='DemoMeter.VL1']][1]/id)"));

    // Without dates the table takes the current local day of its span.
    const StandardTableAnswer today = standardTableGet(d, "table.xml?var=DemoMeter.VL1&groupBy=DAY");
    ASSERT_EQ(200, today.status);
    const long long begin =
        compactDateSeconds(xmlXpath(today.body, "string(/table/title/text/textDate/date)"));
    const long long now = d.clockSeconds();
    EXPECT_LE(begin, now);
    EXPECT_GT(begin + 86400 + 3600, now);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
