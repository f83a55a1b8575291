// The daemon polls the five SUKUS meters on one serial line (a pymodbus RTU
// slave serving five stations on a socat pty pair) and a BINAN behind its
// Ethernet module (a Modbus/TCP slave at unit 255). The values are asked of
// the devices service with curl (Digest), the set-up documents read and
// written through the device commands and checked with xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/energy_meters/SukusSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool sukusDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeSukusEngine(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

// The meters of the serial line: id, type, name, station, serial, model
// character.
const struct SukusDaemonMeter {
    const char* id;
    const char* type;
    const char* name;
    int station;
    uint32_t serial;
    char model;
} kSukusDaemonMeters[] = {
    {"R1", "RITAL", "Rital", 1, 1867509382, 'x'}, {"B1", "BINAN", "Binan", 2, 30586479, 'Q'},
    {"J1", "JIHUK", "Jihuk", 3, 301234567, 'L'},  {"F1", "FUZA", "Fuza", 4, 307958613, 'N'},
    {"L1", "LUPUD", "Lupud", 5, 185123456, 'M'},
};

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root) with the five
// meters, and the BINAN module at the TCP port. The line waits two seconds
// more for an answer: the Python slave can be slow on a busy machine.
void writeSukusApplication(const DaemonFixture& d, int tcpPort) {
    std::string children;
    for (const SukusDaemonMeter& m : kSukusDaemonMeters)
        children += std::string("<childDevice><id>") + m.id + "</id><driver>" + m.type + "</driver><name>" +
                    m.name + "</name><stNum>" + std::to_string(m.station) +
                    "</stNum><savePeriod>10</savePeriod></childDevice>";
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>" +
            children +
            "</childDevices></device>"
            "<device><id>T1</id><driver>BINANTCP</driver><name>Remote</name><stNum>255</stNum>"
            "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(tcpPort) +
            "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Every request with Digest credentials (the engine has a user).
HttpAnswer sukusCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// The last part of a multipart answer (the result).
std::string sukusLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

bool sukusWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

std::string sukusStateValue(const std::string& state, const std::string& variable) {
    return xmlXpath(state, "string(/deviceState/variable[id='" + variable + "']/text/textValue/value)");
}

// The request lines of one station, without the station.
std::vector<std::string> sukusStationLines(const std::string& log, int station) {
    const std::string prefix = "st " + std::to_string(station) + " ";
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
        at = end + 1;
    }
    return out;
}

// Whether the reads follow each other somewhere in the lines.
bool sukusHasRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
    for (size_t i = 0; i + run.size() <= lines.size(); ++i)
        if (std::equal(run.begin(), run.end(), lines.begin() + static_cast<long>(i)))
            return true;
    return false;
}

class DaemonSukus : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] {
                return sukusDaemonPathExists(d.at("dev/ttyS1")) && sukusDaemonPathExists(d.at("dev/ttyS2"));
            },
            30000))
            << socat->errorOutput();
        // The outputWeight write is turned down once.
        std::vector<std::string> rtu = {"--rtu",          d.at("dev/ttyS2"), "--log",   d.at("requests.log"),
                                        "--log-stations", "--refuse-once",   "16:129=1"};
        for (const SukusDaemonMeter& m : kSukusDaemonMeters) {
            if (m.station != 1)
                rtu.insert(rtu.end(), {"--station", std::to_string(m.station)});
            SukusMeterMap map;
            map.serial = m.serial;
            map.model = m.model;
            for (const std::string& a : sukusSlaveArgs(map, m.station))
                rtu.push_back(a);
        }
        ASSERT_EQ(0, startSlave(serialSlave, rtu));
        // The module's firmware: "V2.1a" and three zero bytes.
        SukusMeterMap module;
        module.moduleFirmware = {0x5632, 0x2E31, 0x6100, 0};
        std::vector<std::string> tcp = {"--tcp", "--station", "255", "--log", d.at("requests-tcp.log")};
        for (const std::string& a : sukusSlaveArgs(module))
            tcp.push_back(a);
        tcpPort = startSlave(tcpSlave, tcp);
        ASSERT_GT(tcpPort, 0);
        writeSukusEngine(d);
        writeSukusApplication(d, tcpPort);
        // The serial line takes the meters in device commands.
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"RITAL\", \"BINAN\", \"JIHUK\", \"FUZA\", \"LUPUD\"]}");
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    std::string serialLog() const { return d.root().read("requests.log"); }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> serialSlave;
    std::unique_ptr<PeerProcess> tcpSlave;
    int tcpPort = 0;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonSukus, PollsTheFiveVariantsAndTheTcpMeter) {
    // Every meter answers with status 1 and its voltage; the three-phase
    // ones with L1 generating 1.5 kW.
    std::vector<std::string> states;
    const bool polled = waitUntil(
        [&] {
            states.clear();
            for (const char* id : {"R1", "B1", "J1", "F1", "L1", "T1"}) {
                states.push_back(
                    sukusCall(d, "GET", std::string("/services/devices/deviceState.xml?id=") + id).body);
                const std::string name = id[0] == 'T' ? "Remote" : kSukusDaemonMeters[states.size() - 1].name;
                if (sukusStateValue(states.back(), name + ".STATUS") != "1.000000" ||
                    sukusStateValue(states.back(), name + ".VI1").find("230.1") != 0)
                    return false;
            }
            // The voltages come in the cycle's first read, the powers and
            // energies later in it: wait for those too.
            return sukusStateValue(states[1], "Binan.NAPI1") == "1.500000" &&
                   sukusStateValue(states[5], "Remote.NAPI1") == "1.500000" &&
                   sukusStateValue(states[4], "Lupud.AET1") == "11.000000" &&
                   sukusStateValue(states[0], "Rital.AE") == "12.345000";
        },
        120000);
    ASSERT_TRUE(polled) << (states.empty() ? "" : states.back()) << d.stderrText() << serialLog();
    for (const std::string& state : states)
        EXPECT_TRUE(sukusWellFormed(state)) << state;
    EXPECT_EQ("1.500000", sukusStateValue(states[1], "Binan.NAPI1")) << states[1];
    EXPECT_EQ("0.000000", sukusStateValue(states[1], "Binan.API1")) << states[1];
    EXPECT_EQ("1.500000", sukusStateValue(states[5], "Remote.NAPI1")) << states[5];
    EXPECT_EQ("11.000000", sukusStateValue(states[4], "Lupud.AET1")) << states[4];
    EXPECT_EQ("12.345000", sukusStateValue(states[0], "Rital.AE")) << states[0];

    // The single-phase meter's cycle: steps 0 to 5 and no tariffs, inputs or
    // other phases. A read that times out on a busy machine is asked again,
    // so the cycles are looked for as runs anywhere in the log.
    const std::vector<std::string> ritalCycle = {
        "fc 4 addr 0 count 12",   "fc 4 addr 48 count 12",  "fc 4 addr 192 count 4",
        "fc 4 addr 1842 count 2", "fc 4 addr 1848 count 2", "fc 4 addr 1854 count 2",
        "fc 4 addr 1862 count 2", "fc 4 addr 1868 count 2", "fc 4 addr 1870 count 2",
        "fc 4 addr 1876 count 2", "fc 4 addr 1878 count 2", "fc 4 addr 1884 count 2"};
    std::vector<std::string> later = ritalCycle;
    later.push_back("fc 4 addr 0 count 12");
    EXPECT_TRUE(waitUntil([&] { return sukusHasRun(sukusStationLines(serialLog(), 1), later); }, 60000))
        << serialLog();
    // After the start the rates are read once the cycle's last read is in,
    // and a new cycle follows them (a rates read that failed is asked again
    // first).
    const std::vector<std::string> rital = sukusStationLines(serialLog(), 1);
    const std::string rates = "fc 4 addr 176 count 4";
    size_t firstRates = 0;
    while (firstRates < rital.size() && rital[firstRates] != rates)
        ++firstRates;
    ASSERT_LT(firstRates, rital.size()) << serialLog();
    ASSERT_GT(firstRates, 0u) << serialLog();
    EXPECT_EQ("fc 4 addr 1884 count 2", rital[firstRates - 1]) << serialLog();
    size_t afterRates = firstRates;
    while (afterRates < rital.size() && rital[afterRates] == rates)
        ++afterRates;
    ASSERT_LT(afterRates, rital.size()) << serialLog();
    EXPECT_EQ("fc 4 addr 0 count 12", rital[afterRates]) << serialLog();
    for (const std::string& l : rital)
        for (const char* other : {"addr 256 ", "addr 288 ", "addr 384 ", "addr 1108 "})
            EXPECT_EQ(std::string::npos, l.find(other)) << l;
    // The tariff meter's cycle ends with its inputs.
    EXPECT_TRUE(waitUntil(
        [&] {
            return sukusHasRun(sukusStationLines(serialLog(), 4),
                               {"fc 4 addr 1878 count 8", "fc 4 addr 384 count 5", "fc 4 addr 0 count 12",
                                "fc 4 addr 256 count 24"});
        },
        60000))
        << serialLog();
    const std::string tcpLog = d.root().read("requests-tcp.log");
    EXPECT_NE(std::string::npos, tcpLog.find("fc 4 addr 1878 count 8")) << tcpLog;
}

TEST_F(DaemonSukus, SetupReadAndWrittenThroughTheDeviceCommands) {
    ASSERT_TRUE(waitUntil(
        [&] {
            return sukusStateValue(sukusCall(d, "GET", "/services/devices/deviceState.xml?id=J1").body,
                                   "Jihuk.STATUS") == "1.000000";
        },
        120000))
        << d.stderrText();
    const std::string jihuk = "&driver=JIHUK&stnum=3&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = sukusCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + jihuk);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = sukusLastPart(read.body);
    ASSERT_TRUE(sukusWellFormed(setup)) << read.body;
    EXPECT_EQ("301234567", xmlXpath(setup, "string(/deviceCfg/information/serial)")) << setup;
    EXPECT_EQ("1.0.7", xmlXpath(setup, "string(/deviceCfg/information/firmwareComm)")) << setup;
    EXPECT_EQ("L", xmlXpath(setup, "string(/deviceCfg/information/model/volt)")) << setup;
    EXPECT_EQ("400.0", xmlXpath(setup, "string(/deviceCfg/information/trans/VP)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(/deviceCfg/setup/display)")) << setup;
    EXPECT_EQ("1.5", xmlXpath(setup, "string(/deviceCfg/setup/cost)")) << setup;

    // Written back as it came: the write turned down once is done again,
    // and the rates the meter holds are written unchanged.
    const HttpAnswer written =
        sukusCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + jihuk, setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, sukusLastPart(written.body).find("<errors>")) << written.body;
    std::vector<std::string> writes;
    for (const std::string& l : sukusStationLines(serialLog(), 3))
        if (l.compare(0, 6, "fc 16 ") == 0 || l.compare(0, 4, "set ") == 0)
            writes.push_back(l);
    const std::vector<std::string> expected = {
        "fc 16 addr 128 count 1",     "set 16 addr 128 values 1", "fc 16 addr 129 count 1",
        "fc 16 addr 128 count 1",     "set 16 addr 128 values 1", "fc 16 addr 129 count 1",
        "set 16 addr 129 values 100", "fc 16 addr 176 count 4",   "set 16 addr 176 values 0,1500,0,250"};
    EXPECT_EQ(expected, writes) << serialLog();

    // A document without "setup" is refused before anything is sent.
    const size_t before = sukusStationLines(serialLog(), 3).size();
    const HttpAnswer refused =
        sukusCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + jihuk,
                  "<?xml version=\"1.0\"?><deviceCfg><information/></deviceCfg>");
    ASSERT_EQ(200, refused.status) << refused.body;
    EXPECT_NE(std::string::npos, refused.body.find("<errors>")) << refused.body;
    const std::vector<std::string> after = sukusStationLines(serialLog(), 3);
    for (size_t i = before; i < after.size(); ++i)
        EXPECT_EQ(0u, after[i].find("fc 4 ")) << after[i];

    // The meter behind its Ethernet module: the module's firmware text ends
    // at its first zero byte.
    const HttpAnswer remote =
        sukusCall(d, "GET",
                  "/services/devices/getCommand.xml?command=READ_CFG&driver=BINANTCP&stnum=255&type=ModbusTCP"
                  "&address=127.0.0.1&socket=" +
                      std::to_string(tcpPort));
    const std::string remoteSetup = sukusLastPart(remote.body);
    ASSERT_TRUE(sukusWellFormed(remoteSetup)) << remote.body;
    EXPECT_EQ("V2.1a", xmlXpath(remoteSetup, "string(/deviceCfg/information/firmwareComm)")) << remoteSetup;
    EXPECT_EQ("0", xmlXpath(remoteSetup, "count(/deviceCfg/information/trans)")) << remoteSetup;
}
