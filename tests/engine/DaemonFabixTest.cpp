// The daemon polls FABIX H, O and U indicators of its application on one
// serial line: a pymodbus RTU slave on a socat pty pair holds each
// station's registers, floats high word first. The values, forced values,
// commands, set-up documents and records are asked with curl (Digest).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string fabixDaemonWords(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
}

// One station: its configured type, the identity float the device holds,
// its measure code and alarm word, and a value the devices service shows.
struct FabixDaemonStation {
    const char* name;
    const char* type;
    float identity;
    int measure;
    int alarms;
};

const FabixDaemonStation kFabixDaemonStations[] = {
    {"H1", "HIKIS-224", 187.0f, 1, 0x0021},
    {"O2", "HIKIS-124", 181.0f, 0, 0},
    // REZL: the resistance is read, not the temperature and EMF.
    {"U3", "HIKIS-424", 183.0f, 3, 0},
    // An O answering where an H is configured.
    {"X4", "HIKIS-224", 181.0f, 0, 0},
};
const int kFabixDaemonStationCount = sizeof(kFabixDaemonStations) / sizeof(kFabixDaemonStations[0]);

const char* const kFabixDaemonDevice = "&stnum=1&parentDriver=COM_RS&parentPort=2";

class DaemonFabix : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {
            "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
            d.at("requests.log"), "--log-stations"};
        // Readings 7004-7025: CONTROL 55.5, DSPMN -1.25, DSPMX 99.5, DSPI
        // 12.5, TIME / AUX 3.5, CNT1 1234, ADC / CNT2 4321, TEMPERATURE
        // 21.75, MERAW 230.25, EMF 0.004, RESISTANCE 108.5.
        std::string readings;
        for (float v : {55.5f, -1.25f, 99.5f, 12.5f, 3.5f, 1234.0f, 4321.0f, 21.75f, 230.25f, 0.004f, 108.5f})
            readings += (readings.empty() ? "" : ",") + fabixDaemonWords(v);
        std::string devices;
        for (int n = 1; n <= kFabixDaemonStationCount; ++n) {
            const FabixDaemonStation& s = kFabixDaemonStations[n - 1];
            const std::string st = std::to_string(n);
            if (n > 1)
                argv.insert(argv.end(), {"--station", st});
            for (const std::string& r :
                 {"7000=" + fabixDaemonWords(s.identity), "7004=" + readings,
                  "4000=" + std::to_string(s.measure), "4048=0," + std::to_string(s.alarms),
                  std::string("4036=77"), std::string("7340=0")})
                argv.insert(argv.end(), {"--registers", st + ":" + r});
            devices += std::string("<childDevice><id>") + s.name + "</id><driver>" + s.type +
                       "</driver><name>" + s.name + "</name><stNum>" + st +
                       "</stNum><savePeriod>10</savePeriod></childDevice>";
        }
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        daemonWriteEngineWithUser(d);
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                       "<baudRate>19200</baudRate><childDevices>" +
                           devices +
                           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                           "<preferences/></main>");
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"HIKIS-224\", \"HIKIS-124\", \"HIKIS-424\"]}");
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    bool startDaemon() {
        pid = d.startServing();
        return d.waitForHttp(DaemonFixture::kStartMs);
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    // The force service reads its body from the first request, which curl
    // sends without it under Digest: forced values go without.
    HttpAnswer call(const char* method, const std::string& request, const std::string& body = "",
                    bool digest = true) const {
        std::vector<std::string> options = {"--max-time", "90", "-X", method};
        if (digest)
            options.insert(options.end(), {"--digest", "-u", "admin:secret"});
        if (!body.empty())
            options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
        return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 120000);
    }
    std::string stateValue(const std::string& device, const std::string& variable) const {
        const HttpAnswer state = call("GET", "/services/devices/deviceState.xml?id=" + device);
        return xmlXpath(state.body, "string(/deviceState/variable[id='" + device + "." + variable +
                                        "']/text/textValue/value)");
    }
    // The register writes of one station logged after `from`.
    std::vector<std::string> writesSince(int station, size_t from) const {
        const std::string log = slaveLog();
        const std::string prefix = "st " + std::to_string(station) + " set ";
        std::vector<std::string> out;
        const size_t skip = prefix.size() - 4;
        for (size_t at = log.find(prefix, from); at != std::string::npos; at = log.find(prefix, at + 1))
            out.push_back(log.substr(at + skip, log.find('\n', at) - at - skip));
        return out;
    }
    std::string force(const std::string& variable, const std::string& value) const {
        const HttpAnswer a = call(
            "PUT", "/services/devices/forceVariables.xml?id=H1",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[" + variable +
                "]</forceName><forceValue>" + value + "</forceValue></forceVar></forceVariables>",
            false);
        return std::to_string(a.status);
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

// Each station polled by its identity; the alarm word of H1; U3's
// temperature and EMF steps passed over for its resistance input.
TEST_F(DaemonFabix, PolledByIdentityWithAlarmsAndInputKind) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    const struct {
        const char* device;
        const char* variable;
        const char* value;
    } expected[] = {
        {"H1", "STATUS", "1.000000"},      {"H1", "MERAW", "230.250000"},
        {"H1", "ALARMSTATE1", "1.000000"}, {"H1", "ALARMLED2", "1.000000"},
        {"H1", "CANLEDOFF2", "1.000000"},  {"H1", "CANLEDOFF1", "0.000000"},
        {"O2", "STATUS", "1.000000"},      {"O2", "CNT2", "4321.000000"},
        {"U3", "STATUS", "1.000000"},      {"U3", "RESISTANCE", "108.500000"},
        {"X4", "STATUS", "66.000000"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.device) + "." + e.variable);
        std::string value;
        EXPECT_TRUE(waitUntil(
            [&] {
                value = stateValue(e.device, e.variable);
                return value == e.value;
            },
            60000))
            << value << "\n"
            << call("GET", std::string("/services/devices/deviceState.xml?id=") + e.device).body;
    }
    const HttpAnswer state = call("GET", "/services/devices/deviceState.xml?id=U3");
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;
    const std::string log = slaveLog();
    EXPECT_NE(std::string::npos, log.find("st 3 fc 3 addr 7024 count 2")) << log;
    EXPECT_NE(std::string::npos, log.find("st 3 fc 3 addr 7016 count 2")) << log;
    EXPECT_EQ(std::string::npos, log.find("st 3 fc 3 addr 7018 ")) << log;
    EXPECT_EQ(std::string::npos, log.find("st 3 fc 3 addr 7022 ")) << log;
    // The other model's station is asked its identity only.
    for (size_t at = log.find("st 4 fc "); at != std::string::npos; at = log.find("st 4 fc ", at + 1))
        EXPECT_EQ(0, log.compare(at, 27, "st 4 fc 3 addr 7000 count 2"));
}

// Forcing an LED acknowledges it, forcing an alarm type writes it; the
// factory-values command writes 4035.
TEST_F(DaemonFabix, ForcedValuesAndFactoryValues) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    ASSERT_TRUE(waitUntil([&] { return stateValue("H1", "ALARMLED2") == "1.000000"; }, 60000));
    size_t from = slaveLog().size();
    EXPECT_EQ("204", force("H1.ALARMLED2", "0")) << d.stderrText();
    EXPECT_TRUE(waitUntil([&] { return !writesSince(1, from).empty(); }, 30000)) << slaveLog();
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4049 values 1"}), writesSince(1, from));
    EXPECT_TRUE(waitUntil([&] { return stateValue("H1", "ALARMLED2") == "0.000000"; }, 30000));

    from = slaveLog().size();
    EXPECT_EQ("204", force("H1.ALARMTYPE2", "4"));
    EXPECT_TRUE(waitUntil([&] { return !writesSince(1, from).empty(); }, 30000)) << slaveLog();
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4018 values 4"}), writesSince(1, from));

    from = slaveLog().size();
    const HttpAnswer factory =
        call("PUT", std::string("/services/devices/putCommand.xml?command=FACTORY_VALUES&driver=HIKIS-224") +
                        kFabixDaemonDevice);
    EXPECT_EQ(200, factory.status) << factory.body;
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4035 values 1"}), writesSince(1, from)) << factory.body;
}

// READ_CFG gives every section, with
// "hasPassword" and no password; WRITE_CFG sends only the changed
// elements, a real with its fraction; a point count outside 1..21 is
// refused before anything is written.
TEST_F(DaemonFabix, SetupDocumentThroughTheCommands) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    ASSERT_TRUE(waitUntil([&] { return stateValue("O2", "STATUS") == "1.000000"; }, 60000));
    const std::string device = std::string("&driver=HIKIS-124") + "&stnum=2&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = call("GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    EXPECT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("HIKIS-124", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("T", xmlXpath(setup, "string(/deviceCfg/information/hasPassword)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(//password)")) << setup;
    EXPECT_EQ("7", xmlXpath(setup, "count(/deviceCfg/setup/*)")) << setup;
    EXPECT_EQ("3", xmlXpath(setup, "count(/deviceCfg/setup/alarms/alarm)")) << setup;
    EXPECT_EQ("CNTR", xmlXpath(setup, "string(/deviceCfg/setup/mainInput/measure)")) << setup;

    // Written back with one real changed.
    std::string edited = setup;
    const size_t at = edited.find("<lowThreshold>", edited.find("<display>"));
    ASSERT_NE(std::string::npos, at) << setup;
    const size_t end = edited.find("</lowThreshold>", at);
    edited.replace(at, end - at, "<lowThreshold changed=\"T\">12.7");
    size_t from = slaveLog().size();
    const HttpAnswer written =
        call("PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, edited);
    EXPECT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 7200 values 16715,13107"}), writesSince(2, from))
        << written.body;

    // A point count of 22: nothing written, the threshold included.
    const size_t points = edited.find("<points>");
    ASSERT_NE(std::string::npos, points) << edited;
    edited.replace(points, edited.find("</points>") - points, "<points changed=\"T\">22");
    from = slaveLog().size();
    const HttpAnswer refused =
        call("PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, edited);
    EXPECT_NE(std::string::npos, daemonLastPart(refused.body).find("<errorCode>4100</errorCode>"))
        << refused.body;
    EXPECT_TRUE(writesSince(2, from).empty()) << slaveLog().substr(from);
}

// Every period adds a record to the month's TVF file (U: TVV); the
// bulk-data service reads them back, from this month's file and, over the
// month's end, from the next month's.
TEST_F(DaemonFabix, RecordsInTheMonthFilesReadBack) {
    // This month and the next are the daemon's, set mid-month.
    d.runOnClock(kMidMonthClock);
    const XCDateTime now = d.clockNow();
    const int year = now.getYear(), month = now.getMonth();
    const int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
    char next[64];
    std::snprintf(next, sizeof next, "mnt/f1/Data/%04d/%02d/H1 %02d-%04d.tvf", nextYear, nextMonth, nextMonth,
                  nextYear);
    // A record of the next month's first day, MERAW (field 2) 77.5.
    const std::string json =
        "{\"kind\": \"tvf\", \"tag\": 114, \"idBits\": 16, \"fields\": [[1, 8], [2, 8]], "
        "\"records\": [{\"date\": [" +
        std::to_string(nextYear) + ", " + std::to_string(nextMonth) +
        ", 1, 600000], \"period\": 10, \"values\": [[1, \"d\", 1.0, 8], "
        "[2, \"d\", 77.5, 8]]}]}";
    const std::string nextPath = d.at(next);
    const std::string folder = nextPath.substr(0, nextPath.rfind('/'));
    ASSERT_EQ(0, runProgram({"/bin/mkdir", "-p", folder}).exitCode);
    ASSERT_EQ(
        0,
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", nextPath}, json).exitCode);
    ASSERT_TRUE(startDaemon()) << d.stderrText();

    char thisMonth[64];
    std::snprintf(thisMonth, sizeof thisMonth, "mnt/f1/Data/%04d/%02d/", year, month);
    const auto records = [&](const std::string& file) {
        if (!daemonPathExists(d.at(thisMonth + file)))
            return size_t(0);
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", d.at(thisMonth + file)});
        size_t n = 0;
        for (size_t at = r.output.find("record "); at != std::string::npos;
             at = r.output.find("record ", at + 1))
            ++n;
        return n;
    };
    char h1[32], u3[32];
    std::snprintf(h1, sizeof h1, "H1 %02d-%04d.tvf", month, year);
    std::snprintf(u3, sizeof u3, "U3 %02d-%04d.tvv", month, year);
    ASSERT_TRUE(waitUntil([&] { return records(h1) >= 2 && records(u3) >= 2; }, 120000))
        << d.stderrText() << runProgram({"/usr/bin/find", d.at("mnt/f1")}).output;

    const auto day = [](const XCDateTime& t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
        return std::string(text);
    };
    const XCDateTime last(nextYear, nextMonth, 2, 0, 0, 0, 0, 0);
    const HttpAnswer h =
        call("GET", "/services/bd/records.xml?var=H1.MERAW&begin=" + day(now) + "&end=" + day(last));
    EXPECT_EQ(200, h.status);
    EXPECT_TRUE(daemonWellFormed(h.body)) << h.body;
    EXPECT_NE(std::string::npos, h.body.find("<id>MERAW</id><value>230.250000</value>")) << h.body;
    EXPECT_NE(std::string::npos, h.body.find("<id>MERAW</id><value>77.500000</value>")) << h.body;
    const HttpAnswer u = call("GET", "/services/bd/records.xml?var=U3.RESISTANCE&begin=" + day(now) +
                                         "&end=" + day(now + XCTimeSpan(1, 0, 0, 0, 0, 0)));
    EXPECT_NE(std::string::npos, u.body.find("<id>RESISTANCE</id><value>108.500000</value>")) << u.body;
}
