// The daemon polls a Wi-Fi energy meter on its own Modbus/TCP line: a
// pymodbus slave whose model code makes a generic "VONOD" a "VONODBOX",
// which the daemon writes back into its application.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::vector<std::string> vonodStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

} // namespace

TEST(DaemonVonod, AGenericMeterBecomesTheBoxItAnswersAsAndStoresRecords) {
    DaemonFixture d;
    // Model code 132 (a box: map 2), voltage L1 230.12 V in register 58.
    std::string registers = "0=";
    for (int r = 0; r <= 108; ++r)
        registers += (r ? "," : "") + std::to_string(r == 50 ? 132 : r == 58 ? 23012 : 0);
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, {"--tcp", "--registers", registers, "--log", d.at("requests.log")});
    ASSERT_GT(port, 0);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>M1</id><driver>VONOD</driver><name>Meter</name><stNum>1</stNum>"
        "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(port) +
            "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    std::string dump;
    const bool stored = waitUntil(
        [&] {
            if (d.root().read("mnt/f1/Cfg/default.xcfg").find("<driver>VONODBOX</driver>") ==
                std::string::npos)
                return false;
            const std::vector<std::string> files = vonodStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", files[0]});
            dump = r.output;
            return r.exitCode == 0 && dump.find("record ") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");

    EXPECT_NE(std::string::npos, dump.find("name VONOD\n")) << dump;
    // The box reads map 2 with its phase angles, never map 1; made from a
    // generic meter it keeps that meter's steps, without harmonics.
    const std::string log = d.root().read("requests.log");
    EXPECT_NE(std::string::npos, log.find("fc 3 addr 50 count 1"));
    EXPECT_NE(std::string::npos, log.find("fc 3 addr 48 count 18"));
    EXPECT_NE(std::string::npos, log.find("fc 3 addr 70 count 3"));
    EXPECT_EQ(std::string::npos, log.find("fc 3 addr 94 count 15"));
    EXPECT_EQ(std::string::npos, log.find("fc 3 addr 26 count 26"));
}
