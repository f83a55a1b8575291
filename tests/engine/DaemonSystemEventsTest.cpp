// The daemon's own system events in the month file, read by the independent
// reader.

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/XCDateTime.h"
#include "support/RunProgram.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

std::string sysEventFileOf(const XCDateTime& now) {
    char name[96];
    std::snprintf(name, sizeof name, "mnt/f1/Data/%04d/%02d/systemEvents %02d-%04d.eve", now.getYear(),
                  now.getMonth(), now.getMonth(), now.getYear());
    return name;
}

// The codes of the records, in file order, as the independent reader reads
// them; a record failing its check or a bad header shows as -1.
std::vector<int> sysEventCodes(const std::string& path, std::string* dump = nullptr) {
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "sev", path});
    std::vector<int> codes;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, valid, date, time;
        int code = -1;
        in >> kind >> valid;
        if (kind == "header" && line.find("\"SYSTEM EVENTS v2.70\" base 2000 True 24") == std::string::npos)
            codes.push_back(-1);
        if (kind != "record")
            continue;
        in >> date >> time >> code;
        codes.push_back(valid == "True" ? code : -1);
    }
    if (dump != nullptr)
        *dump = r.output;
    return codes;
}

// The fixture's application with system events saved; empty when it has no
// empty preferences to set it in.
std::string savingSystemEvents(const std::string& xcfg) {
    const size_t at = xcfg.find("<preferences/>");
    if (at == std::string::npos)
        return std::string();
    std::string saving = xcfg;
    saving.replace(at, 14, "<preferences><saveSystemEvents>T</saveSystemEvents></preferences>");
    return saving;
}

bool hasSubsequence(const std::vector<int>& codes, const std::vector<int>& wanted) {
    size_t next = 0;
    for (int c : codes)
        if (next < wanted.size() && c == wanted[next])
            ++next;
    return next == wanted.size();
}

} // namespace

TEST(DaemonSystemEvents, StartReloadAndStopAreRecordedInTheMonthFile) {
    DaemonFixture d;
    const std::string document = "mnt/f1/Cfg/default.xcfg";
    const std::string xcfg = savingSystemEvents(d.root().read(document));
    ASSERT_FALSE(xcfg.empty());
    d.root().write(document, xcfg);
    // Discriminators: one that runs, one without its sections and one that
    // is not XML; the last two are logged and skipped.
    d.root().write(
        "mnt/f1/Cfg/running.xdct",
        "<discriminator><name>run</name><id>D1</id><type>CONDITIONS</type><conditions>"
        "<condition><id>1</id><name>c1</name><exp>1</exp></condition></conditions></discriminator>");
    d.root().write("mnt/f1/Cfg/nosections.xdct",
                   "<discriminator><name>x</name><type>SLOTS</type></discriminator>");
    d.root().write("mnt/f1/Cfg/broken.xdct", "<discriminator");

    // Mid-month: the run's events all go to one month's file.
    d.runOnClock(kMidMonthClock);
    const XCDateTime startDate = d.clockNow();
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const std::string file = d.at(sysEventFileOf(startDate));
    ASSERT_TRUE(waitUntil(
        [&] {
            return hasSubsequence(sysEventCodes(file), {16, 0});
        },
        30000))
        << d.stderrText();

    // A file that cannot be parsed refuses a reload: it goes first.
    ASSERT_EQ(::unlink(d.at("mnt/f1/Cfg/broken.xdct").c_str()), 0);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(waitUntil([&] { return hasSubsequence(sysEventCodes(file), {16, 0, 8196}); }, 30000));
    EXPECT_EQ(d.stop(pid), 0);
    const std::string log = d.stderrText();
    EXPECT_NE(log.find("Discriminator '/mnt/f1/Cfg/nosections.xdct' lacks its sections; skipped!"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("Discriminator not loaded, the file is kept: /mnt/f1/Cfg/broken.xdct: not a well-formed "
                 "XML document"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("running.xdct"), std::string::npos) << log;
    EXPECT_EQ(log.find("is not part of this build"), std::string::npos) << log;

    std::string dump;
    const std::vector<int> codes = sysEventCodes(file, &dump);
    EXPECT_TRUE(hasSubsequence(codes, {16, 0, 8196, 15, 1})) << dump;
    EXPECT_EQ(codes.back(), 1) << dump;
    for (int c : codes)
        EXPECT_NE(c, -1) << "a header or record fails its check: " << dump;
    EXPECT_EQ(dump.find("entry"), std::string::npos) << "these events carry no text: " << dump;
}

// With system events not saved (as in the demo) they wait in a buffer that
// is never emptied: once it is full, that is said once, not again at each
// of the reloads that follow (each used to repeat it for every event it
// posted). Saving turned on empties it; turned off again, the buffer fills
// anew and its limit is said once more.
TEST(DaemonSystemEvents, AFullBufferOfUnsavedEventsIsSaidOnceUntilItIsSaved) {
    DaemonFixture d;
    const std::string document = "mnt/f1/Cfg/default.xcfg";
    const std::string unsaved = d.root().read(document);
    const std::string saved = savingSystemEvents(unsaved);
    ASSERT_FALSE(saved.empty());
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string full = "SaveSystemEvent: limit of buffer has been reached!";
    const auto said = [&] { return occurrences(d.stderrText(), full); };
    const auto reload = [&] {
        ASSERT_NE(std::string::npos, daemonReload(d, pid).find("Configuration reloaded: ")) << d.stderrText();
    };
    // Each reload posts a few events: the buffer of 101 fills within a
    // few dozen.
    const auto fill = [&](size_t times) {
        for (int i = 0; i < 100 && said() < times; ++i)
            reload();
        ASSERT_EQ(times, said()) << d.stderrText();
        for (int i = 0; i < 5; ++i)
            reload();
    };
    ASSERT_NO_FATAL_FAILURE(fill(1));
    d.root().write(document, saved);
    reload();
    d.root().write(document, unsaved);
    ASSERT_NO_FATAL_FAILURE(fill(2));
    EXPECT_EQ(d.stop(pid), 0);
    const std::string log = d.stderrText();
    EXPECT_EQ(2u, occurrences(log, full)) << log;
    EXPECT_NE(std::string::npos, log.find(full + " This system event and the later ones will be lost until "
                                                 "system events are saved!!!"))
        << log;
}
