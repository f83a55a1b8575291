// The daemon on a card that takes no more writes, played with curl against
// its own host root: the file size limit of the running daemon is lowered
// to one byte (prlimit, what a quota or a full card does to every write
// that grows a file) and lifted again. A save that fails is told once on
// the error output and answered as failed, a refused edit is undone in
// memory, an import that cannot be saved applies nothing, and the end of
// the fault is told once.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

const char* const kFaultTreeGuid = "3C3C3C3C-1111-2222-3333-444444444444";

struct FaultAnswer {
    int status = 0;
    std::string body;
};

FaultAnswer faultCall(int port, const std::string& method, const std::string& request,
                      const std::string& body = "") {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-N", "--max-time", "120", "-X", method};
    if (method == "PUT")
        argv.insert(argv.end(), {"--data-binary", "@-", "-H", "Content-Type: text/xml"});
    argv.insert(argv.end(), {"-o", "-", "-w", "\n%{http_code}", "--digest", "-u", "admin:secret"});
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + "/services/" + request);
    const ProgramResult r = runProgram(argv, body, 150000);
    FaultAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string listener(const std::string& id) {
    return "<listener><name>" + id + "</name><id>" + id + "</id><ip>127.0.0.1</ip><port>9</port></listener>";
}

// The soft file size limit of the process; the hard one stays, so that the
// limit can be lifted again without privileges.
bool limitFileSize(pid_t pid, rlim_t bytes) {
    struct rlimit now {};
    if (::prlimit(pid, RLIMIT_FSIZE, nullptr, &now) != 0)
        return false;
    struct rlimit next = now;
    next.rlim_cur = bytes == RLIM_INFINITY ? now.rlim_max : bytes;
    return ::prlimit(pid, RLIMIT_FSIZE, &next, nullptr) == 0;
}

// The daemon's error output through a pipe (a file would meet the file
// size limit as well; a service manager's journal does not): the lines
// read so far.
class ErrorOutput {
public:
    explicit ErrorOutput(const DaemonFixture& d) {
        ::mkfifo(d.at("stderr.txt").c_str(), 0600);
        m_reader.reset(new PeerProcess({"/bin/cat", d.at("stderr.txt")}));
    }
    // Reads until a line holds the text; false when none came.
    bool waitFor(const std::string& text) {
        for (;;) {
            if (m_text.find(text) != std::string::npos)
                return true;
            const std::string line = m_reader->readLine(60000);
            if (line.empty())
                return false;
            m_text += line + "\n";
        }
    }
    const std::string& text() const { return m_text; }

private:
    std::unique_ptr<PeerProcess> m_reader;
    std::string m_text;
};

} // namespace

TEST(DaemonSaveFaults, FailedSavesAreToldAnsweredAndUndoneAndTheirEndIsTold) {
    DaemonFixture d;
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><address>127.0.0.1</address><user>admin</user><password>c2VjcmV0</"
                       "password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
                   "Telvaro</program><version>4.29.0</version></information><commSystem/><deviceGroups/>"
                   "<viewSetups/><unitSetups/><preferences/></main>");
    ErrorOutput errors(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));

    // The editor's export is staged while the card still takes writes.
    const FaultAnswer lock = faultCall(d.port(), "PUT", "engine/lock.xml?editorVersion=4.29.0");
    ASSERT_EQ(200, lock.status) << lock.body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lock.body, m, std::regex("<id>([^<]*)</id>"))) << lock.body;
    const std::string lockId = m[1].str();
    const FaultAnswer staged = faultCall(
        d.port(), "PUT", lockId + "/commsystem/set.xml",
        std::string("<commSystem><idcommSystem>") + kFaultTreeGuid + "</idcommSystem><idDevices>" +
            kFaultTreeGuid +
            "</idDevices><information><program>Telvaro</program><version>4.29.0</version></information>"
            "<commSystem><device><id>E1</id><driver>GOJOSEMBEDDED</driver><name>Host</name></device>"
            "</commSystem></commSystem>");
    ASSERT_EQ(200, staged.status) << staged.body;
    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const std::string stamps = d.root().read("mnt/f1/Cfg/default.xgid");

    ASSERT_TRUE(limitFileSize(pid, 1));
    const std::string notSaved = "Configuration not saved: /mnt/f1/Cfg/default.xcfg: File too large";
    for (const char* id : {"RefusedListener", "RefusedAgain"}) {
        const FaultAnswer refused = faultCall(d.port(), "PUT", "devicesEvents/setListener.xml", listener(id));
        EXPECT_EQ(500, refused.status) << id;
        EXPECT_NE(std::string::npos, refused.body.find(notSaved + "; nothing was changed")) << refused.body;
    }

    // The port is free: what failed is the engine file's save.
    const FaultAnswer http = faultCall(d.port(), "GET",
                                       "system/configureHttpServer.xml?port=" + std::to_string(d.port()) +
                                           "&user=admin&password=c2VjcmV0");
    EXPECT_EQ(500, http.status) << http.body;
    EXPECT_NE(std::string::npos, http.body.find("Configuration not saved: /mnt/f1/engine.xml")) << http.body;
    EXPECT_EQ(std::string::npos, http.body.find("PORT_UNAVAILABLE")) << http.body;

    // The import applies nothing and says so; the stamps stay.
    const FaultAnswer imported = faultCall(d.port(), "PUT", lockId + "/engine/synchronize.xml");
    EXPECT_EQ(200, imported.status);
    EXPECT_NE(std::string::npos, imported.body.find("<isValid>F</isValid>")) << imported.body;
    EXPECT_NE(std::string::npos, imported.body.find("Nothing was imported")) << imported.body;
    EXPECT_EQ(std::string::npos, imported.body.find("applicationId")) << imported.body;
    EXPECT_SAME_TEXT(application, d.root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_SAME_TEXT(stamps, d.root().read("mnt/f1/Cfg/default.xgid"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.import-undo"));

    // The card heals: the next edit is saved, without the refused ones.
    ASSERT_TRUE(limitFileSize(pid, RLIM_INFINITY));
    EXPECT_EQ(204, faultCall(d.port(), "PUT", "devicesEvents/setListener.xml", listener("Later")).status);
    const std::string saved = d.root().read("mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(std::string::npos, saved.find("<id>Later</id>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("Refused")) << saved;
    ASSERT_TRUE(errors.waitFor("Configuration saved again: /mnt/f1/Cfg/default.xcfg")) << errors.text();
    // Named once while it lasted, with why.
    EXPECT_EQ(1u, countOf(errors.text(), notSaved)) << errors.text();
    EXPECT_EQ(1u, countOf(errors.text(), "Configuration saved again: /mnt/f1/Cfg/default.xcfg"))
        << errors.text();

    // And the import goes through now.
    const FaultAnswer again = faultCall(d.port(), "PUT", lockId + "/engine/synchronize.xml");
    EXPECT_NE(std::string::npos, again.body.find("<applicationId>")) << again.body;
    EXPECT_NE(std::string::npos, d.root().read("mnt/f1/Cfg/default.xcfg").find("<name>Host</name>"));
    EXPECT_EQ(0, d.stop(pid));
}

// Temporaries that interrupted saves left in the configuration folder and
// its subfolders go at the start; one that a live writer still holds (its
// lock taken) stays, and a link to a folder elsewhere is not followed.
TEST(DaemonSaveFaults, StaleTemporariesOfTheConfigurationFolderAreRemovedAtStart) {
    DaemonFixture d;
    d.root().write("mnt/f1/Cfg/.default.xcfg.tmp-Ab12Cd", std::string(4096, 'x'));
    d.root().write("mnt/f1/Cfg/.users.xcfg.tmp-Zz99Yy", "cut short");
    d.root().write("mnt/f1/Cfg/.zones.xcfg.tmp-Held01", "being written");
    d.root().write("mnt/f1/Cfg/notes.tmp-keep", "not a temporary of a save");
    d.root().write("mnt/f1/Cfg/images/.logo.png.tmp-Pq34Rs", "half a picture");
    d.root().write("mnt/f1/Cfg/images/plans/.floor.svg.tmp-Tu56Vw", "half a plan");
    d.root().write("elsewhere/.other.xcfg.tmp-Xy78Za", "not the configuration's");
    ASSERT_EQ(0, ::symlink(d.at("elsewhere").c_str(), d.at("mnt/f1/Cfg/linked").c_str()));
    const int held = ::open(d.at("mnt/f1/Cfg/.zones.xcfg.tmp-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX | LOCK_NB));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.default.xcfg.tmp-Ab12Cd"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.users.xcfg.tmp-Zz99Yy"));
    EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/.zones.xcfg.tmp-Held01"));
    EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/notes.tmp-keep"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/images/.logo.png.tmp-Pq34Rs"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/images/plans/.floor.svg.tmp-Tu56Vw"));
    EXPECT_TRUE(d.root().exists("elsewhere/.other.xcfg.tmp-Xy78Za"));
    ::close(held);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// Keeps the configuration folder as an import does before it changes
// anything: every file linked under the undo folder, then the list of them.
// With the list left out, the undo is one that a crash cut short while it
// was being made.
void keepAsAnImportDoes(const DaemonFixture& d, bool withList) {
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", "-c",
         "import os, sys\n"
         "cfg, with_list = sys.argv[1], sys.argv[2] == '1'\n"
         "undo = os.path.join(cfg, '.import-undo')\n"
         "os.mkdir(undo)\n"
         "files = []\n"
         "for top, folders, names in os.walk(cfg):\n"
         "    folders[:] = [f for f in folders if os.path.join(top, f) != undo]\n"
         "    for name in names:\n"
         "        rel = os.path.relpath(os.path.join(top, name), cfg)\n"
         "        os.makedirs(os.path.dirname(os.path.join(undo, rel)), exist_ok=True)\n"
         "        os.link(os.path.join(cfg, rel), os.path.join(undo, rel))\n"
         "        files.append(rel)\n"
         "if with_list:\n"
         "    open(os.path.join(undo, '.files'), 'wb').write(b''.join(f.encode() + b'\\0' for f in files))\n",
         d.at("mnt/f1/Cfg"), withList ? "1" : "0"});
    ASSERT_EQ(0, r.exitCode);
}

// Replaces a file as a save does (a new file renamed over it).
void saveOver(const DaemonFixture& d, const std::string& relative, const std::string& text) {
    d.root().write(relative + ".new", text);
    ASSERT_EQ(0, ::rename(d.at(relative + ".new").c_str(), d.at(relative).c_str()));
}

} // namespace

// An import that a crash ended half-way is undone at the next start, before
// the configuration is read: the files it replaced, added or removed are as
// before it, and the start says so in one line. An undo that was never
// complete changes nothing.
TEST(DaemonSaveFaults, AnImportACrashEndedIsUndoneAtTheNextStart) {
    DaemonFixture d;
    d.root().write("mnt/f1/Cfg/images/plan.svg", "<svg/>");
    d.root().write("mnt/f1/Cfg/Rx.Report.xrpt", "<report/>");
    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    keepAsAnImportDoes(d, true);
    // Half of the import: the application replaced, a view added, a report
    // and a picture removed.
    std::string changed = application;
    changed.replace(changed.find("</main>"), 7, "<imported>half</imported></main>");
    saveOver(d, "mnt/f1/Cfg/default.xcfg", changed);
    d.root().write("mnt/f1/Cfg/S1.Main.xscn", "<scada/>");
    ASSERT_EQ(0, ::unlink(d.at("mnt/f1/Cfg/Rx.Report.xrpt").c_str()));
    ASSERT_EQ(0, ::unlink(d.at("mnt/f1/Cfg/images/plan.svg").c_str()));

    pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_SAME_TEXT(application, d.root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_EQ("<report/>", d.root().read("mnt/f1/Cfg/Rx.Report.xrpt"));
    EXPECT_EQ("<svg/>", d.root().read("mnt/f1/Cfg/images/plan.svg"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/S1.Main.xscn"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.import-undo"));
    const std::string said =
        "An interrupted import was undone: the configuration is as before it in /mnt/f1/Cfg/";
    EXPECT_EQ(1u, countOf(d.stderrText(), said)) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid));

    // An undo without its list: the import had not begun changing anything.
    keepAsAnImportDoes(d, false);
    d.root().write("mnt/f1/Cfg/S2.Main.xscn", "<scada/>");
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/S2.Main.xscn"));
    EXPECT_SAME_TEXT(application, d.root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Cfg/.import-undo"));
    EXPECT_EQ(0u, countOf(d.stderrText(), "An interrupted import")) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid));
}
