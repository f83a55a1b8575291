// The daemon polls a HEMUN billing meter below a serial line ("COM_RS") and
// a ZESUL in its UDP container ("ZESULTCP"), each on the meter simulator of
// tests/peers (Modbus RTU and the IEC link layer; the serial one on a socat
// pty pair). A client reads the values and the contracted powers with curl
// (Digest); the ZESUL's curve channels land in its ".xaux" file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Input registers as JSON for the simulator: AE 65538, VI2 2310, and phase
// 2 exporting 2000 with a reactive power of 400 (quadrant 2).
std::string hemunDaemonRegisters() {
    std::map<int, uint32_t> pairs = {
        {768, 1234567}, {1800, 65538}, {1844, 2310}, {1864, static_cast<uint32_t>(-2000)},
        {1872, 400},    {1880, 2200},  {1856, 80},   {256, 42}};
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
// session close that ends it) in a simulator log.
size_t hemunReadsOfACycle(const std::string& log) {
    const std::string close = "T 187 COT 6 RA 0 OBJ \n";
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

size_t hemunCloses(const std::string& log) {
    size_t n = 0;
    for (size_t at = log.find("T 187 "); at != std::string::npos; at = log.find("T 187 ", at + 1))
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
            return hemunCloses(d.root().read("serial.log")) >= 4 &&
                   hemunCloses(d.root().read("remote.log")) >= 4;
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
    EXPECT_EQ(0, d.stop(pid));

    EXPECT_TRUE(serialRead) << serialValues << "\n" << d.stderrText() << "\n" << d.root().read("serial.log");
    EXPECT_TRUE(remoteRead) << remoteValues << "\n" << d.stderrText() << "\n" << d.root().read("remote.log");
    ASSERT_TRUE(cycled) << d.root().read("serial.log") << d.root().read("remote.log");
    EXPECT_EQ(33u, hemunReadsOfACycle(d.root().read("serial.log"))) << d.root().read("serial.log");
    EXPECT_EQ(11u, hemunReadsOfACycle(d.root().read("remote.log"))) << d.root().read("remote.log");
    // Every cycle's end reads the clock in a session of its own.
    EXPECT_NE(std::string::npos, d.root()
                                     .read("serial.log")
                                     .find("MB F4 R256 N8\nT 183 COT 6 RA 0 OBJ \n"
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
