// The daemon polls a radio gateway and a temperature and humidity sensor on
// a serial line (a pymodbus RTU slave on a socat pty pair); the gateway's
// readings reach a radio sensor manager, which stores one file per sensor,
// read back by the independent TVF reader.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Splits the 4-byte float into two 16-bit register values, high word first: 21.5 is 0x41AC0000 and
// gives 0x41AC, then 0. The memcpy takes the bit pattern itself, where a cast would convert the
// number.
std::vector<int> radioFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFF)};
}

// Builds one register argument for the slave, the first address and then the values in decimal:
// first 0 with 0, 0x1234 and 3 gives "0=0,4660,3".
std::string radioSetting(int first, const std::vector<int>& values) {
    std::string text = std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The .tvf files below the data folder, by file name.
std::vector<std::string> radioFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code forms do not throw, so a data folder the daemon has not created yet gives an
    // empty list and the caller's wait simply tries again.
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".tvf")
            out.push_back(it->path().string());
    return out;
}

// A file the reader cannot dump gives an empty text, which the wait below takes as not stored yet.
std::string radioDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// stat follows links, so a link made by socat counts only once the pty behind it exists.
bool radioPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(DaemonRadioSensors, GatewayReadingsAndTheSensorReachTheirFiles) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    // The daemon opens ttyS1 (port 2 in the application) and the slave ttyS2. Raw mode without
    // echo keeps the binary RTU frames unchanged.
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    // The slave is given ttyS2 by name, so both links must exist before it starts.
    ASSERT_TRUE(waitUntil(
        [&] { return radioPathExists(d.at("dev/ttyS1")) && radioPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();

    // Station 1 is the gateway with one reading of serial 0x1A in its area;
    // station 2 the sensor (identifier 208, 23.5 °C, 41 %).
    std::vector<int> area = {0, 18, 0, 18, 0, 1, 0, 0x1A};
    // The eight words above are followed by eight float words, so 21.5 lies at words 8 and 9,
    // registers 4104 and 4105.
    for (float f : {21.5f, 40.0f, 90.0f, -60.0f})
        for (int w : radioFloat(f))
            area.push_back(w);
    area.insert(area.end(), {0, 0, 0, 7});
    // Zeros after the 20 words written so far fill the area to 140 registers, 4096 to 4235.
    area.resize(area.size() + 120, 0);
    std::vector<int> measures;
    for (float f : {23.5f, 41.0f, 9.5f, 8.0f})
        for (int w : radioFloat(f))
            measures.push_back(w);
    measures.resize(24, 0);
    const std::string log = d.at("requests.log");
    // These settings name no station, and the gateway's and the sensor's ranges do not overlap: 0
    // to 5, 4000 to 4006, 4096 to 4235 and 7002 to 7025.
    PeerProcess slave({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--station", "2",
                       "--registers", radioSetting(0, {0, 0x1234, 0, 0, 0, 3}), "--registers",
                       radioSetting(4000, {208, 2, 1, 0, 0, 30, 0}), "--registers", radioSetting(4096, area),
                       "--registers", radioSetting(7002, measures), "--log", log});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    // Serial 1A ties sensor S1 to the reading 0x1A in the gateway's area. The names M, S1 and Room
    // return in the file names and variable ids checked below, and the 10-second save periods let
    // records appear well within the wait.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>"
                   "<childDevice><id>G1</id><driver>RF-GATEWAY</driver><name>Gateway</name><stNum>1</stNum>"
                   "</childDevice>"
                   "<childDevice><id>F1</id><driver>FOLEN</driver><name>Room</name><stNum>2</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "</childDevices></device>"
                   "<device><id>M1</id><driver>RF-MANAGER</driver><name>M</name><savePeriod>10</savePeriod>"
                   "<sensors><sensor><id>s1</id><name>S1</name><serial>1A</serial><type>1</type></sensor>"
                   "</sensors></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    std::string sensorDump, roomDump;
    const bool stored = waitUntil(
        [&] {
            for (const std::string& f : radioFiles(d.at("mnt/f1/Data"))) {
                const std::string name = std::filesystem::path(f).filename().string();
                // The trailing space ends the name, so a sensor called S10 would not match.
                if (name.rfind("M.S1 ", 0) == 0)
                    sensorDump = radioDump(f);
                else if (name.rfind("Room ", 0) == 0)
                    roomDump = radioDump(f);
            }
            // A file may exist before its first record, so the wait is for a record in both dumps.
            return sensorDump.find("record ") != std::string::npos &&
                   roomDump.find("record ") != std::string::npos;
        },
        120000);
    // The live values, as a client reads them.
    std::string values;
    // Without stored records the values are not asked for, which spares a failed run a second
    // wait.
    const bool read = stored && waitUntil(
                                    [&] {
                                        values = runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                                                             "http://127.0.0.1:" + std::to_string(d.port()) +
                                                                 "/services/user/"
                                                                 "values.xml?var=M.S1.TEMP&var=Room.TFI"},
                                                            std::string(), 90000)
                                                     .output;
                                        // 74.3 is the sensor's 23.5 °C in Fahrenheit: 23.5 × 1.8 +
                                        // 32.
                                        return values.find("<value>21.500000</value>") != std::string::npos &&
                                               values.find("<value>74.300000</value>") != std::string::npos;
                                    },
                                    60000);
    // The daemon is stopped before the assertion on the files, which would leave the test at once
    // on failure.
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(read) << values;
    ASSERT_TRUE(stored) << d.stderrText() << "\n"
                        << d.root().read("requests.log") << "\n"
                        << sensorDump << "\n"
                        << roomDump;
    // The sensor's fields 1 to 4 (signal, battery, temperature, humidity) as
    // 4-byte floats; 21.5 is 0x41AC0000.
    EXPECT_NE(std::string::npos, sensorDump.find("fields 1:4 2:4 3:4 4:4")) << sensorDump;
    // The float is dumped highest byte first, the 8-byte value below lowest byte first: 23.5 is
    // 0x4037800000000000 there.
    EXPECT_NE(std::string::npos, sensorDump.find("3:41ac0000")) << sensorDump;
    // The room sensor's temperature (field 1, 8 bytes): 23.5.
    EXPECT_NE(std::string::npos, roomDump.find("1:0000000000803740")) << roomDump;
    // Function 16 writes several registers, so this line shows the daemon writing 0 to register 30
    // and 3 to register 31, not just reading the line.
    EXPECT_NE(std::string::npos, d.root().read("requests.log").find("set 16 addr 30 values 0,3"));
}
