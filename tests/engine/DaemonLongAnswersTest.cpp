// Answers over long spans of records in the real daemon: the demo meter's
// month of November 2026 at its own 10 s period (259,200 records of its 8
// variables), written straight into its data file with the daemon's own
// writer. Answers of ordinary periods keep their bodies byte for byte; a
// month at the record period is answered whole (records) or refused in
// words (a table) with the daemon's memory staying where it was; and
// clients that do not read a large answer hold no worker.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCVirtualFile.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "foundation/text/XCStringT.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// 1 November 2026 00:00:00 UTC.
const long long kMonthStart = 1793491200LL;
const int kMonthRecords = 30 * 8640;
const char* const kMeterVariables = "var=DemoMeter.VL1&var=DemoMeter.VL2&var=DemoMeter.VL3&var=DemoMeter.IL1"
                                    "&var=DemoMeter.IL2&var=DemoMeter.IL3&var=DemoMeter.PT&var=DemoMeter.EA";

std::string longReplace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "not in the demo application: " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// The demo's records of the meter, written by its driver's own file writer:
// one record every 10 s from the month's start, record k holding voltages
// that step through tenths, currents through hundredths, a power and the
// energy counter rising by 2 Wh a record (and by 7 every thousandth, so
// sums over a period are not all alike). The writer syncs every record, so
// the month is written once per test program on a memory file system and
// copied into each root.
struct MeterMonthFolder {
    std::string path;
    ~MeterMonthFolder() {
        if (!path.empty())
            runProgram({"/bin/rm", "-rf", path});
    }
};

std::string writtenMeterMonth() {
    {
        char pattern[] = "/dev/shm/telvaro-long-XXXXXX";
        const bool shm = ::mkdtemp(pattern) != nullptr;
        char fallback[] = "/tmp/telvaro-long-XXXXXX";
        const std::string made = shm ? pattern : (::mkdtemp(fallback) != nullptr ? fallback : "");
        if (made.empty())
            return made;
        const std::string path = made + "/Meter 11-2026.std";
        XCWString wide;
        wide.assignFromNarrow(path.c_str());
        VirtualFileLayout layout(XCWString(L"1.0"));
        layout.addVariable(10);
        layout.addNamedVariable(XCWString(L"Meter"));
        XCVirtualFile file;
        if (!writeVirtualFile(wide, layout) || !file.open(wide, false))
            return std::string();
        double energy = 100000.0;
        for (int k = 0; k < kMonthRecords; ++k) {
            energy += k % 1000 == 0 ? 7.0 : 2.0;
            if (!file.newRecord())
                return std::string();
            file.setRecordDate(static_cast<double>(kMonthStart + 10LL * k));
            file.addValue(1, 230.0 + (k % 97) / 10.0);
            file.addValue(2, 231.0 + (k % 89) / 10.0);
            file.addValue(3, 229.0 + (k % 83) / 10.0);
            file.addValue(4, 5.0 + (k % 13) / 100.0);
            file.addValue(5, 6.0 + (k % 11) / 100.0);
            file.addValue(6, 4.0 + (k % 7) / 100.0);
            file.addValue(7, 3000.0 + k % 1000);
            file.addValue(8, energy);
            if (!file.appendRecord())
                return std::string();
        }
        file.close();
        return made;
    }
}

const std::string& meterMonthFolder() {
    static const MeterMonthFolder folder{writtenMeterMonth()};
    return folder.path;
}

// A daemon on a copy of the demo whose meter line leads nowhere (its
// records are the ones written), "ana" (password "pw") seeing the meter,
// and the month written.
void prepareLongRoot(DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"DemoMeter"});
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg";
    std::string a = runProgram({"/bin/cat", demo}).output;
    a = longReplace(a, "<socket>15020</socket>",
                    "<socket>" + std::to_string(DaemonFixture::freePort()) + "</socket>");
    d.root().write("mnt/f1/Cfg/default.xcfg", a);
    ASSERT_FALSE(meterMonthFolder().empty()) << "the month could not be written";
    const ProgramResult copied = runProgram({"/bin/sh", "-c", "mkdir -p \"$2\" && cp \"$1\"/* \"$2\"/", "sh",
                                             meterMonthFolder(), d.at("mnt/f1/Data/2026/11")});
    ASSERT_EQ(0, copied.exitCode) << copied.output;
}

struct LongAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};

// GET of the path as "ana" over Digest with curl, the body as sent (no
// deflate asked).
LongAnswer longGet(const DaemonFixture& d, const std::string& pathAndQuery) {
    const std::string headers = d.at("long-head.txt");
    const std::string body = d.at("long-body.bin");
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--max-time", "300", "--digest", "-u",
                                        "ana:pw", "-D", headers, "-o", body, "-w", "%{http_code}",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + pathAndQuery},
                                       "", 320000);
    LongAnswer out;
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.headers = d.root().read("long-head.txt");
    out.body = d.root().read("long-body.bin");
    return out;
}

std::string longMd5(const std::string& body) {
    const ProgramResult r = runProgram({"/usr/bin/md5sum"}, body);
    return r.output.substr(0, r.output.find(' '));
}

// The lines "name length md5" of the file beside this test.
std::vector<std::string> longGoldenLines() {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/engine/DaemonLongAnswers.golden.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

} // namespace

namespace {

void ordinaryPeriodsKeepTheirBodies(DaemonFixture& d, const char* slices) {
    SCOPED_TRACE(slices);
    const pid_t pid =
        d.startServing(slices[0] != '\0' ? std::vector<std::string>{slices} : std::vector<std::string>{});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string vars = kMeterVariables;
    const std::string hours = "begin=02112026000000&end=02112026020000";
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::string week = "begin=09112026000000&end=16112026000000";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"table-hours-file", "/services/logger/table.xml?" + vars + "&" + hours + "&period=10&groupBy=USER"},
        {"table-day-900", "/services/logger/table.xml?" + vars + "&" + day + "&period=900&groupBy=DAY"},
        {"table-week-auto-json", "/services/logger/table.json?var=DemoMeter.VL1&var=DemoMeter.EA&" + week +
                                     "&period=AUTO&groupBy=WEEK"},
        {"table-day-values", "/services/logger/table.xml?var=DemoMeter.PT&var=DemoMeter.EA&" + day +
                                 "&period=3600&groupBy=DAY"
                                 "&info=VALUES"},
        {"records-hours-file-xml", "/services/user/records.xml?" + vars + "&" + hours + "&period=FILE"},
        {"records-hours-file-json",
         "/services/user/records.json?var=DemoMeter.VL1&var=DemoMeter.EA&" + hours + "&period=FILE"},
        {"records-day-900-xml", "/services/user/records.xml?" + vars + "&" + day + "&period=900"},
        {"records-week-auto-json", "/services/user/records.json?" + vars + "&" + week + "&period=AUTO"},
        {"records-day-all-xml", "/services/user/records.xml?" + vars + "&" + day + "&period=ALL"},
        {"records-hours-60-xml", "/services/user/records.xml?var=DemoMeter.EA&" + hours + "&period=60"},
        {"graph-day-900",
         "/services/logger/graph.xml?var=DemoMeter.VL1&var=DemoMeter.EA&" + day + "&period=900&groupBy=DAY"},
        {"graph-hours-file", "/services/logger/graph.xml?var=DemoMeter.PT&" + hours + "&period=FILE"},
    };
    const std::vector<std::string> golden = longGoldenLines();
    std::string seen;
    for (const auto& c : cases) {
        const LongAnswer a = longGet(d, c.path);
        EXPECT_EQ(200, a.status) << c.name << "\n" << a.headers << a.body.substr(0, 400);
        char line[256];
        std::snprintf(line, sizeof line, "%s %zu %s", c.name, a.body.size(), longMd5(a.body).c_str());
        seen += std::string(line) + "\n";
        bool listed = false;
        for (const std::string& g : golden)
            listed = listed || g == line;
        EXPECT_TRUE(listed) << line << "\n" << a.body.substr(0, 1500);
        // Kept for a look at what differs.
        d.root().write(std::string("long-") + c.name + ".txt", a.body);
    }
    std::printf("%s", seen.c_str());
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

// Answers of ordinary periods (a few hours at the record period, a day in
// quarter hours, a week chosen by the span, a day summed whole; tables,
// records and graph points; XML and JSON) are the bodies the daemon gave
// before answers were produced piece by piece: their lengths and digests
// are the ones listed beside this test, taken from that daemon. So they
// are too when the records are read in slices of 97 values, which cut
// periods, hours and records of 8 values anywhere.
TEST(DaemonLongAnswers, OrdinaryPeriodsKeepTheirBodies) {
    DaemonFixture d;
    prepareLongRoot(d);
    for (const char* slices : {"TELVARO_TEST_RECORD_SLICE_CELLS=97", ""})
        ordinaryPeriodsKeepTheirBodies(d, slices);
}
