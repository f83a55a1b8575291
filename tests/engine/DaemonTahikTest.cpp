// The daemon polls twelve TAHIK indicators of its application on one serial
// line: a pymodbus RTU slave on a socat pty pair serves each station with
// a model code in registers 10000-10001 and the model's block. The values
// are asked of the devices service with curl (Digest); the slave's request
// log shows the zeroing of peaks and valleys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool tahikDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// One station of the slave: its model code, its block from register 1 and
// the value the devices service shows (variable, text), or status 66.
struct TahikStation {
    int code;
    const char* block;
    const char* variable;
    const char* value;
};

const TahikStation kTahikStations[] = {
    {1, "0,65535,0,1500,0,2500,0", "ME", "65.535000"},
    {2, "0,65535,0,1500,0,2500,0", "ME", "-0.001000"},
    {3, "2301,5120,11,500,12,345,678,2400,2200,6000,100,13,250,1,5", "VI", "230.100000"},
    {4, "1,0,2,0,1500,1,0,5,0", "ME", "655.360000"},
    // 12345 counts, three decimals, the counter's factor 2.
    {5, "0,12345", "C1", "24.690000"},
    {7, "0,7,0,1,0,9,0", "ME", "0.007000"},
    {9, "65535,65336,1,0,150,0,300", "ME", "-20.000000"},
    {10, "0,1234,3,65535,65535,0,2000", "ME", "1.234000"},
    {6, "1,2,3,4,5,6,7", nullptr, nullptr},
    {8, "1,2,3,4,5,6,7", nullptr, nullptr},
    {0, "1,2,3,4,5,6,7", nullptr, nullptr},
    {11, "1,2,3,4,5,6,7", nullptr, nullptr},
};
const int kTahikStationCount = sizeof(kTahikStations) / sizeof(kTahikStations[0]);

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root) with indicator Tn at
// station n, storing every 10 seconds; T5 (the CT) counts with factor 2.
void writeTahikApplication(const DaemonFixture& d) {
    std::string devices;
    for (int n = 1; n <= kTahikStationCount; ++n) {
        const std::string name = "T" + std::to_string(n);
        devices += "<childDevice><id>" + name + "</id><driver>TAHIK</driver><name>" + name +
                   "</name><stNum>" + std::to_string(n) + "</stNum><savePeriod>10</savePeriod>" +
                   (n == 5 ? "<counter><description>Water</description><unit>m3</unit><factor>2</factor>"
                             "</counter><flow><enabled>T</enabled><time>3600</time></flow>"
                           : "") +
                   "</childDevice>";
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

std::vector<std::string> tahikDaemonSlave(const DaemonFixture& d) {
    std::vector<std::string> argv = {
        "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
        d.at("requests.log"), "--log-stations"};
    for (int n = 1; n <= kTahikStationCount; ++n) {
        const std::string station = std::to_string(n);
        if (n > 1)
            argv.insert(argv.end(), {"--station", station});
        argv.insert(argv.end(), {"--registers", station + ":1=" + kTahikStations[n - 1].block, "--registers",
                                 station + ":10000=0," + std::to_string(kTahikStations[n - 1].code)});
    }
    return argv;
}

HttpAnswer tahikDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string tahikStateValue(const std::string& state, const std::string& device,
                            const std::string& variable) {
    return xmlXpath(state, "string(/deviceState/variable[id='" + device + "." + variable +
                               "']/text/textValue/value)");
}

} // namespace

TEST(DaemonTahik, EachModelPolledAndItsExtremesZeroed) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return tahikDaemonPathExists(d.at("dev/ttyS1")) && tahikDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess slave(tahikDaemonSlave(d));
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeTahikApplication(d);
    // The serial line takes the indicators' set-up commands.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"TAHIK\"]}");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto slaveLog = [&] { return d.root().read("requests.log"); };

    for (int n = 1; n <= kTahikStationCount; ++n) {
        const TahikStation& s = kTahikStations[n - 1];
        const std::string device = "T" + std::to_string(n);
        SCOPED_TRACE(device + " code " + std::to_string(s.code));
        HttpAnswer state;
        const std::string status = s.variable ? "1.000000" : "66.000000";
        EXPECT_TRUE(waitUntil(
            [&] {
                state = tahikDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=" + device);
                return state.status == 200 && tahikStateValue(state.body, device, "STATUS") == status &&
                       (!s.variable || tahikStateValue(state.body, device, s.variable) == s.value);
            },
            60000))
            << state.body << d.stderrText();
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state.body).exitCode) << state.body;
    }

    // The set-up document of the ZUR station names its model.
    const HttpAnswer read = tahikDaemonCall(
        d, "GET",
        "/services/devices/"
        "getCommand.xml?command=READ_CFG&driver=TAHIK&stnum=3&parentDriver=COM_RS&parentPort=2");
    EXPECT_EQ(200, read.status) << read.body;
    EXPECT_NE(std::string::npos, read.body.find("<model>ZUR</model>")) << read.body;

    // After the store ticks each model's peak and valley registers are
    // written 0 with function 6: FT (station 4) 4, 5, 7 and 8, never its
    // decimal point 6; CT (station 5) none; refused models none.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            for (const char* line : {"st 4 set 6 addr 4 values 0", "st 4 set 6 addr 8 values 0",
                                     "st 3 set 6 addr 15 values 0", "st 1 set 6 addr 6 values 0"})
                if (log.find(line) == std::string::npos)
                    return false;
            return true;
        },
        60000))
        << slaveLog();
    const std::string log = slaveLog();
    for (const char* none : {"st 4 set 6 addr 6 ", "st 5 set 6", "st 9 set", "st 10 set", "st 12 set"})
        EXPECT_EQ(std::string::npos, log.find(none)) << none;

    // A reset of the peak through the values service is followed by a
    // zeroing of the device's registers.
    const size_t before = slaveLog().size();
    EXPECT_EQ(204, tahikDaemonCall(d, "PUT", "/services/values/resetValues.xml",
                                   "<resetValues><id>T4.PK</id></resetValues>")
                       .status);
    EXPECT_TRUE(waitUntil(
        [&] { return slaveLog().find("st 4 set 6 addr 7 values 0", before) != std::string::npos; }, 30000));
    EXPECT_EQ(0, d.stop(pid));
}
