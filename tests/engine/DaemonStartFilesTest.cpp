// What a start says of a file or setting it cannot use and goes on without:
// an engine-file port that is no port, a language table that is missing or
// cannot be read. Each is named once, with what the server does instead;
// the daemon then serves.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

// Starts the daemon and waits until it listens or ends; true when it
// listens.
bool startFileDaemonListens(DaemonFixture& d, pid_t& pid, int& status, bool& ended) {
    pid = d.start({});
    ended = false;
    bool listening = false;
    waitUntil(
        [&] {
            listening = d.stderrText().find("Listening on ") != std::string::npos;
            ended = !listening && d.waitExit(pid, 0, status);
            return listening || ended;
        },
        DaemonFixture::kStartMs);
    return listening;
}

} // namespace

// A port that is no number, or out of range, used to move the server to
// port 80 without a word; one with text after its digits is no port either
// (taken as its digits, it would serve where the file does not say). The
// server listens on 127.0.0.1 here; port 80 may be taken on the machine,
// which ends the start with the listening failure after the line.
TEST(DaemonStartFiles, AnEngineFilePortThatIsNoPortIsNamedWithThePortTakenInstead) {
    for (const char* port : {"abc", "70000", "-8080", "8080abc", "80 80"}) {
        SCOPED_TRACE(port);
        DaemonFixture d;
        std::string engine = d.root().read("mnt/f1/engine.xml");
        const size_t open = engine.find("<port>");
        ASSERT_NE(std::string::npos, open) << engine;
        engine.replace(open, engine.find("</port>") - open,
                       std::string("<address>127.0.0.1</address><port>") + port);
        d.root().write("mnt/f1/engine.xml", engine);
        pid_t pid = 0;
        int status = 0;
        bool ended = false;
        const bool listening = startFileDaemonListens(d, pid, status, ended);
        const std::string line = std::string("port \"") + port +
                                 "\" of /mnt/f1/engine.xml is not a port number from 1 to 65535: the server "
                                 "listens on port 80\n";
        if (listening) {
            EXPECT_NE(std::string::npos, d.stderrText().find("Listening on 127.0.0.1:80\n"))
                << d.stderrText();
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        } else {
            ASSERT_TRUE(ended) << d.stderrText();
            EXPECT_NE(std::string::npos, d.stderrText().find("127.0.0.1:80")) << d.stderrText();
        }
        EXPECT_EQ(1u, occurrences(d.stderrText(), line)) << d.stderrText();
    }
}

// A language that is no code the system knows used to give the English
// texts without a word. It is named once at the start and once again at a
// reload that finds it again (a reload says what the start said), and the
// daemon serves.
TEST(DaemonStartFiles, AnEngineFileLanguageThatIsNoCodeIsNamedAtEachLoad) {
    DaemonFixture d;
    std::string engine = d.root().read("mnt/f1/engine.xml");
    const size_t at = engine.find("<language>en</language>");
    ASSERT_NE(std::string::npos, at) << engine;
    engine.replace(at, 23, "<language>english</language>");
    d.root().write("mnt/f1/engine.xml", engine);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string line = "language \"english\" of /mnt/f1/engine.xml is not a language code the system "
                             "knows: the server's texts are in \"en\"\n";
    const std::string atStart = d.stderrText();
    EXPECT_EQ(1u, occurrences(atStart, line)) << atStart;
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    std::string reloaded;
    EXPECT_TRUE(waitUntil(
        [&] {
            reloaded = d.stderrText().substr(atStart.size());
            return reloaded.find("Configuration reloaded: ") != std::string::npos;
        },
        60000))
        << d.stderrText();
    EXPECT_EQ(1u, occurrences(reloaded, line)) << reloaded;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    EXPECT_EQ(2u, occurrences(d.stderrText(), line)) << d.stderrText();
}

// Without the English table (or with a folder in its place) the server
// used to start in silence, its texts in Spanish and every page of the
// browser client showing text ids. It is named once at the start, and once
// again at a reload, which keeps the tables in force.
TEST(DaemonStartFiles, ALanguageTableThatCannotBeUsedIsNamedAtEachLoad) {
    const char* const table = "usr/share/telvaro/lng/telvaro.en.stc";
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "missing");
        DaemonFixture d;
        ASSERT_EQ(0, ::unlink(d.at(table).c_str()));
        if (folder)
            d.root().makeDirs(table);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const std::string line =
            std::string("Language table /") + table + " cannot be used (" +
            (folder ? "not a regular file" : "missing") +
            "): the server's texts are in \"es\", and the browser client's words in \"en\" "
            "are not served (its pages show text ids)\n";
        const std::string atStart = d.stderrText();
        EXPECT_EQ(1u, occurrences(atStart, line)) << atStart;
        // A reload keeps the tables in force, and says it again.
        ASSERT_EQ(0, ::kill(pid, SIGUSR1));
        std::string reloaded;
        EXPECT_TRUE(waitUntil(
            [&] {
                reloaded = d.stderrText().substr(atStart.size());
                return reloaded.find("Configuration reloaded: ") != std::string::npos;
            },
            60000))
            << d.stderrText();
        EXPECT_EQ(1u, occurrences(reloaded, line)) << reloaded;
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        EXPECT_EQ(2u, occurrences(d.stderrText(), "Language table")) << d.stderrText();
    }
}
