// The daemon polls a GUTIL analyser ("LIZO") of its application: a
// pymodbus RTU slave holding the analyser's fixture on a socat pty pair
// behind a "COM_RS" line. Its values are asked of the devices service with
// curl (Digest) while it runs; its records are read back with the
// independent STD reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/compact/GutilSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool gutilPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The value part of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string gutilStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

// The dumps of the STD files below the folder.
std::vector<std::string> gutilStdDumps(const std::string& folder) {
    std::vector<std::string> dumps;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", entry.path().string()});
        if (r.exitCode == 0)
            dumps.push_back(r.output);
    }
    return dumps;
}

} // namespace

TEST(DaemonGutil, PollsStoresAndResetsTheAnalyserOnASerialLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return gutilPathExists(d.at("dev/ttyS1")) && gutilPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    GutilFixture fixture;
    fixture.outputs = 6;
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    // The engine file with the HTTP user "admin" ("secret" in base64).
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>LIZO</driver><name>Lizo</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // A complete cycle (its last step read), the resets after a record and
    // the next cycle's first read after them.
    std::string state;
    const bool polled = waitUntil(
        [&] {
            const std::string requests = d.root().read("requests.log");
            const size_t reset = requests.find("fc 5 addr 2120 count 1");
            if (reset == std::string::npos || requests.find("fc 4 addr 10032 count 2") == std::string::npos ||
                requests.find("fc 4 addr 4096 count 70", reset) == std::string::npos)
                return false;
            const ProgramResult r = runProgram(
                {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                 "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/deviceState.xml?id=D1"},
                std::string(), 90000);
            state = r.exitCode == 0 ? r.output : std::string();
            return gutilStateValue(state, "Lizo.VI1").find("231") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << requests;

    // The demand maxima reset follows the maxima and minima reset, both
    // before the next read.
    const size_t maxMin = requests.find("fc 5 addr 2120 count 1");
    const size_t demand = requests.find("fc 5 addr 2131 count 1", maxMin);
    ASSERT_NE(std::string::npos, demand) << requests;
    EXPECT_EQ(std::string::npos, requests.substr(maxMin, demand - maxMin).find("fc 4 "));

    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    EXPECT_NE(std::string::npos, gutilStateValue(state, "Lizo.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, gutilStateValue(state, "Lizo.AI2").find(">5")) << state;
    EXPECT_NE(std::string::npos, gutilStateValue(state, "Lizo.NAPMX2").find(">5")) << state;
    // Six outputs reported: the four of the table are in use.
    EXPECT_NE(std::string::npos, gutilStateValue(state, "Lizo.DO4").find(">0")) << state;

    bool stored = false;
    for (const std::string& dump : gutilStdDumps(d.at("mnt/f1/Data")))
        stored =
            stored || (dump.rfind("name DrvGUTIL\n", 0) == 0 && dump.find("\nrecord ") != std::string::npos);
    EXPECT_TRUE(stored);
}
