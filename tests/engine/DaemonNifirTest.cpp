// The daemon polls the five NIFIR meter types of its application on one
// serial line: a pymodbus RTU slave on a socat pty pair serves each
// station with its model code at register 260, its floats from register 6,
// its relay words at 2080-2091, its outputs and inputs; a sixth station
// answers a code of no model. The values are asked of the devices service
// with curl (Digest); the set-up goes through the command services.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool nifirDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Registers 6 on: a float at register 6 and one at 18, 0 elsewhere.
std::string nifirDaemonFloats(int station, float first, float second) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &first, 4);
    std::memcpy(&b, &second, 4);
    std::string out =
        std::to_string(station) + ":6=" + std::to_string(a >> 16) + "," + std::to_string(a & 0xFFFF);
    for (int r = 8; r < 18; ++r)
        out += ",0";
    out += "," + std::to_string(b >> 16) + "," + std::to_string(b & 0xFFFF);
    for (int r = 20; r < 56; ++r)
        out += ",0";
    return out;
}

// One station: its type, its model code and the voltage and current it
// shows (the devices service's text), or status 66.
struct NifirStation {
    const char* type;
    int code;
    float voltage;
    float current;
    const char* voltageText;
    const char* currentText;
};

const NifirStation kNifirStations[] = {
    {"NIFIRAAC", 504, 1.5f, 4.25f, "1.500000", "4.250000"},
    {"NIFIRADC", 516, 2.5f, 0.75f, "2.500000", "0.750000"},
    {"NIFIRVAC", 500, 230.5f, 0.5f, "230.500000", "0.500000"},
    {"NIFIRVDC", 543, 48.25f, 1.0f, "48.250000", "1.000000"},
    {"NIFIRCPM", 509, 600.5f, 12.5f, "600.500000", "12.500000"},
    {"NIFIRCPM", 520, 1.0f, 1.0f, nullptr, nullptr},
};
const int kNifirStationCount = sizeof(kNifirStations) / sizeof(kNifirStations[0]);

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root) with meter Nn at
// station n, storing every 10 seconds.
void writeNifirApplication(const DaemonFixture& d) {
    std::string devices;
    for (int n = 1; n <= kNifirStationCount; ++n) {
        const std::string name = "N" + std::to_string(n);
        devices += "<childDevice><id>" + name + "</id><driver>" + kNifirStations[n - 1].type +
                   "</driver><name>" + name + "</name><stNum>" + std::to_string(n) +
                   "</stNum><savePeriod>10</savePeriod></childDevice>";
    }
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       devices +
                       "</childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::vector<std::string> nifirDaemonSlave(const DaemonFixture& d) {
    std::vector<std::string> argv = {
        "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
        d.at("requests.log"), "--log-stations"};
    for (int n = 1; n <= kNifirStationCount; ++n) {
        const NifirStation& s = kNifirStations[n - 1];
        const std::string station = std::to_string(n);
        if (n > 1)
            argv.insert(argv.end(), {"--station", station});
        // Relay 1 in mode 0 (free for the user), relay 2 in mode 1.
        argv.insert(argv.end(), {"--registers", station + ":260=" + std::to_string(s.code), "--registers",
                                 nifirDaemonFloats(n, s.voltage, s.current), "--registers",
                                 station + ":2048=0,2,1,2,0,600,0,1000,1,2000,2,1", "--registers",
                                 station + ":2068=0,100,20,1", "--registers",
                                 station + ":2080=0,15,7,1,2,3,1,25,9,4,5,6", "--bits", station + ":0=0,1"});
    }
    return argv;
}

HttpAnswer nifirDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    // Digest for the reads; the writes as the devices service takes them.
    if (body.empty() || request.find("putCommand") != std::string::npos)
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string nifirStateValue(const std::string& state, const std::string& device,
                            const std::string& variable) {
    return xmlXpath(state, "string(/deviceState/variable[id='" + device + "." + variable +
                               "']/text/textValue/value)");
}

// The last part of a multipart answer (the result).
std::string nifirLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

// A month file of the voltmeter N3 (2024), as the driver writes it:
// period 900 s, its header items and the voltage in tenths (record code
// 0x1007), one record stamped at each of the times.
void writeNifirMonth(const DaemonFixture& d, int month, const std::vector<XCDateTime>& stamps) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "mnt/f1/Data/2024/%02d/N3 %02d-2024.std", month, month);
    std::string json =
        "{\"name\":\"DrvNIFIR\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
        "[8584,1],[8512,-1],[8513,-2],[8667,-2]],\"records\":{\"codes\":[4409,4103],\"rows\":[";
    for (size_t i = 0; i < stamps.size(); ++i)
        json += (i ? ",[" : "[") +
                std::to_string(static_cast<unsigned long long>(packTimestamp(stamps[i].toUnixTime(), 2000))) +
                "," + std::to_string(2300 + i) + "]";
    json += "]}}";
    d.root().write(std::string(folder), "");
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", d.at(folder)}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

} // namespace

TEST(DaemonNifir, EachTypePolledAndItsSetUpRead) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return nifirDaemonPathExists(d.at("dev/ttyS1")) && nifirDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess slave(nifirDaemonSlave(d));
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeNifirApplication(d);
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"NIFIRCPM\", \"NIFIRVAC\"]}");
    // March and May hold records, April has no file.
    writeNifirMonth(d, 3, {XCDateTime(2024, 3, 5, 10, 15, 3, 0, 0)});
    writeNifirMonth(d, 5, {XCDateTime(2024, 5, 2, 8, 30, 0, 0, 0)});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto slaveLog = [&] { return d.root().read("requests.log"); };

    for (int n = 1; n <= kNifirStationCount; ++n) {
        const NifirStation& s = kNifirStations[n - 1];
        const std::string device = "N" + std::to_string(n);
        SCOPED_TRACE(device + " " + s.type);
        HttpAnswer state;
        const std::string status = s.voltageText ? "1.000000" : "66.000000";
        EXPECT_TRUE(waitUntil(
            [&] {
                state = nifirDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=" + device);
                return state.status == 200 && nifirStateValue(state.body, device, "STATUS") == status &&
                       (!s.voltageText || (nifirStateValue(state.body, device, "VI") == s.voltageText &&
                                           nifirStateValue(state.body, device, "AI") == s.currentText &&
                                           nifirStateValue(state.body, device, "DO2") == "1.000000"));
            },
            60000))
            << state.body << d.stderrText();
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state.body).exitCode) << state.body;
    }
    // The station of no model is never read beyond its model code.
    EXPECT_EQ(std::string::npos, slaveLog().find("st 6 fc 4 addr 6 ")) << slaveLog();

    // Relay 1 is free for the user (mode 0): its output goes out as coil 0;
    // relay 2 follows its alarm (mode 1): its output is not forced.
    auto force = [&](const char* variable, const char* value) {
        return nifirDaemonCall(
            d, "PUT", "/services/devices/forceVariables.xml?id=N1",
            std::string("<?xml version=\"1.0\"?><forceVariables><forceVar><forceName>[N1.") + variable +
                "]</forceName><forceValue>" + value + "</forceValue></forceVar></forceVariables>");
    };
    const HttpAnswer free = force("DO1", "1");
    EXPECT_EQ(204, free.status) << free.body;
    const HttpAnswer alarm = force("DO2", "0");
    EXPECT_NE(204, alarm.status) << alarm.body;
    EXPECT_TRUE(waitUntil([&] { return slaveLog().find("st 1 set 5 addr 0 ") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(std::string::npos, slaveLog().find("st 1 set 5 addr 1 ")) << slaveLog();

    // The set-up of the HS model: no shunt polarity, no custom display
    // point.
    const std::string cpm = "&driver=NIFIRCPM&stnum=5&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read =
        nifirDaemonCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + cpm);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = nifirLastPart(read.body);
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, setup).exitCode) << read.body;
    EXPECT_EQ("509", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("600", xmlXpath(setup, "string(/deviceCfg/setup/display/offLimitAlarm)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(//shuntPolarity)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(//custorIzuvizaPointVoltage)")) << setup;
    EXPECT_EQ("9", xmlXpath(setup, "string(/deviceCfg/setup/relays/relay[index=2]/item)")) << setup;

    // A brightness the voltmeter cannot take: refused, nothing written.
    const std::string vac = "&driver=NIFIRVAC&stnum=3&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer refused =
        nifirDaemonCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + vac,
                        "<?xml version=\"1.0\"?><deviceCfg><setup><display changed=\"T\"><brightness>5"
                        "</brightness></display></setup></deviceCfg>");
    ASSERT_EQ(200, refused.status) << refused.body;
    EXPECT_NE(std::string::npos, nifirLastPart(refused.body).find("<errors>")) << refused.body;
    EXPECT_EQ(std::string::npos, slaveLog().find("st 3 set 16")) << slaveLog();
    // History: the record of 10:15:03 with its 15 minutes is the row of
    // 10:00:00; the month without a file is passed over.
    const HttpAnswer records =
        nifirDaemonCall(d, "GET", "/services/bd/records.xml?var=N3.VI&begin=01032024&end=31052024");
    ASSERT_EQ(200, records.status) << records.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records.body).exitCode) << records.body;
    EXPECT_EQ("2", xmlXpath(records.body, "count(/recordGroup/record)")) << records.body;
    EXPECT_EQ("05032024100000", xmlXpath(records.body, "string(/recordGroup/record[1]/date)"))
        << records.body;
    EXPECT_EQ("02052024081500", xmlXpath(records.body, "string(/recordGroup/record[2]/date)"))
        << records.body;
    EXPECT_EQ("230.000000", xmlXpath(records.body, "string(/recordGroup/record[1]/field[id='VI']/value)"));
    EXPECT_EQ(0, d.stop(pid));
}
