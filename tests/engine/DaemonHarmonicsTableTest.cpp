// The harmonics table of the logger service in the running daemon: a TUJEK
// analyser whose month TVF file the independent writer
// (tests/peers/tv_file.py) filled with three records of its voltage
// harmonics, asked over Digest with curl, each answer checked with xmllint.
// The toolbar's buttons, asked in turn, walk the records.

#include <gtest/gtest.h>

#include <string>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WholeJson.h"

namespace {

// The analyser on a line whose port has nothing behind it: it is never
// read, its history is the file's.
void writeHarmonicsApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>TUJEK</driver><name>T1</name><stNum>1</stNum><savePeriod>900</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Records closing 10:15, 10:30 and 10:45 on 2 March 2026 (rows 10:00, 10:15
// and 10:30): order n of phase p (field 500 + 50 (p - 1) + n - 1) holds
// 10 k + n + p / 10 in record k (1 to 3), orders 2 to 5.
void writeHarmonicsMonth(const DaemonFixture& d) {
    std::string fields, records;
    for (int p = 1; p <= 2; ++p)
        for (int n = 2; n <= 5; ++n)
            fields += (fields.empty() ? "" : ",") + std::string("[") +
                      std::to_string(500 + 50 * (p - 1) + n - 1) + ",8]";
    for (int k = 1; k <= 3; ++k) {
        std::string values;
        for (int p = 1; p <= 2; ++p)
            for (int n = 2; n <= 5; ++n)
                values += (values.empty() ? "" : ",") + std::string("[") +
                          std::to_string(500 + 50 * (p - 1) + n - 1) + ",\"d\"," +
                          std::to_string(10 * k + n + p / 10.0) + ",8]";
        records += (k > 1 ? "," : "") + std::string("{\"date\":[2026,3,2,") +
                   std::to_string((10 * 60 + 15 * k) * 60000) + "],\"period\":900,\"values\":[" + values +
                   "]}";
    }
    const std::string folder = d.at("mnt/f1/Data/2026/03");
    ASSERT_EQ(0, runProgram({"/bin/mkdir", "-p", folder}).exitCode);
    const ProgramResult written =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", folder + "/T1 03-2026.tvf"},
                   "{\"kind\":\"tvf\",\"fields\":[" + fields + "],\"records\":[" + records + "]}");
    ASSERT_EQ(0, written.exitCode) << written.output;
}

std::string harmonicsTable(const DaemonFixture& d, const std::string& query) {
    int status = 0;
    const std::string body =
        daemonDigestGet(d, "/services/logger/table.xml?var=T1.ARMV1&var=T1.ARMV2" + query, status);
    EXPECT_EQ(200, status) << body.substr(0, 500);
    EXPECT_TRUE(daemonWellFormed(body)) << body.substr(0, 3000);
    return body;
}

} // namespace

TEST(DaemonHarmonicsTable, TheRecordNearestTheTimeAndItsNeighbours) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    writeHarmonicsApplication(d);
    writeHarmonicsMonth(d);
    // The records are of 2026-03-02; the nearest record is looked for within
    // months of the daemon's own date, which is that day's afternoon.
    d.runOnClock(static_cast<long long>(XCDateTime(2026, 3, 2, 14, 0, 0, 0, 0).toUnixSeconds()));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // A time alone: the record nearest it (the row of 10:15).
    const std::string first = harmonicsTable(d, "&begin=02032026101400");
    EXPECT_EQ("TARM", xmlXpath(first, "string(/table/type)"));
    EXPECT_EQ("02032026101500", xmlXpath(first, "string(/table/title/text/textDate/date)"));
    // The device has orders up to 15; the record holds 2 to 5.
    EXPECT_EQ("4", xmlXpath(first, "count(/table/row)"));
    EXPECT_EQ("HARMONIC_2 HARMONIC_5",
              xmlXpath(first, "concat(/table/row[1]/id, ' ', /table/row[last()]/id)"));
    EXPECT_EQ("24.200000",
              xmlXpath(first, "string(/table/row[3]/column[id='T1.ARMV2']/text/textValue/value)"));
    EXPECT_EQ("3", xmlXpath(first, "count(/table/tableInfo/header)"));
    // Back to the row of 10:00, next to the row of 10:30, each up to the
    // shown one.
    EXPECT_EQ("02032026100000 02032026101500",
              xmlXpath(first, "concat(/table/toolbar/button[1]/params/begin, ' ', "
                              "/table/toolbar/button[1]/params/end)"));
    const std::string next = xmlXpath(first, "string(/table/toolbar/button[2]/params/begin)");
    ASSERT_EQ("02032026103000", next);
    // The JSON form, written as its rows are made, is the XML form converted
    // whole.
    int status = 0;
    EXPECT_EQ(wholeJsonOfXml(first),
              daemonDigestGet(d, "/services/logger/table.json?var=T1.ARMV1&var=T1.ARMV2&begin=02032026101400",
                              status));
    EXPECT_EQ(200, status);

    // The next button's dates asked in turn: the last record, and nothing
    // after it.
    const std::string last = harmonicsTable(
        d, "&begin=" + next + "&end=" + xmlXpath(first, "string(/table/toolbar/button[2]/params/end)"));
    EXPECT_EQ("02032026103000", xmlXpath(last, "string(/table/title/text/textDate/date)"));
    EXPECT_EQ("32.100000",
              xmlXpath(last, "string(/table/row[1]/column[id='T1.ARMV1']/text/textValue/value)"));
    EXPECT_EQ("F", xmlXpath(last, "string(/table/toolbar/button[2]/enabled)"));
    EXPECT_EQ("02032026101500", xmlXpath(last, "string(/table/toolbar/button[1]/params/begin)"));

    // No dates: the record nearest now, the last one.
    const std::string now = harmonicsTable(d, "");
    EXPECT_EQ("02032026103000", xmlXpath(now, "string(/table/title/text/textDate/date)"));
    // Values only.
    const std::string values = harmonicsTable(d, "&begin=02032026100000&info=VALUES");
    EXPECT_EQ("VALUES 0 4",
              xmlXpath(values, "concat(/table/info, ' ', count(/table/title) + count(/table/toolbar) + "
                               "count(/table/tableInfo), ' ', count(/table/row))"));
    EXPECT_EQ("12.100000",
              xmlXpath(values, "string(/table/row[1]/column[id='T1.ARMV1']/text/textValue/value)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
