// The end of an editor's export, played with curl --digest against the
// daemon under a host root of its own while it polls a Generic Modbus
// device on a Modbus/TCP line (the pymodbus slave logs every request): the
// import streams its progress and answers "engineSynchronizeResponse", holds
// every other request off with 503 while it runs, releases the busy flag on
// every path, and restarts the lines only when asked to.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// Passed to curl in each importCurl() call: --digest makes curl answer the daemon's challenge with
// this login. statusWithoutLogin() builds its own command line and leaves it out on purpose.
const std::vector<std::string> kImportEditor = {"--digest", "-u", "admin:secret"};
// Two ids that differ, so that a stamp read back from default.xgid can be tied to the body that
// carried it. Both have the 36 characters the tests expect of an id.
const char* const kImportViewsGuid = "2A2A2A2A-1111-2222-3333-444444444444";
const char* const kImportTreeGuid = "2B2B2B2B-1111-2222-3333-444444444444";
// Address 10 and count 2 are the initAddress and registers of meterDevice(). Polls are logged with
// function 3 and this request with function 4, so counting it tells how often the device was
// created, however long it has been polled.
const char* const kImportProbe = "fc 4 addr 10 count 2";

std::string importEngineFile(int port) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
           std::to_string(port) +
           "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
           "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
           "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n";
}

std::string meterDevice() {
    return "<childDevice><id>D1</id><driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
           "<variable><id>V</id><type>NUMERIC</type><registers>2</registers><initAddress>10</initAddress>"
           "</variable></variables></childDevice>";
}

// The children go in verbatim. An empty string gives the same line L1 with no device below it,
// which is how the tests take the meter out of the tree.
std::string lineDevice(int port, const std::string& children) {
    return "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</"
           "address><socket>" +
           std::to_string(port) + "</socket><socketCfg>30718</socketCfg><childDevices>" + children +
           "</childDevices></device>";
}

// A status of 0 means that no HTTP answer was had, so it can't pass for any status a test expects.
struct ImportAnswer {
    int status = 0;
    std::string body;
};

// -N turns off curl's output buffering, so the progress parts can be read while the import is
// still running. A PUT takes its body from standard input, even when that body is empty.
std::vector<std::string> importCurl(int port, const std::string& method, const std::string& request) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-N", "--max-time", "120", "-X", method};
    if (method == "PUT") {
        for (const char* a : {"--data-binary", "@-", "-H", "Content-Type: text/xml"})
            argv.push_back(a);
    }
    // The newline puts the status code on a last line of its own, after whatever the body ends
    // with. importCall() relies on this to split the two.
    argv.insert(argv.end(), {"-o", "-", "-w", "\n%{http_code}"});
    argv.insert(argv.end(), kImportEditor.begin(), kImportEditor.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + "/services/" + request);
    return argv;
}

ImportAnswer importCall(int port, const std::string& method, const std::string& request,
                        const std::string& body = "") {
    const ProgramResult r = runProgram(importCurl(port, method, request), body, 150000);
    ImportAnswer out;
    // The body may hold newlines itself, so the split is at the last one: "a\nb\n200" gives the
    // body "a\nb" and the status 200. When curl gets no response it prints 000, which becomes 0.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// Gives the first capture group of the first match, or an empty string when nothing matches.
// Callers that need a value therefore check its length or compare it with a known one.
std::string importMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// The last part of a multipart answer, empty unless the closing boundary
// ends it.
std::string importLastPart(const std::string& answer) {
    // The leading line break belongs to the delimiter and not to the part before it, so it is
    // searched for as well and stays out of the result.
    const std::string closing = "\r\n--simple boundary--";
    const size_t end = answer.rfind(closing);
    if (end == std::string::npos)
        return std::string();
    // Searched backwards from the closing boundary to get the last part and not a progress part.
    // The line break after the name keeps this from matching the closing form, which has two
    // dashes there.
    const size_t start = answer.rfind("\r\n--simple boundary\r\n", end);
    // The first blank line after the boundary ends the part's headers. One found beyond the
    // closing boundary is not this part's, and the result is then empty.
    const size_t body = start == std::string::npos ? std::string::npos : answer.find("\r\n\r\n", start + 2);
    if (body == std::string::npos || body > end)
        return std::string();
    // Skips the four characters of the blank line: with it at 50 and the closing boundary at 80,
    // the 26 characters from 54 on are returned.
    return answer.substr(body + 4, end - body - 4);
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Each test gets a fresh root, slave and daemon. A test calls lock() first, because locked() and
// synchronize() put lockId into the path, then stages bodies with locked() and imports them with
// synchronize(). The effects are read from the files under the root and from the slave's request
// log.
class DaemonEditorImport : public ::testing::Test {
protected:
    void SetUp() override {
        // The slave goes first because its port is known only once it has printed it, and the
        // application file written below must name that port.
        slave.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--read-functions",
                                     "3", "--log", d.at("requests.log")}));
        const std::string line = slave->readLine(60000);
        // rfind at position 0 tests only the start of the line. "PORT 5020" passes, and the text
        // from index 5 gives 5020. If this fails, pid is still -1 and TearDown() has no daemon to
        // stop.
        ASSERT_EQ(0u, line.rfind("PORT ", 0)) << slave->errorOutput();
        slavePort = std::stoi(line.substr(5));
        // Both files must be in place before the daemon starts: this one carries the port that the
        // tests' URLs use, the next one the line and device to poll.
        d.root().write("mnt/f1/engine.xml", importEngineFile(d.port()));
        d.root().write(
            "mnt/f1/Cfg/default.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
            "Telvaro</program><version>4.29.0</version></information><commSystem>" +
                lineDevice(slavePort, meterDevice()) +
                "</commSystem><deviceGroups/><viewSetups/><unitSetups/>" + preferences() + "</main>");
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        // Probed once, then polled.
        ASSERT_TRUE(waitUntil([&] { return countOf(requests(), "fc 3 addr 10") >= 2; }, 60000)) << requests();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        }
    }
    // The application's preferences section at the start.
    virtual std::string preferences() const { return "<preferences/>"; }
    // Read from disk at each call, so the lambdas given to waitUntil() see what the slave has
    // logged since.
    std::string requests() const { return d.root().read("requests.log"); }
    // Waits for n more polls of the device than were logged so far.
    bool morePolls(size_t n) const {
        // Taken before the wait so that old polls don't count: with 5 logged and n = 2, the wait
        // ends at 7.
        const size_t seen = countOf(requests(), "fc 3 addr 10");
        return waitUntil([&] { return countOf(requests(), "fc 3 addr 10") >= seen + n; }, 60000);
    }
    void lock() {
        const ImportAnswer a = importCall(d.port(), "PUT", "engine/lock.xml?editorVersion=4.29.0");
        ASSERT_EQ(200, a.status);
        // The id is the first path element of later requests, as locked() builds them.
        lockId = importMatch(a.body, "<id>([^<]*)</id>");
        ASSERT_EQ(36u, lockId.size()) << a.body;
    }
    ImportAnswer locked(const std::string& request, const std::string& body = "") {
        return importCall(d.port(), "PUT", lockId + "/" + request, body);
    }
    // The answer document of synchronize.xml; fails the test unless the
    // progress came first and the closing boundary ended the stream.
    std::string synchronize(const std::string& query = "") {
        // The status is 200 for a refused import too, since the outcome stands in the streamed
        // document. Callers have to look for applicationId or errors in the returned text.
        const ImportAnswer a = locked("engine/synchronize.xml" + query);
        EXPECT_EQ(200, a.status);
        EXPECT_NE(std::string::npos, a.body.find("<taskBlock>")) << a.body;
        const std::string part = importLastPart(a.body);
        EXPECT_NE(std::string::npos, part.find("<engineSynchronizeResponse>")) << a.body;
        // xmllint exits with 0 only if the part parses, so a document cut short fails here even
        // when its opening tag was found.
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, part).exitCode) << part;
        return part;
    }
    // Empty when the file has no such element. It is read anew each time, so a value kept from
    // before an import can be compared with the one after it.
    std::string stamp(const std::string& kind) const {
        return importMatch(d.root().read("mnt/f1/Cfg/default.xgid"), "<" + kind + ">([^<]*)</" + kind + ">");
    }
    // Sent without the lock id, so it shows what any other client would get: 200 when the daemon
    // serves, 503 while an import holds it.
    int getStatus() const { return importCall(d.port(), "GET", "engine/getCommSystem.xml").status; }

    // Declared before the slave and so destroyed after it: the slave's log lies under this root.
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    int slavePort = 0;
    pid_t pid = -1;
    std::string lockId;
};

// The same box with its login on.
class DaemonEditorImportWithLogin : public DaemonEditorImport {
protected:
    // SetUp() calls this after construction is complete, so the override is reached and the login
    // is on from the daemon's first start.
    std::string preferences() const override {
        return "<preferences><authentication>T</authentication><startScreen>S0</startScreen></preferences>";
    }
    // status.xml asked without a login.
    int statusWithoutLogin() const {
        // Without -u and with the body discarded, the output is the bare status code. Anything but
        // 401, a failed connection included, gives 0, so the result is only good for comparing
        // with 401.
        return runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "60",
                           "http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/status.xml"})
                           .output == "401"
                   ? 401
                   : 0;
    }
    // Stages the preferences body and imports it; waits for the restart the
    // import asks for to answer again.
    void importPreferences(const std::string& body) {
        // Locks at the start and unlocks at the end, so one test can call it several times in a
        // row.
        lock();
        const ImportAnswer staged = locked("system/setPreferences.xml", body);
        ASSERT_EQ(200, staged.status) << staged.body;
        const std::string answer = synchronize();
        ASSERT_EQ(36u, importMatch(answer, "<applicationId>([^<]*)</applicationId>").size()) << answer;
        ASSERT_TRUE(waitUntil([&] { return getStatus() == 200; }, 60000)) << d.stderrText();
        EXPECT_EQ(200, locked("engine/unlock.xml").status);
    }
    std::string application() const { return d.root().read("mnt/f1/Cfg/default.xcfg"); }
};

} // namespace

// A preferences body that names other settings only (the start screen)
// changes those and keeps the login: status.xml still asks for one. One that
// says the login is off turns it off, and the daemon says so.
TEST_F(DaemonEditorImportWithLogin, APreferencesImportKeepsTheLoginUnlessItsBodyTurnsItOff) {
    // Shows that the login is on before anything is imported; without this the later 401 would
    // prove nothing about keeping it.
    ASSERT_EQ(401, statusWithoutLogin());
    importPreferences(std::string("<preferences><id>") + kImportTreeGuid +
                      "</id><startScreen>S1</startScreen></preferences>");
    EXPECT_NE(std::string::npos, application().find("<startScreen>S1</startScreen>")) << application();
    EXPECT_NE(std::string::npos, application().find("<authentication>T</authentication>")) << application();
    EXPECT_EQ(401, statusWithoutLogin()) << application();
    EXPECT_EQ(std::string::npos, d.stderrText().find("turn the login off")) << d.stderrText();

    importPreferences(std::string("<preferences><id>") + kImportViewsGuid +
                      "</id><authentication>F</authentication></preferences>");
    // The second body names no start screen, so S1 from the first import must still be there.
    EXPECT_NE(std::string::npos, application().find("<startScreen>S1</startScreen>")) << application();
    EXPECT_TRUE(waitUntil([&] { return statusWithoutLogin() != 401; }, 60000)) << application();
    EXPECT_NE(
        std::string::npos,
        d.stderrText().find("SYNCHRONIZE, the imported preferences turn the login off (authentication 'F')"))
        << d.stderrText();
}

TEST_F(DaemonEditorImport, ViewsOnlyExportReloadsTheDocumentWithoutRestartingTheLine) {
    lock();
    // Only the views are staged. Device and line stay as they are, so nothing in the body itself
    // calls for a new line.
    const ImportAnswer staged =
        locked("devices/setViews.xml", std::string("<deviceViews><id>") + kImportViewsGuid +
                                           "</id><viewSetups><viewSetup><driverId>D1</driverId></viewSetup>"
                                           "</viewSetups></deviceViews>");
    ASSERT_EQ(200, staged.status) << staged.body;

    // "t" is not "T": the line keeps running.
    const std::string answer = synchronize("?setupBaudRate=t");
    const std::string application = importMatch(answer, "<applicationId>([^<]*)</applicationId>");
    EXPECT_EQ(36u, application.size()) << answer;
    // The id in the answer must be the one written to default.xgid, while the views' stamp is the
    // id sent in the body.
    EXPECT_EQ(application, stamp("application"));
    EXPECT_EQ(kImportViewsGuid, stamp("devicesViews"));
    EXPECT_EQ("D1\n",
              runProgram({"/usr/bin/xmllint", "--xpath", "string(/main/viewSetups/viewSetup/driverId)",
                          d.at("mnt/f1/Cfg/default.xcfg")})
                  .output);
    EXPECT_EQ(200, getStatus());
    // Waiting for two more polls first gives the line time to show a restart. The probe count of 1
    // after that means the device created at the start is still the one being polled.
    ASSERT_TRUE(morePolls(2)) << requests();
    EXPECT_EQ(1u, countOf(requests(), kImportProbe)) << requests();

    // With "setupBaudRate=T" the lines are set up again: the device is
    // created anew and probed again.
    const std::string restarted = synchronize("?setupBaudRate=T");
    EXPECT_NE(std::string::npos, restarted.find("<isValid>T</isValid>")) << restarted;
    EXPECT_TRUE(waitUntil([&] { return countOf(requests(), kImportProbe) >= 2; }, 60000)) << requests();
    // An import gets a new application id even when no further body was staged in between.
    EXPECT_NE(application, importMatch(restarted, "<applicationId>([^<]*)</applicationId>"));

    // unlock.xml gives the lock back and throws the staged files away.
    const ImportAnswer unlocked = locked("engine/unlock.xml");
    EXPECT_EQ(200, unlocked.status);
    EXPECT_EQ("", unlocked.body);
    EXPECT_FALSE(d.root().exists("mnt/f1/Temp/Cfg/deviceViews.xsyn"));
    // The id in the path no longer holds the lock, so the same request that worked above is turned
    // down.
    EXPECT_NE(200, locked("engine/synchronize.xml").status);
}

TEST_F(DaemonEditorImport, ExportWithoutTheEmbeddedDeviceIsRefusedAndChangesNothing) {
    d.root().write("mnt/f1/Data/2020/01/Meter 01-2020.std", "history");
    // Kept whole, because a refused import must leave the application file with the same text.
    const std::string before = d.root().read("mnt/f1/Cfg/default.xcfg");
    lock();
    // The tree has the line without its meter and, unlike the one in the next test, no
    // GOJOSEMBEDDED device. The import must refuse it before acting on the meter's removal.
    const ImportAnswer staged =
        locked("commsystem/set.xml", std::string("<commSystem><idcommSystem>") + kImportTreeGuid +
                                         "</idcommSystem><idDevices>" + kImportTreeGuid +
                                         "</idDevices><commSystem>" + lineDevice(slavePort, "") +
                                         "</commSystem></commSystem>");
    ASSERT_EQ(200, staged.status) << staged.body;
    const std::string devicesStamp = stamp("devices");

    const std::string answer = synchronize();
    EXPECT_EQ("2", runProgram(
                       {"/usr/bin/xmllint", "--xpath", "count(/engineSynchronizeResponse/errors/error)", "-"},
                       answer)
                       .output.substr(0, 1))
        << answer;
    EXPECT_EQ(std::string::npos, answer.find("applicationId"));
    EXPECT_SAME_TEXT(before, d.root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_EQ(devicesStamp, stamp("devices"));
    // The month file keeps its name: the meter is missing from the refused tree, yet its history
    // must not be moved aside.
    EXPECT_EQ("history", d.root().read("mnt/f1/Data/2020/01/Meter 01-2020.std"));
    EXPECT_EQ(200, getStatus());
}

TEST_F(DaemonEditorImport, RemovedDeviceMonthsAreMovedAsideAndTheTreeIsTakenOver) {
    d.root().write("mnt/f1/Data/2020/01/Meter 01-2020.std", "history");
    d.root().write("mnt/f1/Data/2020/01/Meter 01-2020.istd", "index");
    lock();
    // With the E1 device present the tree is accepted, and the meter missing below the line now
    // counts as removed.
    const ImportAnswer staged =
        locked("commsystem/set.xml",
               std::string("<commSystem><idcommSystem>") + kImportTreeGuid + "</idcommSystem><idDevices>" +
                   kImportTreeGuid +
                   "</idDevices><information><program>Telvaro</program><version>4.29.0</version>"
                   "</information><commSystem><device><id>E1</id><driver>GOJOSEMBEDDED</driver>"
                   "<name>Host</name></device>" +
                   lineDevice(slavePort, "") + "</commSystem></commSystem>");
    ASSERT_EQ(200, staged.status) << staged.body;
    const std::string answer = synchronize();
    EXPECT_EQ(36u, importMatch(answer, "<applicationId>([^<]*)</applicationId>").size()) << answer;
    // The data file is kept under a prefixed name with its content, while the index file is gone
    // under both the old and the prefixed name.
    EXPECT_EQ("history", d.root().read("mnt/f1/Data/2020/01/__del00__Meter 01-2020.std"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Data/2020/01/Meter 01-2020.istd"));
    EXPECT_FALSE(d.root().exists("mnt/f1/Data/2020/01/__del00__Meter 01-2020.istd"));
    // The body gave the same id as idcommSystem and as idDevices, so both stamps must show it.
    EXPECT_EQ(kImportTreeGuid, stamp("commsystem"));
    EXPECT_EQ(kImportTreeGuid, stamp("devices"));
    EXPECT_EQ("0", runProgram({"/usr/bin/xmllint", "--xpath", "count(//childDevice)",
                               d.at("mnt/f1/Cfg/default.xcfg")})
                       .output.substr(0, 1));
    EXPECT_EQ(200, getStatus());
}

// While the import runs every other request gets 503 and a reload asked
// for with SIGUSR1 waits for it. The import is held inside its copy of a
// staged report, which the test feeds through a named pipe.
TEST_F(DaemonEditorImport, OtherRequestsGet503AndAReloadWaitsWhileTheImportRuns) {
    lock();
    // Nothing is staged through the daemon in this test, so the directory for the staged report is
    // made by hand.
    d.root().makeDirs("mnt/f1/Temp/Cfg");
    ::chmod(d.at("mnt/f1/Temp/Cfg").c_str(), 0700);
    const std::string pipe = d.at("mnt/f1/Temp/Cfg/R1.Held.xrpt");
    // Opening a named pipe for reading blocks until a writer opens it. The import therefore stops
    // at this report for as long as the test needs.
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    std::vector<std::string> argv = importCurl(d.port(), "PUT", lockId + "/engine/synchronize.xml");
    // This curl runs beside the test with no body fed to it, so the body is given as an empty
    // string; with "@-" curl would read standard input for it.
    for (std::string& a : argv)
        if (a == "@-")
            a = "";
    PeerProcess stream(argv);
    std::string seen;
    // Stops at the first complete progress block, which proves the import has begun. Reading on to
    // the end here would wait for an import that is itself waiting for the pipe.
    for (std::string line = stream.readLine(60000); !line.empty(); line = stream.readLine(60000)) {
        seen += line + "\n";
        if (line.find("</taskBlock>") != std::string::npos)
            break;
    }
    ASSERT_NE(std::string::npos, seen.find("</taskBlock>")) << seen << stream.errorOutput();

    EXPECT_EQ(503, getStatus());
    // Holding the lock makes no difference: its own unlock request is held off too.
    EXPECT_EQ(503, importCall(d.port(), "PUT", lockId + "/engine/unlock.xml").status);
    // The reload would write the application's skeleton again.
    ASSERT_EQ(0, ::unlink(d.at("mnt/f1/Cfg/default.xcfg").c_str()));
    // With the file removed, its return is the sign that the reload ran. It must stay away for the
    // whole wait while the import is held.
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    EXPECT_FALSE(d.waitForFile("mnt/f1/Cfg/default.xcfg", 2500)) << "the reload ran during the import";

    // Opening for writing waits for the reader in turn, so the import has reached the report once
    // this returns.
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // "<report/>" is 9 bytes long. Closing the pipe afterwards gives the reader its end of file,
    // and the copy can finish.
    ASSERT_EQ(9, ::write(writer, "<report/>", 9));
    ::close(writer);
    for (std::string line = stream.readLine(60000); !line.empty(); line = stream.readLine(60000))
        seen += line + "\n";
    EXPECT_NE(std::string::npos, seen.find("<applicationId>")) << seen;
    EXPECT_EQ("<report/>", d.root().read("mnt/f1/Cfg/R1.Held.xrpt"));
    EXPECT_TRUE(d.waitForFile("mnt/f1/Cfg/default.xcfg", 30000)) << "the reload ran after the import";
    EXPECT_TRUE(waitUntil([&] { return getStatus() == 200; }, 30000));
}

// The import fails after staging was accepted, so the error arrives inside a complete answer with
// status 200.
TEST_F(DaemonEditorImport, ZonesWithoutTheirStampEndInAnErrorAnswerAndReleaseTheEngine) {
    lock();
    const ImportAnswer staged = locked("devices/setZones.xml", std::string("<zones><id>") + kImportTreeGuid +
                                                                   "</id><zone><id>Z</id></zone></zones>");
    ASSERT_EQ(200, staged.status) << staged.body;
    const std::string answer = synchronize();
    EXPECT_NE(std::string::npos, answer.find("<errors>")) << answer;
    EXPECT_EQ(std::string::npos, answer.find("applicationId")) << answer;
    // A 200 here and not 503 shows that the busy flag was released on the error path as well.
    EXPECT_EQ(200, getStatus());
}
