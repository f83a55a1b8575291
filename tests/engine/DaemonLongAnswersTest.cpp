// Answers over long spans of records in the real daemon: the demo meter's
// month of November 2026 at its own 10 s period (259,200 records of its 8
// variables), written straight into its data file with the daemon's own
// writer. Answers of ordinary periods keep their bodies byte for byte; a
// month at the record period is answered whole (records) or refused in
// words (a table) with the daemon's memory staying where it was; clients
// that do not read a large answer hold no worker; and large request bodies,
// alone and many at once, take their room in the same budget as answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <future>
#include <map>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCVirtualFile.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCMd5.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/StoredRecords.h"
#include "support/TestText.h"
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
void prepareLongRoot(DaemonFixture& d, const std::vector<std::pair<std::string, std::string>>& moreUsers = {},
                     int meterPort = 0) {
    writeSecurityFiles(d.root(), "T", moreUsers);
    writeOperatorDevices(d.root(), {"DemoMeter"}, {}, moreUsers.size());
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg";
    std::string a = runProgram({"/bin/cat", demo}).output;
    a = longReplace(a, "<socket>15020</socket>",
                    "<socket>" + std::to_string(meterPort != 0 ? meterPort : DaemonFixture::freePort()) +
                        "</socket>");
    d.root().write("mnt/f1/Cfg/default.xcfg", a);
    ASSERT_FALSE(meterMonthFolder().empty()) << "the month could not be written";
    const ProgramResult copied = runProgram({"/bin/sh", "-c", "mkdir -p \"$2\" && cp \"$1\"/* \"$2\"/", "sh",
                                             meterMonthFolder(), d.at("mnt/f1/Data/2026/11")});
    ASSERT_EQ(0, copied.exitCode) << copied.output;
}

// The occurrences of the text in a string.
int longCountIn(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The variables of a query ("var=DemoMeter.VL1&...") each asked one period
// back ("var=GOBACK@1:DemoMeter.VL1&...").
std::string longGoBack(std::string vars) {
    for (size_t at = vars.find("var="); at != std::string::npos; at = vars.find("var=", at + 4))
        vars.insert(at + 4, "GOBACK@1:");
    return vars;
}

struct LongAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};

// GET of the path as "ana" over Digest with curl, the body as sent (no
// deflate asked).
LongAnswer longGet(const DaemonFixture& d, const std::string& pathAndQuery, const char* login = "ana:pw") {
    const std::string headers = d.at("long-head.txt");
    const std::string body = d.at("long-body.bin");
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--max-time", "300", "--digest", "-u", login,
                                        "-D", headers, "-o", body, "-w", "%{http_code}",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + pathAndQuery},
                                       "", 320000);
    LongAnswer out;
    out.status = r.exitCode == 0 ? std::atoi(r.output.c_str()) : 0;
    out.headers = d.root().read("long-head.txt");
    out.body = d.root().read("long-body.bin");
    return out;
}

// The status curl reports, where it ended by itself; a curl that gave up
// (its ceiling passed, the connection failed: a non-zero exit) says so with
// its exit code and the last status it had, which alone would be the 401
// of the Digest challenge that came before the answer it waited for.
std::string longCurlStatus(int exitCode, const std::string& lastStatus) {
    if (exitCode == 0)
        return lastStatus;
    return "curl gave up (exit " + std::to_string(exitCode) + ", last status " + lastStatus + ")";
}

// curl's status (longCurlStatus) and seconds of a GET as the user
// ("name:password"), from the address, waiting at most that many seconds.
std::pair<std::string, double> longTimedGet(const DaemonFixture& d, const std::string& target,
                                            const char* from, const char* login,
                                            const char* output = "/dev/null", int ceilingSeconds = 120) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "-o", output, "-w", "%{http_code} %{time_total}", "--max-time",
                    std::to_string(ceilingSeconds), "--interface", from, "--digest", "-u", login,
                    "http://127.0.0.1:" + std::to_string(d.port()) + target},
                   "", (ceilingSeconds + 10) * 1000);
    const size_t space = r.output.find(' ');
    return {longCurlStatus(r.exitCode, r.output.substr(0, space)),
            space == std::string::npos ? 1e9 : std::atof(r.output.c_str() + space + 1)};
}

// The shell command that runs curl with these arguments in the background,
// what its -w prints and then its exit code written to the file.
std::string longCurlInBackground(const std::string& arguments, const std::string& file) {
    return "{ /usr/bin/curl " + arguments + "; echo \" $?\"; } > " + file + " & ";
}

// What such a file holds: the status (longCurlStatus) and what -w printed
// after it.
std::pair<std::string, std::string> longCurlInBackgroundResult(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() < 2)
        return {"curl said nothing: '" + text + "'", ""};
    std::string printed;
    for (size_t i = 1; i + 1 < words.size(); ++i)
        printed += (i > 1 ? " " : "") + words[i];
    return {longCurlStatus(std::atoi(words.back().c_str()), words.front()), printed};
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

struct LongNamedPath {
    const char* name;
    std::string path;
};

// Each answer, asked as the login, is one of the bodies listed beside this
// test (its name, length and digest), taken from the daemon before its
// answers were read in slices; each body is kept in the root for a look.
void expectListedBodies(DaemonFixture& d, const std::vector<LongNamedPath>& cases, const char* login) {
    const std::vector<std::string> golden = longGoldenLines();
    std::string seen;
    for (const auto& c : cases) {
        const LongAnswer a = longGet(d, c.path, login);
        EXPECT_EQ(200, a.status) << c.name << "\n" << a.headers << a.body.substr(0, 400);
        char line[256];
        std::snprintf(line, sizeof line, "%s %zu %s", c.name, a.body.size(), longMd5(a.body).c_str());
        seen += std::string(line) + "\n";
        bool listed = false;
        for (const std::string& g : golden)
            listed = listed || g == line;
        EXPECT_TRUE(listed) << line << "\n" << a.body.substr(0, 1500);
        d.root().write(std::string("long-") + c.name + ".txt", a.body);
    }
    std::printf("%s", seen.c_str());
}

void ordinaryPeriodsKeepTheirBodies(DaemonFixture& d, const char* slices) {
    SCOPED_TRACE(slices);
    const pid_t pid =
        d.startServing(slices[0] != '\0' ? std::vector<std::string>{slices} : std::vector<std::string>{});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string vars = kMeterVariables;
    const std::string hours = "begin=02112026000000&end=02112026020000";
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::string week = "begin=09112026000000&end=16112026000000";
    const std::string back =
        "var=GOBACK@1:DemoMeter.VL1&var=DemoMeter.VL1&var=GOBACK@2:DemoMeter.EA&var=GOBACK@1:DemoMeter.PT";
    const std::string backMeter = longGoBack(kMeterVariables);
    const LongNamedPath cases[] = {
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
        // Go-back names beside plain ones: the earlier period's records at
        // their own dates (two hours back, a day back), one or two periods
        // back, condensed from the first record; a graph plots them over its
        // own span. Their bodies are the ones of the whole read.
        {"goback-records-hours-file-xml",
         "/services/user/records.xml?" + back + "&" + hours + "&period=FILE"},
        {"goback-records-day-900-json", "/services/user/records.json?" + back + "&" + day + "&period=900"},
        {"goback-records-day-all-xml", "/services/user/records.xml?" + back + "&" + day + "&period=ALL"},
        {"goback-bd-records-hours", "/services/bd/records.xml?" + back + "&" + hours},
        {"goback-table-hours-file",
         "/services/logger/table.xml?" + back + "&" + hours + "&period=10&groupBy=USER"},
        {"goback-table-day-900-json",
         "/services/logger/table.json?" + back + "&" + day + "&period=900&groupBy=DAY"},
        {"goback-table-month-hours", "/services/logger/table.xml?" + backMeter +
                                         "&begin=01122026000000&end=01012027000000&period=3600"
                                         "&groupBy=MONTH"},
        {"goback-graph-day-900",
         "/services/logger/graph.xml?" + back + "&" + day + "&period=900&groupBy=DAY"},
    };
    expectListedBodies(d, std::vector<LongNamedPath>(std::begin(cases), std::end(cases)), "ana:pw");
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

namespace {

// Makes the peak (VmHWM) the resident memory of now.
void longResetPeak(pid_t pid) {
    std::ofstream out("/proc/" + std::to_string(pid) + "/clear_refs");
    out << "5";
}

// The occurrences of the text in the file, read a piece at a time.
size_t longCount(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::string carry;
    size_t count = 0;
    std::vector<char> piece(1 << 20);
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        carry.append(piece.data(), static_cast<size_t>(in.gcount()));
        for (size_t at = carry.find(text); at != std::string::npos; at = carry.find(text, at + text.size()))
            ++count;
        carry.erase(0, carry.size() > text.size() ? carry.size() - text.size() + 1 : 0);
    }
    return count;
}

} // namespace

// The whole month of the meter's 8 variables at its 10 s period: as
// records (XML and JSON) all of them come (259,199 rows: the month's first
// record closes the last 10 s of October), and as a table or a graph at
// the record period a refusal saying the limit and how to ask less, while
// a table and a graph of the month in hours are shown. Meanwhile the
// daemon's resident memory rises by a few MiB at most, and is as it was
// after.
TEST(DaemonLongAnswers, AMonthAtTheRecordPeriodTakesAFewMiB) {
    DaemonFixture d;
    prepareLongRoot(d);
    const pid_t pid = d.startServing(DaemonFixture::memoryEnvironment());
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string month = "begin=01112026000000&end=01122026000000";
    const std::string vars = kMeterVariables;
    // Once for the daemon's first use of every path.
    ASSERT_EQ(200, longGet(d, "/services/user/records.xml?" + vars +
                                  "&begin=02112026000000&end=02112026020000"
                                  "&period=FILE")
                       .status);
    ASSERT_EQ(200, longGet(d, "/services/logger/table.json?" + vars +
                                  "&begin=03112026000000&end=04112026000000&period=900&groupBy=DAY")
                       .status);
    const struct {
        const char* name;
        std::string path;
        int status;
        const char* counted;
        size_t count;
    } cases[] = {
        {"records-xml", "/services/user/records.xml?" + vars + "&" + month + "&period=FILE", 200, "<record>",
         static_cast<size_t>(kMonthRecords - 1)},
        {"records-json", "/services/user/records.json?" + vars + "&" + month + "&period=10", 200,
         "\"dateTime\"", static_cast<size_t>(kMonthRecords - 1)},
        {"table-record-period",
         "/services/logger/table.json?" + vars + "&" + month + "&period=10&groupBy=MONTH", 413,
         "longer record period", 1},
        {"table-hours", "/services/logger/table.xml?" + vars + "&" + month + "&period=3600&groupBy=MONTH",
         200, "<row>", 720},
        {"graph-record-period",
         "/services/logger/graph.xml?" + vars + "&" + month + "&period=FILE&groupBy=MONTH", 413,
         "longer record period", 1},
        {"graph-hours", "/services/logger/graph.xml?" + vars + "&" + month + "&period=3600&groupBy=MONTH",
         200, "<x>", 5760},
    };
    for (const auto& c : cases) {
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        longResetPeak(pid);
        const LongAnswer a = longGet(d, c.path);
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        const long after = DaemonFixture::statusKiB(pid, "VmRSS:");
        EXPECT_EQ(c.status, a.status) << c.name << "\n" << a.headers << a.body.substr(0, 400);
        EXPECT_EQ(c.count, longCount(d.at("long-body.bin"), c.counted)) << c.name << " " << a.body.size();
        std::printf("%s: %zu bytes; resident %ld KiB before, peak %ld KiB, %ld KiB after\n", c.name,
                    a.body.size(), before, peak, after);
        EXPECT_GT(before, 0);
        EXPECT_LT(peak - before, 12 * 1024) << c.name;
        // What the daemon still holds is judged by what it allocated: the
        // pages of its program that are mapped in come and go with what
        // else the machine runs (on a loaded 2-core box 16 MiB of them
        // left between two answers and came back with the next).
        const long allocatedAfter = DaemonFixture::statusKiB(pid, "RssAnon:");
        EXPECT_LT(allocatedAfter - allocatedBefore, 4 * 1024)
            << c.name << ": " << allocatedBefore << " KiB allocated before, " << allocatedAfter
            << " KiB after";
        if (c.status == 413 && std::string(c.name).rfind("table", 0) == 0) {
            EXPECT_EQ(
                "The table would show more than 1000000 values (rows times variables): ask for a longer "
                "record period (period) or a shorter span (begin, end)\n",
                a.body);
        }
        if (c.status == 413 && std::string(c.name).rfind("graph", 0) == 0) {
            EXPECT_EQ(
                "The graph would show more than 150000 values (points times variables): ask for a longer "
                "record period (period) or a shorter span (begin, end)\n",
                a.body);
        }
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A view-only user asks for December of the meter's 8 variables each one
// period back (November's month of records at 10 s): the table at the
// record period is refused in words as the plain names' is (it would show
// 2 million values), the records come whole (from both services, in either
// form) and the graph in hours is drawn, each raising the daemon's resident
// memory by a few MiB at most, as the plain names' answers do.
TEST(DaemonLongAnswers, AViewersGoBackMonthTakesAFewMiBOrIsRefusedInWords) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    const pid_t pid = d.startServing(DaemonFixture::memoryEnvironment());
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string back = longGoBack(kMeterVariables);
    const std::string december = "begin=01122026000000&end=01012027000000";
    // Once for the daemon's first use of every path.
    ASSERT_EQ(200, longGet(d,
                           "/services/user/records.xml?" + back +
                               "&begin=02122026000000&end=02122026020000&period=FILE",
                           "viewer:pv")
                       .status);
    ASSERT_EQ(200, longGet(d,
                           "/services/logger/table.json?" + back +
                               "&begin=03122026000000&end=04122026000000&period=900&groupBy=DAY",
                           "viewer:pv")
                       .status);
    const std::string refused =
        "The table would show more than 1000000 values (rows times variables): ask for "
        "a longer record period (period) or a shorter span (begin, end)\n";
    const struct {
        const char* name;
        std::string path;
        int status;
        const char* counted;
        size_t count;
    } cases[] = {
        {"table-json", "/services/logger/table.json?" + back + "&" + december + "&period=10&groupBy=MONTH",
         413, "longer record period", 1},
        {"table-xml", "/services/logger/table.xml?" + back + "&" + december + "&period=10&groupBy=MONTH", 413,
         "longer record period", 1},
        // One variable beside itself one period back: each part alone
        // (December's or November's rows, the one nearly empty) holds
        // fewer values than the limit, the two together more.
        {"table-xml-plain-and-back",
         "/services/logger/table.xml?var=DemoMeter.VL1&var=GOBACK@1:DemoMeter.VL1&" + december +
             "&period=10&groupBy=MONTH",
         413, "longer record period", 1},
        {"records-xml", "/services/user/records.xml?" + back + "&" + december + "&period=FILE", 200,
         "<record>", static_cast<size_t>(kMonthRecords - 1)},
        {"records-json", "/services/user/records.json?" + back + "&" + december + "&period=10", 200,
         "\"dateTime\"", static_cast<size_t>(kMonthRecords - 1)},
        {"bd-records", "/services/bd/records.xml?" + back + "&" + december, 200, "<record>",
         static_cast<size_t>(kMonthRecords - 1)},
        {"graph-hours", "/services/logger/graph.xml?" + back + "&" + december + "&period=3600&groupBy=MONTH",
         200, "<x>", 5760},
    };
    for (const auto& c : cases) {
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        longResetPeak(pid);
        const LongAnswer a = longGet(d, c.path, "viewer:pv");
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        const long after = DaemonFixture::statusKiB(pid, "VmRSS:");
        EXPECT_EQ(c.status, a.status) << c.name << "\n" << a.headers << a.body.substr(0, 400);
        EXPECT_EQ(c.count, longCount(d.at("long-body.bin"), c.counted)) << c.name << " " << a.body.size();
        if (c.status == 413) {
            EXPECT_SAME_TEXT(refused, a.body) << c.name;
        }
        std::printf("go-back %s: %zu bytes; resident %ld KiB before, peak %ld KiB, %ld KiB after\n", c.name,
                    a.body.size(), before, peak, after);
        EXPECT_GT(before, 0);
        EXPECT_LT(peak - before, 12 * 1024) << c.name;
        // What the daemon still holds is judged by what it allocated: the
        // pages of its program that are mapped in come and go with what
        // else the machine runs (on a loaded 2-core box 16 MiB of them
        // left between two answers and came back with the next).
        const long allocatedAfter = DaemonFixture::statusKiB(pid, "RssAnon:");
        EXPECT_LT(allocatedAfter - allocatedBefore, 4 * 1024)
            << c.name << ": " << allocatedBefore << " KiB allocated before, " << allocatedAfter
            << " KiB after";
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// A group worked out on the fly from the meter ("R$CAL_Fly"), a variable
// of each of the meter's 8 (the counter's doubled as a counter, so it is
// worked out from its increments), and a group that stores its own records
// ("R$CAL_Sto"), seen by the viewer beside the meter; a second group worked
// out on the fly ("R$CAL_Two") for answers of two. The group's discrete
// variable ("D") beside another cannot be read in parts.
const char kLongCalculations[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
    "<variablesGroup><id>CalFly</id><name>Fly</name><save>F</save><variables>"
    "<variable><name>V1</name><value>[DemoMeter.VL1]*2</value></variable>"
    "<variable><name>V2</name><value>[DemoMeter.VL2]+[DemoMeter.VL1]</value></variable>"
    "<variable><name>V3</name><value>[DemoMeter.VL3]-1</value></variable>"
    "<variable><name>I1</name><value>[DemoMeter.IL1]*[DemoMeter.VL1]</value></variable>"
    "<variable><name>I2</name><value>[DemoMeter.IL2]/2</value></variable>"
    "<variable><name>I3</name><value>[DemoMeter.IL3]+[DemoMeter.PT]</value></variable>"
    "<variable><name>P</name><value>[DemoMeter.PT]/1000</value></variable>"
    "<variable><name>E</name><value>[DemoMeter.EA]*2</value><isCounter>T</isCounter>"
    "<units>#WH</units></variable>"
    "<variable><name>D</name><value>[DemoMeter.VL1]+0</value><sampleMode>discrete</sampleMode></variable>"
    "</variables></variablesGroup>"
    "<variablesGroup><id>CalTwo</id><name>Two</name><save>F</save><variables>"
    "<variable><name>S</name><value>[DemoMeter.VL1]+[DemoMeter.PT]</value></variable>"
    "</variables></variablesGroup>"
    "<variablesGroup><id>CalSto</id><name>Sto</name><save>T</save><savePeriod>1</savePeriod><variables>"
    "<variable><name>V1</name><value>[DemoMeter.VL1]*2</value><stdCode>1</stdCode></variable>"
    "</variables></variablesGroup></main>";

// The query of the group's 8 variables ("var=R%24CAL_Fly.V1&..."), each
// prefixed ("GOBACK@1:").
std::string longFlyVariables(const std::string& prefix = std::string()) {
    std::string vars;
    for (const char* name : {"V1", "V2", "V3", "I1", "I2", "I3", "P", "E"})
        vars += std::string(vars.empty() ? "" : "&") + "var=" + prefix + "R%24CAL_Fly." + name;
    return vars;
}

void prepareCalculatedLongRoot(DaemonFixture& d) {
    prepareLongRoot(d, {{"viewer", "pv"}});
    writeOperatorDevices(d.root(), {"DemoMeter"}, {"CalFly", "CalTwo", "CalSto"}, 1);
    d.root().write("mnt/f1/Cfg/default.xcal", kLongCalculations);
}

} // namespace

// Answers of ordinary periods of the variables worked out on the fly (a few
// hours at the record period, a day in quarter hours, a week in hours, a day
// whole, the counter's increments among them; records, tables and graphs;
// XML and JSON; one period back) are the bodies the daemon gave when it read
// their sources whole: their lengths and digests are the ones listed beside
// this test. So they are too when the records are read in slices of 97
// values, each slice's work carried on from the one before.
TEST(DaemonLongAnswers, CalculatedVariablesOrdinaryPeriodsKeepTheirBodies) {
    DaemonFixture d;
    prepareCalculatedLongRoot(d);
    const std::string fly = longFlyVariables();
    const std::string hours = "begin=02112026000000&end=02112026020000";
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::string week = "begin=09112026000000&end=16112026000000";
    const std::string counter = "var=R%24CAL_Fly.E&var=R%24CAL_Fly.V1";
    const std::vector<LongNamedPath> cases = {
        {"calculated-records-hours-file-xml",
         "/services/user/records.xml?" + fly + "&" + hours + "&period=FILE"},
        {"calculated-records-day-900-json", "/services/user/records.json?" + fly + "&" + day + "&period=900"},
        {"calculated-records-day-all-xml", "/services/user/records.xml?" + fly + "&" + day + "&period=ALL"},
        {"calculated-records-week-3600-xml",
         "/services/user/records.xml?" + counter + "&" + week + "&period=3600"},
        {"calculated-bd-records-hours", "/services/bd/records.xml?" + fly + "&" + hours},
        {"calculated-table-hours-file",
         "/services/logger/table.xml?" + fly + "&" + hours + "&period=10&groupBy=USER"},
        {"calculated-table-day-900-json",
         "/services/logger/table.json?" + fly + "&" + day + "&period=900&groupBy=DAY"},
        {"calculated-graph-day-900",
         "/services/logger/graph.xml?" + counter + "&" + day + "&period=900&groupBy=DAY"},
        {"calculated-goback-records-hours", "/services/user/records.xml?" + longFlyVariables("GOBACK@1:") +
                                                "&begin=01122026000000&end=01122026020000&period=FILE"},
    };
    for (const char* slices : {"", "TELVARO_TEST_RECORD_SLICE_CELLS=97"}) {
        SCOPED_TRACE(slices);
        const pid_t pid =
            d.startServing(slices[0] != '\0' ? std::vector<std::string>{slices} : std::vector<std::string>{});
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        expectListedBodies(d, cases, "viewer:pv");
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

// A day late in the month of a discrete variable worked out on the fly
// beside another, which are read whole within an answer's budget, comes
// whole: their sources are read from the month's start a slice at a time,
// not into a set of the answer's budget that the weeks before the day fill.
TEST(DaemonLongAnswers, WholeReadCalculatedRecordsLateInTheMonthComeWhole) {
    DaemonFixture d;
    prepareCalculatedLongRoot(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const LongAnswer a = longGet(d,
                                 "/services/user/records.xml?var=R%24CAL_Fly.D&var=R%24CAL_Fly.V1"
                                 "&begin=20112026000000&end=21112026000000&period=FILE",
                                 "viewer:pv");
    EXPECT_EQ(200, a.status) << a.body.substr(0, 400);
    EXPECT_EQ(8640, longCountIn(a.body, "<record>")) << a.body.substr(0, 1500);
    EXPECT_EQ(8640 * 2, longCountIn(a.body, "<value>")) << a.body.substr(0, 1500);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A view-only user asks for the month of November of variables worked out
// on the fly from the meter's month at 10 s (8 of them, from 5 of its
// variables, a counter among them), for December of the same one period
// back, and for a stored group's: the table at the record period is
// refused in words as the meter's is, the records come whole from both
// services in either form (as many as the meter's), the table and the graph
// in hours are shown, each raising the daemon's resident memory by a few
// MiB at most. Their sources are read a slice at a time as they are worked
// out, not whole.
TEST(DaemonLongAnswers, AViewersMonthOfCalculatedVariablesTakesAFewMiBOrIsRefusedInWords) {
    DaemonFixture d;
    prepareCalculatedLongRoot(d);
    const pid_t pid = d.startServing(DaemonFixture::memoryEnvironment());
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string fly = longFlyVariables();
    const std::string back = longFlyVariables("GOBACK@1:");
    const std::string november = "begin=01112026000000&end=01122026000000";
    const std::string december = "begin=01122026000000&end=01012027000000";
    // Once for the daemon's first use of every path.
    const LongAnswer first = longGet(
        d, "/services/user/records.xml?" + fly + "&begin=02112026000000&end=02112026020000&period=FILE",
        "viewer:pv");
    ASSERT_EQ(200, first.status) << first.body.substr(0, 400);
    // Two hours at 10 s, each of the 8 variables in each record.
    ASSERT_EQ(720 * 8, longCountIn(first.body, "<value>")) << first.body.substr(0, 1500);
    ASSERT_EQ(200, longGet(d,
                           "/services/logger/table.json?" + fly +
                               "&begin=03112026000000&end=04112026000000&period=900&groupBy=DAY",
                           "viewer:pv")
                       .status);
    const std::string refused =
        "The table would show more than 1000000 values (rows times variables): ask for "
        "a longer record period (period) or a shorter span (begin, end)\n";
    const size_t records = static_cast<size_t>(kMonthRecords - 1);
    const struct {
        const char* name;
        std::string path;
        int status;
        const char* counted;
        size_t count;
    } cases[] = {
        {"table-json", "/services/logger/table.json?" + fly + "&" + november + "&period=10&groupBy=MONTH",
         413, "longer record period", 1},
        {"table-xml", "/services/logger/table.xml?" + fly + "&" + november + "&period=10&groupBy=MONTH", 413,
         "longer record period", 1},
        {"table-hours", "/services/logger/table.xml?" + fly + "&" + november + "&period=3600&groupBy=MONTH",
         200, "<row>", 720},
        {"records-xml", "/services/user/records.xml?" + fly + "&" + november + "&period=FILE", 200,
         "<record>", records},
        {"records-json", "/services/user/records.json?" + fly + "&" + november + "&period=10", 200,
         "\"dateTime\"", records},
        {"bd-records", "/services/bd/records.xml?" + fly + "&" + november, 200, "<record>", records},
        {"graph-hours", "/services/logger/graph.xml?" + fly + "&" + november + "&period=3600&groupBy=MONTH",
         200, "<x>", 5760},
        {"goback-records-xml", "/services/user/records.xml?" + back + "&" + december + "&period=FILE", 200,
         "<record>", records},
        {"goback-table-hours",
         "/services/logger/table.xml?" + back + "&" + december + "&period=3600&groupBy=MONTH", 200, "<row>",
         720},
        {"two-groups-table-hours",
         "/services/logger/table.xml?var=R%24CAL_Fly.V1&var=R%24CAL_Two.S&" + november +
             "&period=3600&groupBy=MONTH",
         200, "<row>", 720},
        {"stored-group-records", "/services/user/records.xml?var=R%24CAL_Sto.V1&" + november + "&period=FILE",
         200, "<record>", 0},
    };
    for (const auto& c : cases) {
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        longResetPeak(pid);
        const auto started = std::chrono::steady_clock::now();
        const LongAnswer a = longGet(d, c.path, "viewer:pv");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        const long after = DaemonFixture::statusKiB(pid, "VmRSS:");
        EXPECT_EQ(c.status, a.status) << c.name << "\n" << a.headers << a.body.substr(0, 400);
        EXPECT_EQ(c.count, longCount(d.at("long-body.bin"), c.counted)) << c.name << " " << a.body.size();
        if (c.status == 413) {
            EXPECT_SAME_TEXT(refused, a.body) << c.name;
        }
        std::printf(
            "calculated %s: %zu bytes in %.1f s; resident %ld KiB before, peak %ld KiB, %ld KiB after\n",
            c.name, a.body.size(), seconds, before, peak, after);
        EXPECT_GT(before, 0);
        EXPECT_LT(peak - before, 12 * 1024) << c.name;
        // What the daemon still holds is judged by what it allocated: the
        // pages of its program that are mapped in come and go with what
        // else the machine runs (on a loaded 2-core box 16 MiB of them
        // left between two answers and came back with the next).
        const long allocatedAfter = DaemonFixture::statusKiB(pid, "RssAnon:");
        EXPECT_LT(allocatedAfter - allocatedBefore, 4 * 1024)
            << c.name << ": " << allocatedBefore << " KiB allocated before, " << allocatedAfter
            << " KiB after";
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

std::string longMd5Hex(const std::string& text) {
    char hex[33];
    md5Hex(text.data(), text.size(), hex);
    return hex;
}

// The bytes that come on the connection within the wait (until it ends).
std::string longReceive(int fd, size_t atLeast, int waitMs) {
    std::string in;
    char buffer[65536];
    while (in.size() < atLeast) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<size_t>(n));
    }
    return in;
}

// A connection with a small receive buffer; -1 (a test failure) when it
// cannot be made.
int longSmallConnection(int port, const char* from = "127.0.0.1", bool smallBuffer = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || (smallBuffer && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "no connection";
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// The daemon's Digest challenge for the target: its nonce and opaque value.
// A head for a long target is a long head, answered in the order the long
// heads came as places free: behind every answer still being made before
// it, which on a loaded machine takes far more than the challenge itself.
bool longChallenge(int port, const std::string& target, std::string& nonce, std::string& opaque) {
    const int fd = longSmallConnection(port);
    if (fd < 0 || !daemonSendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
        return false;
    std::string challenge;
    for (std::string more; !(more = longReceive(fd, 1, 180000)).empty();)
        challenge += more;
    ::close(fd);
    nonce = challengeParameter(challenge, "nonce");
    opaque = challengeParameter(challenge, "opaque");
    return !nonce.empty();
}

// Who asks: the address a connection comes from, and the user and password
// it signs in with.
struct LongClient {
    const char* from = "127.0.0.1";
    const char* user = "ana";
    const char* password = "pw";
    // A client that reads its answers at full speed takes the system's
    // receive buffer.
    bool smallBuffer = true;
    // The Digest count of its first request (users that share a nonce
    // count on from each other: an answer is accepted once).
    int firstCount = 1;
};

// A connection with a small receive buffer that asks for the target as the
// client's user, answering the challenge with the count given, and then
// reads nothing; -1 (a test failure) when it cannot.
int longSignedInReader(int port, const std::string& target, const std::string& nonce,
                       const std::string& opaque, int count, const LongClient& client) {
    const int fd = longSmallConnection(port, client.from, client.smallBuffer);
    if (fd < 0)
        return -1;
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", count);
    const std::string cnonce = "c" + std::to_string(count);
    const std::string user = client.user;
    const std::string response = longMd5Hex(longMd5Hex(user + ":Telvaro:" + client.password) + ":" + nonce +
                                            ":" + nc + ":" + cnonce + ":auth:" + longMd5Hex("GET:" + target));
    const std::string authorization = "Authorization: Digest username=\"" + user +
                                      "\", realm=\"Telvaro\", nonce=\"" + nonce + "\", uri=\"" + target +
                                      "\", response=\"" + response + "\", opaque=\"" + opaque +
                                      "\", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\"\r\n";
    if (!daemonSendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + authorization + "\r\n")) {
        ADD_FAILURE() << "request not sent";
        ::close(fd);
        return -1;
    }
    return fd;
}

// The meter's records of [begin, end) at their stored period.
std::string longRecordsTarget(const char* begin, const char* end) {
    return "/services/user/records.xml?" + std::string(kMeterVariables) + "&begin=" + begin + "&end=" + end +
           "&period=FILE";
}

// count signed-in connections of the client that ask for the target (one
// challenge, the counts 1 to count) and read nothing; fewer (a test
// failure) when one cannot be made.
std::vector<int> longSignedInReaders(int port, const std::string& target, int count,
                                     const LongClient& client = LongClient()) {
    std::vector<int> readers;
    std::string nonce, opaque;
    if (!longChallenge(port, target, nonce, opaque)) {
        ADD_FAILURE() << "no challenge";
        return readers;
    }
    for (int i = 0; i < count; ++i) {
        const int fd = longSignedInReader(port, target, nonce, opaque, i + client.firstCount, client);
        if (fd < 0)
            break;
        readers.push_back(fd);
    }
    return readers;
}

// count signed-in connections of the client that ask for the target and
// close at once, their heads sent; how many were made.
size_t longReadersThatLeave(int port, const std::string& target, int count,
                            const LongClient& client = LongClient()) {
    const std::vector<int> leaving = longSignedInReaders(port, target, count, client);
    for (int fd : leaving)
        ::close(fd);
    return leaving.size();
}

// The daemon's private files of unsent bytes (one a connection, removed
// from their folder as soon as made): how many hold at least bytes, and what
// they all hold. What the system's send buffers take besides depends on the
// load, the files do not.
struct UnsentRests {
    int count = 0;
    uint64_t bytes = 0;
    int sockets = 0;
};

UnsentRests longAnswerRests(pid_t pid, long bytes) {
    UnsentRests rests;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return rests;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        char target[512];
        const ssize_t n = ::readlink((folder + name).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (std::strncmp(target, "socket:", 7) == 0)
            ++rests.sockets;
        struct stat st;
        if (std::strstr(target, "/telvaro-unsent-") == nullptr || ::stat((folder + name).c_str(), &st) != 0)
            continue;
        rests.bytes += static_cast<uint64_t>(st.st_size);
        if (st.st_size >= bytes)
            ++rests.count;
    }
    ::closedir(dir);
    return rests;
}

// The answers whose rest of at least bytes waits with its connection.
int longAnswersWaiting(pid_t pid, long bytes) {
    return longAnswerRests(pid, bytes).count;
}

} // namespace

// 16 signed-in connections each ask for two days of the meter's records
// (9 MB, more than the system's buffers and the 64 KiB the daemon keeps in
// memory for a connection) and read nothing, more connections than the
// daemon has workers (8): each answer is made, at most four at once, its
// rest waiting with its connection, and a GET from another address is
// answered within a second all the same, while they are made and after.
// One of them then reads its answer: it is the whole answer, byte for byte
// as a client that reads gets it.
TEST(DaemonLongAnswers, ReadersThatDoNotReadALargeAnswerHoldNoWorker) {
    DaemonFixture d;
    prepareLongRoot(d);
    // Four answers at a time may take longer than the 60 s a client may
    // take nothing on a small, busy machine: the first ones would be cut
    // before the last ones are made (the cut has tests of its own).
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string target = longRecordsTarget("05112026000000", "07112026000000");
    const std::vector<int> readers = longSignedInReaders(d.port(), target, 16);
    ASSERT_EQ(16u, readers.size());
    const auto otherGet = [&](const char* from) {
        const ProgramResult r = runProgram(
            {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "--max-time", "30",
             "--interface", from, "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"});
        const size_t space = r.output.find(' ');
        EXPECT_NE(space, std::string::npos) << r.output;
        EXPECT_EQ("200", r.output.substr(0, space)) << r.output;
        return space == std::string::npos ? 1e9 : std::atof(r.output.c_str() + space + 1);
    };
    // While the answers are made, half of the workers at most make them:
    // a GET from another address finds a free worker at once. A daemon
    // whose workers all made long answers would leave it waiting for them
    // (seconds), one whose workers waited for the 16 clients for the write
    // time-out (60 s).
    const int begunBefore = longAnswersWaiting(pid, 1024 * 1024);
    const double first = otherGet("127.0.0.2");
    const int begunAfter = longAnswersWaiting(pid, 1024 * 1024);
    // Then every answer begins, each waiting with its connection; a daemon
    // whose workers waited for their clients would begin only as many as it
    // has workers.
    EXPECT_TRUE(waitUntil([&] { return longAnswersWaiting(pid, 1024 * 1024) == 16; }, 240000))
        << longAnswersWaiting(pid, 1024 * 1024) << "\n"
        << runProgram({"/usr/bin/ss", "-tnH", "sport = :" + std::to_string(d.port())}).output
        << longReceive(readers.back(), 1, 1000).substr(0, 600);
    // And every other client is answered at once while the 16 still read
    // nothing.
    const double seconds = otherGet("127.0.0.3");
    std::printf("beside 16 readers of a 9 MB answer that read nothing: a GET in %.3f s while the answers "
                "were made (%d, then %d of them begun), the next in %.3f s once all were\n",
                first, begunBefore, begunAfter, seconds);
    EXPECT_LT(first, 1.0);
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(16, longAnswersWaiting(pid, 1024 * 1024));

    const LongAnswer whole = longGet(d, target);
    ASSERT_EQ(200, whole.status);
    ASSERT_GT(whole.body.size(), 8u * 1024u * 1024u);
    std::string got;
    for (const std::string end = "\r\n0\r\n\r\n";
         got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0;) {
        const std::string more = longReceive(readers.front(), 1, 20000);
        if (more.empty())
            break;
        got += more;
    }
    const size_t head = got.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, head) << got.substr(0, 400);
    EXPECT_NE(std::string::npos, got.substr(0, head).find("Transfer-Encoding: chunked"));
    // The chunks put together.
    std::string body;
    size_t at = head + 4;
    for (;;) {
        const size_t line = got.find("\r\n", at);
        ASSERT_NE(std::string::npos, line);
        const size_t n = std::strtoul(got.c_str() + at, nullptr, 16);
        if (n == 0)
            break;
        ASSERT_LE(line + 2 + n, got.size());
        body.append(got, line + 2, n);
        at = line + 2 + n + 2;
    }
    EXPECT_EQ(whole.body.size(), body.size());
    EXPECT_TRUE(whole.body == body);
    for (int fd : readers)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Clients that ask for a month of the meter's records (140 MB, many times
// the making of two days) and leave at once: their answers are made no
// further, so the workers and the places of long answers they took are free
// at once, and a short records request that comes next is answered as soon
// as one alone would be, not once the months are made.
TEST(DaemonLongAnswers, AnAnswerWhoseClientLeftIsMadeNoFurther) {
    DaemonFixture d;
    prepareLongRoot(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string twoDays = longRecordsTarget("05112026000000", "07112026000000");
    const std::string twoHours = longRecordsTarget("09112026000000", "09112026020000");
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    const auto timedGet = [&](const std::string& target, const char* counted) {
        const auto start = std::chrono::steady_clock::now();
        const LongAnswer a = longGet(d, target);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(200, a.status) << target;
        EXPECT_GT(longCount(d.at("long-body.bin"), counted), 0u) << target;
        return seconds;
    };
    // Once for the daemon's first use of the path, then the measure.
    timedGet(twoHours, "<record>");
    const double twoDaysSeconds = timedGet(twoDays, "<record>");

    // As many as the daemon has workers: every place of a long answer is
    // taken by one of them.
    ASSERT_EQ(8u, longReadersThatLeave(d.port(), month, 8));
    const double nextSeconds = timedGet(twoHours, "<record>");
    std::printf("two days of records in %.3f s; two hours asked after 8 clients left their month's records: "
                "%.3f s\n",
                twoDaysSeconds, nextSeconds);
    // Made to their end, the months would hold the places for fifteen times
    // the two days.
    EXPECT_LT(nextSeconds, 4 * twoDaysSeconds + 0.5);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Go-back values are read a slice at a time like plain ones, not whole
// into a set of bounded cells: with that bound made small (1,000 values),
// two hours of a go-back value and a plain one (the two hours before, 720
// records, and the two hours, 720) come whole from both records services,
// and a table of them in hours shows its four rows, where they were
// refused as past the bound when they were read whole.
TEST(DaemonLongAnswers, GoBackRecordsPastTheBoundOfAWholeReadComeWhole) {
    DaemonFixture d;
    prepareLongRoot(d);
    const pid_t pid = d.startServing({"TELVARO_TEST_RECORD_CELL_LIMIT=1000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string back = "var=GOBACK@1:DemoMeter.VL1&var=DemoMeter.VL2";
    for (const char* service : {"user/records.xml", "user/records.json", "bd/records.xml"}) {
        const LongAnswer whole = longGet(d, "/services/" + std::string(service) + "?" + back +
                                                "&begin=09112026000000&end=09112026020000&period=FILE");
        EXPECT_EQ(200, whole.status) << service << "\n" << whole.body.substr(0, 400);
        const bool json = std::string(service).find(".json") != std::string::npos;
        EXPECT_EQ(1440u, longCount(d.at("long-body.bin"), json ? "\"dateTime\"" : "<record>")) << service;
    }
    const LongAnswer table = longGet(d, "/services/logger/table.xml?" + back +
                                            "&begin=09112026000000&end=09112026020000&period=3600"
                                            "&groupBy=USER");
    EXPECT_EQ(200, table.status) << table.body.substr(0, 400);
    EXPECT_EQ(4u, longCount(d.at("long-body.bin"), "<row>")) << table.body.substr(0, 1400);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Records of a go-back value beside a plain one condensed to quarter hours
// over 35 minutes: the periods count from the first record, the go-back
// value's 35 minutes before, as they did when the set was read whole (from
// the span's begin they would start at 23:15 and 23:30); a quarter over
// the two parts is one record. In either form.
TEST(DaemonLongAnswers, GoBackRecordsCondenseFromTheirFirstRecord) {
    DaemonFixture d;
    prepareLongRoot(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string target = "?var=GOBACK@1:DemoMeter.EA&var=DemoMeter.VL1&begin=09112026000000"
                               "&end=09112026003500&period=";
    const auto dates = [&](const std::string& format, const char* period) {
        const LongAnswer a = longGet(d, "/services/user/records." + format + target + period);
        EXPECT_EQ(200, a.status) << a.body.substr(0, 400);
        const std::string open = format == "xml" ? "<dateTime>" : "\"dateTime\":\"";
        std::vector<std::string> out;
        for (size_t at = a.body.find(open); at != std::string::npos; at = a.body.find(open, at + 1))
            out.push_back(a.body.substr(at + open.size(), 17));
        return out;
    };
    for (const std::string format : {"xml", "json"}) {
        const std::vector<std::string> stored = dates(format, "FILE");
        const std::vector<std::string> quarters = dates(format, "900");
        ASSERT_FALSE(stored.empty()) << format;
        // 35 minutes before and the 35 minutes: 70 minutes from the first
        // record, five quarters, the last one short.
        ASSERT_EQ(5u, quarters.size()) << format << " " << (quarters.empty() ? "" : quarters.front());
        EXPECT_EQ(stored.front(), quarters.front()) << format;
        EXPECT_EQ("08112026232500000", stored.front().substr(0, 12) + "00000") << format;
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// One address's clients ask for a month of records each (140 MB, more than
// the 64 MiB a connection may keep waiting) and read nothing, more of them
// than there are places for long answers: they hold at most half of the
// places, so another user's short records request from another address is
// answered at once, not once the write time-out (60 s) has cut the stalled
// ones.
TEST(DaemonLongAnswers, OneAddressThatStallsLongAnswersLeavesOthersTheirPlaces) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    const std::string twoHours = longRecordsTarget("09112026000000", "09112026020000");
    const std::vector<int> stalled = longSignedInReaders(d.port(), month, 12);
    ASSERT_EQ(12u, stalled.size());
    // The stalled answers have taken their places: their rests wait in
    // their files.
    EXPECT_TRUE(waitUntil([&] { return longAnswersWaiting(pid, 1024 * 1024) >= 2; }, 120000))
        << longAnswersWaiting(pid, 1024 * 1024);
    const std::pair<std::string, double> got =
        longTimedGet(d, twoHours, "127.0.0.2", "viewer:pv", "/dev/null", 60);
    std::printf("two hours of records from another address beside 12 stalled months: %s in %.3f s\n",
                got.first.c_str(), got.second);
    EXPECT_EQ("200", got.first);
    EXPECT_LT(got.second, 20.0);
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

const char* const kLongEventId = "0F0F0F0F-1111-2222-3333-444455550001";
const int kLongEventRecords = 30 * 288 * 2;

// An event of the meter ("Alarm1", seen by "ana") whose condition never
// holds, with a month of stored records written by the independent writer:
// every 5 minutes of November 2026 an activation, ended a minute later
// (17,280 records).
void prepareLongEvents(DaemonFixture& d) {
    prepareLongRoot(d);
    writeOperatorDevices(d.root(), {"DemoMeter"});
    const std::string security = d.root().read("mnt/f1/Cfg/security.xcfg");
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        longReplace(security, "</resources>",
                    "<resource><id>Alarm1</id><type>EventVariables</type></resource></resources>"));
    d.root().write("mnt/f1/Cfg/default.xeve",
                   std::string("<main><eventsGroups/><events><event><id>") + kLongEventId +
                       "</id><name>Alarm1</name><description>Alarm &amp; one</description>"
                       "<condition>[DemoMeter.VL1]&gt;100000</condition><record>T</record><notify>T</notify>"
                       "</event></events></main>");
    std::string records;
    for (int k = 0; k < kLongEventRecords / 2; ++k) {
        const long long on = kMonthStart + 300LL * k;
        for (int step = 0; step < 2; ++step) {
            const time_t at = static_cast<time_t>(on + 60 * step);
            struct tm t;
            gmtime_r(&at, &t);
            char line[160];
            std::snprintf(line, sizeof line, "%s[\"%04d-%02d-%02d %02d:%02d:%02d\", \"%s\", %d, \"%s\"]",
                          records.empty() ? "" : ", ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                          t.tm_min, t.tm_sec, kLongEventId, step == 0 ? 1 : 2,
                          step == 0 ? (k % 3 == 0 ? "on &lt; \\\"q\\\"" : "on") : "");
            records += line;
        }
    }
    const ProgramResult written = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write",
                                              "suc", d.at("mnt/f1/Data/2026/11/Alarm1 11-2026.suc")},
                                             "{\"base\": 2000, \"records\": [" + records + "]}");
    ASSERT_EQ(0, written.exitCode) << written.output;
}

// The lines "name length md5" of the JSON forms' file beside this test.
std::vector<std::string> longJsonGoldenLines() {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/engine/DaemonJsonForms.golden.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

} // namespace

// The JSON form of every service whose answer the fixture fixes (tables of
// each kind of span, stored events, the devices, variables, texts and
// events described) is the body the daemon gave when it converted whole
// documents: the lengths and digests listed beside this test were taken
// from that daemon. The XML forms of the answers now made as they are read
// are listed as well.
TEST(DaemonLongAnswers, JsonFormsKeepTheirBodies) {
    DaemonFixture d;
    prepareLongEvents(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string vars = kMeterVariables;
    const std::string hours = "begin=02112026000000&end=02112026020000";
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::string week = "begin=09112026000000&end=16112026000000";
    const std::string back =
        "var=GOBACK@1:DemoMeter.VL1&var=DemoMeter.VL1&var=GOBACK@2:DemoMeter.EA&var=GOBACK@1:DemoMeter.PT";
    const std::string backMeter = longGoBack(kMeterVariables);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"table-hours-10", "/services/logger/table.json?" + vars + "&" + hours + "&period=10&groupBy=USER"},
        {"table-day-900", "/services/logger/table.json?" + vars + "&" + day + "&period=900&groupBy=DAY"},
        {"table-day-values", "/services/logger/table.json?var=DemoMeter.PT&var=DemoMeter.EA&" + day +
                                 "&period=3600&groupBy=DAY&info=VALUES"},
        {"table-week-one",
         "/services/logger/table.json?var=DemoMeter.EA&" + week + "&period=86400&groupBy=WEEK"},
        {"table-one-row", "/services/logger/table.json?" + vars + "&" + day + "&period=86400&groupBy=DAY"},
        {"table-empty", "/services/logger/table.json?var=DemoMeter.EA&begin=01102026000000&end=02102026000000"
                        "&period=3600&groupBy=DAY"},
        {"events-day-json", "/services/user/events.json?id=Alarm1&" + day},
        {"events-day-xml", "/services/user/events.xml?id=Alarm1&" + day},
        {"events-one-json", "/services/user/events.json?id=Alarm1&begin=03112026000000&end=03112026000400"},
        {"events-one-record-json",
         "/services/user/events.json?id=Alarm1&begin=03112026000000&end=03112026000030"},
        {"events-none-json", "/services/user/events.json?id=Alarm1&begin=01102026000000&end=02102026000000"},
        {"events-two-json",
         "/services/user/events.json?id=Alarm1&id=Alarm1&begin=03112026000000&end=03112026003000"},
        {"events-unseen-json", "/services/user/events.json?id=Nobody&" + day},
        {"bd-records-hours-xml", "/services/bd/records.xml?" + vars + "&" + hours},
        {"bd-records-day-xml", "/services/bd/records.xml?var=DemoMeter.VL1&var=DemoMeter.EA&" + day},
        {"bd-records-none-xml",
         "/services/bd/records.xml?var=DemoMeter.EA&begin=01102026000000&end=02102026000000"},
        {"bd-events-day-xml", "/services/bd/events.xml?var=R$EVE_Alarm1&" + day},
        {"devices", "/services/user/devices.json"},
        {"device-info", "/services/user/deviceInfo.json?id=DemoMeter"},
        {"var-info", "/services/user/varInfo.json?var=DemoMeter.VL1"},
        {"nearest", "/services/user/nearestRecordDates.json?var=DemoMeter.VL1&date=05112026101010"},
    };
    const std::vector<std::string> golden = longJsonGoldenLines();
    std::string seen;
    for (const auto& c : cases) {
        const LongAnswer a = longGet(d, c.path);
        char line[256];
        std::snprintf(line, sizeof line, "%s %d %zu %s", c.name, a.status, a.body.size(),
                      longMd5(a.body).c_str());
        seen += std::string(line) + "\n";
        bool listed = false;
        for (const std::string& g : golden)
            listed = listed || g == line;
        EXPECT_TRUE(listed) << line << "\n" << a.body.substr(0, 1500);
        d.root().write(std::string("json-") + c.name + ".txt", a.body);
    }
    std::printf("%s", seen.c_str());
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// copies GETs of the path at once as "ana" (or as the clients given, one
// after another from their addresses), each read whole by curl into its
// own file (or dropped: kept false); the statuses (longCurlStatus) and the
// lengths read, or nothing when curl could not be run.
std::vector<std::pair<std::string, size_t>> longGetsAtOnce(const DaemonFixture& d,
                                                           const std::string& pathAndQuery, int copies,
                                                           bool kept = true,
                                                           const std::vector<LongClient>& clients = {}) {
    std::string script;
    for (int i = 0; i < copies; ++i) {
        const std::string n = std::to_string(i);
        std::string who = "-u ana:pw";
        if (!clients.empty()) {
            const LongClient& client = clients[static_cast<size_t>(i) % clients.size()];
            who = std::string("--interface ") + client.from + " -u " + client.user + ":" + client.password;
        }
        script +=
            longCurlInBackground("-s --max-time 300 --digest " + who + " -o " +
                                     (kept ? "\"$1/at-once-" + n + ".bin\"" : std::string("/dev/null")) +
                                     " -w '%{http_code} %{size_download}' \"$2\"",
                                 "\"$1/at-once-" + n + ".txt\"");
    }
    script += "wait";
    const ProgramResult r = runProgram({"/bin/sh", "-c", script, "sh", d.at(""),
                                        "http://127.0.0.1:" + std::to_string(d.port()) + pathAndQuery},
                                       "", 320000);
    std::vector<std::pair<std::string, size_t>> out;
    if (r.exitCode != 0)
        return out;
    for (int i = 0; i < copies; ++i) {
        const std::pair<std::string, std::string> got =
            longCurlInBackgroundResult(d.root().read("at-once-" + std::to_string(i) + ".txt"));
        out.emplace_back(got.first, std::strtoull(got.second.c_str(), nullptr, 10));
    }
    return out;
}

// The memory given back: what the daemon allocated within a few MiB of
// where it was, 10 s after the answers at the latest; what it allocated
// then. ThreadSanitizer's runtime keeps freed memory in an allocator of its
// own that a process cannot ask to give it back, so there nothing is judged;
// nor where the caller only waits for the daemon to be at rest (judged
// false).
long longExpectGivenBack(pid_t pid, long allocatedBefore, const std::string& name, bool judged = true) {
    long allocatedAfter = 0;
    const bool givenBack = waitUntil(
        [&] {
            allocatedAfter = DaemonFixture::statusKiB(pid, "RssAnon:");
            return allocatedAfter - allocatedBefore < 4 * 1024;
        },
        10000);
    if (judged && !DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_TRUE(givenBack) << name << ": " << allocatedBefore << " KiB allocated before, "
                               << allocatedAfter << " KiB after";
    }
    return allocatedAfter;
}

} // namespace

// A week's table of the meter's 8 variables at the record period (60,480
// rows, 483,840 values, refused when the table's limit was 100,000 values)
// in either form, a day's 4 at once, a month of the event's 17,280 stored
// records in either form and the JSON form 4 at once, and a week of the
// meter's records as the data base service gives them, 8 at once: every
// answer whole, the daemon's peak resident memory a few MiB above where it
// was (a table's JSON form cost hundreds of MiB when documents were
// converted whole, and its XML form held its rows; the data base's records
// were read whole), stored events within seconds (they took minutes), and
// the resident memory back within a few MiB of where it was 10 s after.
TEST(DaemonLongAnswers, TablesAndStoredEventsInEitherFormTakeAFewMiB) {
    DaemonFixture d;
    prepareLongEvents(d);
    // Where the daemon has the address sanitizer, its allocations record no
    // stack: the conversions make many small ones.
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string vars = kMeterVariables;
    const std::string weekTable = "begin=09112026000000&end=16112026000000&period=10&groupBy=WEEK";
    const std::string dayTable = "begin=03112026000000&end=04112026000000&period=10&groupBy=DAY";
    const std::string month = "begin=01112026000000&end=01122026000000";
    const std::string week = "begin=09112026000000&end=16112026000000";
    // Once for the daemon's first use of every path.
    ASSERT_EQ(200, longGet(d, "/services/logger/table.json?" + vars +
                                  "&begin=03112026000000&end=04112026000000&period=900&groupBy=DAY")
                       .status);
    ASSERT_EQ(
        200,
        longGet(d, "/services/user/events.json?id=Alarm1&begin=03112026000000&end=04112026000000").status);
    const struct {
        const char* name;
        std::string path;
        int copies;
        const char* counted;
        size_t count;
        long peakKiB;
    } cases[] = {
        // The date column's id: the head's and each row's. A week of the 8
        // variables at the record period (60,480 rows, 483,840 values) was
        // refused past 100,000 values.
        {"table-week-xml", "/services/logger/table.xml?" + vars + "&" + weekTable, 1, "<id>DATE</id>", 60481,
         6 * 1024},
        {"table-week-json", "/services/logger/table.json?" + vars + "&" + weekTable, 1, "\"id\": \"DATE\"",
         60481, 6 * 1024},
        {"table-day-json-4", "/services/logger/table.json?" + vars + "&" + dayTable, 4, "\"id\": \"DATE\"",
         8641, 16 * 1024},
        {"events-month-xml", "/services/user/events.xml?id=Alarm1&" + month, 1, "<record>",
         static_cast<size_t>(kLongEventRecords), 4 * 1024},
        {"events-month-json", "/services/user/events.json?id=Alarm1&" + month, 1, "\"eventId\"",
         static_cast<size_t>(kLongEventRecords), 4 * 1024},
        {"events-month-json-4", "/services/user/events.json?id=Alarm1&" + month, 4, "\"eventId\"",
         static_cast<size_t>(kLongEventRecords), 12 * 1024},
        {"bd-records-week", "/services/bd/records.xml?" + vars + "&" + week, 1, "<record>", 60480, 12 * 1024},
        {"bd-records-week-8", "/services/bd/records.xml?" + vars + "&" + week, 8, nullptr, 27276562,
         40 * 1024},
    };
    for (const auto& c : cases) {
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        // What the daemon allocated, without the pages of its program that
        // are mapped in: those are no answer's memory, and how many are in
        // depends on the machine and what else it runs (25 MiB alone; under
        // 10 MiB in a 2-core run beside other runs, where a day's table 4 at
        // once then mapped 4 MiB more in).
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        longResetPeak(pid);
        const auto began = std::chrono::steady_clock::now();
        const bool kept = c.counted != nullptr;
        const std::vector<std::pair<std::string, size_t>> answers = longGetsAtOnce(d, c.path, c.copies, kept);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        ASSERT_EQ(static_cast<size_t>(c.copies), answers.size()) << c.name;
        for (int i = 0; i < c.copies; ++i) {
            const auto& answer = answers[static_cast<size_t>(i)];
            EXPECT_EQ("200", answer.first) << c.name;
            if (kept) {
                EXPECT_EQ(c.count, longCount(d.at("at-once-" + std::to_string(i) + ".bin"), c.counted))
                    << c.name;
            } else {
                EXPECT_EQ(c.count, answer.second) << c.name;
            }
        }
        const long allocatedAfter = longExpectGivenBack(pid, allocatedBefore, c.name);
        const long after = DaemonFixture::statusKiB(pid, "VmRSS:");
        std::printf(
            "%s: %.2f s; resident %ld KiB before, peak %ld KiB (+%ld), %ld KiB after; allocated %ld KiB "
            "before, %ld KiB after\n",
            c.name, seconds, before, peak, peak - before, after, allocatedBefore, allocatedAfter);
        EXPECT_LT(peak - before, c.peakKiB) << c.name;
        // Stored events took minutes when their records were appended to
        // one text: a ceiling that such work reaches, far above what the
        // answers take on a loaded 2-core box or under the ARM emulation
        // (12.8 s there), which its memory above judges.
        if (std::string(c.name).rfind("events", 0) == 0) {
            EXPECT_LT(seconds, ceilingMs(60000) / 1000.0) << c.name;
        }
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// How long the operator's answer beside others' stalled or unread long
// answers may take: within 2 s, or three times its own time alone and a
// second where the machine itself is slow (the sanitizers on 2 busy cores).
double operatorBound(double alone) {
    return std::max(2.0, 3 * alone + 1.0);
}

// The operator's request beside a load, asked up to three times until one
// is answered within the bound; every answer must be 200, the first within
// 20 s, and the fastest time is given back. A place the load holds makes
// the first try wait until the load's clients are cut at the 60 s write
// limit; another test's processes on the same 2 cores slow a try by
// seconds, and seldom three in a row.
double fastestOfThree(const std::function<std::pair<std::string, double>()>& once, double bound,
                      const std::string& target) {
    double fastest = 1e9;
    for (int attempt = 0; attempt < 3 && fastest >= bound; ++attempt) {
        const std::pair<std::string, double> got = once();
        EXPECT_EQ("200", got.first) << target << " try " << attempt;
        if (attempt == 0) {
            EXPECT_LT(got.second, 20.0) << target << ": the first try waited";
        }
        fastest = std::min(fastest, got.second);
    }
    return fastest;
}

// One user asks for a month of records (140 MB each) from two addresses,
// four connections each, and reads nothing: eight stalled answers, as many
// as the daemon has workers and twice its places of long answers; the
// operator then asks from a third address (see below). The stalled answers
// have begun once files of that many bytes wait.
//
// With folderBytes the root's temporary folder, where the rests' files
// go, is a file system of that size of its own (a small box's): the files
// grow to a quarter of it and no further, whatever the answers still to be
// made.
void operatorBesideOneUsersStalledMonths(const std::vector<std::string>& env, long fileBytes, int files,
                                         unsigned long folderBytes = 0) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    const std::string folder = d.at("tmp");
    ::mkdir(folder.c_str(), 0755);
    struct FolderMount {
        std::string path;
        ~FolderMount() {
            if (!path.empty())
                ::umount2(path.c_str(), MNT_DETACH);
        }
    } mounted;
    if (folderBytes > 0) {
        const std::string size = "size=" + std::to_string(folderBytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
        mounted.path = folder;
    }
    const pid_t pid = d.startServing(env);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::vector<std::string> operatorTargets = {longRecordsTarget("09112026000000", "09112026020000"),
                                                      "/services/logger/table.xml?" +
                                                          std::string(kMeterVariables) + "&" + day +
                                                          "&period=3600&groupBy=DAY"};
    const auto operatorGet = [&](const std::string& target) {
        return longTimedGet(d, target, "127.0.0.4", "ana:pw", "/dev/null", 20);
    };
    // Each of the operator's answers alone first: beside the stalled ones it
    // comes within 2 s, or within three times its time alone and a second
    // where the machine itself is slow (the sanitizers on 2 busy cores).
    std::vector<double> alone;
    for (const std::string& target : operatorTargets)
        alone.push_back(operatorGet(target).second);
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    std::vector<int> stalled;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        LongClient viewer;
        viewer.from = from;
        viewer.user = "viewer";
        viewer.password = "pv";
        const std::vector<int> readers = longSignedInReaders(d.port(), month, 4, viewer);
        ASSERT_EQ(4u, readers.size()) << from;
        stalled.insert(stalled.end(), readers.begin(), readers.end());
    }
    EXPECT_TRUE(waitUntil([&] { return longAnswersWaiting(pid, fileBytes) >= files; }, 120000))
        << longAnswersWaiting(pid, fileBytes);
    // The bytes taken in the folder.
    const auto used = [&] {
        struct statvfs space;
        return ::statvfs(folder.c_str(), &space) == 0
                   ? static_cast<unsigned long>((space.f_blocks - space.f_bavail) * space.f_frsize)
                   : 0ul;
    };
    if (folderBytes > 0) {
        // The files grow to their share of the folder.
        EXPECT_TRUE(waitUntil([&] { return used() >= folderBytes / 4 - (512ul << 10); }, 60000)) << used();
    }
    for (size_t i = 0; i < operatorTargets.size(); ++i) {
        const std::string& target = operatorTargets[i];
        const double fastest = fastestOfThree(
            [&] {
                const std::pair<std::string, double> got = operatorGet(target);
                std::printf(
                    "the operator's %s beside 8 stalled months of one user: %s in %.3f s (alone %.3f s)\n",
                    target.c_str(), got.first.c_str(), got.second, alone[i]);
                return got;
            },
            operatorBound(alone[i]), target);
        EXPECT_LT(fastest, operatorBound(alone[i])) << target << " alone " << alone[i];
    }
    if (folderBytes > 0) {
        // And no further, while the operator was answered.
        std::printf("the rests' files take %lu of the folder's %lu bytes\n", used(), folderBytes);
        EXPECT_LE(used(), folderBytes / 4 + (64ul << 10));
    }
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

// The user holds the share of the places one address would (half), so the
// operator's two hours of records and a day's hourly table are answered at
// once, not once the write time-out (60 s) has cut the stalled ones;
// whether their rests wait in files (64 MiB each) or the files are nearly
// full (1 MiB for all), and the stalled answers' producers wait for their
// clients.
TEST(DaemonLongAnswers, OneUserFromManyAddressesLeavesTheOperatorPlaces) {
    {
        SCOPED_TRACE("rests in files");
        operatorBesideOneUsersStalledMonths({}, 1024 * 1024, 2);
    }
    {
        SCOPED_TRACE("the files nearly full");
        operatorBesideOneUsersStalledMonths({"TELVARO_TEST_UNSENT_FILE_BYTES=1048576"}, 256 * 1024, 1);
    }
}

// The same where the rests' folder is a small box's (8 MiB of its own):
// their files take a quarter of it and the operator is answered at once.
TEST(DaemonLongAnswers, ATinyFolderOfRestsIsTakenAQuarterAndLeavesTheOperatorAnswered) {
    operatorBesideOneUsersStalledMonths({}, 256 * 1024, 1, 8ul << 20);
}

namespace {

// A connection's answer read at full speed on a thread of its own: what
// came of it, and whether it came whole (its last chunk) before the
// connection ended.
struct LongDrain {
    int fd = -1;
    std::atomic<size_t> bytes{0};
    std::atomic<bool> whole{false};
    std::atomic<bool> ended{false};
    // The first bytes, for a failure's message (read once ended).
    std::string head;
    std::thread reader;
    explicit LongDrain(int socket) : fd(socket) {
        reader = std::thread([this] {
            std::string tail;
            char buffer[65536];
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 120000) <= 0)
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                if (head.size() < 400)
                    head.append(buffer, static_cast<size_t>(n) < 400 ? static_cast<size_t>(n) : 400);
                bytes += static_cast<size_t>(n);
                tail.append(buffer, static_cast<size_t>(n));
                if (tail.size() > 16)
                    tail.erase(0, tail.size() - 16);
                if (tail.size() >= 7 && tail.compare(tail.size() - 7, 7, "\r\n0\r\n\r\n") == 0) {
                    whole.store(true);
                    break;
                }
            }
            ended.store(true);
        });
    }
    ~LongDrain() {
        ::shutdown(fd, SHUT_RDWR);
        reader.join();
        ::close(fd);
    }
};

} // namespace

// Two users each ask for two months of records (140 MB each) from an
// address of their own and read them as fast as they come: with 8 workers
// (4 places of long answers) each user holds one place (the 4 places over
// one more than the 2 users holding or waiting), so the operator's two
// hours of records and a day's hourly table, asked from a third address,
// take a free place at once: both are answered while every month is still
// being made. A daemon whose users held half of the places each gave them
// all four months at once, and the operator's answers waited for one to
// end.
TEST(DaemonLongAnswers, TheOperatorIsAnsweredAtOnceBesideTwoUsersHoldingTheirPlaces) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}, {"watcher", "pw2"}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    std::vector<std::unique_ptr<LongDrain>> months;
    const char* const from[] = {"127.0.0.2", "127.0.0.3"};
    const char* const names[] = {"viewer", "watcher"};
    const char* const passwords[] = {"pv", "pw2"};
    for (int u = 0; u < 2; ++u) {
        LongClient client;
        client.from = from[u];
        client.user = names[u];
        client.password = passwords[u];
        client.smallBuffer = false;
        client.firstCount = 1 + 2 * u;
        for (int fd : longSignedInReaders(d.port(), month, 2, client))
            months.emplace_back(new LongDrain(fd));
    }
    ASSERT_EQ(4u, months.size());
    const auto begun = [&] {
        int count = 0;
        for (const auto& m : months)
            count += m->bytes.load() > 0 ? 1 : 0;
        return count;
    };
    const auto ended = [&] {
        int count = 0;
        for (const auto& m : months)
            count += m->ended.load() ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(waitUntil([&] { return begun() >= 2; }, 120000)) << begun();
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::vector<std::string> operatorTargets = {longRecordsTarget("09112026000000", "09112026020000"),
                                                      "/services/logger/table.xml?" +
                                                          std::string(kMeterVariables) + "&" + day +
                                                          "&period=3600&groupBy=DAY"};
    const int begunBefore = begun();
    for (const std::string& target : operatorTargets) {
        const std::pair<std::string, double> got = longTimedGet(d, target, "127.0.0.4", "ana:pw");
        std::printf("the operator's %s beside two users' months: %s in %.3f s (%d of 4 months begun before, "
                    "%d ended)\n",
                    target.c_str(), got.first.c_str(), got.second, begunBefore, ended());
        EXPECT_EQ("200", got.first) << target;
    }
    // The operator's answers came while every month was still being made,
    // a place left free beside them (the first user took the half a user
    // alone may hold, the second one of the places left).
    EXPECT_EQ(0, ended()) << begun();
    EXPECT_LT(begunBefore, 4);
    // Then every month comes whole, each user's second once a place frees.
    for (const auto& m : months)
        EXPECT_TRUE(waitUntil([&] { return m->ended.load(); }, 240000));
    for (const auto& m : months)
        EXPECT_TRUE(m->whole.load()) << m->bytes.load() << "\n" << m->head;
    months.clear();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Four users keep asking for a month each, two its records (140 MB,
// seconds of making each, read as fast as they come) and two a table of
// its days (sent at its end), while the operator asks for the meter's
// values again and again: a reload (SIGUSR1) is taken within 10 s, the
// answers being made when it comes cut at their next send (the records) or
// their next slice of records (the tables), and the operator is refused
// (503) only while the reload waits and runs, never before the signal nor
// once the reload is told.
// A daemon whose long answers ran on held the reload off for each try's
// held wait, refused every user meanwhile, and tried again once the months
// of that moment had ended, beside the months begun since: the reload was
// never taken while the users went on. The held wait is made half a
// second here (10 s in use), so that a month of a few seconds outlasts it
// on any machine, as the months of 1,000,000 values outlast 10 s on the box.
TEST(DaemonLongAnswers, AReloadBesideFourUsersRunningLongAnswersIsTakenWithinSeconds) {
    const std::vector<std::pair<std::string, std::string>> users = {
        {"v1", "p1"}, {"v2", "p2"}, {"v3", "p3"}, {"v4", "p4"}};
    DaemonFixture d;
    prepareLongRoot(d, users);
    const pid_t pid = d.startServing({"TELVARO_TEST_RELOAD_HELD_WAIT_MS=500"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    // A table of the month's days: its rows go out at its end.
    const std::string days = "/services/logger/table.xml?" + std::string(kMeterVariables) +
                             "&begin=01112026000000&end=01122026000000&period=86400&groupBy=USER";
    // Each alone, for the figure.
    const std::pair<std::string, double> alone = longTimedGet(d, month, "127.0.0.2", "v1:p1");
    ASSERT_EQ("200", alone.first);
    const std::pair<std::string, double> daysAlone = longTimedGet(d, days, "127.0.0.2", "v1:p1");
    ASSERT_EQ("200", daysAlone.first);
    std::vector<std::atomic<int>> made(users.size());

    using Clock = std::chrono::steady_clock;
    struct OperatorAnswer {
        Clock::time_point asked;
        Clock::time_point answered;
        std::string status;
    };
    std::mutex answersMutex;
    std::vector<OperatorAnswer> answers;
    std::atomic<bool> going{true};
    std::vector<std::thread> threads;
    // Stops and joins the threads when the case ends, also on a failed
    // assertion.
    struct JoinAll {
        std::atomic<bool>& going;
        std::vector<std::thread>& threads;
        void now() {
            going.store(false);
            for (std::thread& t : threads)
                t.join();
            threads.clear();
        }
        ~JoinAll() { now(); }
    } joinAll{going, threads};
    for (size_t i = 0; i < users.size(); ++i)
        threads.emplace_back([&, i] {
            const std::string from = "127.0.2." + std::to_string(10 + i);
            const std::string login = users[i].first + ":" + users[i].second;
            const std::string output = d.at("month-" + users[i].first + ".xml");
            while (going.load()) {
                longTimedGet(d, i < 2 ? month : days, from.c_str(), login.c_str(), output.c_str());
                ++made[i];
            }
        });
    threads.emplace_back([&] {
        while (going.load()) {
            const Clock::time_point asked = Clock::now();
            const std::string status =
                longTimedGet(d, "/services/user/values.xml?var=DemoMeter.VL1", "127.0.0.4", "ana:pw").first;
            std::lock_guard<std::mutex> guard(answersMutex);
            answers.push_back({asked, Clock::now(), status});
        }
    });
    // Each user's month is being made: the records' answers have come in
    // part, the tables (which send nothing before their end) are made again.
    const auto fileBytes = [&](const std::string& user) {
        struct stat st;
        return ::stat(d.at("month-" + user + ".xml").c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0L;
    };
    const auto usersState = [&] {
        std::string state = "a month's records alone in " + std::to_string(alone.second) +
                            " s, its table of days in " + std::to_string(daysAlone.second) + " s;";
        for (size_t i = 0; i < users.size(); ++i)
            state += " " + users[i].first + ": " + std::to_string(fileBytes(users[i].first)) + " bytes, " +
                     std::to_string(made[i].load()) + " made";
        return state;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            for (size_t i = 0; i < users.size(); ++i)
                if (i < 2 ? fileBytes(users[i].first) < 1024 * 1024 : made[i].load() < 1)
                    return false;
            return true;
        },
        120000))
        << usersState();
    std::printf("every user's month begun: %s\n", usersState().c_str());

    const size_t reloadsBefore = occurrences(d.stderrText(), "Configuration reloaded");
    const Clock::time_point signalled = Clock::now();
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] { return occurrences(d.stderrText(), "Configuration reloaded") > reloadsBefore; }, 120000))
        << d.stderrText();
    const Clock::time_point reloaded = Clock::now();
    const double reloadSeconds = std::chrono::duration<double>(reloaded - signalled).count();
    // The operator's next answers after the reload.
    const auto askedSince = [&](Clock::time_point since) {
        std::lock_guard<std::mutex> guard(answersMutex);
        size_t count = 0;
        for (const OperatorAnswer& a : answers)
            count += a.asked > since ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return askedSince(reloaded) >= 3; }, 60000));
    joinAll.now();

    size_t refusedBefore = 0, refusedWithin = 0, refusedAfter = 0;
    std::string refusals;
    for (const OperatorAnswer& a : answers) {
        if (a.status == "200")
            continue;
        refusals += " " + a.status + "@" +
                    std::to_string(std::chrono::duration<double>(a.asked - signalled).count()).substr(0, 6);
        if (a.answered < signalled)
            ++refusedBefore;
        else if (a.asked <= reloaded)
            ++refusedWithin;
        else
            ++refusedAfter;
    }
    std::printf("a month's records alone in %.3f s, its table of days in %.3f s; beside two users' records "
                "and two users' tables the reload taken in %.2f s; the operator answered %zu times, refused "
                "%zu times before the signal, %zu while the reload waited and ran, %zu after it\n",
                alone.second, daysAlone.second, reloadSeconds, answers.size(), refusedBefore, refusedWithin,
                refusedAfter);
    EXPECT_LT(reloadSeconds, 10.0) << d.stderrText();
    EXPECT_EQ(0u, refusedBefore) << refusals;
    EXPECT_EQ(0u, refusedAfter) << refusals;
    EXPECT_EQ(std::string::npos, d.stderrText().find("Reload waits for requests in progress"))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

std::string indexStatus(const DaemonFixture& d);

// The bytes come to a client that reads nothing: its answer has begun.
int longBytesWaiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// The status of the answer that has begun to come on a connection (its
// bytes peeked, left to be read); empty before any came.
std::string longPeekedStatus(int fd) {
    char head[16];
    const ssize_t n = ::recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    if (n < 12 || std::strncmp(head, "HTTP/1.1 ", 9) != 0)
        return std::string();
    return std::string(head + 9, 3);
}

// Waits (the ceiling at most) until the answer of every connection is
// decided: begun (200) or refused (503), as counted; false when some are
// still neither.
bool longAnswersDecided(const std::vector<int>& fds, int& begun, int& refused, int ceilingMs) {
    return waitUntil(
        [&] {
            begun = 0;
            refused = 0;
            for (int fd : fds) {
                const std::string status = longPeekedStatus(fd);
                begun += status == "200" ? 1 : 0;
                refused += status == "503" ? 1 : 0;
            }
            return begun + refused == static_cast<int>(fds.size());
        },
        ceilingMs);
}

// The answer on a connection that has read nothing of it so far, read
// whole, its chunks put together; empty (a test failure) when it does not
// come whole.
std::string longChunkedBody(int fd) {
    std::string got;
    for (const std::string end = "\r\n0\r\n\r\n";
         got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0;) {
        const std::string more = longReceive(fd, 1, 60000);
        if (more.empty())
            break;
        got += more;
    }
    const size_t head = got.find("\r\n\r\n");
    if (head == std::string::npos ||
        got.substr(0, head).find("Transfer-Encoding: chunked") == std::string::npos) {
        ADD_FAILURE() << got.substr(0, 400);
        return std::string();
    }
    std::string body;
    for (size_t at = head + 4;;) {
        const size_t line = got.find("\r\n", at);
        const size_t n = line == std::string::npos ? 0 : std::strtoul(got.c_str() + at, nullptr, 16);
        if (line == std::string::npos || line + 2 + n > got.size()) {
            ADD_FAILURE() << "the answer was cut after " << body.size() << " bytes";
            return std::string();
        }
        if (n == 0)
            return body;
        body.append(got, line + 2, n);
        at = line + 2 + n + 2;
    }
}

// The curl answer of the operator from its own address: its status
// (longCurlStatus) and its time in seconds.
std::pair<std::string, double> operatorGet(const DaemonFixture& d, const std::string& target,
                                           const char* from = "127.0.0.4") {
    return longTimedGet(d, target, from, "ana:pw", "/dev/null", 20);
}

} // namespace

// A view-only user asks for a month of records (140 MB each, past the 64 MiB
// a connection's rest may take in its file) from two addresses, four
// connections each, and reads nothing. Each producer that has to wait for
// its client waits outside the pool without its place of a long answer, so
// every one of the eight answers begins (a daemon whose producers waited
// with their workers and places began the two of the user's share, the
// rest queued behind them for 30 minutes); the operator's records and table
// from a third address come within 2 s, and index.html throughout; the
// daemon's threads stay within the pool and the parked answers' bound. One
// of the eight then reads its answer whole: byte for byte what a client
// that reads at once gets.
TEST(DaemonLongAnswers, AUsersUnreadMonthsWaitOutsideThePoolAndComeWholeOnceRead) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    // The clients' write time-out is raised: on a slow machine (the thread
    // checker's) the first answers would be cut before the last begin.
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const long threadsAtStart = DaemonFixture::statusKiB(pid, "Threads:");
    const std::string day = "begin=03112026000000&end=04112026000000";
    const std::vector<std::string> targets = {longRecordsTarget("09112026000000", "09112026020000"),
                                              "/services/logger/table.xml?" + std::string(kMeterVariables) +
                                                  "&" + day + "&period=3600&groupBy=DAY"};
    // Each of the operator's answers alone first: beside the unread ones it
    // comes within 2 s, or within three times its time alone and a second
    // where the machine itself is slow (an emulator, 2 busy cores).
    std::vector<double> alone;
    for (const std::string& target : targets)
        alone.push_back(operatorGet(d, target).second);
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    std::vector<int> stalled;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        LongClient viewer;
        viewer.from = from;
        viewer.user = "viewer";
        viewer.password = "pv";
        const std::vector<int> readers = longSignedInReaders(d.port(), month, 4, viewer);
        ASSERT_EQ(4u, readers.size()) << from;
        stalled.insert(stalled.end(), readers.begin(), readers.end());
    }
    const auto begun = [&] {
        int count = 0;
        for (int fd : stalled)
            count += longBytesWaiting(fd) > 0 ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return begun() == 8; }, 180000)) << begun() << " of 8 answers begun\n"
                                                                 << d.stderrText();
    EXPECT_EQ("200", indexStatus(d));
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        const double fastest = fastestOfThree(
            [&] {
                const std::pair<std::string, double> got = operatorGet(d, target);
                std::printf("the operator's %s beside 8 unread months of one user: %s in %.3f s\n",
                            target.c_str(), got.first.c_str(), got.second);
                return got;
            },
            operatorBound(alone[i]), target);
        EXPECT_LT(fastest, operatorBound(alone[i])) << target << " alone " << alone[i];
        EXPECT_EQ("200", indexStatus(d));
    }
    const long threads = DaemonFixture::statusKiB(pid, "Threads:");
    std::printf("threads of the daemon: %ld at its start, %ld beside 8 unread months\n", threadsAtStart,
                threads);
    EXPECT_LE(threads, threadsAtStart + XCParkedAnswer::limitFor(8));

    const std::string slowly = longChunkedBody(stalled.front());
    const LongAnswer atOnce = longGet(d, month);
    ASSERT_EQ(200, atOnce.status);
    EXPECT_EQ(atOnce.body.size(), slowly.size());
    EXPECT_TRUE(atOnce.body == slowly);
    EXPECT_EQ(static_cast<size_t>(kMonthRecords - 1), longCount(d.at("long-body.bin"), "<record>"));
    for (int fd : stalled)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The daemon has ended its side of the connection (it cut the answer):
// its socket has left the established state, while its last bytes, and so
// its end, may still wait behind what the client has not read.
bool longCut(int port, int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    // The daemon's row: its port, then the client's address and port, as
    // the kernel prints them.
    char ends[32];
    std::snprintf(ends, sizeof ends, ":%04X %08X:%04X", static_cast<unsigned>(port),
                  static_cast<unsigned>(local.sin_addr.s_addr), static_cast<unsigned>(ntohs(local.sin_port)));
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, from, to, state;
        fields >> slot >> from >> to >> state;
        const size_t colon = from.find(':');
        if (colon != std::string::npos && from.substr(colon) + " " + to == ends)
            return state != "01";
    }
    return false;
}

} // namespace

// The parked answers (32 with 8 workers) are shared per address and per
// login: the operator's month from 127.0.0.4, its client reading nothing
// for as long as the others come, waits first; then a view-only user stalls
// 36 unread months from two addresses, more than the bound holds with it.
// At least five answers lose their connections or are refused 503 (past
// the user's share of the answers' memory budget), all of them the user's
// (the answers cut by their waits alone took the operator's first, as its
// client had kept it waiting longest); the operator's then comes whole,
// byte for byte the month read at once.
TEST(DaemonLongAnswers, OneUsersUnreadMonthsPastTheParkedBoundCutHisOwnNotTheOperators) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    // The rests' files nearly full, so that each producer soon waits for
    // its client; the clients' write time-out raised, so that only the
    // bound cuts answers on a slow machine.
    const pid_t pid = d.startServing(
        {"TELVARO_TEST_UNSENT_FILE_BYTES=1048576", "TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const long threadsAtStart = DaemonFixture::statusKiB(pid, "Threads:");
    const std::string month = longRecordsTarget("01112026000000", "01122026000000");
    // One challenge for every connection, each with its own count: a nonce
    // issued within the same second is the same nonce.
    std::string nonce, opaque;
    ASSERT_TRUE(longChallenge(d.port(), month, nonce, opaque));
    LongClient operatorClient;
    operatorClient.from = "127.0.0.4";
    const std::vector<int> own = {longSignedInReader(d.port(), month, nonce, opaque, 1, operatorClient)};
    ASSERT_GE(own.front(), 0);
    // Its answer waits for its client: the pool has taken on a worker in its
    // stead.
    ASSERT_TRUE(waitUntil([&] { return DaemonFixture::statusKiB(pid, "Threads:") > threadsAtStart; }, 120000))
        << d.stderrText();
    std::vector<int> stalled;
    for (int i = 0; i < 36; ++i) {
        LongClient viewer;
        viewer.from = i % 2 == 0 ? "127.0.0.2" : "127.0.0.3";
        viewer.user = "viewer";
        viewer.password = "pv";
        const int fd = longSignedInReader(d.port(), month, nonce, opaque, 2 + i, viewer);
        ASSERT_GE(fd, 0);
        stalled.push_back(fd);
    }
    const int over = 1 + static_cast<int>(stalled.size()) - XCParkedAnswer::limitFor(8);
    const auto cut = [&] {
        int count = longCut(d.port(), own.front()) ? 1 : 0;
        for (int fd : stalled)
            count += longCut(d.port(), fd) || longPeekedStatus(fd) == "503" ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return cut() >= over; }, 300000)) << cut() << " of " << over << " cut\n"
                                                                  << d.stderrText();
    EXPECT_FALSE(longCut(d.port(), own.front()));
    EXPECT_EQ("200", indexStatus(d));

    const std::string slowly = longChunkedBody(own.front());
    const LongAnswer atOnce = longGet(d, month);
    ASSERT_EQ(200, atOnce.status);
    EXPECT_EQ(atOnce.body.size(), slowly.size());
    EXPECT_TRUE(atOnce.body == slowly);
    for (int fd : stalled)
        ::close(fd);
    ::close(own.front());
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

std::string indexStatus(const DaemonFixture& d) {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                        "--max-time", "20", "--interface", "127.0.0.5",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"},
                                       "", 30000);
    return longCurlStatus(r.exitCode, r.output);
}

} // namespace

// Under a descriptor limit of 200 (Debian's 1,024 scaled down), 84
// signed-in clients of two users ask for a day of records each (4.5 MB,
// more than a connection keeps in memory and the system's buffers hold)
// and read nothing: the open connections and the files of their unsent
// rests share what the limit leaves beside the room kept for the daemon's
// own files (the stores', a reload's), which stays free, and index.html is
// answered throughout. (Without that share each answer took a socket and a file:
// 43 files beside more than 136 connections are past the limit.)
TEST(DaemonLongAnswers, UnreadAnswersUnderASmallDescriptorLimitLeaveTheDaemonItsDescriptors) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    d.limitDescriptors(200);
    // The clients' write time-out is raised: on a slow machine (the thread
    // checker's) the first answers would be cut before the last are made.
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=600000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    std::printf("descriptors of the daemon at its start: %d\n", DaemonFixture::openDescriptors(pid));
    const std::string day = longRecordsTarget("05112026000000", "06112026000000");
    // Six addresses, each with its share of connections without a login
    // and of places, the two users alternating among them.
    std::vector<int> readers;
    for (int round = 0; round < 2; ++round) {
        for (int address = 0; address < 6; ++address) {
            const std::string from = "127.0.0." + std::to_string(10 + address);
            LongClient client;
            client.from = from.c_str();
            if (address % 2 == 1) {
                client.user = "viewer";
                client.password = "pv";
            }
            // Challenges of one second carry one nonce: each batch counts on
            // from the others, or its answers are replays of theirs.
            client.firstCount = 1 + 7 * (round * 6 + address);
            const std::vector<int> more = longSignedInReaders(d.port(), day, 7, client);
            readers.insert(readers.end(), more.begin(), more.end());
        }
        EXPECT_EQ("200", indexStatus(d)) << round;
    }
    // The rests wait in their files, as many as the descriptors leave.
    EXPECT_TRUE(waitUntil([&] { return longAnswersWaiting(pid, 64 * 1024) >= 12; }, 120000))
        << longAnswersWaiting(pid, 64 * 1024) << "\n"
        << d.stderrText();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ("200", indexStatus(d)) << i;
    // The files hold at most their share of the descriptors, whatever the
    // answers still to be made.
    EXPECT_LE(longAnswersWaiting(pid, 0), XCHttpServer::descriptorBudget(200, 512).unsentFiles);
    const int held = DaemonFixture::openDescriptors(pid);
    std::printf("descriptors of the daemon beside %zu unread answers, %d of them in files: %d of 200\n",
                readers.size(), longAnswersWaiting(pid, 64 * 1024), held);
    // What the limit keeps for the stores and a reload is left free.
    EXPECT_LE(held, 200 - 32);
    for (int fd : readers)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("Too many open files")) << d.stderrText();
}

// Tried as an attacker would: a view-only user asks from two addresses for
// JSON tables of a week at the record period and graphs of a day at it,
// four answers from each address, and reads nothing of them. The daemon's
// memory rises by a few MiB whatever their length (each answer is written
// as it is made, its rest waiting in a file), and the operator's own
// hourly table and two hours of records from a third address are answered
// at once beside them.
TEST(DaemonLongAnswers, AViewersUnreadJsonTablesAndGraphsFromTwoAddressesTakeAFewMiB) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string vars = kMeterVariables;
    const std::string table = "/services/logger/table.json?" + vars +
                              "&begin=09112026000000&end=16112026000000&period=10&groupBy=WEEK";
    const std::string graph = "/services/logger/graph.xml?" + vars +
                              "&begin=03112026000000&end=04112026000000&period=10&groupBy=DAY";
    const std::string hourly = "/services/logger/table.xml?" + vars +
                               "&begin=03112026000000&end=04112026000000&period=3600&groupBy=DAY";
    const std::string twoHours = longRecordsTarget("09112026000000", "09112026020000");
    auto operatorGet = [&](const std::string& target) {
        const std::pair<std::string, double> got =
            longTimedGet(d, target, "127.0.0.4", "ana:pw", "/dev/null", 20);
        return got.first + " in " + std::to_string(got.second) + " s";
    };
    // Once for the daemon's first use of every path.
    for (const std::string& target : {hourly, twoHours})
        ASSERT_EQ("200", operatorGet(target).substr(0, 3)) << target;
    const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
    longResetPeak(pid);
    std::vector<int> unread;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        LongClient viewer;
        viewer.from = from;
        viewer.user = "viewer";
        viewer.password = "pv";
        for (const std::string& target : {table, graph}) {
            const std::vector<int> readers = longSignedInReaders(d.port(), target, 2, viewer);
            ASSERT_EQ(2u, readers.size()) << from << " " << target;
            unread.insert(unread.end(), readers.begin(), readers.end());
        }
    }
    // The viewer holds its share of the long answers' places; their rests
    // wait in files once made.
    EXPECT_TRUE(waitUntil([&] { return longAnswersWaiting(pid, 1024 * 1024) >= 2; }, 120000))
        << longAnswersWaiting(pid, 1024 * 1024);
    for (const std::string& target : {hourly, twoHours}) {
        const std::string answer = operatorGet(target);
        std::printf("the operator's %s beside the viewer's 8 unread answers: %s\n", target.c_str(),
                    answer.c_str());
        EXPECT_EQ("200", answer.substr(0, 3)) << target;
    }
    const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
    std::printf(
        "the viewer's 8 unread answers: resident %.1f MiB before, peak rise %.1f MiB, %d rests in files\n",
        before / 1024.0, (peak - before) / 1024.0, longAnswersWaiting(pid, 1024 * 1024));
    EXPECT_LT(peak - before, 48 * 1024L);
    for (int fd : unread)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// Tried as an attacker would: a view-only user asks from two addresses for
// 32 go-back answers (16 an address: December's records one period back,
// November's month at 10 s, 115 MB of JSON each, and tables of a day one
// period back at the record period, 12 MB) and reads nothing of them, the
// rests' files nearly full so that every producer soon waits for its
// client. Each answer is read a slice at a time and written as it is made,
// its producer parked with one slice, and what they hold together stays
// within the budget of answers in flight (the README's figure): every one
// of the 32 is either begun (its head 200 and its first bytes come) or
// refused 503 with the budget's words, none left without an answer, and
// the daemon's resident memory rises by less than the budget with them all
// decided, where each held its whole read set before (about 200 MiB for a
// month); the operator is answered beside them. With the README's budget
// every one begins; under a budget of 3 MiB (the viewer's share half of
// it, a slice and a rest each answer) a few begin and the others are
// refused once their wait of a second is over: the records the answers
// hold are what the budget counts.
void viewersUnreadGoBackAnswers(const char* budget, bool someRefused, int mostBegun, int addresses = 2) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    environment.push_back("TELVARO_TEST_UNSENT_FILE_BYTES=1048576");
    environment.push_back("TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000");
    if (budget != nullptr) {
        environment.push_back(std::string("TELVARO_TEST_ANSWER_BUDGET_BYTES=") + budget);
        environment.push_back("TELVARO_TEST_ANSWER_BUDGET_WAIT_MS=1000");
    }
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string back = longGoBack(kMeterVariables);
    const std::string records =
        "/services/user/records.json?" + back + "&begin=01122026000000&end=01012027000000";
    const std::string table = "/services/logger/table.json?" + back +
                              "&begin=16112026000000&end=17112026000000&period=10&groupBy=DAY";
    const std::string hourly = "/services/logger/table.xml?" + std::string(kMeterVariables) +
                               "&begin=03112026000000&end=04112026000000&period=3600&groupBy=DAY";
    auto operatorGet = [&](const std::string& target) {
        const std::pair<std::string, double> got =
            longTimedGet(d, target, "127.0.0.4", "ana:pw", "/dev/null", 30);
        return got.first + " in " + std::to_string(got.second) + " s";
    };
    // Once for the daemon's first use of every path.
    ASSERT_EQ("200", operatorGet(hourly).substr(0, 3));
    ASSERT_EQ("200", operatorGet("/services/user/records.json?" + back +
                                 "&begin=02122026000000&end=02122026020000&period=FILE")
                         .substr(0, 3));
    const long threadsAtStart = DaemonFixture::statusKiB(pid, "Threads:");
    const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
    longResetPeak(pid);
    // One challenge for every connection, each with its own count: a nonce
    // issued within the same second is the same nonce.
    std::string nonce, opaque;
    ASSERT_TRUE(longChallenge(d.port(), table, nonce, opaque));
    std::vector<int> unread;
    for (int i = 0; i < 32; ++i) {
        LongClient viewer;
        const std::string from = "127.0.0." + std::to_string(10 + i % addresses);
        viewer.from = from.c_str();
        viewer.user = "viewer";
        viewer.password = "pv";
        const int fd =
            longSignedInReader(d.port(), i % 4 < 2 ? records : table, nonce, opaque, 1 + i, viewer);
        ASSERT_GE(fd, 0);
        unread.push_back(fd);
    }
    // Every answer is decided: begun, its producer parked, or refused with
    // words once its wait for room in the budget is over.
    int begun = 0, refused = 0;
    EXPECT_TRUE(longAnswersDecided(unread, begun, refused, 300000))
        << begun << " begun, " << refused << " refused of 32\n"
        << d.stderrText();
    const std::string answer = operatorGet(hourly);
    EXPECT_EQ("200", answer.substr(0, 3)) << answer;
    const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
    std::printf(
        "the viewer's 32 unread go-back answers: %d begun (%ld parked), %d refused; resident %.1f MiB "
        "before, peak rise %.1f MiB; the operator's hourly table beside them: %s\n",
        begun, DaemonFixture::statusKiB(pid, "Threads:") - threadsAtStart, refused, before / 1024.0,
        (peak - before) / 1024.0, answer.c_str());
    EXPECT_GT(begun, 0);
    EXPECT_EQ(someRefused, refused > 0) << refused << " refused";
    EXPECT_LE(begun, mostBegun);
    // A refused answer says why, in words.
    for (int fd : unread)
        if (longPeekedStatus(fd) == "503") {
            const std::string words = longReceive(fd, 1, 20000);
            // The words as the daemon's budget makes them.
            XCAnswerMemory::setBudget(budget == nullptr ? 0 : std::strtoull(budget, nullptr, 10));
            const std::string expected = XCParkedAnswer::budgetRefusal();
            XCAnswerMemory::setBudget(0);
            EXPECT_EQ(0u, words.find("HTTP/1.1 503 ")) << words;
            EXPECT_NE(std::string::npos, words.find("\r\n\r\n" + expected + "\n")) << words;
            break;
        }
    // ThreadSanitizer's runtime gives every parked producer's thread state
    // and shadow of its own, which the daemon does not allocate: there the
    // rise is shown, not judged.
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_LT(peak - before, 32 * 1024L);
    }
    if (someRefused) {
        // The viewer's share held: from its address, a login that cannot
        // hold is refused 401 as its challenge says, not kept waiting for
        // room and refused for the budget, while the viewer's own right
        // login is refused for it.
        struct Ask {
            const char* what;
            const char* user;
            const char* password;
            const char* nonce; // empty: the daemon's
            int count;
            const char* status;
        };
        const Ask asks[] = {
            {"a used Digest answer", "viewer", "pv", "", 1, "401"},
            {"a wrong password", "viewer", "wrong", "", 101, "401"},
            {"a made-up user", "nobody", "pv", "", 102, "401"},
            {"a made-up nonce", "viewer", "pv", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 103, "401"},
            {"no login", nullptr, nullptr, "", 0, "401"},
            {"the viewer's right login", "viewer", "pv", "", 104, "503"},
        };
        for (const Ask& ask : asks) {
            int fd = -1;
            if (ask.user == nullptr) {
                fd = longSmallConnection(d.port(), "127.0.0.10");
                ASSERT_TRUE(daemonSendAll(fd, "GET " + records + " HTTP/1.1\r\nHost: x\r\n\r\n"));
            } else {
                LongClient client;
                client.from = "127.0.0.10";
                client.user = ask.user;
                client.password = ask.password;
                fd = longSignedInReader(d.port(), records, ask.nonce[0] != '\0' ? ask.nonce : nonce, opaque,
                                        ask.count, client);
            }
            ASSERT_GE(fd, 0) << ask.what;
            const std::string answer = longReceive(fd, 12, 60000);
            ::close(fd);
            EXPECT_EQ(0u, answer.rfind(std::string("HTTP/1.1 ") + ask.status + " ", 0))
                << ask.what << ": " << answer.substr(0, 200);
        }
    }
    for (int fd : unread)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

TEST(DaemonLongAnswers, AViewersUnreadGoBackAnswersFromTwoAddressesStayWithinTheBudget) {
    viewersUnreadGoBackAnswers(nullptr, false, 32);
}

// Under the small budget the viewer's share is 1.5 MiB, and one of its
// answers begins only while it holds at most 0.5 MiB: each parked answer
// holds a slice, 1,024 rows of the meter's 8 variables (the 8,192 cells of
// a slice), 40 bytes a cell at least, 320 KiB, so two parked answers leave
// no room for a third; with those that begin together on its places
// before they hold anything, a few begin (at most 7 is judged). A daemon
// that counted only what connections keep unsent began 13.
TEST(DaemonLongAnswers, AViewersUnreadGoBackAnswersPastASmallBudgetAreRefusedInWords) {
    viewersUnreadGoBackAnswers("3145728", true, 7);
}

// The same user from 16 addresses (two connections each) holds no more:
// its login's share bounds it as its address's does.
TEST(DaemonLongAnswers, AViewersUnreadGoBackAnswersFromManyAddressesPastASmallBudgetAreRefusedInWords) {
    viewersUnreadGoBackAnswers("3145728", true, 7, 16);
}

// Tried as an attacker would: a view-only user reads four go-back tables
// at full speed, back to back, from four connections for a minute
// (December in hours one period back: November's month of records read for
// 1.4 MB of table each, two after another on each connection, again until
// the minute is over; on 2 cores beside the other tests the first two take
// the minute). Each is read a slice at a
// time, so the resident memory stays within a few MiB of where it was
// while they go on, where each answer read its month whole before (the
// freed heap kept while the burst lasted), and comes back within seconds
// once they end.
TEST(DaemonLongAnswers, BackToBackGoBackTablesReadAtFullSpeedStayWithinTheBudget) {
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}});
    const pid_t pid = d.startServing(DaemonFixture::memoryEnvironment());
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string target = "/services/logger/table.xml?" + longGoBack(kMeterVariables) +
                               "&begin=01122026000000&end=01012027000000&period=3600&groupBy=MONTH";
    const std::string url = "http://127.0.0.1:" + std::to_string(d.port()) + target;
    // Once for the daemon's first use of the path.
    ASSERT_EQ(200, longGet(d, target, "viewer:pv").status);
    const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
    const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
    longResetPeak(pid);
    std::vector<std::string> statuses(4);
    std::vector<int> rounds(4);
    std::vector<std::thread> readers;
    // The burst lasts a minute at least, however fast the machine: each
    // connection asks again until then.
    const auto burstEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int c = 0; c < 4; ++c)
        readers.emplace_back([&, c] {
            do {
                // One curl, one connection, two answers after another.
                statuses[c] += runProgram({"/usr/bin/curl", "-s", "--max-time", "600", "--digest", "-u",
                                           "viewer:pv", "-o", "/dev/null", "-w",
                                           "%{http_code} %{size_download}\n", url, "-o", "/dev/null", url},
                                          "", 620000)
                                   .output;
                ++rounds[c];
            } while (std::chrono::steady_clock::now() < burstEnd);
        });
    for (std::thread& reader : readers)
        reader.join();
    const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(2 * rounds[c], longCountIn(statuses[c], "200 1410541\n")) << statuses[c];
    // Given back once the last long answer has ended, judged by what the
    // daemon allocated: the pages of its program that are mapped in come
    // and go with what else the machine runs (on a loaded 2-core box the
    // resident figure stayed 4.3 MiB above where it was after a burst that
    // had raised it by 4.6 MiB).
    const long allocatedAfter = longExpectGivenBack(pid, allocatedBefore, "the go-back tables");
    std::printf("four connections reading go-back month tables back to back for a minute (%d tables): "
                "resident %.1f MiB before, peak rise %.1f MiB, %.1f MiB after; allocated %.1f MiB "
                "before, %.1f MiB after\n",
                2 * (rounds[0] + rounds[1] + rounds[2] + rounds[3]), before / 1024.0,
                (peak - before) / 1024.0, DaemonFixture::statusKiB(pid, "VmRSS:") / 1024.0,
                allocatedBefore / 1024.0, allocatedAfter / 1024.0);
    EXPECT_LT(peak - before, 24 * 1024L);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// 600 connections without a login from 200 addresses (3 each, within an
// address's share) send requests back to back, each reading its 401 and
// sending the next at once, which keeps the daemon at its open limit
// (512): the operator's new connections (index.html, a value, a day's
// hourly table, two hours of records) and its kept-alive one (a signed-in
// browser: a value, which signs it in, then its page and scripts, which
// carry no login, then the same four, a request every 300 ms) are all
// answered, the kept one never cut.
TEST(DaemonLongAnswers, ClientsWithoutALoginAtTheOpenLimitLeaveTheOperatorAnswered) {
    DaemonFixture d;
    d.limitOpenConnections(512);
    prepareLongRoot(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    const std::vector<std::string> targets = {
        "/html5/index.html", "/services/user/values.xml?id=DemoMeter.VL1",
        "/services/logger/table.xml?" + std::string(kMeterVariables) +
            "&begin=03112026000000&end=04112026000000&period=3600&groupBy=DAY",
        longRecordsTarget("09112026000000", "09112026020000")};
    const std::vector<std::string> page = {"/html5/js/app.js", "/html5/js/api.js", "/html5/js/kit.js"};
    PeerProcess flood({"/usr/bin/python3", TELVARO_PEERS_DIR "/refusal_flood.py", std::to_string(d.port()),
                       "600", "3", "20", "/services/user/devices.xml", "none"});
    // Every connection of the flood sends once before it is ready (how far it
    // got is in its error output).
    ASSERT_EQ("ready", flood.readLine(180000)) << flood.errorOutput();
    EXPECT_TRUE(waitUntil([&] { return DaemonFixture::openDescriptors(pid) >= 512; }, 30000))
        << DaemonFixture::openDescriptors(pid);
    std::printf("descriptors of the daemon under the flood: %d\n", DaemonFixture::openDescriptors(pid));
    int tried = 0;
    int answered = 0;
    double slowest = 0;
    // One line per answer: its status, its time and the connections it
    // opened (0 on the kept one).
    const auto tally = [&](const std::string& lines, const char* kind, bool kept) {
        std::istringstream in(lines);
        int index = 0;
        for (std::string line; std::getline(in, line); ++index) {
            int status = 0;
            double seconds = 0;
            int connects = -1;
            std::sscanf(line.c_str(), "%d %lf %d", &status, &seconds, &connects);
            ++tried;
            answered += status == 200 ? 1 : 0;
            slowest = std::max(slowest, seconds);
            EXPECT_EQ(200, status) << kind << " " << line;
            if (kept && index > 0) {
                EXPECT_EQ(0, connects)
                    << "the kept connection was cut before answer " << index << ": " << line;
            }
        }
        EXPECT_EQ(static_cast<int>(kept ? 1 + page.size() + targets.size() : targets.size()), index)
            << kind << "\n"
            << lines;
    };
    for (int round = 0; round < 5; ++round) {
        std::string fresh;
        for (const std::string& target : targets)
            fresh += runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w",
                                 "%{http_code} %{time_total} %{num_connects}\n", "--max-time", "20",
                                 "--interface", "127.0.0.4", "--digest", "-u", "ana:pw", base + target},
                                "", 30000)
                         .output;
        tally(fresh, "new connections", false);
        std::vector<std::string> kept = {
            "/usr/bin/curl", "-s",    "-w",          "%{http_code} %{time_total} %{num_connects}\n",
            "--max-time",    "60",    "--interface", "127.0.0.4",
            "--rate",        "200/m", "--digest",    "-u",
            "ana:pw"};
        std::vector<std::string> all = {targets[1]};
        all.insert(all.end(), page.begin(), page.end());
        all.insert(all.end(), targets.begin(), targets.end());
        for (const std::string& target : all) {
            kept.push_back("-o");
            kept.push_back("/dev/null");
            kept.push_back(base + target);
        }
        tally(runProgram(kept, "", 70000).output, "kept-alive connection", true);
    }
    std::printf(
        "the operator beside 600 connections without a login: %d of %d answered, the slowest in %.3f s\n",
        answered, tried, slowest);
    EXPECT_LT(slowest, 5.0);
    flood.stop();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Under Debian's descriptor limit (1,024) signed-in clients from 80
// addresses hold 480 unread days of records, as many with their rests in
// files as the daemon's budget lets them, and clients without a login the
// other connections up to the open limit, while the meter (the simulated one) is read: its records,
// stored every 10 s, go on whole, none missing between the first and the
// last, the last within 30 s of the daemon's clock, and no store is
// refused for want of descriptors.
TEST(DaemonLongAnswers, TheMetersRecordsGoOnWholeWhileConnectionsHoldTheDescriptors) {
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/demo_meter.py", "--period", "1"});
    const std::string line = meter.readLine(60000);
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << meter.errorOutput();
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}}, std::stoi(line.substr(5)));
    d.limitDescriptors(1024);
    const pid_t pid = d.startServing({"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=600000"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // The records of the run's month, dumped by the independent reader (the
    // stored month of the other answers is left out).
    const auto liveRecords = [&] {
        std::vector<double> dates;
        for (const std::string& file : storedMonthFiles(d.root().path(), "Meter", "std")) {
            if (file.find("/2026/11/") != std::string::npos)
                continue;
            std::istringstream in(
                runProgram({"/usr/bin/python3", storedRecordReader(), "dump", file}).output);
            for (std::string text; std::getline(in, text);) {
                long position = 0;
                int size = 0;
                double date = 0;
                if (std::sscanf(text.c_str(), "record %ld %d %lf", &position, &size, &date) == 3)
                    dates.push_back(date);
                EXPECT_EQ(std::string::npos, text.find("partial")) << file;
            }
        }
        return dates;
    };
    ASSERT_TRUE(waitUntil([&] { return !liveRecords().empty(); }, 60000)) << d.stderrText();

    const std::string day = longRecordsTarget("05112026000000", "06112026000000");
    std::vector<int> held;
    for (int address = 0; address < 80; ++address) {
        const std::string from = "127.0.1." + std::to_string(10 + address);
        LongClient client;
        client.from = from.c_str();
        if (address % 2 == 1) {
            client.user = "viewer";
            client.password = "pv";
        }
        // Challenges of one second carry one nonce: each address counts on
        // from the others, or its answers are replays of theirs.
        client.firstCount = 1 + 6 * address;
        const std::vector<int> more = longSignedInReaders(d.port(), day, 6, client);
        held.insert(held.end(), more.begin(), more.end());
    }
    // Connections without a login from other addresses, each with a head
    // begun, up to the open limit.
    for (int i = 0; i < 512; ++i) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl((127u << 24) | (2u << 8) | static_cast<uint32_t>(1 + i / 64));
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(d.port()));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server));
        held.push_back(fd);
        daemonSendAll(fd, "GET /html5/index.html HTTP/1.1\r\nHost: x\r\nX-Held: ");
    }
    // The load is in place once the connections are at the daemon's open
    // limit and the rests of 64 answers wait in their files. A daemon that
    // writes a day's answer (8.5 MB) quickly has every answer's file full
    // (1.8 MB) and waiting for its client at once: the bound of parked
    // answers (four a worker) then cuts the readers of the address or login
    // that holds most, and 54 to 60 rests stay, so three quarters of them
    // are enough. Under the thread checker each answer takes several times
    // longer to make and only reaches that in about 240 s: the load is only
    // shown there; the records below are judged in both. Beside a whole
    // test run on the same 2 cores 60 s left 42 rests, so the wait is a
    // ceiling only a daemon that never parks them reaches.
    const int open = XCHttpServer::descriptorBudget(1024, XCHttpServer::kDefaultOpenLimit).openLimit;
    const auto loadedNow = [&] {
        const UnsentRests rests = longAnswerRests(pid, 64 * 1024);
        return rests.sockets >= open && rests.count >= 48;
    };
    const bool loaded = waitUntil(loadedNow, DaemonFixture::kUnderThreadSanitizer ? 60000 : 240000);
    const int descriptors = DaemonFixture::openDescriptors(pid);
    const UnsentRests rests = longAnswerRests(pid, 64 * 1024);
    std::printf(
        "descriptors of the daemon: %d of 1024, %d sockets, %d unread answers of 64 KiB or more in files "
        "holding %llu bytes\n",
        descriptors, rests.sockets, rests.count, static_cast<unsigned long long>(rests.bytes));
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_TRUE(loaded) << rests.sockets << " sockets, " << rests.count << " rests";
        // The connections and a file for every waiting rest.
        EXPECT_GE(descriptors, open + rests.count);
    }

    // Four more records stored while the descriptors are held.
    const size_t stored = liveRecords().size();
    EXPECT_TRUE(waitUntil([&] { return liveRecords().size() >= stored + 4; }, 90000))
        << liveRecords().size() << " of " << stored + 4 << "\n"
        << d.stderrText();
    const std::vector<double> dates = liveRecords();
    const double now = static_cast<double>(d.clockSeconds());
    ASSERT_GE(dates.size(), 2u);
    for (size_t i = 1; i < dates.size(); ++i)
        EXPECT_NEAR(10.0, dates[i] - dates[i - 1], 1.0) << "record " << i << " of " << dates.size();
    // A record's date is its time in seconds on the daemon's clock.
    std::printf("%zu records, the last %.0f s before the daemon's clock\n", dates.size(), now - dates.back());
    EXPECT_LT(now - dates.back(), 30.0);
    EXPECT_EQ(std::string::npos, d.stderrText().find("Records not stored")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("Too many open files")) << d.stderrText();
    for (int fd : held)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The records the meter stored within a day of now, as the daemon answers
// them.
size_t storedMeterRecords(const DaemonFixture& d) {
    const auto text = [](const XCDateTime& t) {
        char out[16];
        std::snprintf(out, sizeof out, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                      t.getHour(), t.getMinute(), t.getSecond());
        return std::string(out);
    };
    const XCDateTime now = d.clockNow();
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    const std::string target = "/services/user/records.xml?var=DemoMeter.EA&begin=" + text(now - day) +
                               "&end=" + text(now + day) + "&period=FILE";
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "20", "--interface", "127.0.0.6", "--digest", "-u",
                    "ana:pw", "http://127.0.0.1:" + std::to_string(d.port()) + target},
                   "", 30000);
    size_t count = 0;
    for (size_t at = r.output.find("<record>"); at != std::string::npos;
         at = r.output.find("<record>", at + 1))
        ++count;
    return count;
}

} // namespace

// 500 signed-in clients of two users from 25 addresses ask for two hours of
// records each and read nothing, under the descriptor limit of a service
// without its own (1,024), while the meter's records are stored every
// 10 s: as many rests as the descriptors leave files for wait in them, the
// others' producers wait for their clients outside the pool (those past the
// parked answers' bound end). A reload (SIGUSR1) then ends the waits on
// clients and is taken within seconds, index.html is answered 200 all the
// while (polled from its own address), and the meter's records go on with
// none missing. A daemon whose producers waited for their clients with
// their workers never began the last answers, and its reload held every
// request out for its 10 s.
TEST(DaemonLongAnswers, AReloadBesideManyUnreadAnswersIsTakenAtOnce) {
    PeerProcess meter({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py"});
    const std::string line = meter.readLine(60000);
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << meter.errorOutput();
    DaemonFixture d;
    prepareLongRoot(d, {{"viewer", "pv"}}, std::stoi(line.substr(5)));
    d.limitDescriptors(1024);
    // The clients' write time-out is raised so that only the reload ends
    // the waits.
    const pid_t pid = d.startServing(
        {"TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000", "TELVARO_TEST_UNSENT_FILE_BYTES=16777216"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(waitUntil([&] { return storedMeterRecords(d) >= 2; }, 60000)) << d.stderrText();
    const long threadsAtStart = DaemonFixture::statusKiB(pid, "Threads:");
    const size_t recordsBefore = storedMeterRecords(d);
    const auto burstBegan = std::chrono::steady_clock::now();

    std::atomic<bool> polling{true};
    std::vector<std::string> indexAnswers;
    std::thread poller([&] {
        while (polling.load())
            indexAnswers.push_back(indexStatus(d));
    });
    const std::string hours = longRecordsTarget("05112026000000", "06112026000000");
    std::vector<int> readers;
    for (int address = 0; address < 25; ++address) {
        const std::string from = "127.0.1." + std::to_string(10 + address);
        LongClient client;
        client.from = from.c_str();
        if (address % 2 == 1) {
            client.user = "viewer";
            client.password = "pv";
        }
        const std::vector<int> more = longSignedInReaders(d.port(), hours, 20, client);
        readers.insert(readers.end(), more.begin(), more.end());
    }
    EXPECT_EQ(500u, readers.size());
    // Every answer begins (or has ended past the parked answers' bound).
    const auto begun = [&] {
        size_t count = 0;
        for (int fd : readers) {
            char byte;
            count += ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 ? 1 : 0;
        }
        return count;
    };
    // Alone on 15 busy cores every answer began within 20 s; beside the
    // whole test command 477 and 495 of the 500 had begun after 120 s, the
    // rest still going: only a hang reaches this ceiling.
    EXPECT_TRUE(waitUntil([&] { return begun() == readers.size(); }, 360000))
        << begun() << " of " << readers.size() << " begun";
    const int files = longAnswersWaiting(pid, 0);
    const int descriptors = DaemonFixture::openDescriptors(pid);
    const long threads = DaemonFixture::statusKiB(pid, "Threads:");

    const size_t reloadsBefore = occurrences(d.stderrText(), "Configuration reloaded");
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] { return occurrences(d.stderrText(), "Configuration reloaded") > reloadsBefore; }, 60000))
        << d.stderrText();
    const double reloadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_LT(reloadSeconds, 5.0);
    EXPECT_EQ(std::string::npos, d.stderrText().find("Reload waits for requests in progress"))
        << d.stderrText();

    // Two more of the meter's records stored after the reload.
    const size_t recordsAtReload = storedMeterRecords(d);
    EXPECT_TRUE(waitUntil([&] { return storedMeterRecords(d) >= recordsAtReload + 2; }, 60000));
    polling.store(false);
    poller.join();
    const double burstSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - burstBegan).count();
    const size_t recordsAfter = storedMeterRecords(d);
    size_t refused = 0;
    std::string refusals;
    for (const std::string& status : indexAnswers) {
        refused += status != "200" ? 1 : 0;
        if (status != "200")
            refusals += " " + status;
    }
    std::printf("beside %zu unread answers (%d of them in files, the daemon at %d of 1024 descriptors): the "
                "reload taken in %.2f s; index.html %zu times, %zu of them not 200; %zu records stored in "
                "%.0f s\n",
                readers.size(), files, descriptors, reloadSeconds, indexAnswers.size(), refused,
                recordsAfter - recordsBefore, burstSeconds);
    EXPECT_EQ(0u, refused) << refusals;
    EXPECT_GT(indexAnswers.size(), 0u);
    std::printf("threads of the daemon: %ld at its start, %ld beside the unread answers\n", threadsAtStart,
                threads);
    // Each parked answer's thread and the worker lent in its stead (a
    // lent worker whose answer ended finishes the request it serves).
    EXPECT_LE(threads, threadsAtStart + 2 * XCParkedAnswer::limitFor(8));
    // One record every 10 s, none lost (one may fall at either edge).
    EXPECT_GE(recordsAfter - recordsBefore + 1, static_cast<size_t>(burstSeconds / 10.0) - 1);
    EXPECT_EQ(std::string::npos, d.stderrText().find("Records not stored")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("Too many open files")) << d.stderrText();
    for (int fd : readers)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The demo's site with this many meters more on its line (copies of its
// meter, each with its 8 variables), every one granted to "ana" and to the
// more users (names and passwords) given.
void prepareLargeSite(DaemonFixture& d, int meters,
                      const std::vector<std::pair<std::string, std::string>>& moreUsers = {}) {
    std::vector<std::string> ids{"DemoLine", "DemoMeter"};
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg";
    std::string a = runProgram({"/bin/cat", demo}).output;
    a = longReplace(a, "<socket>15020</socket>",
                    "<socket>" + std::to_string(DaemonFixture::freePort()) + "</socket>");
    const size_t start = a.find("<childDevice>");
    const size_t end = a.find("</childDevice>", start) + std::strlen("</childDevice>");
    ASSERT_NE(std::string::npos, start);
    const std::string meter = a.substr(start, end - start);
    std::string more;
    for (int i = 0; i < meters; ++i) {
        const std::string id = "M" + std::to_string(1000 + i);
        std::string copy = longReplace(meter, "<id>DemoMeter</id>", "<id>" + id + "</id>");
        copy = longReplace(copy, "<name>Meter</name>", "<name>Meter " + id + " of the site</name>");
        more += copy;
        ids.push_back(id);
    }
    a.insert(end, more);
    writeSecurityFiles(d.root(), "T", moreUsers);
    writeOperatorDevices(d.root(), ids, {}, moreUsers.size());
    d.root().write("mnt/f1/Cfg/default.xcfg", a);
}

} // namespace

namespace {

// A burst of answers asked at once: its name, the path, what each answer
// holds once per device, how many, and the most the daemon's peak may rise
// by (KiB).
struct LongBurst {
    const char *name, *path, *counted;
    int copies;
    long peakKiB;
};

// Each burst asked of the daemon at once, after its path's first use and as
// many unmeasured bursts as asked (what first uses by as many workers leave,
// a 32-bit heap's arenas the most): every answer has every device (at least
// `devices`), or is refused 503 in the budget's words where allowed, and the
// daemon's peak stays within the burst's bound above where it was. After
// the unmeasured bursts the memory is given back within a few MiB; without
// them the workers' first uses keep what they keep, and only the first
// answer's is judged.
void expectBurstsWithinTheirPeaks(DaemonFixture& d, pid_t pid, const std::vector<LongBurst>& bursts,
                                  int devices, int warmBursts, bool someMayBeRefused = false) {
    for (const LongBurst& c : bursts) {
        const long allocatedAtFirst = DaemonFixture::statusKiB(pid, "RssAnon:");
        const LongAnswer first = longGet(d, c.path);
        EXPECT_EQ(200, first.status) << c.name;
        const int listed = longCountIn(first.body, c.counted);
        EXPECT_GE(listed, devices) << c.name;
        for (int warm = 0; warm < warmBursts; ++warm) {
            EXPECT_EQ(static_cast<size_t>(c.copies), longGetsAtOnce(d, c.path, c.copies, false).size())
                << c.name;
        }
        if (warmBursts == 0)
            longExpectGivenBack(pid, allocatedAtFirst, std::string(c.name) + " asked once");
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        longResetPeak(pid);
        const std::vector<std::pair<std::string, size_t>> answers = longGetsAtOnce(d, c.path, c.copies);
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        EXPECT_EQ(static_cast<size_t>(c.copies), answers.size()) << c.name;
        int came = 0;
        for (size_t i = 0; i < answers.size(); ++i) {
            const std::string file = d.at("at-once-" + std::to_string(i) + ".bin");
            if (someMayBeRefused && answers[i].first == "503") {
                EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n",
                          d.root().read("at-once-" + std::to_string(i) + ".bin"))
                    << c.name << " " << i;
                continue;
            }
            const size_t devicesListed = longCount(file, c.counted);
            EXPECT_EQ("200", answers[i].first) << c.name << " " << i;
            EXPECT_EQ(static_cast<size_t>(listed), devicesListed) << c.name << " " << i;
            came += answers[i].first == "200" && devicesListed == static_cast<size_t>(listed) ? 1 : 0;
        }
        EXPECT_GT(came, 0) << c.name;
        if (!DaemonFixture::kUnderThreadSanitizer) {
            EXPECT_LT(peak - before, c.peakKiB) << c.name << ": " << before << " KiB before, peak " << peak;
        }
        const long allocatedAfter = longExpectGivenBack(pid, allocatedBefore, c.name, warmBursts > 0);
        std::printf("%s: %d of %d whole, peak %ld KiB above %ld KiB, %ld KiB allocated after (before %ld)\n",
                    c.name, came, c.copies, peak - before, before, allocatedAfter, allocatedBefore);
    }
}

// The bursts asked of a daemon on the demo's site with that many meters
// more (each answer with every device: the meters, the line and the demo's
// meter).
void statusAnswersOfALargeSite(int meters, const std::vector<LongBurst>& bursts, int warmBursts,
                               bool someMayBeRefused) {
    DaemonFixture d;
    prepareLargeSite(d, meters);
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    expectBurstsWithinTheirPeaks(d, pid, bursts, meters + 1, warmBursts, someMayBeRefused);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

// The status tree and the status table of a site of 400 meters, 16 of each
// at once in the XML form and 4 of the tree in the JSON form: every answer
// that comes with every device (one that finds no room within its wait, as
// on a slow machine the last of one user's whole conversions may, refused
// in the budget's words), the daemon's peak a few MiB above where it was (each
// answer copied the whole site's settings, variables and all, for the few
// settings of its devices it shows: 16 trees took 50 MiB above it, and 28 s
// against 2), and the memory back within a few MiB of where it was 10 s
// after (short answers never gave it back: 16 trees left 50 MiB more
// allocated than before them).
TEST(DaemonLongAnswers, StatusTreesOfALargeSiteAskedAtOnceTakeAFewMiBEachAndGiveThemBack) {
    statusAnswersOfALargeSite(
        400,
        {{"status-tree-xml-16", "/services/devices/statusTree.xml", "<typeDescription>", 16, 24 * 1024},
         {"status-table-xml-16", "/services/devices/statusTable.xml", "<row>", 16, 24 * 1024},
         {"status-tree-json-4", "/services/devices/statusTree.json", "\"typeDescription\"", 4, 12 * 1024}},
        2, true);
}

namespace {

// The budget the README states for the answers in flight together, with
// the margin it states beside it (what the heap keeps of a burst beyond
// what the answers count), in KiB.
const long kBudgetAndMarginKiB = static_cast<long>(XCAnswerMemory::kDefaultBudget / 1024) + 4 * 1024;

} // namespace

// Tried as an attacker would: the status tree of a site of 1,500 meters
// (1.3 MB of XML), 16 at once in either form, from one login. Each tree
// claims its room in the budget before it is built (what the last one held
// per device), and what it builds and the text a JSON form holds count
// while held, so the daemon's peak stays within the budget and its margin
// (18 to 19 MiB above where it was in the XML form, 24 MiB in the JSON form
// while it was converted whole, 13 MiB now that its devices are converted
// as they come); a tree that finds no room in its wait is refused in the
// budget's words, the others come with every device. 16 trees took 42 to
// 44 MiB (XML) and 60 to 61 MiB (JSON) when what they built stood outside
// the budget. The same tree as the browser client reads it (the HTML5
// API's devicesStatus.json: the XML tree forwarded, parsed and converted
// along its devices) counts its text and its document too: 9 MiB above
// where it was (29 to 31 MiB converted whole), where the text and its two
// parses counted nothing took 271 MiB. Sanitized, on 2 cores, the 16 XML
// trees come in 1.3 to 1.6 s (5.4 to 6 s beside nine busy processes), the
// JSON forms, one at a time within the user's share of the budget while
// they were converted whole, in 7.3 to 8 s (37 s), the HTML5 API's in 12
// to 13 s (35 to 38 s beside five): curl's 300 s are a ceiling only a hang
// reaches. When a tree gave its processor away after each
// device, the XML ones took 127 s beside five busy processes, and beside a
// dozen, as beside the whole test command, 7 of them had not come in
// 300 s.
TEST(DaemonLongAnswers, StatusTreesOfA1500MeterSiteAskedAtOnceStayWithinTheBudget) {
    statusAnswersOfALargeSite(1500,
                              {{"status-tree-xml-16", "/services/devices/statusTree.xml", "<typeDescription>",
                                16, kBudgetAndMarginKiB},
                               {"status-tree-json-16", "/services/devices/statusTree.json",
                                "\"typeDescription\"", 16, kBudgetAndMarginKiB},
                               {"html5-devices-status-16", "/services/html5Api/devicesStatus.json",
                                "\"typeDescription\"", 16, kBudgetAndMarginKiB}},
                              0, true);
}

namespace {

// What the threads of a process have had of the processors so far: the
// times the system took a processor from one of them while it could still
// run (its involuntary switches: a yield among them whenever another thread
// was waiting for that processor), and the time they ran, in nanoseconds.
struct LongTurns {
    long long taken = 0;
    long long ranNs = 0;
};

// Calls each with the folder of every thread of the process in /proc;
// false when they cannot be listed.
bool longForEachThread(pid_t pid, const std::function<void(const std::string& thread)>& each) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task/";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            each(folder + entry->d_name);
    ::closedir(dir);
    return true;
}

LongTurns longTurnsOf(pid_t pid) {
    LongTurns turns;
    longForEachThread(pid, [&](const std::string& thread) {
        std::ifstream status(thread + "/status");
        const std::string field = "nonvoluntary_ctxt_switches:";
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                turns.taken += std::atoll(line.c_str() + field.size());
        std::ifstream schedstat(thread + "/schedstat");
        long long ranNs = 0;
        if (schedstat >> ranNs)
            turns.ranNs += ranNs;
    });
    return turns;
}

// Every thread of the process on that one processor (the threads it starts
// from then on inherit it); false when one could not be moved.
bool longPinThreads(pid_t pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    bool pinned = true;
    const bool listed = longForEachThread(pid, [&](const std::string& thread) {
        const pid_t id = std::atoi(thread.c_str() + thread.rfind('/') + 1);
        pinned = ::sched_setaffinity(id, sizeof set, &set) == 0 && pinned;
    });
    return listed && pinned;
}

// A process that keeps one processor busy for as long as it lives.
struct LongBusyProcessor {
    pid_t pid;
    explicit LongBusyProcessor(int cpu) {
        pid = ::fork();
        if (pid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        }
    }
    ~LongBusyProcessor() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    LongBusyProcessor(const LongBusyProcessor&) = delete;
    LongBusyProcessor& operator=(const LongBusyProcessor&) = delete;
};

} // namespace

// The status tree of a site of 1,500 meters built on a processor that
// another process keeps busy, beside the status table of the same site: the
// tree keeps its turns as the table does, the system taking the processor
// from the daemon about as often for each of their seconds of work (260
// times a second each, 470 and 580 beside five other daemon tests). A tree
// that gave the processor away after each device (two yields per device,
// 3,000 a tree) was taken from it 8,000 to 12,000 times a second of its
// work, the table 240 to 270: on 2 cores beside two busy processes a tree
// took 8.7 s where it takes 0.25 s, and beside the whole test command 16
// of them at once did not all come in 300 s. Each figure is the daemon's
// own count of its turns, whatever else the machine runs.
TEST(DaemonLongAnswers, AStatusTreeOnABusyProcessorKeepsItsTurnsAsTheStatusTableDoes) {
    DaemonFixture d;
    prepareLargeSite(d, 1500);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string tree = "/services/devices/statusTree.xml";
    const std::string table = "/services/devices/statusTable.xml";
    // Once for the daemon's first use of each.
    for (const std::string& target : {tree, table})
        ASSERT_EQ(200, longGet(d, target).status) << target;
    // The daemon and the busy process on one processor of those this test
    // may use; the test and its curl on any.
    cpu_set_t allowed;
    ASSERT_EQ(0, ::sched_getaffinity(0, sizeof allowed, &allowed));
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    ASSERT_LT(cpu, CPU_SETSIZE);
    ASSERT_TRUE(longPinThreads(pid, cpu));
    const LongBusyProcessor busy(cpu);
    ASSERT_GT(busy.pid, 0);
    // Each document three times, the turns of the daemon over them added up.
    const auto turnsOver = [&](const std::string& target) {
        const LongTurns before = longTurnsOf(pid);
        for (int i = 0; i < 3; ++i) {
            const std::pair<std::string, double> got =
                longTimedGet(d, target, "127.0.0.1", "ana:pw", "/dev/null", 300);
            EXPECT_EQ("200", got.first) << target;
            std::printf("%s on a busy processor: %s in %.3f s\n", target.c_str(), got.first.c_str(),
                        got.second);
        }
        const LongTurns after = longTurnsOf(pid);
        const double seconds = static_cast<double>(after.ranNs - before.ranNs) / 1e9;
        const long long taken = after.taken - before.taken;
        std::printf("%s: taken from the daemon %lld times over %.3f s of its work (%.0f a second)\n",
                    target.c_str(), taken, seconds, static_cast<double>(taken) / seconds);
        return static_cast<double>(taken) / std::max(seconds, 1e-3);
    };
    const double ofTable = turnsOver(table);
    const double ofTree = turnsOver(tree);
    EXPECT_LT(ofTree, 4 * ofTable) << "a second of the table's work " << ofTable;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A viewer asks 32 status trees or tables of a site of 400 meters at once
// (each waits for its room and takes its time), in each form the clients
// ask: they wait as long answers, in the connection loop (the browser
// client's tree as its inner request), so that the operator's plain
// request, asked from another address once the first has come, is
// answered while most of them are still to come, in a small part of the
// flood's time. Trees that waited on the
// workers held every one of them: the operator's request came after
// nearly all of them (a view-only user's 300 trees kept an operator
// waiting 18 s). Each tree of the flood waits its turn behind the others
// of its user, as long as that takes: on an overloaded 2-core box 14 of
// them still waited when a ceiling of 2 minutes ended curl's wait, and
// curl then said 401, the status of the Digest challenge before the answer
// it waited for. Their ceiling is the whole flood's.
TEST(DaemonLongAnswers, AViewersFloodOfStatusTreesLeavesTheOperatorAWorker) {
    DaemonFixture d;
    prepareLargeSite(d, 400, {{"viewer", "pv"}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const int kAsked = 32;
    const int kFloodCeilingSeconds = 1200;
    for (const char* target : {"/services/devices/statusTree.json", "/services/devices/statusTable.xml",
                               "/services/html5Api/devicesStatus.json"}) {
        SCOPED_TRACE(target);
        const auto began = std::chrono::steady_clock::now();
        std::atomic<int> done{0};
        std::vector<std::future<std::string>> asked;
        for (int i = 0; i < kAsked; ++i)
            asked.push_back(std::async(std::launch::async, [&] {
                const std::pair<std::string, double> got =
                    longTimedGet(d, target, "127.0.0.2", "viewer:pv", "/dev/null", kFloodCeilingSeconds);
                ++done;
                return got.first;
            }));
        ASSERT_TRUE(waitUntil([&] { return done.load() >= 1; }, 120000));
        const std::pair<std::string, double> got =
            longTimedGet(d, "/services/user/values.xml?id=DemoMeter", "127.0.0.4", "ana:pw");
        const int doneThen = done.load();
        std::printf("the operator's values beside %d of %s: %s in %.3f s, %d come by then\n", kAsked, target,
                    got.first.c_str(), got.second, doneThen);
        EXPECT_EQ("200", got.first);
        EXPECT_LT(doneThen, kAsked / 2);
        std::map<std::string, int> statuses;
        for (auto& one : asked) {
            const std::string status = one.get();
            ++statuses[status];
            EXPECT_TRUE(status == "200" || status == "503") << status;
        }
        // And it took a small part of the flood's time, however fast the
        // machine makes them.
        const double flood = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("the flood of %s took %.1f s:", target, flood);
        for (const auto& status : statuses)
            std::printf(" %d of %s", status.second, status.first.c_str());
        std::printf("\n");
        EXPECT_LT(got.second, flood / 4) << "the flood took " << flood << " s";
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// A graph at its limit: the meter's 8 variables at the record period over
// the 52 hours from 3 November (18,720 points, 149,760 values of the
// 150,000 a graph shows, 7.8 MB).
std::string graphAtItsLimit() {
    return "/services/logger/graph.xml?" + std::string(kMeterVariables) +
           "&begin=03112026000000&end=05112026040000&period=10";
}

// The CPU time the process has taken so far, in seconds.
double longCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis, from the state on.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace

// Clients that ask for a graph at its limit and close their connections
// before their turn (the user's places of long answers taken by the
// first): their graphs are not made. A graph asked after them on the same
// address is answered once the daemon has taken every one of their heads,
// and the daemon's CPU time over all of that is about one graph's, where it
// made all of them (12 graphs' time) before.
TEST(DaemonLongAnswers, AGraphWhoseClientClosedBeforeItsTurnIsNotMade) {
    const std::string graph = graphAtItsLimit();
    // Every client from one address, whose long heads are answered in the
    // order they came.
    LongClient client;
    client.from = "127.0.0.2";
    DaemonFixture d;
    prepareLongRoot(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const auto readGraph = [&] {
        const std::vector<std::pair<std::string, size_t>> answer =
            longGetsAtOnce(d, graph, 1, false, {client});
        ASSERT_EQ(1u, answer.size());
        EXPECT_EQ("200", answer[0].first);
    };
    // Once for the daemon's first use of the path, then the measure.
    readGraph();
    const double aloneFrom = longCpuSeconds(pid);
    readGraph();
    const double alone = longCpuSeconds(pid) - aloneFrom;

    const double from = longCpuSeconds(pid);
    ASSERT_EQ(12u, longReadersThatLeave(d.port(), graph, 12, client));
    readGraph();
    const double taken = longCpuSeconds(pid) - from;
    // Made, the 12 graphs took twelve times one graph's CPU.
    EXPECT_LT(taken, 4 * alone + 0.5) << "one graph alone: " << alone << " s";
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    std::printf(
        "a graph at its limit alone: %.2f s of CPU; 12 whose clients closed before their turn and one "
        "after them: %.2f s\n",
        alone, taken);
}

// Tried as an attacker would: 8 users from 8 addresses ask for 16 graphs at
// their limit at once, two each, and read them; then 16 more whose clients
// read nothing (their rests' files nearly full, so each producer soon waits
// for its client, its points held). Each graph claims its points' room in
// the budget before it reads a record, within its user's and address's
// shares, so the daemon's peak stays within the budget and its margin (30
// MiB above where it was, read or unread); a graph that finds no room in
// its wait is refused in the budget's words. The graphs that began together
// on the places of long answers, before any held a point, took 40 to 41
// MiB read and 58 MiB unread when they claimed nothing.
TEST(DaemonLongAnswers, GraphsAtTheirLimitAskedAtOnceStayWithinTheBudget) {
    DaemonFixture d;
    std::vector<std::pair<std::string, std::string>> users;
    for (int u = 1; u < 8; ++u)
        users.emplace_back("u" + std::to_string(u), "p" + std::to_string(u));
    prepareLongRoot(d, users);
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    environment.push_back("TELVARO_TEST_UNSENT_FILE_BYTES=1048576");
    environment.push_back("TELVARO_TEST_HTTP_READ_TIMEOUT_MS=900000");
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> addresses = {"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13",
                                                "127.0.0.14", "127.0.0.15", "127.0.0.16", "127.0.0.17"};
    std::vector<LongClient> clients(8);
    for (size_t u = 0; u < clients.size(); ++u) {
        clients[u].from = addresses[u].c_str();
        // Logins that share a nonce count on from each other.
        clients[u].firstCount = 1 + 2 * static_cast<int>(u);
        if (u > 0) {
            clients[u].user = users[u - 1].first.c_str();
            clients[u].password = users[u - 1].second.c_str();
        }
    }
    const std::string graph = graphAtItsLimit();
    // Once for the daemon's first use of the path.
    const LongAnswer first = longGet(d, graph);
    ASSERT_EQ(200, first.status) << first.body.substr(0, 400);
    EXPECT_EQ(18720 * 8, longCountIn(first.body, "<value>")) << first.body.substr(0, 1000);

    const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
    const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
    longResetPeak(pid);
    const std::vector<std::pair<std::string, size_t>> read = longGetsAtOnce(d, graph, 16, false, clients);
    const long readPeak = DaemonFixture::statusKiB(pid, "VmHWM:");
    ASSERT_EQ(16u, read.size());
    int whole = 0;
    for (const auto& answer : read) {
        // A graph that found no room in its wait is refused in the budget's
        // words (their length here).
        if (answer.first == "503") {
            EXPECT_EQ(XCParkedAnswer::budgetRefusal().size() + 1, answer.second);
            continue;
        }
        EXPECT_EQ("200", answer.first);
        EXPECT_EQ(first.body.size(), answer.second);
        ++whole;
    }
    EXPECT_GT(whole, 0);
    // The unread ones from where the daemon comes to rest (the workers'
    // first uses keep a few MiB).
    longExpectGivenBack(pid, allocatedBefore, "the read graphs", false);

    const long unreadBefore = DaemonFixture::statusKiB(pid, "VmRSS:");
    longResetPeak(pid);
    std::vector<int> unread;
    for (size_t u = 0; u < clients.size(); ++u) {
        const std::vector<int> two = longSignedInReaders(d.port(), graph, 2, clients[u]);
        ASSERT_EQ(2u, two.size());
        unread.insert(unread.end(), two.begin(), two.end());
    }
    int begun = 0, refused = 0;
    EXPECT_TRUE(longAnswersDecided(unread, begun, refused, 300000))
        << begun << " begun, " << refused << " refused of 16";
    const long unreadPeak = DaemonFixture::statusKiB(pid, "VmHWM:");
    for (int fd : unread)
        if (longPeekedStatus(fd) == "503") {
            const std::string words = longReceive(fd, 1, 20000);
            EXPECT_NE(std::string::npos, words.find("\r\n\r\n" + XCParkedAnswer::budgetRefusal() + "\n"))
                << words;
            break;
        }
    std::printf("16 graphs at their limit at once (%zu bytes each) of 8 users: read, %d whole, peak %.1f MiB "
                "above %.1f MiB; unread, %d begun and %d refused, peak %.1f MiB above %.1f MiB\n",
                first.body.size(), whole, (readPeak - before) / 1024.0, before / 1024.0, begun, refused,
                (unreadPeak - unreadBefore) / 1024.0, unreadBefore / 1024.0);
    EXPECT_GT(begun, 0);
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_LT(readPeak - before, kBudgetAndMarginKiB);
        EXPECT_LT(unreadPeak - unreadBefore, kBudgetAndMarginKiB);
    }
    for (int fd : unread)
        ::close(fd);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// PUTs of the file's bytes to the path from as many connections at once as
// logins given ("name:password"), each answer read whole by curl into its
// own file: the statuses (longCurlStatus) and the answers' bodies, or nothing when curl
// could not be run.
std::vector<std::pair<std::string, std::string>> longPutsAtOnce(const DaemonFixture& d,
                                                                const std::string& path,
                                                                const std::string& file,
                                                                const std::vector<std::string>& logins) {
    std::string script;
    for (size_t i = 0; i < logins.size(); ++i) {
        const std::string n = std::to_string(i);
        script += longCurlInBackground("-s --max-time 300 --digest -u '" + logins[i] +
                                           "' -X PUT --data-binary \"@$3\" -o \"$1/put-" + n +
                                           ".bin\" -w '%{http_code}' \"$2\"",
                                       "\"$1/put-" + n + ".txt\"");
    }
    script += "wait";
    const ProgramResult r = runProgram({"/bin/sh", "-c", script, "sh", d.at(""),
                                        "http://127.0.0.1:" + std::to_string(d.port()) + path, file},
                                       "", 320000);
    std::vector<std::pair<std::string, std::string>> out;
    if (r.exitCode != 0)
        return out;
    for (size_t i = 0; i < logins.size(); ++i)
        out.emplace_back(longCurlInBackgroundResult(d.root().read("put-" + std::to_string(i) + ".txt")).first,
                         d.root().read("put-" + std::to_string(i) + ".bin"));
    return out;
}

// A body of 4,194,288 bytes (a request of the size a 4 MiB limit would
// take) of the form: one text, one attribute value, or 62,600 small
// elements.
std::string longBodyOf(const std::string& form) {
    const size_t size = 4194288;
    if (form == "text")
        return "<producer><x>" + std::string(size - 28, 'z') + "</x></producer>";
    if (form == "attribute")
        return "<producer a=\"" + std::string(size - 16, 'w') + "\"/>";
    std::string body = "<producer>";
    for (int i = 0; body.size() + 67 + 19 <= size; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "e%06d", i);
        body += "<event>" + std::string(id) + std::string(45, 'x') + "</event>";
    }
    body += "<p>" + std::string(size - body.size() - 18, 'y') + "</p></producer>";
    return body;
}

} // namespace

// Large request bodies to a service that parses them (events/producer.xml,
// which every signed-in user may send) from a view-only user: one body of
// 4 MiB of one text, of one attribute value or of many small elements
// raises the daemon's peak by a few times its size (each took 16 times:
// its text as UTF-8, grown by doubling in its wide form, copied twice, and
// the body copied and parsed a second time), and 16 of them at once from
// 16 connections, of one user or of 16, stay near what one takes, as each
// parse takes its room in the answers' budget (16 took 650 to 760 MiB
// above it): each is taken, or refused 503 in the budget's words once it
// has waited its turn too long. The memory is given back after.
TEST(DaemonLongAnswers, LargeRequestBodiesTakeAFewTimesTheirSizeAndTheirRoomInTheBudget) {
    DaemonFixture d;
    std::vector<std::pair<std::string, std::string>> moreUsers;
    for (int i = 1; i < 16; ++i)
        moreUsers.emplace_back("user" + std::to_string(i), "pw" + std::to_string(i));
    prepareLargeSite(d, 0, moreUsers);
    for (const char* form : {"text", "attribute", "elements"})
        d.root().write(std::string("body-") + form + ".xml", longBodyOf(form));
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string path = "/services/events/producer.xml";
    const std::vector<std::string> oneUser(16, "ana:pw");
    std::vector<std::string> sixteenUsers{"ana:pw"};
    for (const auto& user : moreUsers)
        sixteenUsers.push_back(user.first + ":" + user.second);
    const struct {
        const char* name;
        const char* form;
        const std::vector<std::string>* logins; // null: ana alone, once
        long peakKiB;
    } cases[] = {
        {"small elements", "elements", nullptr, 48 * 1024},
        {"one text", "text", nullptr, 48 * 1024},
        {"one attribute value", "attribute", nullptr, 48 * 1024},
        {"16 texts of one user", "text", &oneUser, 192 * 1024},
        {"16 texts of 16 users", "text", &sixteenUsers, 192 * 1024},
        {"16 attribute values of one user", "attribute", &oneUser, 192 * 1024},
    };
    const std::vector<std::string> ana{"ana:pw"};
    // The daemon's first use of the path and of a body of many nodes, whose
    // sizes the address sanitizer's allocator keeps some room for once it
    // has held them (5 MiB), once their memory is given back (which
    // ThreadSanitizer's runtime never gives).
    const long atStart = DaemonFixture::statusKiB(pid, "RssAnon:");
    ASSERT_EQ("204", longPutsAtOnce(d, path, d.at("body-elements.xml"), ana).at(0).first);
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_TRUE(
            waitUntil([&] { return DaemonFixture::statusKiB(pid, "RssAnon:") - atStart < 8 * 1024; }, 10000));
    }
    for (const auto& c : cases) {
        const std::string file = d.at(std::string("body-") + c.form + ".xml");
        const std::vector<std::string>& logins = c.logins != nullptr ? *c.logins : ana;
        const long allocatedBefore = DaemonFixture::statusKiB(pid, "RssAnon:");
        const long before = DaemonFixture::statusKiB(pid, "VmRSS:");
        longResetPeak(pid);
        const std::vector<std::pair<std::string, std::string>> answers =
            longPutsAtOnce(d, path, file, logins);
        const long peak = DaemonFixture::statusKiB(pid, "VmHWM:");
        ASSERT_EQ(logins.size(), answers.size()) << c.name;
        size_t taken = 0;
        for (const auto& answer : answers) {
            taken += answer.first == "204" ? 1 : 0;
            if (answer.first != "204") {
                EXPECT_EQ("503", answer.first) << c.name << ": " << answer.second.substr(0, 300);
                EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n", answer.second) << c.name;
            }
        }
        EXPECT_GE(taken, 1u) << c.name;
        if (c.logins == nullptr) {
            EXPECT_EQ(1u, taken) << c.name;
        }
        if (!DaemonFixture::kUnderThreadSanitizer) {
            EXPECT_LT(peak - before, c.peakKiB) << c.name << ": " << before << " KiB before, peak " << peak;
        }
        const long allocatedAfter = longExpectGivenBack(pid, allocatedBefore, c.name);
        std::printf(
            "%s: %zu of %zu taken, peak %ld KiB above %ld KiB, %ld KiB allocated after (before %ld)\n",
            c.name, taken, answers.size(), peak - before, before, allocatedAfter, allocatedBefore);
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// What the system's events say of a device that does not answer.
const char* const kDoesNotAnswer = ") does not answer: its values show no value";

// The status tables and the events tables of the system's events asked of
// a daemon on the demo's site with that many meters more, its system
// events kept and its clock mid-month (the day the events table shows is
// the day of its start): at its start every device (the meters, the demo's
// meter and their line) is said not to answer, as the line's port takes no
// connection, so that each status table has a row for every device and
// each events table the event of every device, once they all are in.
void tablesOfALargeSite(int meters, const std::vector<LongBurst>& bursts) {
    DaemonFixture d;
    prepareLargeSite(d, meters);
    std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const size_t at = application.find("<preferences>");
    ASSERT_NE(std::string::npos, at);
    application.insert(at + std::strlen("<preferences>"), "<saveSystemEvents>T</saveSystemEvents>");
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    d.runOnClock(kMidMonthClock);
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    environment.front() += ":malloc_context_size=0";
    const pid_t pid = d.startServing(environment);
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    LongAnswer events;
    EXPECT_TRUE(waitUntil(
        [&] {
            events = longGet(d, "/services/devices/eventsTable.xml?device=R$SYS&groupBy=DAY");
            return events.status == 200 && longCountIn(events.body, kDoesNotAnswer) >= meters + 1;
        },
        60000))
        << events.status << " " << longCountIn(events.body, kDoesNotAnswer) << d.stderrText();
    expectBurstsWithinTheirPeaks(d, pid, bursts, meters + 1, 0, true);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

// Tried as an attacker would: the status table of a site of 2,000 meters
// (0.9 MB of XML), 16 at once in either form, from one login. Each table
// claims its room in the budget before it is built (what the last one held
// per device: its copy of the site's settings and its rows), so the daemon's
// peak stays within the budget and its margin (12 to 15 MiB above where it
// was in the XML form, 9 to 10 MiB in the JSON form); a table that finds no
// room in its wait is refused in the budget's words, the others come with
// every device. 16 tables took 42 to 44 MiB (XML) and 43 MiB (JSON) when
// nothing judged their room (on 1,500 meters 32 to 35 and 30 to 31 MiB here,
// 51 to 69 MiB in a release build, whose workers overlap more). The events
// table of the system's events, which holds the event of every device that
// does not answer (0.4 MB of XML, nearly all of it one row), stays within
// them as well, claiming nothing (3 to 4 MiB, 14 to 20 MiB in the JSON form,
// which converts each row whole).
TEST(DaemonLongAnswers, StatusTablesOfA2000MeterSiteAskedAtOnceStayWithinTheBudget) {
    tablesOfALargeSite(
        2000,
        {{"status-table-xml-16", "/services/devices/statusTable.xml", "<row>", 16, kBudgetAndMarginKiB},
         {"status-table-json-16", "/services/devices/statusTable.json", "\"STNUM\"", 16, kBudgetAndMarginKiB},
         {"events-table-xml-16", "/services/devices/eventsTable.xml?device=R$SYS&groupBy=DAY", kDoesNotAnswer,
          16, kBudgetAndMarginKiB},
         {"events-table-json-16", "/services/devices/eventsTable.json?device=R$SYS&groupBy=DAY",
          kDoesNotAnswer, 16, kBudgetAndMarginKiB}});
}
