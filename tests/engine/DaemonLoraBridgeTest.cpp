// The daemon polls a LoRa bridge, the two wireless sensors behind it and a
// LoRa measuring module on one serial line (pymodbus RTU stations on a
// socat pty pair): the line switches the bridge's link flag around its scan,
// the bridge's operating mode reaches the application document, and the
// sensors' TVF files and the module's STD file appear, read back by the
// independent readers.

#include <gtest/gtest.h>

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

std::string loraSetting(int station, int first, const std::vector<int>& values) {
    std::string text = std::to_string(station) + ":" + std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The first file below the folder whose name starts with the prefix and
// ends with the extension; empty when there is none.
std::string loraFile(const std::string& folder, const std::string& prefix, const std::string& extension) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->path().extension() == extension)
            return it->path().string();
    }
    return "";
}

std::string loraDump(const char* reader, const std::string& path) {
    if (path.empty())
        return "";
    ProgramResult r =
        runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR "/") + reader, "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

bool loraPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(DaemonLoraBridge, LinkFlagModeAndRecordsOfTheDevicesBehindTheBridge) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return loraPathExists(d.at("dev/ttyS1")) && loraPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();

    // Station 1 the bridge (552, firmware 2.14, master, mode 9, plan 0),
    // 3 VULIN, 4 DETI, 5 PEKUN (551 at 13800).
    std::vector<int> block(108, 0);
    block[5] = 0x020E;
    block[6] = 552;
    block[15] = 1;
    block[19] = 1;
    block[81] = 9;
    std::vector<int> zeros(120, 0);
    const std::string log = d.at("requests.log");
    PeerProcess slave(
        {"/usr/bin/python3",
         modbusSlaveScript(),
         "--rtu",
         d.at("dev/ttyS2"),
         "--station",
         "3",
         "--station",
         "4",
         "--station",
         "5",
         "--log-stations",
         "--registers",
         loraSetting(1, 0, block),
         "--inputs",
         loraSetting(3, 0, {1, 250, 0, 70, 3600, 12, 65511, 300, 55}),
         "--inputs",
         loraSetting(4, 0, {19, 101, 0, 40, 3000, 0, 65436, 215, 1, 2, 10, 0}),
         "--registers",
         loraSetting(5, 4100, zeros),
         "--registers",
         loraSetting(5, 4500, zeros),
         "--registers",
         loraSetting(5, 5100, zeros),
         "--registers",
         loraSetting(5, 5500, zeros),
         "--registers",
         loraSetting(5, 13800, {0, 551}),
         "--bits",
         "3:64=1",
         "--bits",
         "4:64=1",
         "--bits",
         "5:200=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
         "--log",
         log});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>"
                   "<childDevice><id>B1</id><driver>ZUJUS+</driver><name>Bridge</name><stNum>1</stNum>"
                   "<modeOP>Slave</modeOP></childDevice>"
                   "<childDevice><id>V1</id><driver>VULIN</driver><name>Near</name><stNum>3</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "<childDevice><id>D1</id><driver>DETI</driver><name>Pulses</name><stNum>4</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "<childDevice><id>P1</id><driver>PEKUN</driver><name>Module</name><stNum>5</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "</childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    std::string near, pulses, module;
    const bool stored = waitUntil(
        [&] {
            near = loraDump("tv_file.py", loraFile(d.at("mnt/f1/Data"), "Near ", ".tvf"));
            pulses = loraDump("tv_file.py", loraFile(d.at("mnt/f1/Data"), "Pulses ", ".tvf"));
            module = loraDump("std_file.py", loraFile(d.at("mnt/f1/Data"), "Module ", ".std"));
            return near.find("record ") != std::string::npos && pulses.find("record ") != std::string::npos &&
                   module.find("record ") != std::string::npos &&
                   d.root().read("mnt/f1/Cfg/default.xcfg").find("<modeOP>Master</modeOP>") !=
                       std::string::npos;
        },
        180000);
    // The sensor's temperature below 0 °C (register 65511: -2.5 °C) as a
    // client reads it.
    std::string values;
    const bool read =
        stored && waitUntil(
                      [&] {
                          values = runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                                               "http://127.0.0.1:" + std::to_string(d.port()) +
                                                   "/services/user/values.xml?var=Near.TI"},
                                              std::string(), 90000)
                                       .output;
                          return values.find("<id>Near.TI</id><value>-2.500000</value>") != std::string::npos;
                      },
                      60000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(read) << values;
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(stored) << d.stderrText() << "\n"
                        << requests << "\n"
                        << near << "\n"
                        << pulses << "\n"
                        << module << "\n"
                        << d.root().read("mnt/f1/Cfg/default.xcfg");
    const size_t flag0 = requests.find("st 1 set 16 addr 106 values 1");
    const size_t flag1 = requests.find("st 1 set 16 addr 106 values 0");
    ASSERT_NE(std::string::npos, flag0) << requests;
    ASSERT_NE(std::string::npos, flag1) << requests;
    EXPECT_LT(flag0, requests.find("st 3 fc 4 addr 0 count 1"));
    EXPECT_LT(requests.find("st 3 fc 4 addr 0 count 1"), flag1);
    // VULIN's six fields: signal 1 byte, battery 8, light, temperature
    // (signed), light and humidity 4 bytes each.
    EXPECT_NE(std::string::npos, near.find("fields 1:1 2:8 3:4 4:4 5:4 6:4")) << near;
    EXPECT_NE(std::string::npos, module.find("name DrvPEKUN")) << module;
}
