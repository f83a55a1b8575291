// The daemon polls a TUJEK analyser of its application on a serial line: a
// pymodbus RTU slave holding the analyser's fixture on a socat pty pair. Its
// records land in the month's TVF file, read by the independent reader and
// loaded back through a record set and asked of the bulk-data service.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/TujekSlaveFixture.h"
#include "AnalyserDaemonRecords.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool tujekDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root), the analyser at
// station 1 storing every 10 seconds.
void writeTujekApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>TUJEK</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::vector<std::string> tujekDaemonFiles(const std::string& data, const char* extension) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == extension)
            out.push_back(it->path().string());
    return out;
}

// The "record" lines of the independent reader's dump.
size_t tujekDaemonRecords(const std::string& path, std::string& dump) {
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", path});
    dump = r.exitCode == 0 ? r.output : "";
    size_t n = 0;
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, 7, "record ") == 0)
            ++n;
    return n;
}

// records.xml of the bulk-data service for the channel-1 active energy
// counter's end reading over [from, to), asked with curl.
std::string tujekDaemonRecordsXml(const DaemonFixture& d, const XCDateTime& from, const XCDateTime& to) {
    const auto day = [](const XCDateTime& t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
        return std::string(text);
    };
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) +
                        "/services/bd/records.xml?var=Panel.AEC1E&begin=" + day(from) + "&end=" + day(to)},
                   std::string(), 90000);
    return r.exitCode == 0 ? r.output : std::string();
}

} // namespace

TEST(DaemonTujek, StoresRecordsInTheMonthsTvfFileAndReadsTheirEnergiesBack) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return tujekDaemonPathExists(d.at("dev/ttyS1")) && tujekDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();

    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : TujekFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    // The bulk-data service answers the engine's HTTP user ("secret" in
    // base64).
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    writeTujekApplication(d);
    const pid_t pid = d.startServing();

    // Two records: the second one's period energy counts from the first.
    // They are counted in every month file (a run may meet a month's turn).
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            size_t records = 0;
            dump.clear();
            for (const std::string& file : tujekDaemonFiles(d.at("mnt/f1/Data"), ".tvf")) {
                std::string one;
                records += tujekDaemonRecords(file, one);
                dump += one;
            }
            return records >= 2;
        },
        180000);
    // The stored history asked through the bulk-data service: the
    // counter's end reading of every row, a day either side of the
    // daemon's now.
    const XCDateTime now = d.clockNow();
    const std::string answer = stored ? tujekDaemonRecordsXml(d, now - XCTimeSpan(1, 0, 0, 0, 0, 0),
                                                              now + XCTimeSpan(1, 0, 0, 0, 0, 0))
                                      : std::string();
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << dump;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, answer).exitCode) << answer;
    EXPECT_NE(std::string::npos, answer.find("<field><id>AEC1E</id><value>12.001000</value></field>"))
        << answer;
    EXPECT_TRUE(tujekDaemonFiles(d.at("mnt/f1/Data"), ".std").empty());
    EXPECT_NE(std::string::npos, dump.find("header length=")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 46:8 ")) << dump;

    // The fixture's channel-1 active energy counter stands at 12001 Wh:
    // every row ends at 12.001 kWh, and the last row begins there and
    // counts nothing in its period.
    enum { AEC1, AEC1B, AEC1E };
    const AnalyserLoadedRows loaded = loadDaemonAnalyserRows(d, "TUJEK", {L"AEC1", L"AEC1B", L"AEC1E"});
    ASSERT_GE(loaded.rows.size(), 2u);
    for (const AnalyserLoadedRows::Row& row : loaded.rows) {
        double value = 0;
        ASSERT_TRUE(row.number(AEC1E, value));
        EXPECT_NEAR(12.001, value, 1e-9);
    }
    const AnalyserLoadedRows::Row& last = loaded.rows.back();
    double value = -1;
    ASSERT_TRUE(last.number(AEC1, value));
    EXPECT_NEAR(0.0, value, 1e-9);
    ASSERT_TRUE(last.number(AEC1B, value));
    EXPECT_NEAR(12.001, value, 1e-9);
}
