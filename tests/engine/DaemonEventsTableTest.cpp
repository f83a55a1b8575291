// The devices service's events table in the running daemon: the system's
// own events since the start, asked over Digest with curl (deflated and
// inflated by curl), checked with xmllint and jq.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

struct TableAnswer {
    int status = 0;
    std::string body;
};

TableAnswer tableGet(const DaemonFixture& d, const std::string& pathAndQuery) {
    const std::string body = d.at("events-body.txt");
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--compressed", "--digest", "-u", "ana:pw",
                    "-o", body, "-w", "%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + pathAndQuery},
                   "", 90000);
    TableAnswer out;
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.body = d.root().read("events-body.txt");
    return out;
}

bool tableWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 60000).exitCode == 0;
}

} // namespace

TEST(DaemonEventsTable, SystemEventsSinceTheStart) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    // System events are kept in their month file.
    std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const size_t at = application.find("<preferences>");
    ASSERT_NE(std::string::npos, at);
    application.insert(at + 13, "<saveSystemEvents>T</saveSystemEvents>");
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    // Mid-day, so that the start is an event of the day the table shows.
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The start is a system event of today.
    TableAnswer answer;
    ASSERT_TRUE(waitUntil(
        [&] {
            answer = tableGet(d, "eventsTable.xml?device=R$SYS&groupBy=DAY");
            return answer.status == 200 && xmlXpath(answer.body, "count(/table/row)") != "0";
        },
        30000))
        << answer.status << " " << answer.body.substr(0, 200) << d.stderrText();
    const std::string& xml = answer.body;
    ASSERT_TRUE(tableWellFormed(xml)) << xml.substr(0, 2000);
    EXPECT_EQ("TEVE", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ("ALL", xmlXpath(xml, "string(/table/info)"));
    EXPECT_EQ("<pattern>EEEE, d MMMM yyyy</pattern>",
              "<pattern>" + xmlXpath(xml, "string(/table/title/text/textDate/pattern)") + "</pattern>");
    EXPECT_EQ("HH:mm:ss", xmlXpath(xml, "string(/table/row[1]/column[id='DATE']/text/textDate/pattern)"));
    // The system device shows no device text, only its variable's caption.
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/tableInfo/header[id='R$SYS']/text/textStr)"));
    EXPECT_EQ("1", xmlXpath(xml, "count(/table/row[1]/column[id='R$SYS'])"));
    // The toolbar of a day: back enabled, next disabled for today, the day
    // checked among the groupBy options.
    EXPECT_EQ("T", xmlXpath(xml, "string(/table/toolbar/button[1]/enabled)"));
    EXPECT_EQ("F", xmlXpath(xml, "string(/table/toolbar/button[2]/enabled)"));
    EXPECT_EQ("DAY", xmlXpath(xml, "string(/table/toolbar/button[4]/option[checked='T']/params/groupBy)"));

    // An unparsable date is a bad request naming the form.
    const TableAnswer garbled = tableGet(d, "eventsTable.xml?device=R$SYS&groupBy=DAY&begin=zz&end=99");
    EXPECT_EQ(400, garbled.status);
    EXPECT_EQ("begin 'zz' is not a date of the form DDMMYYYY[hhmmss]\n", garbled.body);

    // The JSON form of the same document.
    const TableAnswer json = tableGet(d, "eventsTable.json?device=R$SYS&groupBy=DAY");
    ASSERT_EQ(200, json.status) << json.body.substr(0, 500);
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", "."}, json.body, 30000).exitCode)
        << json.body.substr(0, 500);

    // A device given twice is one column; a variable of no device-record
    // kind is refused and the table stays what its first variable made it;
    // one info word writes only its part.
    const TableAnswer mixed =
        tableGet(d, "eventsTable.xml?device=R$SYS&var=R$SYS.NEVE&device=R$SYS&groupBy=DAY&info=TABLEINFO");
    ASSERT_EQ(200, mixed.status);
    ASSERT_TRUE(tableWellFormed(mixed.body)) << mixed.body.substr(0, 2000);
    EXPECT_EQ("TEVE", xmlXpath(mixed.body, "string(/table/type)"));
    EXPECT_EQ("TABLEINFO", xmlXpath(mixed.body, "string(/table/info)"));
    EXPECT_EQ("2", xmlXpath(mixed.body, "count(/table/tableInfo/header)"));
    EXPECT_EQ("0", xmlXpath(mixed.body, "count(/table/toolbar) + count(/table/row)"));

    // Nothing accepted: 404. A variable of no device-record kind is refused
    // like an unknown one.
    EXPECT_EQ(404, tableGet(d, "eventsTable.xml?device=NoSuchDevice").status);
    EXPECT_EQ(404, tableGet(d, "eventsTable.xml?var=R$SYS.NoSuchVariable").status);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The interval table of a device that keeps intervals: the test daemon's
// stand-in charge point answers a fixed day (9 December 2026) of three
// intervals, one still open.
TEST(DaemonEventsTable, MovementIntervalsWithTheirDurations) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    writeSecurityFiles(d.root(), "T");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_SIMULATOR</driver><name>Line</name><childDevices>"
                   "<childDevice><id>P1</id><driver>ZM</driver><name>Bay &lt;1&gt; &amp; 2</name>"
                   "<stNum>1</stNum></childDevice></childDevices></device></commSystem><deviceGroups/>"
                   "<viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const TableAnswer answer =
        tableGet(d, "eventsTable.xml?var=P1.TMOV&begin=09122026000000&end=09122026&groupBy=DAY");
    ASSERT_EQ(200, answer.status) << answer.body.substr(0, 500) << d.stderrText();
    const std::string& xml = answer.body;
    ASSERT_TRUE(tableWellFormed(xml)) << xml.substr(0, 2000);
    EXPECT_EQ("TMOV", xmlXpath(xml, "string(/table/type)"));
    ASSERT_EQ("3", xmlXpath(xml, "count(/table/row)")) << xml.substr(0, 3000);
    // Rows in record order: the durations as text, with the seconds as
    // their order weight; the open interval shows the red text of an
    // interval without end and the warning image at its end.
    const std::string duration = "/column[id='DURATION']";
    EXPECT_EQ("1h 2m 5s", xmlXpath(xml, "string(/table/row[1]" + duration + "/text/textStr)"));
    EXPECT_EQ("3725.000000", xmlXpath(xml, "string(/table/row[1]" + duration + "/cellInfo/orderWeight)"));
    EXPECT_EQ("59s", xmlXpath(xml, "string(/table/row[2]" + duration + "/text/textStr)"));
    EXPECT_EQ("59.000000", xmlXpath(xml, "string(/table/row[2]" + duration + "/cellInfo/orderWeight)"));
    EXPECT_EQ("IDS_33997", xmlXpath(xml, "string(/table/row[3]" + duration + "/text/textId)"));
    EXPECT_EQ("<HTML><font color=#FF0000>",
              xmlXpath(xml, "string(/table/row[3]" + duration + "/text/textStr[1])"));
    EXPECT_EQ("IMAGE_WARNING", xmlXpath(xml, "string(/table/row[3]/column[id='END_DATE']/image/imageId)"));

    // Asked by its name, the device shows the same rows, and the name comes
    // out as text, never as markup.
    const TableAnswer named = tableGet(
        d, "eventsTable.xml?var=Bay%20%3C1%3E%20%26%202.TMOV&begin=09122026000000&end=09122026&groupBy=DAY");
    ASSERT_EQ(200, named.status) << named.body.substr(0, 500);
    ASSERT_TRUE(tableWellFormed(named.body)) << named.body.substr(0, 2000);
    EXPECT_EQ("3", xmlXpath(named.body, "count(/table/row)"));
    EXPECT_NE(std::string::npos, named.body.find("Bay &lt;1&gt; &amp; 2")) << named.body.substr(0, 3000);

    // A day without intervals has no rows.
    const TableAnswer empty =
        tableGet(d, "eventsTable.xml?var=P1.TMOV&begin=10122026000000&end=10122026&groupBy=DAY");
    ASSERT_EQ(200, empty.status);
    EXPECT_EQ("0", xmlXpath(empty.body, "count(/table/row)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
