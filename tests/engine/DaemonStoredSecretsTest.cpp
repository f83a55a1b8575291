// Stored passwords and access codes in the running daemon: without an
// editing user the editing area answers this host (curl from 127.0.0.1,
// no credentials), and what it serves gives every stored secret only as
// set; the editor's write-back of that placeholder keeps the stored one.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

namespace {

const char* const kSecretsMask = "********";
// Every secret the configuration below holds.
const std::vector<std::string> kStoredSecrets = {"<password>pw</password>",
                                                 "<password>pw2</password>",
                                                 "<password>pw3</password>",
                                                 "devsecret",
                                                 "mailsecret",
                                                 "4321"};

// The users of writeSecurityFiles, a gateway with its access code, and the
// mail and modem settings with theirs.
void writeSecretsConfiguration(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><user>gw</user><password>devsecret</password>"
                       "<childDevices/></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication><smtp><server>127.0.0.1</server>"
                       "<user>mail</user><password>mailsecret</password></smtp><modem><port>1</port>"
                       "<pin>4321</pin></modem></preferences></main>");
}

HttpAnswer secretsCall(const DaemonFixture& d, const std::string& request, const std::string& method = "GET",
                       const std::string& body = std::string()) {
    std::vector<std::string> options = {"--compressed", "--max-time", "60", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"--data-binary", body, "-H", "Content-Type: text/xml"});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request,
                      90000);
}

std::string secretsMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

} // namespace

TEST(DaemonStoredSecrets, NoAnswerCarriesAStoredSecretAndTheWriteBackKeepsThem) {
    DaemonFixture d;
    writeSecretsConfiguration(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const std::vector<std::string> requests = {
        "files/cfg/users.xcfg",        "files/cfg/security.xcfg",   "files/cfg/default.xcfg",
        "system/getUsersDataBase.xml", "system/getPreferences.xml", "commsystem/get.xml",
        "system/getAuthoritation.xml",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        const HttpAnswer a = secretsCall(d, request);
        EXPECT_EQ(200, a.status);
        EXPECT_FALSE(a.body.empty());
        for (const std::string& secret : kStoredSecrets)
            EXPECT_EQ(std::string::npos, a.body.find(secret)) << secret << " in " << a.body.substr(0, 3000);
    }
    // A secret that is set shows as set; the rest of the file is as stored.
    const HttpAnswer users = secretsCall(d, "files/cfg/users.xcfg");
    EXPECT_EQ(3u, static_cast<size_t>(std::count(users.body.begin(), users.body.end(), '*')) / 8);
    EXPECT_NE(std::string::npos,
              users.body.find("<name>ana</name><password>" + std::string(kSecretsMask) + "</password>"));
    const HttpAnswer preferences = secretsCall(d, "system/getPreferences.xml");
    EXPECT_NE(std::string::npos, preferences.body.find(kSecretsMask)) << preferences.body;

    // The editor sends the users back as it got them (under a new stamp, so
    // they are staged): the staged file keeps the stored passwords.
    const HttpAnswer lock = secretsCall(d, "engine/lock.xml?editorVersion=4.29.0", "PUT");
    ASSERT_EQ(200, lock.status) << lock.body;
    const std::string lockId = secretsMatch(lock.body, "<id>([^<]*)</id>");
    ASSERT_EQ(36u, lockId.size()) << lock.body;
    std::string back = secretsCall(d, "system/getUsersDataBase.xml").body;
    const std::string stamp = secretsMatch(back, "<id>([^<]*)</id>");
    ASSERT_FALSE(stamp.empty()) << back;
    back.replace(back.find(stamp), stamp.size(), "0B0B0B0B-1111-2222-3333-444444444444");
    const HttpAnswer staged = secretsCall(d, lockId + "/system/setUsersDataBase.xml", "PUT", back);
    EXPECT_EQ(200, staged.status) << staged.body;
    const std::string written = d.root().read("mnt/f1/Temp/Cfg/users.xcfg");
    EXPECT_NE(std::string::npos, written.find("<password>pw</password>")) << written;
    EXPECT_NE(std::string::npos, written.find("<password>pw2</password>")) << written;
    EXPECT_NE(std::string::npos, written.find("<password>pw3</password>")) << written;
    EXPECT_EQ(std::string::npos, written.find(kSecretsMask)) << written;
    EXPECT_EQ(0, d.stop(pid));
}
