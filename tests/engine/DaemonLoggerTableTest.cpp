// The logger service's table and the system service's busy places in the
// running daemon, asked over Digest with curl (deflated and inflated by
// curl) and checked with xmllint. The test daemon's stand-in devices store
// fire, movement and occupancy payloads and parking movements on one fixed
// day, 9 December 2026 (UTC).

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"
#include "support/WholeJson.h"

namespace {

struct LoggerTableAnswer {
    int status = 0;
    std::string body;
};

LoggerTableAnswer loggerTableGet(const DaemonFixture& d, const std::string& pathAndQuery) {
    const std::string body = d.at("logger-body.txt");
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "--compressed", "--digest", "-u", "ana:pw", "-o", body,
         "-w", "%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + pathAndQuery},
        "", 90000);
    LoggerTableAnswer out;
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.body = d.root().read("logger-body.txt");
    return out;
}

bool loggerTableWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 60000).exitCode == 0;
}

// A line of the simulator with the payload device F1 (a stand-in parking
// sensor without movements) and the parking
// sensors S1 (occupied at the end of the day), S2 (free again) and S3 (no
// movement).
std::string loggerTableApplication(const std::string& preferences) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>L1</id><driver>COM_SIMULATOR</driver><name>Line</name><childDevices>"
           "<childDevice><id>F1</id><driver>KF</driver><name>Panel</name><stNum>9</stNum></childDevice>"
           "<childDevice><id>S1</id><driver>KF</driver><name>Bay &lt;1&gt; &amp; 1</name><stNum>1</stNum>"
           "</childDevice>"
           "<childDevice><id>S2</id><driver>KF</driver><name>Bay 2</name><stNum>2</stNum></childDevice>"
           "<childDevice><id>S3</id><driver>KF</driver><name>Bay 3</name><stNum>3</stNum></childDevice>"
           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>" +
           preferences + "</main>";
}

const char kLoggerTableDay[] = "&begin=09122026000000&end=10122026000000&groupBy=DAY";

} // namespace

TEST(DaemonLoggerTable, KindsPayloadsAndBusyPlaces) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        loggerTableApplication("<preferences><saveSystemEvents>T</saveSystemEvents></preferences>"));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The system's own events: a TEVE table of today, its start among them.
    LoggerTableAnswer events;
    ASSERT_TRUE(waitUntil(
        [&] {
            events = loggerTableGet(d, "logger/table.xml?var=R$SYS.TEVE&groupBy=DAY");
            return events.status == 200 && xmlXpath(events.body, "count(/table/row)") != "0";
        },
        30000))
        << events.status << " " << events.body.substr(0, 300) << d.stderrText();
    ASSERT_TRUE(loggerTableWellFormed(events.body)) << events.body.substr(0, 2000);
    EXPECT_EQ("TEVE", xmlXpath(events.body, "string(/table/type)"));
    EXPECT_EQ("F", xmlXpath(events.body, "string(/table/graphAllowed)"));
    EXPECT_EQ("ALL", xmlXpath(events.body, "string(/table/info)"));

    // Info words in their order; the parts they leave out are not written.
    const LoggerTableAnswer words =
        loggerTableGet(d, "logger/table.xml?var=R$SYS.TEVE&groupBy=DAY&info=TOOLBAR&info=VALUES");
    ASSERT_EQ(200, words.status);
    EXPECT_EQ("VALUES TOOLBAR", xmlXpath(words.body, "concat(/table/info[1], ' ', /table/info[2])"));
    EXPECT_EQ("0", xmlXpath(words.body, "count(/table/tableInfo) + count(/table/title)"));
    EXPECT_EQ("1", xmlXpath(words.body, "count(/table/toolbar)"));

    // Nothing accepted: 404. The closings table of a device whose history
    // has none: its frame.
    EXPECT_EQ(404, loggerTableGet(d, "logger/table.xml?var=NoSuch.X").status);
    EXPECT_EQ(404, loggerTableGet(d, "logger/table.xml").status);
    const LoggerTableAnswer closings = loggerTableGet(d, "logger/table.xml?var=F1.TCLW");
    EXPECT_EQ(200, closings.status);
    EXPECT_TRUE(loggerTableWellFormed(closings.body)) << closings.body;
    EXPECT_EQ("TCLW 0", xmlXpath(closings.body, "concat(/table/type, ' ', count(/table/row))"));

    // Fire entries: one row per entry; the second column's two entries
    // share its id. Outside texts come out as text, never as markup.
    const LoggerTableAnswer fire =
        loggerTableGet(d, std::string("logger/table.xml?var=F1.TFIRE&var=F1.TFIRE2") + kLoggerTableDay);
    ASSERT_EQ(200, fire.status) << fire.body.substr(0, 500) << d.stderrText();
    ASSERT_TRUE(loggerTableWellFormed(fire.body)) << fire.body.substr(0, 3000);
    EXPECT_EQ("TFIRE", xmlXpath(fire.body, "string(/table/type)"));
    EXPECT_EQ("7", xmlXpath(fire.body, "count(/table/tableInfo/header)"));
    ASSERT_EQ("3", xmlXpath(fire.body, "count(/table/row)")) << fire.body.substr(0, 3000);
    EXPECT_EQ("09122026080000_0", xmlXpath(fire.body, "string(/table/row[1]/id)"));
    EXPECT_EQ("09122026080000_1", xmlXpath(fire.body, "string(/table/row[2]/id)"));
    EXPECT_EQ("09122026080000_1", xmlXpath(fire.body, "string(/table/row[3]/id)"));
    EXPECT_EQ("Loop <1> & 2", xmlXpath(fire.body, "string(/table/row[1]/column[id='ADDRESS']/text/textStr)"));
    EXPECT_EQ("Smoke <A>",
              xmlXpath(fire.body, "string(/table/row[1]/column[id='DESCRIPTION']/text/textStr)"));
    EXPECT_EQ("0", xmlXpath(fire.body, "count(/table/row[1]/column[id='POINTTYPE']/text)"));
    EXPECT_EQ("HH:mm:ss",
              xmlXpath(fire.body, "string(/table/row[1]/column[id='DATE']/text/textDate/pattern)"));

    // Busy times: more than the day is the whole day (share 100), half a
    // day is 50.
    const LoggerTableAnswer occupancy =
        loggerTableGet(d, std::string("logger/table.xml?var=F1.TOCC") + kLoggerTableDay);
    ASSERT_EQ(200, occupancy.status) << occupancy.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(occupancy.body)) << occupancy.body.substr(0, 3000);
    EXPECT_EQ("TOCCUPANCY", xmlXpath(occupancy.body, "string(/table/type)"));
    ASSERT_EQ("2", xmlXpath(occupancy.body, "count(/table/row)"));
    EXPECT_EQ("Room <1>", xmlXpath(occupancy.body, "string(/table/row[1]/id)"));
    EXPECT_EQ("100.000000",
              xmlXpath(occupancy.body, "string(/table/row[1]/column[id='OCCUPANCY']/text/textValue/value)"));
    EXPECT_EQ("24h 0m 0s", xmlXpath(occupancy.body, "string(/table/row[1]/column[id='TIME']/text/textStr)"));
    EXPECT_EQ("50.000000",
              xmlXpath(occupancy.body, "string(/table/row[2]/column[id='OCCUPANCY']/text/textValue/value)"));
    EXPECT_EQ("12h 0m 0s", xmlXpath(occupancy.body, "string(/table/row[2]/column[id='TIME']/text/textStr)"));
    EXPECT_EQ(" (%)",
              xmlXpath(occupancy.body, "string(/table/tableInfo/header[id='OCCUPANCY']/text/textStr)"));

    // Movements; a variable of another kind after them is refused, and the
    // table keeps its kind and its one column.
    const LoggerTableAnswer movements = loggerTableGet(
        d, std::string("logger/table.xml?var=F1.TMOVS&var=F1.TOCC&var=F1.TMOVS") + kLoggerTableDay);
    ASSERT_EQ(200, movements.status) << movements.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(movements.body)) << movements.body.substr(0, 3000);
    EXPECT_EQ("TMOVEMENTS", xmlXpath(movements.body, "string(/table/type)"));
    ASSERT_EQ("1", xmlXpath(movements.body, "count(/table/row)"));
    EXPECT_EQ("42", xmlXpath(movements.body, "string(/table/row[1]/column[id='MOVEMENTS']/text/textStr)"));
    EXPECT_EQ("DESCENDING",
              xmlXpath(movements.body, "string(/table/tableInfo/header[id='MOVEMENTS']/orderBy)"));

    // Busy places of the fixture day: only the sensor whose last interval
    // is open, with the interval's begin; its name escaped.
    const LoggerTableAnswer busy = loggerTableGet(d, "system/busyPlaces.xml?begin=09122026&end=10122026");
    ASSERT_EQ(200, busy.status) << busy.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(busy.body)) << busy.body.substr(0, 3000);
    EXPECT_EQ("TBUSYPLACES", xmlXpath(busy.body, "string(/table/type)"));
    ASSERT_EQ("1", xmlXpath(busy.body, "count(/table/row)")) << busy.body.substr(0, 3000);
    EXPECT_EQ("Bay <1> & 1", xmlXpath(busy.body, "string(/table/row/column[id='NAME']/text/textStr)"));
    EXPECT_EQ("09122026100000",
              xmlXpath(busy.body, "string(/table/row/column[id='BEGIN']/text/textDate/date)"));

    // Without dates: the current local week, in which the fixture has no
    // movement.
    for (const char* query : {"system/busyPlaces.xml"}) {
        SCOPED_TRACE(query);
        const LoggerTableAnswer week = loggerTableGet(d, query);
        ASSERT_EQ(200, week.status);
        ASSERT_TRUE(loggerTableWellFormed(week.body)) << week.body.substr(0, 2000);
        EXPECT_EQ("0", xmlXpath(week.body, "count(/table/row)"));
        const long long begin =
            compactDateSeconds(xmlXpath(week.body, "string(/table/title/text/textDate[1]/date)"));
        const long long end =
            compactDateSeconds(xmlXpath(week.body, "string(/table/title/text/textDate[2]/date)"));
        const long long now = d.clockSeconds();
        EXPECT_LE(begin, now);
        EXPECT_GT(end, now);
        // Seven days, give or take a change of summer time.
        EXPECT_NEAR(7 * 86400, end - begin, 3600);
    }
    // The dates are read as every other request reads them: one without the
    // other, or a begin after its end, is refused with the line naming it.
    const struct {
        const char* query;
        const char* reason;
    } refused[] = {
        {"system/busyPlaces.xml?begin=09122026",
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])\n"},
        {"system/busyPlaces.xml?end=10122026",
         "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])\n"},
        {"system/busyPlaces.xml?begin=10122026&end=09122026",
         "The parameter 'begin' is later than 'end': begin '10122026', end '09122026'\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.query);
        const LoggerTableAnswer answer = loggerTableGet(d, c.query);
        EXPECT_EQ(400, answer.status);
        EXPECT_EQ(c.reason, answer.body);
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// With access control: busy places lists the sensors the user sees, under
// the one rule of every request: granted by id or name, and visible. A
// granted sensor that is hidden is left out.
TEST(DaemonLoggerTable, BusyPlacesListTheSensorsTheUserSees) {
    const struct {
        const char* what;
        const char* sensorExtra;
        std::vector<std::string> granted;
        const char* rows;
    } cases[] = {
        {"granted by its id", "", {"S1"}, "1"},
        {"granted by its id and name, hidden", "<visible>F</visible>", {"S1", "Bay &lt;1&gt; &amp; 1"}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DaemonFixture d;
        d.useTestDaemon("telvaroWithTestBuilders");
        writeSecurityFiles(d.root(), "T");
        writeOperatorDevices(d.root(), c.granted);
        std::string application =
            loggerTableApplication("<preferences><authentication>T</authentication></preferences>");
        const std::string station = "<stNum>1</stNum>";
        application.replace(application.find(station), station.size(), station + c.sensorExtra);
        d.root().write("mnt/f1/Cfg/default.xcfg", application);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const LoggerTableAnswer busy = loggerTableGet(d, "system/busyPlaces.xml?begin=09122026&end=10122026");
        EXPECT_EQ(200, busy.status);
        EXPECT_EQ(c.rows, xmlXpath(busy.body, "count(/table/row)")) << busy.body.substr(0, 2000);
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

// Busy places read each sensor's records back from the period's end, a
// slice at a time, so a month finds the fixture's last interval of its 9th
// December; a day that holds more records than an answer may read whole is
// refused 413 in words before anything of the table is written, and one
// within it is answered.
TEST(DaemonLoggerTable, BusyPlacesLookBackForEachSensorsLastRecordWithinTheBudget) {
    const struct {
        const char* what;
        const char* limit;
        const char* query;
        int status;
        const char* rows;
    } cases[] = {
        {"a month back from its end", "", "begin=01122026&end=01012027", 200, "1"},
        {"a year that ends before the interval", "", "begin=01012026&end=09122026", 200, "0"},
        {"a day within the budget", "TELVARO_TEST_RECORD_CELL_LIMIT=2", "begin=01122026&end=01012027", 200,
         "1"},
        {"a day past the budget", "TELVARO_TEST_RECORD_CELL_LIMIT=1", "begin=01122026&end=01012027", 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DaemonFixture d;
        d.useTestDaemon("telvaroWithTestBuilders");
        d.root().write("mnt/f1/Cfg/default.xcfg", loggerTableApplication(""));
        const pid_t pid = *c.limit != 0 ? d.startServing({c.limit}) : d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const LoggerTableAnswer busy = loggerTableGet(d, std::string("system/busyPlaces.xml?") + c.query);
        EXPECT_EQ(c.status, busy.status) << busy.body.substr(0, 500) << d.stderrText();
        if (c.status == 200) {
            ASSERT_TRUE(loggerTableWellFormed(busy.body)) << busy.body.substr(0, 3000);
            EXPECT_EQ(c.rows, xmlXpath(busy.body, "count(/table/row)")) << busy.body.substr(0, 3000);
        } else {
            EXPECT_EQ(
                "The table's records would hold more than 1 values (records times variables): ask for a "
                "shorter span (begin, end)\n",
                busy.body);
        }
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

// With access control: the system's events need the right to the system
// device, other tables only the devices' own.
TEST(DaemonLoggerTable, SystemEventsNeedTheSystemDevice) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"F1"});
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   loggerTableApplication("<preferences><authentication>T</authentication></preferences>"));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const LoggerTableAnswer refused = loggerTableGet(d, "logger/table.xml?var=R$SYS.TEVE&groupBy=DAY");
    EXPECT_NE(200, refused.status);
    EXPECT_EQ(std::string::npos, refused.body.find("<table>")) << refused.body.substr(0, 500);
    const LoggerTableAnswer own =
        loggerTableGet(d, std::string("logger/table.xml?var=F1.TOCC") + kLoggerTableDay);
    EXPECT_EQ(200, own.status) << own.body.substr(0, 500);
    EXPECT_EQ("2", xmlXpath(own.body, "count(/table/row)"));
    // The parking sensors the user may not see are not listed.
    const LoggerTableAnswer busy = loggerTableGet(d, "system/busyPlaces.xml?begin=09122026&end=10122026");
    EXPECT_EQ(200, busy.status);
    EXPECT_EQ("0", xmlXpath(busy.body, "count(/table/row)")) << busy.body.substr(0, 2000);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The shipped daemon makes no parking-sensor driver: an empty table.
TEST(DaemonLoggerTable, BusyPlacesWithoutSensors) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const LoggerTableAnswer busy = loggerTableGet(d, "system/busyPlaces.xml");
    ASSERT_EQ(200, busy.status) << busy.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(busy.body)) << busy.body.substr(0, 2000);
    EXPECT_EQ("TBUSYPLACES", xmlXpath(busy.body, "string(/table/type)"));
    EXPECT_EQ("2", xmlXpath(busy.body, "count(/table/tableInfo/header)"));
    EXPECT_EQ("0", xmlXpath(busy.body, "count(/table/row)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The quality tables of the stand-in's payloads with the wall clock at 15
// December 2026, 12:00 UTC: the events of the month counted by duration,
// the samples of the instant's event, the waveform of the instant.
TEST(DaemonLoggerTable, QualityEventsAndWaveforms) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    d.root().write("mnt/f1/Cfg/default.xcfg", loggerTableApplication("<preferences/>"));
    const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=1797336000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // No dates: this month, first to first; back a month; one row per
    // duration with its count, the value and its unit.
    const LoggerTableAnswer month = loggerTableGet(d, "logger/table.xml?var=F1.DEVQ1&groupBy=MONTH");
    ASSERT_EQ(200, month.status) << month.body.substr(0, 500) << d.stderrText();
    ASSERT_TRUE(loggerTableWellFormed(month.body)) << month.body.substr(0, 3000);
    EXPECT_EQ("TDEVQ", xmlXpath(month.body, "string(/table/type)"));
    EXPECT_EQ("01122026000000 01012027000000",
              xmlXpath(month.body, "concat(/table/toolbar/button[3]/params/begin, ' ', "
                                   "/table/toolbar/button[3]/params/end)"));
    EXPECT_EQ("01112026000000 01122026000000 MONTH",
              xmlXpath(month.body, "concat(/table/toolbar/button[1]/params/begin, ' ', "
                                   "/table/toolbar/button[1]/params/end, ' ', "
                                   "/table/toolbar/button[1]/params/groupBy)"));
    EXPECT_EQ("100 1500", xmlXpath(month.body, "concat(/table/row[1]/id, ' ', /table/row[2]/id)"));
    const std::string cell = "/table/row[2]/column[id='F1.DEVQ1']/text/";
    EXPECT_EQ("1.000000 230.000000 V",
              xmlXpath(month.body, "concat(" + cell + "textValue[1]/value, ' ', " + cell +
                                       "textValue[2]/value, ' ', " + cell + "textStr[2])"));

    // The instant's event: its samples by date, in volts, under its title.
    const LoggerTableAnswer samples =
        loggerTableGet(d, "logger/table.xml?var=F1.VEVQ1&begin=09122026080000&end=09122026080001");
    ASSERT_EQ(200, samples.status) << samples.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(samples.body)) << samples.body.substr(0, 3000);
    EXPECT_EQ("TVEVQ", xmlXpath(samples.body, "string(/table/type)"));
    EXPECT_EQ("09122026080000000 09122026080000010",
              xmlXpath(samples.body, "concat(/table/row[1]/id, ' ', /table/row[2]/id)"));
    EXPECT_EQ("87.000000",
              xmlXpath(samples.body, "string(/table/row[1]/column[id='F1.VEVQ1']/text/textValue/value)"));
    EXPECT_EQ("IDS_33026 85.000000",
              xmlXpath(samples.body,
                       "concat(/table/title/text/textId, ' ', /table/title/text/textValue[1]/value)"));

    // The instant's waveform by offset.
    const LoggerTableAnswer wave = loggerTableGet(d, "logger/table.xml?var=F1.FOV1&begin=09122026080000");
    ASSERT_EQ(200, wave.status) << wave.body.substr(0, 500);
    ASSERT_TRUE(loggerTableWellFormed(wave.body)) << wave.body.substr(0, 3000);
    EXPECT_EQ("TFO TIME_0 TIME_500 TIME_1000",
              xmlXpath(wave.body, "concat(/table/type, ' ', /table/row[1]/id, ' ', /table/row[2]/id, ' ', "
                                  "/table/row[3]/id)"));
    EXPECT_EQ("-1.500000",
              xmlXpath(wave.body, "string(/table/row[3]/column[id='F1.FOV1']/text/textValue/value)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The JSON form of every kind of table is written as the table is made,
// each producer announcing its rows to the conversion; its text stays the
// XML form converted whole, byte for byte. The stand-in payload device F1
// and charge point P1 answer a fixed day, so both forms show the same rows.
TEST(DaemonLoggerTable, EveryKindsJsonFormIsItsXmlFormConvertedWhole) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    writeSecurityFiles(d.root(), "T");
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_SIMULATOR</driver><name>Line</name><childDevices>"
        "<childDevice><id>F1</id><driver>KF</driver><name>Panel</name><stNum>9</stNum></childDevice>"
        "<childDevice><id>P1</id><driver>ZM</driver><name>Bay &lt;1&gt; &amp; 2</name>"
        "<stNum>1</stNum></childDevice></childDevices></device></commSystem><deviceGroups/>"
        "<viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const struct {
        const char* type;
        const char* service;
        std::string query;
    } cases[] = {
        {"TFIRE", "logger/table", std::string("?var=F1.TFIRE&var=F1.TFIRE2") + kLoggerTableDay},
        {"TOCCUPANCY", "logger/table", std::string("?var=F1.TOCC") + kLoggerTableDay},
        {"TDEVQ", "logger/table", "?var=F1.DEVQ1&begin=01122026000000&end=01012027000000&groupBy=MONTH"},
        {"TVEVQ", "logger/table", "?var=F1.VEVQ1&begin=09122026080000&end=09122026080001"},
        {"TFO", "logger/table", "?var=F1.FOV1&begin=09122026080000"},
        {"TMOV", "devices/eventsTable", "?var=P1.TMOV&begin=09122026000000&end=09122026&groupBy=DAY"},
        {"TSTATUS", "devices/statusTable", ""},
    };
    for (const auto& c : cases) {
        const LoggerTableAnswer xml = loggerTableGet(d, std::string(c.service) + ".xml" + c.query);
        const LoggerTableAnswer json = loggerTableGet(d, std::string(c.service) + ".json" + c.query);
        ASSERT_EQ(200, xml.status) << c.type << " " << xml.body.substr(0, 500);
        EXPECT_NE(std::string::npos, xml.body.find(std::string("<type>") + c.type + "</type>"))
            << xml.body.substr(0, 500);
        // Rows enough that the JSON form holds a run of them.
        EXPECT_LE(2u, occurrences(xml.body, "<row>")) << c.type << " " << xml.body.substr(0, 2000);
        EXPECT_EQ(200, json.status) << c.type;
        EXPECT_SAME_TEXT(wholeJsonOfXml(xml.body), json.body) << c.type;
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
