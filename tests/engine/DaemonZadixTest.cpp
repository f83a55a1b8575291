// The daemon polls a ZADIX analyser of its application: a pymodbus slave
// holding the analyser's fixture, on a socat pty pair behind a "COM_RS"
// line, or on 127.0.0.1 behind a "ZADIXTCP" container. Its values are asked
// of the devices service with curl, its records read by the independent
// STD reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/ascii_analysers/ZadixSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool zadixDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The engine file with the HTTP user "admin" ("secret" in base64).
void writeZadixEngine(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

void writeZadixApplication(const DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string zadixDevices(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "20", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request},
                   std::string(), 30000);
    return r.exitCode == 0 ? r.output : std::string();
}

std::vector<std::string> zadixStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

std::string zadixDump(const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// The value element of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string zadixStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

} // namespace

TEST(DaemonZadix, IdentifiesPollsAndStoresOnASerialLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return zadixDaemonPathExists(d.at("dev/ttyS1")) && zadixDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : ZadixFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    writeZadixEngine(d);
    writeZadixApplication(d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                             "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                             "<driver>ZADIX</driver><name>Analyser</name><stNum>1</stNum>"
                             "<savePeriod>10</savePeriod></childDevice></childDevices></device>");
    const pid_t pid = d.startServing();

    // A stored period, then the maxima/minima reset that follows it.
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("set 5 addr 2104 values 1") == std::string::npos)
                return false;
            const std::vector<std::string> files = zadixStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            dump = zadixDump(files[0]);
            return dump.find("record ") != std::string::npos;
        },
        120000);
    const std::string state = stored ? zadixDevices(d, "deviceState.xml?id=D1") : std::string();
    const ProgramResult info = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "20", "--digest", "-u", "admin:secret",
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/varInfo.xml?var=Analyser.TI"},
        std::string(), 30000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << requests;

    // Identification wrote register 12161 and the clock before the cycle.
    const size_t identified = requests.find("set 16 addr 12161 values 1");
    const size_t clock = requests.find("set 16 addr 10060 values ");
    const size_t firstBlock = requests.find("fc 4 addr 0 count 48");
    ASSERT_NE(std::string::npos, identified) << requests;
    ASSERT_NE(std::string::npos, clock) << requests;
    EXPECT_LT(identified, clock);
    EXPECT_LT(clock, firstBlock);
    EXPECT_NE(std::string::npos, requests.find("set 5 addr 2103 values 1")) << requests;
    EXPECT_EQ(std::string::npos, requests.find("set 5 addr 2111")) << requests; // fixed window

    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.VI1").find("230.12")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NAPI2").find("0.5")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NPFI2").find("0.95")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.API2").find(">0")) << state;
    EXPECT_NE(std::string::npos, info.output.find("<measureUnits>\u00B0C</measureUnits>")) << info.output;
    // Only tariffs 1-3 and no event table are in use.
    EXPECT_NE("", zadixStateValue(state, "Analyser.AET3"));
    for (const char* off : {"AET4", "AET5", "AET6", "AET7", "AET8", "AET9", "TEVE"})
        EXPECT_EQ("", zadixStateValue(state, std::string("Analyser.") + off)) << off;

    EXPECT_NE(std::string::npos, dump.find("name DrvZADIX\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("version Alpha\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("header 5136 10\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 2301 2311 2321 ")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 12345.5 ")) << dump;
}

TEST(DaemonZadix, AZadixTcpContainerPollsTheSameAnalyserOverModbusTcp) {
    DaemonFixture d;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : ZadixFixture().args(d.at("requests.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);
    writeZadixEngine(d);
    writeZadixApplication(d,
                          "<device><id>C1</id><driver>ZADIXTCP</driver><name>Analyser</name><stNum>1</stNum>"
                          "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                              std::to_string(port) +
                              "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>"
                              "<savePeriod>10</savePeriod></device>");
    const pid_t pid = d.startServing();
    std::string state;
    const bool polled = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("fc 4 addr 2048 count 108") == std::string::npos)
                return false;
            state = zadixDevices(d, "deviceState.xml?id=C1");
            return zadixStateValue(state, "Analyser.VI1").find("230.12") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NAPI2").find("0.5")) << state;
    EXPECT_NE(std::string::npos, d.root().read("requests.log").find("set 16 addr 12161 values 1"));
}
