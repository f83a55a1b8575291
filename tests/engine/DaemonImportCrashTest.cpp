// An editor import that a crash ended, played on the daemon under a host
// root of its own: the configuration folder and the data files are left as
// a crash at each point of the import leaves them (its undo folder, the
// journal of its data-file moves, the moves made so far), the daemon is
// started and what it made of them is read back. A crash before the import
// held leaves everything as before it; one after it held leaves the import.
// Then the daemon itself is killed at random moments of a real import and
// started again, with the same check.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

// A namespace of its own: a unity batch puts this file beside others.
namespace interrupted_import {

const char* const kMonth = "mnt/f1/Data/2020/01/";

std::string crashEngineFile(int port) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
           std::to_string(port) +
           "</port><address>127.0.0.1</address><user>admin</user><password>c2VjcmV0</password><timezone>"
           "</timezone><currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
           "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n";
}

std::string application(const std::string& mark) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
           "Telvaro</program><version>4.29.0</version></information><commSystem/><deviceGroups/>"
           "<viewSetups/><unitSetups/><preferences/><imported>" +
           mark + "</imported></main>";
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// One data-file move of the import, month-folder names.
struct Move {
    char kind; // 'R' renamed, 'P' parked
    const char* from;
    const char* to;
};

// The moves of an import that renames the device Old to New and removes
// the device Gone (local variant): the removal parks the file, the renames
// go through temporary names.
const std::vector<Move> kMoves = {
    {'P', "Gone 01-2020.std", "__imp0000__Gone 01-2020.std"},
    {'R', "Old 01-2020.std", "__syn0000__Old 01-2020.std"},
    {'R', "Old 01-2020.istd", "__syn0001__Old 01-2020.istd"},
    {'R', "__syn0000__Old 01-2020.std", "New 01-2020.std"},
    {'R', "__syn0001__Old 01-2020.istd", "New 01-2020.istd"},
};

// A move's record in the journal; its mark '+' once a put-back has begun on
// it.
std::string journalRecord(const Move& move, bool marked = false) {
    return std::string(1, move.kind) + "/" + kMonth + move.from + std::string(1, '\0') + "/" + kMonth +
           move.to + std::string(1, '\0') + (marked ? "+" : "-") + "\n";
}

struct CrashPoint {
    const char* what;
    bool list;          // the list of kept files is there: the import had not held
    size_t journaled;   // moves journaled
    size_t made;        // moves made, the first ones journaled
    size_t undone;      // moves put back again, the last first, by an undo cut short
    bool tornRecord;    // half a record after the last one
    bool configWritten; // the import's application replaced the old one
    bool parkedRemoved; // the parked file already removed
    bool held;          // what the start must leave: the import, or what was before it
    int putBack;        // the data files said put back
};

} // namespace interrupted_import

using namespace interrupted_import;

TEST(DaemonImportCrash, EachCrashPointOfAnImportLeavesTheConfigurationAndTheDataFilesWhole) {
    const size_t all = kMoves.size();
    const CrashPoint points[] = {
        {"before the first move", true, 0, 0, 0, false, false, false, false, 0},
        {"a move journaled, not made", true, 1, 0, 0, false, false, false, false, 0},
        {"between moves, a record torn", true, 4, 3, 0, true, false, false, false, 3},
        {"after the configuration was written", true, all, all, 0, false, true, false, false, 3},
        {"an undo that a crash cut short", true, all, all, 2, false, true, false, false, 3},
        {"held, before the parked file went", false, all, all, 0, false, true, false, true, 0},
        {"held, the parked file gone", false, all, all, 0, false, true, true, true, 0},
    };
    for (const CrashPoint& point : points) {
        SCOPED_TRACE(point.what);
        DaemonFixture d;
        d.root().write("mnt/f1/engine.xml", crashEngineFile(d.port()));
        d.root().write("mnt/f1/Cfg/default.xcfg", application("before"));
        const std::string month = kMonth;
        d.root().write(month + "Old 01-2020.std", "old history");
        d.root().write(month + "Old 01-2020.istd", "old index");
        d.root().write(month + "Gone 01-2020.std", "gone history");

        // The undo as the import makes it before it changes anything: the
        // folder's files linked aside, then their list.
        d.root().makeDirs("mnt/f1/Cfg/.import-undo");
        ASSERT_EQ(0, ::link(d.at("mnt/f1/Cfg/default.xcfg").c_str(),
                            d.at("mnt/f1/Cfg/.import-undo/default.xcfg").c_str()));
        if (point.list)
            d.root().write("mnt/f1/Cfg/.import-undo/.files", std::string("default.xcfg") + '\0');
        std::string journal;
        for (size_t i = 0; i < point.journaled; ++i)
            journal += journalRecord(kMoves[i], i + point.undone >= point.made && i < point.made);
        if (point.tornRecord)
            journal += journalRecord(kMoves[point.journaled]).substr(0, 12);
        if (!journal.empty())
            d.root().write("mnt/f1/Cfg/.import-undo/.moves", journal);
        for (size_t i = 0; i < point.made; ++i) {
            ASSERT_EQ(0, ::rename(d.at(month + kMoves[i].from).c_str(), d.at(month + kMoves[i].to).c_str()))
                << kMoves[i].from;
        }
        for (size_t i = 0; i < point.undone; ++i) {
            const Move& move = kMoves[point.made - 1 - i];
            ASSERT_EQ(0, ::rename(d.at(month + move.to).c_str(), d.at(month + move.from).c_str())) << move.to;
        }
        if (point.configWritten) {
            d.root().write("mnt/f1/Cfg/default.xcfg.new", application("after"));
            ASSERT_EQ(0, ::rename(d.at("mnt/f1/Cfg/default.xcfg.new").c_str(),
                                  d.at("mnt/f1/Cfg/default.xcfg").c_str()));
            d.root().write("mnt/f1/Cfg/S1.Main.xscn", "<scada/>");
        }
        if (point.parkedRemoved) {
            ASSERT_EQ(0, ::unlink(d.at(month + kMoves[0].to).c_str()));
        }

        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const std::string names = runProgram({"/bin/ls", "-A", d.at(month)}).output;
        EXPECT_EQ(std::string::npos, names.find("__")) << names;
        EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.import-undo"));
        const std::string said = "An interrupted import was undone: the configuration is as before it in "
                                 "/mnt/f1/Cfg/ (" +
                                 std::to_string(point.putBack) +
                                 (point.putBack == 1 ? " data file" : " data files") + " put back)";
        if (point.held) {
            EXPECT_SAME_TEXT(application("after"), d.root().read("mnt/f1/Cfg/default.xcfg"));
            EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/S1.Main.xscn"));
            EXPECT_EQ("old history", d.root().read(month + "New 01-2020.std"));
            EXPECT_EQ("old index", d.root().read(month + "New 01-2020.istd"));
            EXPECT_FALSE(d.root().exists(month + "Old 01-2020.std"));
            EXPECT_FALSE(d.root().exists(month + "Gone 01-2020.std"));
            EXPECT_EQ(0u, countOf(d.stderrText(), "An interrupted import was undone")) << d.stderrText();
            EXPECT_EQ(1u, countOf(d.stderrText(), "An interrupted import that held was finished"))
                << d.stderrText();
        } else {
            EXPECT_SAME_TEXT(application("before"), d.root().read("mnt/f1/Cfg/default.xcfg"));
            EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/S1.Main.xscn"));
            EXPECT_EQ("old history", d.root().read(month + "Old 01-2020.std"));
            EXPECT_EQ("old index", d.root().read(month + "Old 01-2020.istd"));
            EXPECT_EQ("gone history", d.root().read(month + "Gone 01-2020.std"));
            EXPECT_FALSE(d.root().exists(month + "New 01-2020.std"));
            EXPECT_FALSE(d.root().exists(month + "New 01-2020.istd"));
            EXPECT_EQ(1u, countOf(d.stderrText(), said)) << d.stderrText();
        }
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

namespace interrupted_import {

// The moves of an import that swaps the names of the devices A and B,
// removes C and gives D the name C (local variant): C's files parked, then
// every renamed file through a temporary name.
const std::vector<Move> kSwapMoves = {
    {'P', "C 01-2020.istd", "__imp0000__C 01-2020.istd"},
    {'P', "C 01-2020.std", "__imp0001__C 01-2020.std"},
    {'R', "A 01-2020.std", "__syn0000__A 01-2020.std"},
    {'R', "A 01-2020.istd", "__syn0001__A 01-2020.istd"},
    {'R', "B 01-2020.std", "__syn0002__B 01-2020.std"},
    {'R', "B 01-2020.istd", "__syn0003__B 01-2020.istd"},
    {'R', "D 01-2020.std", "__syn0004__D 01-2020.std"},
    {'R', "D 01-2020.istd", "__syn0005__D 01-2020.istd"},
    {'R', "__syn0000__A 01-2020.std", "B 01-2020.std"},
    {'R', "__syn0001__A 01-2020.istd", "B 01-2020.istd"},
    {'R', "__syn0002__B 01-2020.std", "A 01-2020.std"},
    {'R', "__syn0003__B 01-2020.istd", "A 01-2020.istd"},
    {'R', "__syn0004__D 01-2020.std", "C 01-2020.std"},
    {'R', "__syn0005__D 01-2020.istd", "C 01-2020.istd"},
};

} // namespace interrupted_import

// An undo that a crash cut short, whether that of the failed import or
// that of the start after it, is taken up by the next start from where it
// stopped: after any number of the moves put back (the next one marked or
// not), after all of them, and after the configuration was put back too,
// each device ends with its own records under its own name, and the start
// says that the import was undone.
TEST(DaemonImportCrash, EachCrashPointOfAnUndoLeavesEachDeviceItsOwnRecords) {
    const size_t all = kSwapMoves.size();
    for (size_t back = 0; back <= all; ++back) {
        for (int cut = 0; cut < (back < all ? 2 : 3); ++cut) {
            // 0: cut after a put-back; 1: the next move marked, not yet
            // moved (or, all back, the configuration not yet put back); 2:
            // the configuration put back as well.
            const bool markedNext = back < all && cut == 1;
            const bool configBack = back == all && cut >= 1;
            SCOPED_TRACE(std::to_string(back) + " of " + std::to_string(all) + " moves put back, cut " +
                         std::to_string(cut));
            DaemonFixture d;
            d.root().write("mnt/f1/engine.xml", crashEngineFile(d.port()));
            d.root().write("mnt/f1/Cfg/default.xcfg", application("before"));
            const std::string month = kMonth;
            for (const char* name : {"A", "B", "C", "D"})
                for (const char* ext : {".std", ".istd"})
                    d.root().write(month + name + " 01-2020" + ext, std::string(name) + ext);
            d.root().makeDirs("mnt/f1/Cfg/.import-undo");
            ASSERT_EQ(0, ::link(d.at("mnt/f1/Cfg/default.xcfg").c_str(),
                                d.at("mnt/f1/Cfg/.import-undo/default.xcfg").c_str()));
            d.root().write("mnt/f1/Cfg/.import-undo/.files", std::string("default.xcfg") + '\0');
            std::string journal;
            for (size_t i = 0; i < all; ++i)
                journal +=
                    journalRecord(kSwapMoves[i], i + back >= all || (markedNext && i + back + 1 == all));
            d.root().write("mnt/f1/Cfg/.import-undo/.moves", journal);
            for (const Move& move : kSwapMoves)
                ASSERT_EQ(0, ::rename(d.at(month + move.from).c_str(), d.at(month + move.to).c_str()))
                    << move.from;
            d.root().write("mnt/f1/Cfg/default.xcfg.new", application("after"));
            ASSERT_EQ(0, ::rename(d.at("mnt/f1/Cfg/default.xcfg.new").c_str(),
                                  d.at("mnt/f1/Cfg/default.xcfg").c_str()));
            for (size_t i = 0; i < back; ++i) {
                const Move& move = kSwapMoves[all - 1 - i];
                ASSERT_EQ(0, ::rename(d.at(month + move.to).c_str(), d.at(month + move.from).c_str()))
                    << move.to;
            }
            if (configBack) {
                ASSERT_EQ(0, ::rename(d.at("mnt/f1/Cfg/.import-undo/default.xcfg").c_str(),
                                      d.at("mnt/f1/Cfg/default.xcfg").c_str()));
            }

            const pid_t pid = d.startServing();
            ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
            const std::string names = runProgram({"/bin/ls", "-A", d.at(month)}).output;
            EXPECT_EQ(8u, countOf(names, "\n")) << names;
            for (const char* name : {"A", "B", "C", "D"})
                for (const char* ext : {".std", ".istd"})
                    EXPECT_SAME_TEXT(std::string(name) + ext, d.root().read(month + name + " 01-2020" + ext))
                        << name << ext << "\n"
                        << names;
            EXPECT_SAME_TEXT(application("before"), d.root().read("mnt/f1/Cfg/default.xcfg"));
            EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.import-undo"));
            EXPECT_EQ(1u, countOf(d.stderrText(), "An interrupted import was undone: the configuration is "
                                                  "as before it in /mnt/f1/Cfg/"))
                << d.stderrText();
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        }
    }
}

namespace interrupted_import {

const char* const kTreeGuid = "5D5D5D5D-1111-2222-3333-444444444444";
const int kMonths = 12;

std::string gmodbus(const std::string& id, const std::string& name) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name +
           "</name><stNum>1</stNum><variables><variable><id>V</id><type>NUMERIC</type><registers>2</"
           "registers>"
           "<initAddress>10</initAddress></variable></variables></childDevice>";
}

// A Modbus/TCP line to a port nobody listens on, with its devices.
std::string line(int port, const std::string& children) {
    return "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</"
           "address><socket>" +
           std::to_string(port) + "</socket><socketCfg>30718</socketCfg><childDevices>" + children +
           "</childDevices></device>";
}

std::vector<std::string> curlArgs(int port, const std::string& request) {
    return {"/usr/bin/curl",
            "-s",
            "-N",
            "--max-time",
            "120",
            "-X",
            "PUT",
            "--data-binary",
            "@-",
            "-H",
            "Content-Type: text/xml",
            "-o",
            "-",
            "--digest",
            "-u",
            "admin:secret",
            "http://127.0.0.1:" + std::to_string(port) + "/services/" + request};
}

std::string put(int port, const std::string& request, const std::string& body = "") {
    return runProgram(curlArgs(port, request), body, 150000).output;
}

std::string monthFolder(int month) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "mnt/f1/Data/2020/%02d/", month);
    return folder;
}

std::string monthFile(int month, const std::string& name, const std::string& ext) {
    char file[64];
    std::snprintf(file, sizeof file, "%s %02d-2020%s", name.c_str(), month, ext.c_str());
    return monthFolder(month) + file;
}

// The folders whose changes are counted: every month folder and the
// configuration folder.
class FolderChanges {
public:
    explicit FolderChanges(const DaemonFixture& d) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
        for (int month = 1; month <= kMonths; ++month)
            ::inotify_add_watch(m_fd, d.at(monthFolder(month)).c_str(), mask);
        ::inotify_add_watch(m_fd, d.at("mnt/f1/Cfg").c_str(), mask);
    }
    ~FolderChanges() { ::close(m_fd); }
    // Counts changes until there are n or none comes for timeoutMs (the
    // import ended); the number seen.
    int waitFor(int n, int timeoutMs) {
        while (m_seen < n) {
            struct pollfd p {
                m_fd, POLLIN, 0
            };
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buffer[16384];
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const struct inotify_event* event =
                    reinterpret_cast<const struct inotify_event*>(buffer + at);
                ++m_seen;
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            }
        }
        return m_seen;
    }

private:
    int m_fd;
    int m_seen = 0;
};

// The root as before the import: the device Old (D1) to be renamed New,
// the device Gone (D2) to be removed, a year of months of both.
void prepare(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml", crashEngineFile(d.port()));
    const int nobody = DaemonFixture::freePort();
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
                   "Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       line(nobody, gmodbus("D1", "Old") + gmodbus("D2", "Gone")) +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    for (int month = 1; month <= kMonths; ++month)
        for (const char* name : {"Old", "Gone"})
            for (const char* ext : {".std", ".istd"})
                d.root().write(monthFile(month, name, ext), std::string(name) + ext + std::to_string(month));
}

// Stages the editor's export (Old renamed New, Gone removed) and starts
// its import; the stream of the answer is the returned peer.
std::unique_ptr<PeerProcess> startImport(const DaemonFixture& d) {
    std::smatch m;
    const std::string lock = put(d.port(), "engine/lock.xml?editorVersion=4.29.0");
    if (!std::regex_search(lock, m, std::regex("<id>([^<]*)</id>")))
        return nullptr;
    const std::string id = m[1].str();
    const int nobody = DaemonFixture::freePort();
    put(d.port(), id + "/commsystem/set.xml",
        std::string("<commSystem><idcommSystem>") + kTreeGuid + "</idcommSystem><idDevices>" + kTreeGuid +
            "</idDevices><information><program>Telvaro</program><version>4.29.0</version></information>"
            "<commSystem><device><id>E1</id><driver>GOJOSEMBEDDED</driver><name>Host</name></device>" +
            line(nobody, gmodbus("D1", "New")) + "</commSystem></commSystem>");
    std::vector<std::string> argv = curlArgs(d.port(), id + "/engine/synchronize.xml");
    for (std::string& a : argv)
        if (a == "@-")
            a = "";
    return std::unique_ptr<PeerProcess>(new PeerProcess(argv));
}

// What the root holds after the start that followed the kill: the
// configuration and every month as before the import, or as after it.
// Empty when whole, else what is wrong.
std::string wholeness(const DaemonFixture& d, bool& held) {
    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const bool hasNew = application.find("<name>New</name>") != std::string::npos;
    const bool hasOld = application.find("<name>Old</name>") != std::string::npos;
    if (hasNew == hasOld)
        return "the application names " + std::string(hasNew ? "both devices" : "neither device");
    held = hasNew;
    if (d.root().exists("mnt/f1/Cfg/.import-undo"))
        return "the undo folder is left";
    for (int month = 1; month <= kMonths; ++month) {
        const std::string names = runProgram({"/bin/ls", "-A", d.at(monthFolder(month))}).output;
        std::vector<std::pair<std::string, std::string>> expected; // file, content
        if (held) {
            for (const char* ext : {".std", ".istd"})
                expected.push_back(
                    {monthFile(month, "New", ext), std::string("Old") + ext + std::to_string(month)});
            expected.push_back({monthFolder(month) + "__del00__" +
                                    monthFile(month, "Gone", ".std").substr(monthFolder(month).size()),
                                "Gone.std" + std::to_string(month)});
        } else {
            for (const char* name : {"Old", "Gone"})
                for (const char* ext : {".std", ".istd"})
                    expected.push_back(
                        {monthFile(month, name, ext), std::string(name) + ext + std::to_string(month)});
        }
        for (const auto& file : expected)
            if (d.root().read(file.first) != file.second)
                return file.first + " does not hold " + file.second + "; the folder holds:\n" + names;
        size_t files = 0;
        for (char c : names)
            files += c == '\n' ? 1 : 0;
        if (files != expected.size())
            return monthFolder(month) + " holds other files:\n" + names;
    }
    return std::string();
}

} // namespace interrupted_import

// The daemon is killed at a random moment of a real import (counted in
// changes of its folders, so every point from the first move to the
// removal of the parked files is reached) and started again: every start
// leaves the configuration and all months whole, as before the import or
// as after it. TELVARO_IMPORT_KILLS sets the number of kills (8 by
// default).
TEST(DaemonImportCrash, ADaemonKilledAtRandomMomentsOfAnImportLeavesItWholeOrUndone) {
    const char* env = std::getenv("TELVARO_IMPORT_KILLS");
    const int kills = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 8;
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // An import that runs to its end, to count its changes.
    int changes = 0;
    {
        DaemonFixture d;
        prepare(d);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        FolderChanges seen(d);
        std::unique_ptr<PeerProcess> import = startImport(d);
        ASSERT_TRUE(import != nullptr) << d.stderrText();
        std::string answer;
        for (std::string text = import->readLine(120000); !text.empty(); text = import->readLine(120000))
            answer += text;
        ASSERT_NE(std::string::npos, answer.find("<applicationId>")) << answer;
        changes = seen.waitFor(1 << 30, 1000);
        bool held = false;
        EXPECT_EQ("", wholeness(d, held));
        EXPECT_TRUE(held);
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
    ASSERT_GT(changes, 2 * kMonths);

    int killedHeld = 0, killedUndone = 0;
    for (int round = 0; round < kills; ++round) {
        // Every other kill falls in the last fifth, where the import holds
        // and its parked files go.
        const int from = round % 2 == 0 ? 1 : changes * 4 / 5;
        const int at = from + static_cast<int>(random() % static_cast<unsigned>(changes - from + 1));
        SCOPED_TRACE("kill after " + std::to_string(at) + " of " + std::to_string(changes) + " changes");
        DaemonFixture d;
        prepare(d);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        FolderChanges seen(d);
        std::unique_ptr<PeerProcess> import = startImport(d);
        ASSERT_TRUE(import != nullptr) << d.stderrText();
        seen.waitFor(at, 60000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(d.waitExit(pid, 60000, status));
        import->stop();

        const pid_t again = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        bool held = false;
        EXPECT_EQ("", wholeness(d, held)) << d.stderrText();
        (held ? killedHeld : killedUndone) += 1;
        EXPECT_EQ(0, d.stop(again)) << d.stderrText();
    }
    std::printf("import kill figures: changes %d, kills %d, held %d, undone %d\n", changes, kills, killedHeld,
                killedUndone);
}
