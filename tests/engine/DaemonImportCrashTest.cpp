// An editor import that a crash ended, played on the daemon under a host
// root of its own: the configuration folder and the data files are left as
// a crash at each point of the import leaves them (its undo folder, the
// journal of its data-file moves, the moves made so far), the daemon is
// started and what it made of them is read back. A crash before the import
// held leaves everything as before it; one after it held leaves the import.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"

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

std::string journalRecord(const Move& move) {
    return std::string(1, move.kind) + "/" + kMonth + move.from + std::string(1, '\0') + "/" + kMonth +
           move.to + std::string(1, '\0') + "\n";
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
            journal += journalRecord(kMoves[i]);
        if (point.tornRecord)
            journal += journalRecord(kMoves[point.journaled]).substr(0, 12);
        if (!journal.empty())
            d.root().write("mnt/f1/Cfg/.import-undo/.moves", journal);
        for (size_t i = 0; i < point.made; ++i)
            ASSERT_EQ(0, ::rename(d.at(month + kMoves[i].from).c_str(), d.at(month + kMoves[i].to).c_str()))
                << kMoves[i].from;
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
        if (point.parkedRemoved)
            ASSERT_EQ(0, ::unlink(d.at(month + kMoves[0].to).c_str()));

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
            EXPECT_EQ(application("after"), d.root().read("mnt/f1/Cfg/default.xcfg"));
            EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/S1.Main.xscn"));
            EXPECT_EQ("old history", d.root().read(month + "New 01-2020.std"));
            EXPECT_EQ("old index", d.root().read(month + "New 01-2020.istd"));
            EXPECT_FALSE(d.root().exists(month + "Old 01-2020.std"));
            EXPECT_FALSE(d.root().exists(month + "Gone 01-2020.std"));
            EXPECT_EQ(0u, countOf(d.stderrText(), "An interrupted import was undone")) << d.stderrText();
            EXPECT_EQ(1u, countOf(d.stderrText(), "An interrupted import that held was finished"))
                << d.stderrText();
        } else {
            EXPECT_EQ(application("before"), d.root().read("mnt/f1/Cfg/default.xcfg"));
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
