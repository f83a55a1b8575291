// The daemon polls KOVU billing meters of its application: one below a
// serial line ("COM_RS") and one in a "KOVUTCP" container, each on the
// meter simulator of tests/peers (Modbus RTU and the IEC link layer; the
// serial one on a socat pty pair, the container's over UDP). A client reads
// the values with curl (Digest). A meter with a load profile and closings
// has them downloaded into its month files and read back through the
// records service.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Input registers of a model 342 meter of revision 29 (register 769, the
// identification number's low word) whose register 336 scales energies
// and powers by 10: VI1 2300, HZ 500, API 100, Q -20 (capacitive), AE
// 65538, AEC1TOT 123, as JSON for the simulator.
std::string kovuDaemonRegisters() {
    std::map<int, uint32_t> pairs = {
        {768, 5220u * 65536u + 29u},        {1842, 2300},  {1848, 5},  {1860, 500}, {1868, 100},
        {1876, static_cast<uint32_t>(-20)}, {1800, 65538}, {1904, 123}};
    std::string json = "{\"336\":3";
    for (const auto& p : pairs)
        json += ",\"" + std::to_string(p.first) + "\":" + std::to_string(p.second >> 16) + ",\"" +
                std::to_string(p.first + 1) + "\":" + std::to_string(p.second & 0xFFFF);
    return json + "}";
}

void writeKovuDaemonApplication(DaemonFixture& d, const std::string& devices) {
    daemonWriteEngineWithUser(d);
    // The line may hold the meter (the command services check it).
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"KOVU\"]}");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Waits until every expected "<id>name</id><value>text" shows in the values
// service's answer; the last answer.
std::string waitForKovuValues(const DaemonFixture& d, const std::string& device,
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
                if (values.find("<id>" + device + "." + e.first + "</id><value>" + e.second) ==
                    std::string::npos)
                    return false;
            return status == 200;
        },
        120000);
    return values;
}

const std::vector<std::pair<std::string, std::string>> kKovuDaemonValues = {
    {"STATUS", "1.0"}, {"VI1", "230.0"}, {"HZI", "50.0"},    {"API", "1000.0"},
    {"CPI", "200.0"},  {"QUAD", "4.0"},  {"AE", "655380.0"}, {"AEC1TOT", "1230.0"},
};

} // namespace

TEST(DaemonKovu, AMeterOnASerialLineAndOneInAnEthernetContainer) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    d.root().write("registers.json", kovuDaemonRegisters());
    PeerProcess serial({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--modbus",
                        "1", "--registers", d.at("registers.json"), "--password", "97531", "--clock",
                        "2026,3,8,9,41,59999", "--powers", "2:21=15000,2:22=20000,2:23=25000,2:40=9", "--log",
                        d.at("serial.log")});
    ASSERT_EQ("READY", serial.readLine(60000)) << serial.errorOutput();
    PeerProcess remote({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", "--udp", "--modbus", "1",
                        "--registers", d.at("registers.json"), "--log", d.at("remote.log")});
    const std::string portLine = remote.readLine(60000);
    ASSERT_EQ(0u, portLine.rfind("PORT ", 0)) << portLine << remote.errorOutput();
    ASSERT_EQ("READY", remote.readLine(60000)) << remote.errorOutput();

    writeKovuDaemonApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<childDevices><childDevice><id>M1</id><driver>KOVU</driver><name>Meter</name><stNum>1</stNum>"
        "<addressLink>1</addressLink><measure>1</measure><access>97531</access><downloadIEC>T</downloadIEC>"
        "</childDevice></childDevices></device>"
        "<device><id>C1</id><driver>KOVUTCP</driver><name>Remote</name><type>UDP</type>"
        "<address>127.0.0.1</address><socket>" +
            portLine.substr(5) +
            "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><stNum>1</stNum></device>");
    const pid_t pid = d.startServing();
    bool serialRead = false, remoteRead = false, clockRead = false;
    const std::string serialValues = waitForKovuValues(d, "Meter", kKovuDaemonValues, serialRead);
    const std::string remoteValues = waitForKovuValues(d, "Remote", kKovuDaemonValues, remoteRead);
    // The serial meter's clock over IEC: 59,999 ms are 59 seconds.
    const std::string clock = waitForKovuValues(
        d, "Meter", {{"YEAR", "2026.0"}, {"MINUTE", "41.0"}, {"SECOND", "59.0"}}, clockRead);
    // The set-up requests through the devices service: the identification
    // and ratios over Modbus, the contracted powers over IEC.
    const std::string command = "/services/devices/getCommand.xml?driver=KOVU&stnum=1&parentDriver=COM_RS"
                                "&parentPort=2&command=";
    int setupStatus = 0, powersStatus = 0;
    const std::string setup = daemonLastPart(daemonDigestGet(d, command + "READ_CFG", setupStatus));
    const std::string powers =
        daemonLastPart(daemonDigestGet(d, command + "READ_CONTRACTED_POWERS_CFG", powersStatus));
    // The selections of both meters: the container answers with its inner
    // meter's.
    const std::string selection =
        "/services/devices/varsSelection.xml?cxDpi=76&cyDpi=76&fontHeight=10&type=GSTD&id=";
    int meterSelectionStatus = 0, remoteSelectionStatus = 0, scadaStatus = 0, jsonStatus = 0;
    const std::string meterSelection = daemonDigestGet(d, selection + "M1", meterSelectionStatus);
    const std::string remoteSelection = daemonDigestGet(d, selection + "C1", remoteSelectionStatus);
    const std::string scadaSelection = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?cxDpi=76&cyDpi=76&fontHeight=10&type=SCADA&id=M1",
        scadaStatus);
    const std::string jsonSelection = daemonDigestGet(
        d, "/services/html5Api/varsSelection.json?cxDpi=76&cyDpi=76&fontHeight=10&type=GSTD&id=M1",
        jsonStatus);
    int viewStatus = 0;
    const std::string kovuView = daemonDigestGet(
        d, "/services/devices/varsViewer.xml?cxDpi=96&cyDpi=96&fontHeight=13&type=TEXT&id=C1", viewStatus);
    bool powersRead = false;
    const std::string powerValues = waitForKovuValues(
        d, "Meter", {{"CPWC2T1", "15000.0"}, {"CPWC2T3", "25000.0"}, {"CPWC2T4", "0.0"}}, powersRead);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_EQ(200, setupStatus);
    EXPECT_EQ("342097949", xmlXpath(setup, "string(//deviceCfg/information/serial)")) << setup;
    EXPECT_EQ("2.9", xmlXpath(setup, "string(//deviceCfg/information/version)")) << setup;
    EXPECT_EQ(200, powersStatus);
    EXPECT_EQ("3", xmlXpath(powers, "count(//contract[num=2]/tariffs/tariff)")) << powers;
    EXPECT_TRUE(powersRead) << powerValues;
    ASSERT_EQ(200, meterSelectionStatus) << meterSelection;
    ASSERT_EQ(200, remoteSelectionStatus) << remoteSelection;
    for (const std::string* answer : {&meterSelection, &remoteSelection, &scadaSelection})
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, *answer).exitCode) << *answer;
    // The general sheet and the three contract sheets; the frequency in the
    // L1 column.
    EXPECT_EQ("4", xmlXpath(meterSelection, "count(//tab/sheet)")) << meterSelection;
    EXPECT_EQ("Meter.HZI",
              xmlXpath(meterSelection, "string(//multiCheck[text/textStr='L1']/check[.='Meter.HZI'])"));
    EXPECT_EQ("1", xmlXpath(remoteSelection, "count(//check[id='Remote.MDC2T9'])")) << remoteSelection;
    // SCADA adds the outputs and then the contract energies.
    EXPECT_EQ(200, scadaStatus);
    EXPECT_EQ("IDS_32260", xmlXpath(scadaSelection, "string((//tab/sheet)[2]/text/textId)"))
        << scadaSelection;
    EXPECT_EQ("1", xmlXpath(scadaSelection, "count(//check[id='Meter.AEC1TOT'])"));
    // The container's view is its meter's: the instant page and the three
    // contract pages.
    ASSERT_EQ(200, viewStatus) << kovuView;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, kovuView).exitCode) << kovuView;
    EXPECT_EQ("4", xmlXpath(kovuView, "count(//tab/sheet)")) << kovuView;
    EXPECT_EQ("1", xmlXpath(kovuView, "count(//value/variable[id='Remote.AEC2T9'])")) << kovuView;
    EXPECT_EQ(200, jsonStatus);
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", "."}, jsonSelection).exitCode) << jsonSelection;
    EXPECT_NE(std::string::npos, jsonSelection.find("Meter.VI1")) << jsonSelection;
    EXPECT_TRUE(serialRead) << serialValues << "\n" << d.stderrText() << "\n" << d.root().read("serial.log");
    EXPECT_TRUE(remoteRead) << remoteValues << "\n" << d.stderrText() << "\n" << d.root().read("remote.log");
    EXPECT_TRUE(clockRead) << clock;
    EXPECT_NE(std::string::npos, d.root().read("serial.log").find("T 103 COT 5 RA 0 OBJ \nT 187"));
    // The container's meter has no IEC password: no IEC frame went out.
    EXPECT_EQ(std::string::npos, d.root().read("remote.log").find("T 1")) << d.root().read("remote.log");
    // The password goes to the meter only.
    EXPECT_EQ(std::string::npos, d.stderrText().find("97531"));
    EXPECT_EQ(std::string::npos, d.root().read("serial.log").find("97531"));
}

// A meter that does not answer: after four failed polls the devices
// service shows the time-out status.
TEST(DaemonKovu, AMeterThatNeverAnswersTimesOut) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--modbus",
                       "1", "--modbus-silent", "--log", d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    writeKovuDaemonApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<timeOut>300</timeOut><childDevices><childDevice><id>M1</id><driver>KOVU</driver><name>Meter</name>"
        "<stNum>1</stNum></childDevice></childDevices></device>");
    const pid_t pid = d.startServing();
    bool read = false;
    const std::string values = waitForKovuValues(d, "Meter", {{"STATUS", "34.0"}}, read);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(read) << values << "\n" << d.stderrText();
    // Four identification reads went out before the time-out was shown.
    size_t reads = 0;
    const std::string log = d.root().read("meter.log");
    for (size_t at = log.find("MB F4 R768 N2"); at != std::string::npos; at = log.find("MB F4 R768", at + 1))
        ++reads;
    EXPECT_LE(4u, reads) << log;
}

namespace {

// The first day of the month two months before the date's, 00:00: where a
// meter without files starts its load profile.
XCDateTime kovuDaemonTwoMonthsBack(const XCDateTime& now) {
    const int index = now.getYear() * 12 + now.getMonth() - 1 - 2;
    return XCDateTime(index / 12, index % 12 + 1, 1, 0, 0, 0, 0, 0);
}

std::string kovuDaemonTag(const XCDateTime& t) {
    return "[" + std::to_string(t.getYear()) + "," + std::to_string(t.getMonth()) + "," +
           std::to_string(t.getDay()) + "," + std::to_string(t.getHour()) + "," +
           std::to_string(t.getMinute()) + "]";
}

// The hex of a load-profile request's start in the simulator's log: object
// 9, then minute, hour, day with the weekday, month and year.
std::string kovuDaemonRequestStart(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "09%02x%02x%02x%02x%02x", t.getMinute(), t.getHour(),
                  t.getDay() | (t.getIsoDayOfWeek() << 5), t.getMonth(), t.getYear() % 100);
    return text;
}

// The "record " lines of a dump of the independent reader.
size_t kovuDaemonRecords(const std::string& path) {
    return dumpedRecordCount(
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path}).output);
}

// The values of one field of every record of a records answer, in order;
// NAN where a record lacks it.
std::vector<double> kovuDaemonField(const std::string& records, const std::string& id) {
    std::vector<double> out;
    for (size_t at = records.find("<record>"); at != std::string::npos;
         at = records.find("<record>", at + 1)) {
        const size_t end = records.find("</record>", at);
        const std::string record = records.substr(at, end - at);
        const std::string open = "<field><id>" + id + "</id><value>";
        const size_t field = record.find(open);
        out.push_back(field == std::string::npos ? NAN : std::stod(record.substr(field + open.size())));
    }
    return out;
}

} // namespace

// The simulator holds a day and a quarter of an hour of fifteen-minute
// profile intervals and the closings of three contracts, all of two months
// back, where a meter without files starts. The daemon writes them into the month's "wat" and
// "cwf" files, whose headers the independent readers show; a restarted
// daemon goes on after the last record without writing one twice. The
// records service gives the 96 increments of the day from the end of the
// first interval (one across the counter's wrap at 10^9), the squared excess over the contracted power and
// the closings of the day as one list.
TEST(DaemonKovu, LoadProfileAndClosingsIntoMonthFilesAndTheirHistory) {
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
    const XCDateTime day = kovuDaemonTwoMonthsBack(d.clockNow());
    // AE climbs 10..14 each interval, 15 from 999999990 to 5 at the 49th.
    std::vector<int64_t> steps(98, 0);
    int64_t before = 0;
    for (int k = 1; k <= 97; ++k) {
        steps[k] = k == 49 ? 15 : 10 + k % 5;
        if (k <= 48)
            before += steps[k];
    }
    int64_t counter = 999999990 - before;
    std::string curve = "[";
    for (int k = 1; k <= 97; ++k) {
        counter = (counter + steps[k]) % 1000000000;
        curve += (k > 1 ? "," : "") + std::string("{\"end\":") +
                 kovuDaemonTag(day + XCTimeSpan(0, 0, 15 * k, 0, 0, 0)) + ",\"values\":[" +
                 std::to_string(counter) + ",1,2,3,4,5,6,7],\"q\":[0,0,0,0,0,0,0,0]}";
    }
    d.root().write("curve.json", curve + "]");
    std::string bills = "[";
    for (int record = 134; record <= 136; ++record)
        bills += (record > 134 ? "," : "") + std::string("{\"record\":") + std::to_string(record) +
                 ",\"tariff\":20,\"ae\":[" + std::to_string(1000 * record) +
                 ",300,0],\"ie\":[50,20,0],\"ce\":[10,5,0],\"md\":[77," + kovuDaemonTag(day) +
                 ",0],\"exc\":[3,0],\"begin\":" + kovuDaemonTag(day) +
                 ",\"end\":" + kovuDaemonTag(day + XCTimeSpan(1, 0, 0, 0, 0, 0)) + "}";
    d.root().write("bills.json", bills + "]");
    d.root().write("registers.json", kovuDaemonRegisters());
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--modbus",
                       "1", "--registers", d.at("registers.json"), "--password", "97531", "--period", "15",
                       "--curve", d.at("curve.json"), "--bills", d.at("bills.json"), "--log",
                       d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    writeKovuDaemonApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<timeOut>1000</timeOut><childDevices><childDevice><id>M1</id><driver>KOVU</driver><name>Meter</name>"
        "<stNum>1</stNum><addressLink>1</addressLink><measure>1</measure><access>97531</access>"
        "<downloadIEC>T</downloadIEC><contractedPowersC1T1>50000</contractedPowersC1T1>"
        "</childDevice></childDevices></device>");
    char month[32];
    std::snprintf(month, sizeof month, "%04d/%02d/Meter %02d-%04d.", day.getYear(), day.getMonth(),
                  day.getMonth(), day.getYear());
    const std::string watt = d.at("mnt/f1/Data/" + std::string(month) + "wat");
    const std::string clw = d.at("mnt/f1/Data/" + std::string(month) + "cwf");
    const XCDateTime nextDay = day + XCTimeSpan(1, 0, 0, 0, 0, 0);
    const XCTimeSpan quarter(0, 0, 15, 0, 0, 0);
    // The day's rows from the end of the first interval, which has no
    // reading before it.
    const std::string period = "&begin=" + daemonDayText(day) + "0015&end=" + daemonDayText(nextDay) + "0015";

    pid_t pid = d.startServing();
    // The window after the day's last interval was asked for: the day is
    // stored.
    const std::string after =
        "T 189 COT 6 RA 12 OBJ " + kovuDaemonRequestStart(nextDay + XCTimeSpan(0, 0, 16, 0, 0, 0));
    const bool downloaded = waitUntil(
        [&] { return d.root().read("meter.log").find(after) != std::string::npos && daemonPathExists(clw); },
        300000);
    int status = 0, listStatus = 0;
    std::string records, list;
    if (downloaded) {
        records =
            daemonDigestGet(d, "/services/bd/records.xml?var=Meter.AE&var=Meter.REXCC1T1" + period, status);
        list = daemonDigestGet(d,
                               "/services/bd/records.xml?var=Meter.TCLW&begin=" + daemonDayText(day) +
                                   "&end=" + daemonDayText(day),
                               listStatus);
    }
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(downloaded) << d.stderrText() << "\n" << d.root().read("meter.log").substr(0, 3000);
    const size_t stored = kovuDaemonRecords(watt);
    EXPECT_EQ(97u, stored);
    const ProgramResult header =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", watt});
    EXPECT_EQ(0u, header.output.find("name DrvKOVU\nversion Alpha\n")) << header.output.substr(0, 300);
    const ProgramResult closings =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/clw_file.py", "dump", clw});
    EXPECT_EQ(0u, closings.output.find("name DrvKOVU\nversion Alpha\n")) << closings.output.substr(0, 300);

    EXPECT_EQ(200, status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    const std::vector<double> ae = kovuDaemonField(records, "AE");
    const std::vector<double> excess = kovuDaemonField(records, "REXCC1T1");
    ASSERT_EQ(96u, ae.size()) << records.substr(0, 2000);
    for (int k = 2; k <= 97; ++k) {
        EXPECT_EQ(static_cast<double>(steps[k]), ae[k - 2]) << k;
        // Demand is four times the quarter's energy; 50 kW are contracted.
        const double demand = 4.0 * steps[k];
        if (demand > 50)
            EXPECT_EQ((demand - 50) * (demand - 50), excess[k - 2]) << k;
        else
            EXPECT_TRUE(std::isnan(excess[k - 2])) << k;
    }
    EXPECT_EQ(200, listStatus);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, list).exitCode) << list;
    EXPECT_EQ("3", xmlXpath(list, "count(//fieldCLW[id='TCLW']/element)")) << list;
    EXPECT_EQ("135000", xmlXpath(list, "string(//fieldCLW/element[contract=2]/aeabs)")) << list;

    // A restart finds the last record in the file and asks from there.
    const std::string resumed = "T 189 COT 6 RA 12 OBJ " + kovuDaemonRequestStart(nextDay + quarter);
    pid = d.startServing();
    const bool asked = waitUntil(
        [&] {
            const std::string log = d.root().read("meter.log");
            const size_t at = log.find(resumed);
            return at != std::string::npos && log.find("T 187", at) != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(asked) << d.root().read("meter.log").substr(0, 3000);
    EXPECT_EQ(stored, kovuDaemonRecords(watt));
}
