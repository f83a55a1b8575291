// The daemon polls a FIJUK analyser of its application on a serial line: a
// pymodbus RTU slave holding the analyser's fixture on a socat pty pair,
// with the records read back by the independent STD reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/FijukSlaveFixture.h"
#include "AnalyserDaemonRecords.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool fijukDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The application: line "COM_RS" on port 2 (/dev/ttyS1 below the root),
// with the analyser at station 1 storing every 10 seconds.
void writeFijukApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices><childDevice><id>D1</id>"
                   "<driver>FIJUK</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::vector<std::string> fijukDaemonLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The STD files below the data folder.
std::vector<std::string> fijukDaemonStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

std::string fijukDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

} // namespace

TEST(DaemonFijuk, IdentifiesPollsItsStepsAndStoresRecordsWithHarmonicsToOrder31) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return fijukDaemonPathExists(d.at("dev/ttyS1")) && fijukDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();

    const std::string log = d.at("requests.log");
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : FijukFixture().args(log))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    writeFijukApplication(d);
    const pid_t pid = d.startServing();

    // The device's maxima and minima reset that follows a stored period,
    // then the record of that period (the reader runs only once the cheap
    // check passed).
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("set 5 addr 2102 values 1") == std::string::npos)
                return false;
            const std::vector<std::string> files = fijukDaemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            dump = fijukDaemonDump(files[0]);
            return dump.find("record ") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");

    // Identification: serial, firmware, capability bits, demand set-up;
    // then the steps this device's capabilities visit, cycle after cycle.
    const std::vector<std::string> identification = {"fc 4 addr 10000 count 2", "fc 4 addr 1400 count 3",
                                                     "fc 1 addr 10000 count 96", "fc 4 addr 1250 count 2"};
    const std::vector<std::string> steps = {
        "fc 4 addr 0 count 40",   "fc 4 addr 40 count 34",  "fc 4 addr 96 count 40",
        "fc 4 addr 136 count 34", "fc 4 addr 192 count 40", "fc 4 addr 232 count 34",
        "fc 1 addr 0 count 8",    "fc 4 addr 500 count 30", "fc 4 addr 530 count 30",
        "fc 4 addr 560 count 30", "fc 4 addr 590 count 32", "fc 4 addr 622 count 32",
        "fc 4 addr 654 count 32"};
    // The demand window's restart after a stored record (coil 2102) comes
    // between cycles whenever the store tick falls; on a busy machine that
    // can be after the first cycle, so the reads are compared without it.
    std::vector<std::string> requests;
    for (const std::string& l : fijukDaemonLines(d.root().read("requests.log")))
        if (l.compare(0, 3, "fc ") == 0 && l.compare(0, 5, "fc 5 ") != 0)
            requests.push_back(l);
    ASSERT_GE(requests.size(), identification.size() + 2 * steps.size()) << d.root().read("requests.log");
    EXPECT_TRUE(std::equal(identification.begin(), identification.end(), requests.begin()));
    for (size_t cycle = 0; cycle < 2; ++cycle)
        EXPECT_TRUE(
            std::equal(steps.begin(), steps.end(),
                       requests.begin() + static_cast<long>(identification.size() + cycle * steps.size())))
            << "cycle " << cycle << "\n"
            << d.root().read("requests.log");

    // The independent reader: the name, the header items (store period 10 s,
    // the scale factors, THD, demand on active power) and the values scaled.
    EXPECT_NE(std::string::npos, dump.find("name DrvFIJUK\n")) << dump;
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n",
                             "header 2188 1\n", "header 2189 -3\n", "header 5187 12\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;
    // VI1..VI3 230.0 / 231.0 / 232.0 V in tenths; the record's last values
    // are the harmonics of order 31 of the three phases, in tenths of percent
    // (record codes 680, 730 and 780).
    EXPECT_NE(std::string::npos, dump.find(" 2300 2310 2320 ")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 12a8 12da 130c\n")) << dump;
    const std::string last = " " + std::to_string(10 * FijukFixture::harmonic(31, 1)) + " " +
                             std::to_string(10 * FijukFixture::harmonic(31, 2)) + " " +
                             std::to_string(10 * FijukFixture::harmonic(31, 3)) + "\n";
    EXPECT_NE(std::string::npos, dump.find(last)) << last << dump;

    // The records read back through a record set: the apparent power of
    // phase 1 (230.0 V x 5.000 A x 0.001 = 1.15 kVA, above its 1.000 kW),
    // the three-phase active power (1 + 2 + 3 kW), the current harmonics of
    // phase 1 to order 31 as one payload, and the active energy counter
    // (12.345 kWh) at the end of the period.
    enum { VAI1, API, ARMA1, AEE };
    const AnalyserLoadedRows loaded = loadDaemonAnalyserRows(d, "FIJUK", {L"VAI1", L"API", L"ARMA1", L"AEE"});
    ASSERT_FALSE(loaded.rows.empty());
    const AnalyserLoadedRows::Row& row = loaded.rows.back();
    double value = 0;
    ASSERT_TRUE(row.number(VAI1, value));
    EXPECT_NEAR(1.15, value, 1e-9);
    ASSERT_TRUE(row.number(API, value));
    EXPECT_NEAR(6.0, value, 1e-9);
    ASSERT_TRUE(row.number(AEE, value));
    EXPECT_NEAR(12.345, value, 1e-9);
    std::vector<int> orders;
    for (int k = 2; k <= 31; ++k)
        orders.push_back(k);
    EXPECT_EQ(orders, row.orders(ARMA1));
    const std::vector<double> harmonics = row.harmonics(ARMA1);
    ASSERT_EQ(orders.size(), harmonics.size());
    for (size_t i = 0; i < orders.size(); ++i)
        EXPECT_NEAR(FijukFixture::harmonic(orders[i], 1), harmonics[i], 1e-9) << orders[i];
}
