// The daemon polls a Generic Modbus device of its application over a
// Modbus/TCP line, against the pymodbus slave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoApplication.h"
#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Starts the slave script with the arguments; its port, or -1.
int startDaemonTestSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    argv.insert(argv.end(), args.begin(), args.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writeGenericModbusApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>2</registers>"
                       "<initAddress>10</initAddress></variable>"
                       "<variable><id>B</id><type>BINARY</type><initAddress>3</initAddress>"
                       "<functionCode>1</functionCode></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// The device is created by its factory, probed with 4 and then 3 on a
// slave that answers only function 3 (and bits), and polled block by block.
TEST(DaemonGenericModbus, DeviceIsProbedAndPolledBlockByBlock) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const std::string log = d.at("requests.log");
    const int port = startDaemonTestSlave(slave, {"--read-functions", "1,3", "--bits", "3=1", "--log", log});
    ASSERT_GT(port, 0);
    writeGenericModbusApplication(d, port);
    const pid_t pid = d.startServing();
    // The probe, then the blocks in address order: the bits at 3 apart
    // from the registers at 10.
    const std::string expected = "fc 4 addr 10 count 2\nfc 3 addr 10 count 2\nfc 1 addr 3 count 1\n"
                                 "fc 3 addr 10 count 2\n";
    EXPECT_TRUE(waitUntil([&] { return d.root().read("requests.log").size() >= expected.size(); }, 30000));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    EXPECT_EQ(expected, d.root().read("requests.log").substr(0, expected.size())) << d.stderrText();
}

// Without a slave the daemon still serves.
TEST(DaemonGenericModbus, DaemonServesWithoutTheDevice) {
    DaemonFixture d;
    writeGenericModbusApplication(d, DaemonFixture::freePort());
    const pid_t pid = d.startServing();
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The dates (Unix seconds) of the records of the meter's month files, read
// by the independent reader, and the files' record period.
std::vector<double> meterRecordDates(const DaemonFixture& d, int* period = nullptr) {
    std::vector<double> dates;
    const std::string dump = storedRecordsDump(d.root().path(), "Meter");
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, position, size;
        double date = 0;
        if (line.rfind("period ", 0) == 0 && period != nullptr)
            *period = std::stoi(line.substr(7));
        else if (fields >> kind >> position >> size >> date && kind == "record")
            dates.push_back(date);
    }
    return dates;
}

// The compact UTC text of a time (DDMMYYYYhhmmss), as requests take it.
std::string compactUtc(double seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc;
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%d%m%Y%H%M%S", &utc);
    return text;
}

// The Unix seconds of a compact UTC text; -1 when it is not one.
long long compactSeconds(const std::string& text) {
    std::tm utc = {};
    if (text.size() < 14 || text.find_first_not_of("0123456789") < 14 ||
        std::sscanf(text.c_str(), "%2d%2d%4d%2d%2d%2d", &utc.tm_mday, &utc.tm_mon, &utc.tm_year, &utc.tm_hour,
                    &utc.tm_min, &utc.tm_sec) != 6)
        return -1;
    utc.tm_mon -= 1;
    utc.tm_year -= 1900;
    return static_cast<long long>(timegm(&utc));
}

HttpAnswer meterGet(const DaemonFixture& d, const std::string& user, const std::string& request) {
    std::vector<std::string> options = {"--compressed", "--max-time", "60"};
    if (!user.empty())
        options.insert(options.end(), {"--digest", "-u", user});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request,
                      90000);
}

// The demo meter stores a record every 10 s; the nearest record dates around
// a moment between two of them are the dates of the records it really
// stored (its month file, read by the independent reader), each the start
// of its record's period. A user whose rights name the line but not the
// meter gets the answer of a variable nobody knows.
TEST(DaemonGenericModbus, NearestRecordDatesAreThoseOfTheStoredRecords) {
    DaemonFixture d;
    PeerProcess meter({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py"});
    const std::string port = meter.readLine(60000);
    ASSERT_EQ(0u, port.rfind("PORT ", 0)) << meter.errorOutput();
    writeSecurityFiles(d.root(), "T");
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                   "<profile><name>SeesMeter</name><resources><resource><id>DemoMeter</id><type>Device</type>"
                   "</resource></resources></profile>"
                   "<profile><name>SeesLine</name><resources><resource><id>DemoLine</id><type>Device</type>"
                   "</resource></resources></profile></profiles><users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>SeesMeter"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>SeesLine"
                   "</name></profile></profiles></user>"
                   "</users></security></root>");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   demoApplication({{"<socket>15020</socket>", "<socket>" + port.substr(5) + "</socket>"}}));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    int period = 0;
    std::vector<double> dates;
    ASSERT_TRUE(waitUntil(
        [&] {
            dates = meterRecordDates(d, &period);
            return dates.size() >= 3;
        },
        180000))
        << d.stderrText();
    ASSERT_EQ(10, period);
    // A moment 3 s into the second record's period.
    const std::string request =
        "user/nearestRecordDates.xml?var={V}&target=" + compactUtc(dates[1] - period + 3);
    const auto ask = [&](const std::string& user, const std::string& variable) {
        std::string text = request;
        text.replace(text.find("{V}"), 3, variable);
        return meterGet(d, user, text);
    };
    const HttpAnswer own = ask("ana:pw", "Meter.VL1");
    EXPECT_EQ(200, own.status);
    EXPECT_EQ(compactUtc(dates[1] - period) + "000", xmlXpath(own.body, "string(/recordDates/nearest)"))
        << own.body;
    EXPECT_EQ(compactUtc(dates[0] - period) + "000", xmlXpath(own.body, "string(/recordDates/previous)"))
        << own.body;
    EXPECT_EQ(compactUtc(dates[2] - period) + "000", xmlXpath(own.body, "string(/recordDates/next)"))
        << own.body;
    const HttpAnswer other = ask("bob:pw2", "Meter.VL1");
    const HttpAnswer unknown = ask("bob:pw2", "Nobody.VL1");
    EXPECT_EQ(unknown.status, other.status);
    EXPECT_SAME_TEXT(unknown.body, other.body);
    EXPECT_EQ(std::string::npos, other.body.find("<nearest>")) << other.body;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Beside the demo meter, a device at a station that never answers (the
// gateway keeps silent): it costs the line one short wait per try, so the
// meter keeps its 10 s save period and its live values stay a turn or two
// old. Before, each try read twice with the Modbus/TCP wait of 30 s and the
// meter stored a record a minute, with values up to a minute old.
TEST(DaemonGenericModbus, SilentDeviceLeavesTheMeterItsSavePeriod) {
    DaemonFixture d;
    PeerProcess meter(
        {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py", "--silent-others"});
    const std::string port = meter.readLine(60000);
    ASSERT_EQ(0u, port.rfind("PORT ", 0)) << meter.errorOutput();
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        demoApplication(
            {{"<socket>15020</socket>", "<socket>" + port.substr(5) + "</socket>"},
             {"<authentication>T</authentication>", "<authentication>F</authentication>"},
             {"</childDevice>", "</childDevice><childDevice><id>Silent</id><driver>GMODBUS</driver>"
                                "<name>Silent</name><stNum>7</stNum><savePeriod>10</savePeriod>"
                                "<variables><variable><id>VL1</id><name>Voltage L1</name>"
                                "<type>NUMERIC</type><registers>1</registers><initAddress>0</initAddress>"
                                "<save>T</save><varCode>1</varCode></variable></variables>"
                                "</childDevice>"}}));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // How old the meter's live values are, as the daemon tells: the time of
    // the meter's last complete reading (VDTTM) in its state, and the
    // daemon's clock just after.
    std::vector<long long> ages;
    const auto look = [&] {
        const HttpAnswer state = meterGet(d, "", "devices/deviceState.xml?id=DemoMeter");
        const HttpAnswer clock = meterGet(d, "", "system/dateTime.xml");
        const long long read =
            compactSeconds(xmlXpath(state.body, "string(//variable[id='Meter.VDTTM']/text/textDate/date)"));
        const long long now = compactSeconds(xmlXpath(clock.body, "string(/systemDateTime/dateTime)"));
        if (read < 0 || now < 0)
            ADD_FAILURE() << "no reading time or clock in " << state.body << clock.body;
        else
            ages.push_back(now - read);
    };
    // Five records in a row, each one save period after the one before it
    // (a record is stored at the first store tick after its period ended,
    // dated by the period): no period of the meter is lost to the silent
    // device. Once the meter has been read, each check looks at its values.
    std::vector<double> dates;
    EXPECT_TRUE(waitUntil(
        [&] {
            dates = meterRecordDates(d);
            if (!dates.empty())
                look();
            return dates.size() >= 5;
        },
        180000))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    for (size_t i = 1; i < dates.size(); ++i)
        EXPECT_DOUBLE_EQ(10.0, dates[i] - dates[i - 1]) << "record " << i;
    // A turn of the line is the meter's one block read and one bounded wait
    // for the silent device (the read's answer timeout, 750 ms, and the
    // line's time-out, none here): well under 2 s on an idle box, where a
    // look sees values at most two turns old. Before, a turn waited 60 s
    // for the silent device, and the values were that old; a box loaded
    // past its cores stretches the turns (33 s seen beside four whole
    // test runs on the same cores), so the bound is three quarters of the
    // old wait: what only a turn that waits for the silent device again
    // reaches.
    const long long kOldTurnSeconds = 60;
    ASSERT_FALSE(ages.empty());
    std::string seen;
    for (long long age : ages)
        seen += " " + std::to_string(age);
    EXPECT_LT(*std::max_element(ages.begin(), ages.end()), kOldTurnSeconds * 3 / 4) << "ages in s:" << seen;
}

// A read of the meter that holds the line past the end of the next period
// (the meter answers, 12 s after a period's end, a read it got in that
// period's last seconds): the store tick after it comes more than a period
// late, on a clock that did not step. The period whose readings were taken
// before the hold keeps its record under its own date and the next period
// follows at once: no period of the meter is left without its record.
TEST(DaemonGenericModbus, AReadHoldingTheLinePastAPeriodLeavesNoPeriodWithoutItsRecord) {
    DaemonFixture d;
    // The meter's periods are the daemon's: at a chosen instant
    // (scripts/test-at.sh) the daemon runs on a clock of its own.
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.3f", d.clockOffsetSeconds());
    PeerProcess meter({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py", "--hold-once",
                       "10", "--clock-offset", offset});
    const std::string port = meter.readLine(60000);
    ASSERT_EQ(0u, port.rfind("PORT ", 0)) << meter.errorOutput();
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   demoApplication({{"<socket>15020</socket>", "<socket>" + port.substr(5) + "</socket>"}}));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string hold = meter.readLine(120000);
    ASSERT_EQ(0u, hold.rfind("HOLD ", 0)) << meter.errorOutput();
    const double end = std::stod(hold.substr(5));
    std::vector<double> dates;
    EXPECT_TRUE(waitUntil(
        [&] {
            dates = meterRecordDates(d);
            return !dates.empty() && dates.back() >= end + 20;
        },
        120000))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    std::string seen;
    for (double date : dates)
        seen += " " + std::to_string(static_cast<long long>(date - end));
    // The period before the hold, the held one, the one the hold covered
    // and the one after it.
    for (double date : {end - 10, end, end + 10, end + 20})
        EXPECT_NE(dates.end(), std::find(dates.begin(), dates.end(), date))
            << "no record at " << date - end << " s from the held period's end; records at:" << seen;
}

} // namespace
