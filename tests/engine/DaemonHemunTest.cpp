// The daemon polls a HEMUN billing meter below a serial line ("COM_RS") and
// a ZESUL in its UDP container ("ZESULTCP"), each on the meter simulator of
// tests/peers (Modbus RTU and the IEC link layer; the serial one on a socat
// pty pair). A client reads the values and the contracted powers with curl
// (Digest); the ZESUL's curve channels land in its ".xaux" file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Input registers as JSON for the simulator: AE 65538, VI2 2310, phases 1
// and 3 importing 1000 and 500, and phase 2 exporting 2000 with a reactive
// power of 400 (quadrant 2).
std::string hemunDaemonRegisters() {
    std::map<int, uint32_t> pairs = {
        {768, 1234567}, {1800, 65538}, {1844, 2310}, {1864, static_cast<uint32_t>(-2000)},
        {1872, 400},    {1880, 2200},  {1856, 80},   {256, 42},
        {1862, 1000},   {1866, 500}};
    std::string json = "{\"32\":1";
    for (const auto& p : pairs)
        json += ",\"" + std::to_string(p.first) + "\":" + std::to_string(p.second >> 16) + ",\"" +
                std::to_string(p.first + 1) + "\":" + std::to_string(p.second & 0xFFFF);
    return json + "}";
}

void writeHemunDaemonApplication(DaemonFixture& d, const std::string& devices) {
    daemonWriteEngineWithUser(d);
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"HEMUN\"]}");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Waits until every expected "<id>device.name</id><value>text" shows in the
// values service's answer; the last answer.
std::string waitForHemunValues(const DaemonFixture& d, const std::string& device,
                               const std::vector<std::pair<std::string, std::string>>& expected, bool& read) {
    std::string request = "/services/user/values.xml?";
    for (const auto& e : expected)
        request += "var=" + device + "." + e.first + "&";
    std::string values;
    read = waitUntil(
        [&] {
            int status = 0;
            values = daemonDigestGet(d, request, status);
            for (const auto& e : expected)
                if (values.find("<id>" + device + "." + e.first + "</id><value>" + e.second + "<") ==
                    std::string::npos)
                    return false;
            return status == 200;
        },
        120000);
    return values;
}

// The Modbus reads between the second and the third end of a cycle (the
// clock read of its last session) in a simulator log.
size_t hemunReadsOfACycle(const std::string& log) {
    const std::string close = "T 103 COT 5 RA 0 OBJ \n";
    size_t from = log.find(close);
    from = from == std::string::npos ? from : log.find(close, from + 1);
    const size_t to = from == std::string::npos ? from : log.find(close, from + 1);
    if (to == std::string::npos)
        return 0;
    size_t reads = 0;
    for (size_t at = log.find("MB F4 ", from); at != std::string::npos && at < to;
         at = log.find("MB F4 ", at + 1))
        ++reads;
    return reads;
}

// The data files of a device with the extension, below the data folder.
std::vector<std::string> hemunDataFiles(const DaemonFixture& d, const std::string& device,
                                        const std::string& extension) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(d.at("mnt/f1/Data"), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(device + " ", 0) == 0 && it->path().extension() == extension)
            out.push_back(it->path().string());
    }
    return out;
}

// The cycles ended in a log: each end reads the clock once.
size_t hemunCycleEnds(const std::string& log) {
    size_t n = 0;
    for (size_t at = log.find("T 103 "); at != std::string::npos; at = log.find("T 103 ", at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonHemun, AHemunOnASerialLineAndAZesulInItsUdpContainer) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    d.root().write("registers.json", hemunDaemonRegisters());
    PeerProcess serial({"/usr/bin/python3",
                        TELVARO_PEERS_DIR "/iec_meter.py",
                        d.at("dev/ttyS2"),
                        "--modbus",
                        "1",
                        "--registers",
                        d.at("registers.json"),
                        "--password",
                        "97531",
                        "--model",
                        "HEMUN0005B00",
                        "--outputs",
                        "2",
                        "--reported-kind",
                        "3",
                        "--clock",
                        "2026,3,8,9,41,30000",
                        "--powers",
                        "1:21=15000,1:23=25000",
                        "--log",
                        d.at("serial.log")});
    ASSERT_EQ("READY", serial.readLine(60000)) << serial.errorOutput();
    PeerProcess remote({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", "--udp", "--modbus", "1",
                        "--registers", d.at("registers.json"), "--password", "86420", "--model",
                        "ZESUL000AB00", "--firmware", "7,1", "--reported-kind", "3", "--channels",
                        "1,2,15,0,0,0,0,0", "--log", d.at("remote.log")});
    const std::string portLine = remote.readLine(60000);
    ASSERT_EQ(0u, portLine.rfind("PORT ", 0)) << portLine << remote.errorOutput();
    ASSERT_EQ("READY", remote.readLine(60000)) << remote.errorOutput();

    writeHemunDaemonApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<timeOut>2000</timeOut><childDevices><childDevice><id>M1</id><driver>HEMUN</driver>"
        "<name>Meter</name><stNum>1</stNum><savePeriod>10</savePeriod><addressLink>1</addressLink>"
        "<measure>1</measure><access>97531</access><downloadIEC>T</downloadIEC>"
        "</childDevice></childDevices></device>"
        "<device><id>C1</id><driver>ZESULTCP</driver><name>Remote</name><type>UDP</type>"
        "<address>127.0.0.1</address><socket>" +
            portLine.substr(5) +
            "</socket><socketCfg>0</socketCfg><timeOut>2000</timeOut><stNum>1</stNum>"
            "<savePeriod>10</savePeriod><addressLink>1</addressLink><measure>1</measure>"
            "<access>86420</access><downloadIEC>T</downloadIEC></device>");
    const pid_t pid = d.startServing();
    bool serialRead = false, remoteRead = false;
    const std::string serialValues = waitForHemunValues(d, "Meter",
                                                        {{"STATUS", "1.000000"},
                                                         {"VI2", "231.000000"},
                                                         {"NAPI2", "20.000000"},
                                                         {"NCPI2", "4.000000"},
                                                         {"NPFI2", "0.800000"},
                                                         {"API2", "0.000000"},
                                                         {"IPI2", "0.000000"},
                                                         {"AE", "65538.000000"},
                                                         {"C1", "42.000000"},
                                                         {"MINUTE", "41.000000"},
                                                         {"SECOND", "30.000000"}},
                                                        serialRead);
    // The ZESUL's finer scale: powers x 0.001, energies x 0.01.
    const std::string remoteValues = waitForHemunValues(
        d, "Remote", {{"STATUS", "1.000000"}, {"NAPI2", "2.000000"}, {"AE", "655.380000"}}, remoteRead);
    // Three complete cycles of each meter, to count the reads of one.
    const bool cycled = waitUntil(
        [&] {
            return hemunCycleEnds(d.root().read("serial.log")) >= 4 &&
                   hemunCycleEnds(d.root().read("remote.log")) >= 4;
        },
        120000);
    // Periodic records: the HEMUN's STD file; its totals come from the load
    // profile, so only the ZESUL keeps them in a WATT file.
    const bool stored = waitUntil(
        [&] {
            return !hemunDataFiles(d, "Meter", ".std").empty() &&
                   !hemunDataFiles(d, "Remote", ".wat").empty();
        },
        60000);
    const std::string command = "/services/devices/getCommand.xml?driver=HEMUN&stnum=1&parentDriver=COM_RS"
                                "&parentPort=2&addressLink=1&measure=1&access=97531&downloadIEC=T&command=";
    int powersStatus = 0;
    const std::string powers =
        daemonLastPart(daemonDigestGet(d, command + "READ_CONTRACTED_POWERS_CFG", powersStatus));
    const std::string xaux = d.root().read("mnt/f1/Cfg/C1.xaux");
    // The selections: the HEMUN's general and counter sheets; the ZESUL's
    // container answers with its meter's, its IEC values last for reports.
    const std::string selection = "/services/devices/varsSelection.xml?cxDpi=76&cyDpi=76&fontHeight=10&type=";
    int meterSelectionStatus = 0, zesulSelectionStatus = 0;
    const std::string meterSelection = daemonDigestGet(d, selection + "GSTD&id=M1", meterSelectionStatus);
    const std::string zesulSelection = daemonDigestGet(d, selection + "REPORT&id=C1", zesulSelectionStatus);
    // The views: the HEMUN reports contract data (kind 3), has both power
    // directions once identified, and four inputs and two outputs by its
    // model; the ZESUL shows no contract page.
    const std::string viewer =
        "/services/devices/varsViewer.xml?cxDpi=96&cyDpi=96&fontHeight=13&type=TEXT&id=";
    int meterViewStatus = 0, zesulViewStatus = 0;
    const std::string meterView = daemonDigestGet(d, viewer + "M1", meterViewStatus);
    const std::string zesulView = daemonDigestGet(d, viewer + "C1", zesulViewStatus);
    EXPECT_EQ(0, d.stop(pid));

    ASSERT_EQ(200, meterViewStatus) << meterView;
    ASSERT_TRUE(daemonWellFormed(meterView)) << meterView;
    EXPECT_EQ("4", xmlXpath(meterView, "count(//tab/sheet)")) << meterView;
    for (const char* box : {"IDS_32269", "IDS_32268", "IDS_00570", "IDS_00571", "IDS_00487"})
        EXPECT_EQ("1", xmlXpath(meterView, std::string("count(//box[text/textId='") + box + "'])")) << box;
    EXPECT_EQ("1", xmlXpath(meterView, "count(//value/variable[id='Meter.C4'])")) << meterView;
    ASSERT_EQ(200, zesulViewStatus) << zesulView;
    EXPECT_EQ("1", xmlXpath(zesulView, "count(//tab/sheet)")) << zesulView;

    ASSERT_EQ(200, meterSelectionStatus) << meterSelection;
    ASSERT_TRUE(daemonWellFormed(meterSelection)) << meterSelection;
    EXPECT_EQ("IDS_03329", xmlXpath(meterSelection, "string((//tab/sheet)[1]/text/textId)"))
        << meterSelection;
    EXPECT_EQ("1", xmlXpath(meterSelection, "count(//check[id='Meter.C1'])")) << meterSelection;
    ASSERT_EQ(200, zesulSelectionStatus) << zesulSelection;
    ASSERT_TRUE(daemonWellFormed(zesulSelection)) << zesulSelection;
    EXPECT_EQ("IDS_34337", xmlXpath(zesulSelection, "string((//tab/sheet)[last()]/text/textId)"))
        << zesulSelection;
    EXPECT_EQ("0", xmlXpath(zesulSelection, "count(//check[starts-with(id, 'Remote.AEC1')])"))
        << zesulSelection;

    EXPECT_TRUE(serialRead) << serialValues << "\n" << d.stderrText() << "\n" << d.root().read("serial.log");
    EXPECT_TRUE(remoteRead) << remoteValues << "\n" << d.stderrText() << "\n" << d.root().read("remote.log");
    ASSERT_TRUE(cycled) << d.root().read("serial.log") << d.root().read("remote.log");
    EXPECT_EQ(33u, hemunReadsOfACycle(d.root().read("serial.log"))) << d.root().read("serial.log");
    EXPECT_EQ(11u, hemunReadsOfACycle(d.root().read("remote.log"))) << d.root().read("remote.log");
    // Every cycle's end reads the clock in a session of its own, after the
    // session of the download that is due.
    EXPECT_NE(std::string::npos, d.root()
                                     .read("serial.log")
                                     .find("T 187 COT 6 RA 0 OBJ \nT 183 COT 6 RA 0 OBJ \n"
                                           "T 103 COT 5 RA 0 OBJ \nT 187"));

    EXPECT_TRUE(stored) << runProgram({"/usr/bin/find", d.at("mnt/f1")}, std::string()).output;
    EXPECT_TRUE(hemunDataFiles(d, "Meter", ".wat").empty());

    EXPECT_EQ(200, powersStatus);
    ASSERT_TRUE(daemonWellFormed(powers)) << powers;
    EXPECT_EQ("2", xmlXpath(powers, "count(//deviceContractedPowersCfg/contract[num=1]/tariffs/tariff)"))
        << powers;
    EXPECT_EQ("25000", xmlXpath(powers, "string(//contract[num=1]/tariffs/tariff[num=2]/power)")) << powers;

    ASSERT_TRUE(daemonWellFormed(xaux)) << xaux;
    EXPECT_EQ("1", xmlXpath(xaux, "string(/cfg/varsCurve/var0)")) << xaux;
    EXPECT_EQ("15", xmlXpath(xaux, "string(/cfg/varsCurve/var2)")) << xaux;
    EXPECT_EQ("0", xmlXpath(xaux, "string(/cfg/varsCurve/var7)")) << xaux;

    // The passwords go to the meters only.
    for (const char* secret : {"97531", "86420"}) {
        EXPECT_EQ(std::string::npos, d.stderrText().find(secret)) << secret;
        EXPECT_EQ(std::string::npos, d.root().read("serial.log").find(secret)) << secret;
    }
}

namespace {

std::string hemunDaemonTag(const XCDateTime& t) {
    return "[" + std::to_string(t.getYear()) + "," + std::to_string(t.getMonth()) + "," +
           std::to_string(t.getDay()) + "," + std::to_string(t.getHour()) + "," +
           std::to_string(t.getMinute()) + "]";
}

// The "record " lines of the independent reader's dump of a file.
size_t hemunDaemonRecords(const char* reader, const std::string& path) {
    const ProgramResult r =
        runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/" + reader, "dump", path});
    size_t n = 0;
    for (size_t at = r.output.find("\nrecord "); at != std::string::npos;
         at = r.output.find("\nrecord ", at + 1))
        ++n;
    return n;
}

// One field of every record of a records answer, in order; NAN where a
// record lacks it.
std::vector<double> hemunDaemonField(const std::string& records, const std::string& id) {
    std::vector<double> out;
    for (size_t at = records.find("<record>"); at != std::string::npos;
         at = records.find("<record>", at + 1)) {
        const std::string record = records.substr(at, records.find("</record>", at) - at);
        const std::string open = "<field><id>" + id + "</id><value>";
        const size_t field = record.find(open);
        out.push_back(field == std::string::npos ? NAN : std::stod(record.substr(field + open.size())));
    }
    return out;
}

} // namespace

// A HEMUN meter holding two hours of fifteen-minute profile intervals and
// closings of two contracts, of the first day two months back, where a
// meter without files starts. The daemon's cycle ends fetch them into the
// month's "wat" and "cwf" files, which the independent readers read back,
// and a restarted daemon goes on after the last record without writing one
// twice. The records service gives AE as consumptions (across the wrap at
// 10^9; none where the counter went back), REXCC1T1 against 15000
// contracted, the closings of a row as one TCLW list, a closing value of
// one contract and tariff only, and API as the sum of its phases.
TEST(DaemonHemun, DownloadsIntoMonthFilesAndTheirHistory) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    // The daemon's clock mid-month: the restart looks for its last record in
    // the month files of the month it started in and the two before, where
    // the first start asked from.
    d.runOnClock(kMidMonthClock);
    const XCDateTime now = d.clockNow();
    const int index = now.getYear() * 12 + now.getMonth() - 1 - 2;
    const XCDateTime day(index / 12, index % 12 + 1, 1, 0, 0, 0, 0, 0);
    // AE at the end of each quarter: 15 across the wrap, 6 a quarter (a
    // demand of 24 against 15 contracted), then a counter that went back.
    const int64_t ae[8] = {999999990, 5, 11, 17, 23, 500, 400, 406};
    std::string curve = "[";
    for (int k = 0; k < 8; ++k)
        curve += (k ? "," : "") + std::string("{\"end\":") +
                 hemunDaemonTag(day + XCTimeSpan(0, 0, 15 * (k + 1), 0, 0, 0)) + ",\"values\":[" +
                 std::to_string(ae[k]) + ",1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]}";
    d.root().write("curve.json", curve + "]");
    const XCDateTime nextDay = day + XCTimeSpan(1, 0, 0, 0, 0, 0);
    std::string bills = "[";
    const int closings[3][3] = {{134, 20, 1000}, {134, 23, 700}, {135, 23, 9000}};
    for (int i = 0; i < 3; ++i)
        bills += (i ? "," : "") + std::string("{\"record\":") + std::to_string(closings[i][0]) +
                 ",\"tariff\":" + std::to_string(closings[i][1]) + ",\"ae\":[" +
                 std::to_string(closings[i][2]) + ",300,0],\"ie\":[50,20,0],\"ce\":[10,5,0],\"md\":[77," +
                 hemunDaemonTag(day) + ",0],\"exc\":[3,0],\"begin\":" + hemunDaemonTag(day) +
                 ",\"end\":" + hemunDaemonTag(nextDay) + "}";
    d.root().write("bills.json", bills + "]");
    d.root().write("registers.json", hemunDaemonRegisters());
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--modbus",
                       "1", "--registers", d.at("registers.json"), "--password", "97531", "--model",
                       "HEMUN0005B00", "--period", "15", "--curve", d.at("curve.json"), "--bills",
                       d.at("bills.json"), "--log", d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    writeHemunDaemonApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<timeOut>2000</timeOut><childDevices><childDevice><id>M1</id><driver>HEMUN</driver>"
        "<name>Meter</name><stNum>1</stNum><savePeriod>10</savePeriod><addressLink>1</addressLink>"
        "<measure>1</measure><access>97531</access><downloadIEC>T</downloadIEC>"
        "<contractedPowersC1T1>15000</contractedPowersC1T1></childDevice></childDevices></device>");
    char month[32];
    std::snprintf(month, sizeof month, "%04d/%02d/Meter %02d-%04d.", day.getYear(), day.getMonth(),
                  day.getMonth(), day.getYear());
    const std::string watt = d.at("mnt/f1/Data/" + std::string(month) + "wat");
    const std::string clw = d.at("mnt/f1/Data/" + std::string(month) + "cwf");
    // A load-profile request of the window starting at the time.
    auto requestFrom = [](const XCDateTime& t) {
        char text[64];
        std::snprintf(text, sizeof text, "T 189 COT 6 RA 12 OBJ 09%02x%02x%02x%02x%02x", t.getMinute(),
                      t.getHour(), t.getDay() | (t.getIsoDayOfWeek() << 5), t.getMonth(), t.getYear() % 100);
        return std::string(text);
    };
    // The window after the last interval (02:00) starts a minute later.
    const std::string after = requestFrom(day + XCTimeSpan(0, 2, 1, 0, 0, 0));
    const std::string quarters = "&begin=" + daemonDayText(day) + "0015&end=" + daemonDayText(day) + "0200";
    const std::string period = "&begin=" + daemonDayText(day) + "&end=" + daemonDayText(nextDay);

    pid_t pid = d.startServing();
    const bool downloaded = waitUntil(
        [&] {
            return d.root().read("meter.log").find(after) != std::string::npos && daemonPathExists(clw) &&
                   !hemunDataFiles(d, "Meter", ".std").empty();
        },
        300000);
    int status = 0, listStatus = 0, apiStatus = 0, tableStatus = 0;
    std::string records, list, api, table;
    if (downloaded) {
        table = daemonDigestGet(d,
                                "/services/logger/table.xml?var=Meter.TCLW&contract=CONTRACT1&tariff=ALL"
                                "&info=ALL&groupBy=USER" +
                                    period,
                                tableStatus);
        records =
            daemonDigestGet(d, "/services/bd/records.xml?var=Meter.AE&var=Meter.REXCC1T1" + quarters, status);
        list = daemonDigestGet(
            d, "/services/bd/records.xml?var=Meter.TCLW&var=Meter.AECLWC2T3B&var=Meter.AECLWC1T3B" + period,
            listStatus);
        const XCDateTime today = d.clockNow();
        const XCDateTime tomorrow = today + XCTimeSpan(1, 0, 0, 0, 0, 0);
        api = daemonDigestGet(
            d,
            "/services/bd/records.xml?var=Meter.API&var=Meter.API1&var=Meter.API2&var=Meter.API3"
            "&begin=" +
                daemonDayText(today) + "&end=" + daemonDayText(tomorrow),
            apiStatus);
    }
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(downloaded) << d.stderrText() << "\n" << d.root().read("meter.log").substr(0, 3000);
    const size_t stored = hemunDaemonRecords("std_file.py", watt);
    EXPECT_EQ(8u, stored);
    EXPECT_EQ(3u, hemunDaemonRecords("clw_file.py", clw));

    EXPECT_EQ(200, status);
    EXPECT_TRUE(daemonWellFormed(records)) << records;
    const std::vector<double> consumption = hemunDaemonField(records, "AE");
    const std::vector<double> excess = hemunDaemonField(records, "REXCC1T1");
    // Rows from 00:15 (the first interval has no reading before it).
    ASSERT_LE(7u, consumption.size()) << records.substr(0, 3000);
    const double expected[7] = {15, 6, 6, 6, 477, NAN, 6};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(consumption[k]));
        else
            EXPECT_EQ(expected[k], consumption[k]);
    }
    EXPECT_EQ(81, excess[1]); // (24 - 15)^2

    EXPECT_EQ(200, listStatus);
    EXPECT_TRUE(daemonWellFormed(list)) << list;
    EXPECT_EQ("3", xmlXpath(list, "count(//fieldCLW[id='TCLW']/element)")) << list;
    EXPECT_EQ("2", xmlXpath(list, "count(//fieldCLW[id='TCLW']/element[contract=1])")) << list;
    // The begin readings (absolute less increment) of tariff 3 by contract.
    EXPECT_EQ(std::vector<double>{8700}, hemunDaemonField(list, "AECLWC2T3B")) << list;
    EXPECT_EQ(std::vector<double>{400}, hemunDaemonField(list, "AECLWC1T3B")) << list;

    // The closings table of contract 1: its two closings, the contract
    // kept by the period buttons, every contract offered.
    EXPECT_EQ(200, tableStatus);
    EXPECT_TRUE(daemonWellFormed(table)) << table;
    EXPECT_EQ("TCLW 2 1 1", xmlXpath(table, "concat(/table/type, ' ', count(/table/row), ' ', "
                                            "/table/row[1]/column[id='CONTRACT']/text/textValue/value, ' ', "
                                            "/table/row[2]/column[id='CONTRACT']/text/textValue/value)"))
        << table;
    EXPECT_EQ("CONTRACT1 4", xmlXpath(table, "concat(/table/toolbar/button[3]/params/contract, ' ', "
                                             "count(/table/toolbar/button[5]/option))"));

    EXPECT_EQ(200, apiStatus);
    const std::vector<double> sum = hemunDaemonField(api, "API");
    const std::vector<double> p1 = hemunDaemonField(api, "API1"), p2 = hemunDaemonField(api, "API2"),
                              p3 = hemunDaemonField(api, "API3");
    ASSERT_FALSE(sum.empty()) << api;
    for (size_t k = 0; k < sum.size(); ++k) {
        EXPECT_NEAR(15.0, sum[k], 1e-6) << k << api;
        EXPECT_NEAR(p1[k] + p2[k] + p3[k], sum[k], 1e-6) << k << api;
    }

    // A restart finds the last record in the file and asks from there;
    // nothing is written twice.
    const std::string resumed = requestFrom(day + XCTimeSpan(0, 2, 0, 0, 0, 0));
    const size_t asked = d.root().read("meter.log").size();
    pid = d.startServing();
    const bool again = waitUntil(
        [&] {
            const std::string log = d.root().read("meter.log");
            const size_t at = log.find(resumed, asked);
            return at != std::string::npos && log.find("T 187", at) != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(again) << d.root().read("meter.log").substr(asked, 3000);
    EXPECT_EQ(stored, hemunDaemonRecords("std_file.py", watt));
    EXPECT_EQ(3u, hemunDaemonRecords("clw_file.py", clw));
}

namespace {

// A load-profile request of the window starting at the time, as the
// simulator logs it.
std::string hemunProfileRequestFrom(const XCDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "T 189 COT 6 RA 12 OBJ 09%02x%02x%02x%02x%02x", t.getMinute(),
                  t.getHour(), t.getDay() | (t.getIsoDayOfWeek() << 5), t.getMonth(), t.getYear() % 100);
    return text;
}

// The curve of `count` fifteen-minute intervals from the day's start.
std::string hemunQuarterCurve(const XCDateTime& day, int count) {
    std::string curve = "[";
    for (int k = 0; k < count; ++k)
        curve += (k ? "," : "") + std::string("{\"end\":") +
                 hemunDaemonTag(day + XCTimeSpan(0, 0, 15 * (k + 1), 0, 0, 0)) + ",\"values\":[" +
                 std::to_string(100 + k) + ",1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]}";
    return curve + "]";
}

// The packed dates of the index entries of a file, in the index's order,
// by the independent reader.
std::vector<long long> hemunIndexedDates(const std::string& path) {
    const ProgramResult r =
        runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/std_file.py", "dump", path});
    std::vector<long long> out;
    for (size_t at = r.output.find("\nentry "); at != std::string::npos;
         at = r.output.find("\nentry ", at + 1))
        out.push_back(std::stoll(r.output.substr(at + 7)));
    return out;
}

} // namespace

// A meter that reads a profile window as holding the interval ending at its
// start. A restart asks from the last stored interval on, so the meter gives
// that interval first, already in the file: it is passed over, the
// intervals the meter gained while the daemon was down are stored after it,
// and the download goes on past them, every interval once. The day is the
// first of the month two months back, where a meter without files starts;
// the daemons run mid-month on a clock the test sets, so that the month of
// the file the restart looks in is the one of the first start's.
TEST(DaemonHemun, ARestartGoesOnPastAnIntervalTheMeterGivesAgain) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    const XCDateTime now = d.clockNow();
    const int month = now.getYear() * 12 + now.getMonth() - 1;
    const XCDateTime day((month - 2) / 12, (month - 2) % 12 + 1, 1, 0, 0, 0, 0, 0);
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    ASSERT_TRUE(socat);
    d.root().write("registers.json", hemunDaemonRegisters());
    const auto startMeter = [&](int intervals) {
        d.root().write("curve.json", hemunQuarterCurve(day, intervals));
        return std::unique_ptr<PeerProcess>(
            new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"),
                             "--modbus", "1", "--registers", d.at("registers.json"), "--password", "97531",
                             "--model", "HEMUN0005B00", "--period", "15", "--curve", d.at("curve.json"),
                             "--curve-start-included", "--log", d.at("meter.log")}));
    };
    writeHemunDaemonApplication(
        d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
           "<baudRate>9600</baudRate><timeOut>2000</timeOut><childDevices><childDevice><id>M1</id>"
           "<driver>HEMUN</driver><name>Meter</name><stNum>1</stNum><savePeriod>10</savePeriod>"
           "<addressLink>1</addressLink><measure>1</measure><access>97531</access>"
           "<downloadIEC>T</downloadIEC></childDevice></childDevices></device>");
    char name[32];
    std::snprintf(name, sizeof name, "%04d/%02d/Meter %02d-%04d.wat", day.getYear(), day.getMonth(),
                  day.getMonth(), day.getYear());
    const std::string watt = d.at("mnt/f1/Data/" + std::string(name));

    // Two hours of intervals, down to the window after them.
    std::unique_ptr<PeerProcess> meter = startMeter(8);
    ASSERT_EQ("READY", meter->readLine(60000)) << meter->errorOutput();
    const std::string pastTwo = hemunProfileRequestFrom(day + XCTimeSpan(0, 2, 1, 0, 0, 0));
    pid_t pid = d.startServing();
    const bool first =
        waitUntil([&] { return d.root().read("meter.log").find(pastTwo) != std::string::npos; }, 300000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(first) << d.stderrText() << "\n" << d.root().read("meter.log").substr(0, 3000);
    ASSERT_EQ(8u, hemunDaemonRecords("std_file.py", watt));
    meter.reset();

    // An hour more on the meter while the daemon was down.
    meter = startMeter(12);
    ASSERT_EQ("READY", meter->readLine(60000)) << meter->errorOutput();
    const size_t asked = d.root().read("meter.log").size();
    const std::string resumed = hemunProfileRequestFrom(day + XCTimeSpan(0, 2, 0, 0, 0, 0));
    const std::string pastThree = hemunProfileRequestFrom(day + XCTimeSpan(0, 3, 1, 0, 0, 0));
    pid = d.startServing();
    const bool again = waitUntil(
        [&] {
            const std::string log = d.root().read("meter.log");
            const size_t at = log.find(resumed, asked);
            return at != std::string::npos && log.find(pastThree, at) != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(again) << d.root().read("meter.log").substr(asked, 3000);
    // Each interval once: twelve records, twelve index entries of twelve
    // dates.
    EXPECT_EQ(12u, hemunDaemonRecords("std_file.py", watt));
    const std::vector<long long> dates = hemunIndexedDates(watt);
    EXPECT_EQ(12u, dates.size());
    for (size_t k = 1; k < dates.size(); ++k)
        EXPECT_LT(dates[k - 1], dates[k]) << "entry " << k << " is not after the one before it";
}
