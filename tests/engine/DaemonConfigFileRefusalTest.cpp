// The requests of the running daemon that read one of the configuration
// files ("engine.xml", "default.xcfg", "security.xcfg", "users.xcfg") and end
// in a save, asked with curl --digest while that file cannot be parsed: each
// is refused with 500 and the one line "Cannot use the configuration file
// /<file>: not a well-formed XML document; nothing was changed", and the
// file is left byte for byte. An absent file is still created as before.

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/BrokenConfigFiles.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

const char* const kViewsGuid = "5A5A5A5A-1111-2222-3333-444444444444";
const char* const kUsersGuid = "5B5B5B5B-1111-2222-3333-444444444444";
const char* const kSecurityGuid = "5C5C5C5C-1111-2222-3333-444444444444";
const char* const kPreferencesGuid = "5D5D5D5D-1111-2222-3333-444444444444";

// The request as the engine's HTTP user, with its body (none for GET).
HttpAnswer askDaemon(const DaemonFixture& d, const std::string& method, const std::string& request,
                     const std::string& body) {
    std::vector<std::string> options = {"-g",   "--max-time", "120", "-X",
                                        method, "--digest",   "-u",  "admin:secret"};
    if (method != "GET")
        options.insert(options.end(), {"--data-binary", body, "-H", "Content-Type: text/xml"});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request,
                      150000);
}

std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

} // namespace

TEST(DaemonConfigFileRefusal, EveryRequestThatSavesRefusesAFileThatCannotBeParsedAndLeavesIt) {
    DaemonFixture d;
    // The editing area belongs to the engine's HTTP user ("secret" in
    // base64); users and rights are there, access control is off.
    writeSecurityFiles(d.root(), "F");
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
                   "Telvaro</program><version>4.29.0</version></information><commSystem/><deviceGroups/>"
                   "<viewSetups/><unitSetups/><preferences><smtp><server>mail.example</server></smtp>"
                   "</preferences></main>");
    d.root().write("etc/system.conf", "S_HOSTNAME=\"box1\"\n");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const HttpAnswer lock = askDaemon(d, "PUT", "engine/lock.xml?editorVersion=4.29.0", "");
    ASSERT_EQ(200, lock.status) << lock.body;
    const std::string lockId = firstMatch(lock.body, "<id>([^<]*)</id>");
    ASSERT_EQ(36u, lockId.size()) << lock.body;
    const std::string locked = lockId + "/";

    const char* const engineFile = "mnt/f1/engine.xml";
    const char* const application = "mnt/f1/Cfg/default.xcfg";
    const char* const security = "mnt/f1/Cfg/security.xcfg";
    const char* const users = "mnt/f1/Cfg/users.xcfg";
    const std::string listener = "<listener><ip>127.0.0.1</ip><port>9</port></listener>";
    const struct {
        const char* file;
        std::string method;
        std::string request;
        std::string body;
        // Sent while the file is still whole: what the request goes on from.
        std::string stagedRequest;
        std::string stagedBody;
    } cases[] = {
        // The set-up used to replace an unparsable engine file by one that
        // holds only its settings; a reload over any such file is refused.
        {engineFile, "POST", "system/setup.json",
         "setup=%7B%22locale%22%3A%7B%22currency%22%3A%22USD%22%7D%7D", "", ""},
        {application, "POST", "system/setup.json",
         "setup=%7B%22locale%22%3A%7B%22currency%22%3A%22USD%22%7D%7D", "", ""},
        {engineFile, "GET", "system/configureHttpServer.xml?port=&user=admin&password=c2VjcmV0", "", "", ""},
        // Rereading the application used to leave an empty one in memory,
        // saved over the file by the next change.
        {application, "PUT", "events/restart.xml?smtpChanged=T", "", "", ""},
        {application, "PUT", "auth/authorizationServer.xml",
         "<authorizationServer><ip>127.0.0.1</ip><port>9</port></authorizationServer>", "", ""},
        {application, "PUT", "devicesEvents/setListener.xml", listener, "", ""},
        {application, "PUT", "devicesEvents/removeListener.xml", "<listener><all>T</all></listener>", "", ""},
        // Staging takes the stored secrets from the files.
        {users, "PUT", locked + "system/setUsersDataBase.xml",
         std::string("<main><id>") + kUsersGuid + "</id><users/></main>", "", ""},
        {security, "PUT", locked + "system/setAuthoritation.xml",
         std::string("<main><id>") + kSecurityGuid + "</id><security/></main>", "", ""},
        {application, "PUT", locked + "system/setPreferences.xml",
         std::string("<preferences><id>") + kPreferencesGuid + "</id></preferences>", "", ""},
        // The import merges what was staged into the files.
        {application, "PUT", locked + "engine/synchronize.xml", "", locked + "devices/setViews.xml",
         std::string("<deviceViews><id>") + kViewsGuid + "</id><viewSetups/></deviceViews>"},
        {users, "PUT", locked + "engine/synchronize.xml", "", locked + "system/setUsersDataBase.xml",
         std::string("<main><id>") + kUsersGuid + "</id><users/></main>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request + " over a broken " + c.file);
        if (!c.stagedRequest.empty()) {
            const HttpAnswer staged = askDaemon(d, "PUT", c.stagedRequest, c.stagedBody);
            ASSERT_EQ(200, staged.status) << staged.body;
            ASSERT_NE(std::string::npos, staged.body.find("<isValid>T</isValid>")) << staged.body;
        }
        const std::string whole = d.root().read(c.file);
        const std::string broken = breakFile(d, c.file, false);

        const HttpAnswer a = askDaemon(d, c.method, c.request, c.body);
        EXPECT_EQ(500, a.status) << a.body;
        // The XML reader's words say where the file breaks and why.
        const std::string head = std::string("Cannot use the configuration file /") + c.file +
                                 ": not a well-formed XML document at line ";
        EXPECT_EQ(0u, a.body.rfind(head, 0)) << a.body;
        const std::string tail = "; nothing was changed\n";
        EXPECT_EQ(a.body.size() - tail.size(), a.body.find(tail)) << a.body;
        expectStillBroken(d, c.file, false, broken);
        d.root().write(c.file, whole);
    }
    // A set-up that was accepted would have written the host settings by
    // now: none came.
    EXPECT_EQ("S_HOSTNAME=\"box1\"\n", d.root().read("etc/system.conf"));

    // An absent application is still created by a change, from the one the
    // engine holds (not emptied by any refused request).
    ASSERT_EQ(0, ::unlink(d.at(application).c_str()));
    const HttpAnswer created = askDaemon(d, "PUT", "devicesEvents/setListener.xml", listener);
    EXPECT_EQ(204, created.status) << created.body;
    const std::string saved = d.root().read(application);
    EXPECT_NE(std::string::npos, saved.find("<server>mail.example</server>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<ip>127.0.0.1</ip>")) << saved;

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// Comments and processing instructions after the root of the engine file,
// the application and the users' and rights' files are XML: the daemon
// starts with them (they used to end the start as "not a well-formed XML
// document"), a reload takes them, and the saves of the start (the engine
// file's new id and name) and of a change (the application's listener)
// write them back behind the root.
TEST(DaemonConfigFileRefusal, CommentsAndInstructionsAfterARootAreTakenAndKeptBySaves) {
    const char* const engineFile = "mnt/f1/engine.xml";
    const char* const application = "mnt/f1/Cfg/default.xcfg";
    const char* const users = "mnt/f1/Cfg/users.xcfg";
    const char* const files[] = {engineFile, application, users, "mnt/f1/Cfg/security.xcfg"};
    const auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const std::string tail : {"\n<!-- password changed 2027-01-01 -->\n", "\n<?audit by=\"tech\"?>\n"}) {
        SCOPED_TRACE(tail);
        DaemonFixture d;
        writeSecurityFiles(d.root(), "F");
        daemonWriteEngineWithUser(d);
        std::string engine = d.root().read(engineFile);
        engine.insert(engine.find("</port>") + 7, "<address>127.0.0.1</address>");
        d.root().write(engineFile, engine);
        for (const char* file : files)
            d.root().write(file, d.root().read(file) + tail);
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

        // The start gave the engine file its id and name.
        const std::string saved = d.root().read(engineFile);
        EXPECT_TRUE(std::regex_search(saved, std::regex("<id>[0-9A-F-]{36}</id>"))) << saved;
        EXPECT_TRUE(endsWith(saved, tail)) << saved;
        const HttpAnswer changed = askDaemon(d, "PUT", "devicesEvents/setListener.xml",
                                             "<listener><ip>127.0.0.1</ip><port>9</port></listener>");
        EXPECT_EQ(204, changed.status) << changed.body;
        const std::string changedApplication = d.root().read(application);
        EXPECT_NE(std::string::npos, changedApplication.find("<ip>127.0.0.1</ip>")) << changedApplication;
        EXPECT_TRUE(endsWith(changedApplication, tail)) << changedApplication;

        // A second note, and the reload takes every file.
        d.root().write(users, d.root().read(users) + tail);
        ASSERT_EQ(0, ::kill(pid, SIGUSR1));
        EXPECT_TRUE(waitUntil(
            [&] { return d.stderrText().find("\nConfiguration reloaded: ") != std::string::npos; }, 60000))
            << d.stderrText();
        EXPECT_EQ(std::string::npos, d.stderrText().find("Reload refused")) << d.stderrText();
        EXPECT_EQ(std::string::npos, d.stderrText().find("well-formed")) << d.stderrText();
        for (const char* file : files)
            EXPECT_TRUE(endsWith(d.root().read(file), tail)) << file << ": " << d.root().read(file);
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}
