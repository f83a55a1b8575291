// Secrets in device commands, asked with curl of the daemon with test
// builders, whose meter type "DAZIDIVERURU" answers every command with the
// request document as the driver got it, and records the link values it got
// in a file the test names. The meter and its line are stored with secrets
// of their own; a client that read them from a masked answer sends the
// placeholder back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"

namespace {

const char* const kPlaceholder = "********";
const std::vector<std::string> kStoredSecrets = {"linesecret", "metersecret", "ftpsecret"};

void writeSecretsApplication(const DaemonFixture& d, int linePort) {
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_UDP</driver><name>Line</name><address>127.0.0.1</address>"
        "<socket>" +
            std::to_string(linePort) +
            "</socket><user>gw</user><password>linesecret</password><childDevices><childDevice>"
            "<id>M1</id><driver>DAZIDIVERURU</driver><name>Meter</name><stNum>1</stNum>"
            "<password>metersecret</password><ftpPassword>ftpsecret</ftpPassword><access>4711</access>"
            "</childDevice>"
            "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
            "<preferences/></main>");
}

struct SecretsAnswer {
    int status = 0;
    std::string body;
};

SecretsAnswer secretsCommand(const DaemonFixture& d, const std::string& method, const std::string& query,
                             const std::string& body) {
    std::vector<std::string> argv = {"/usr/bin/curl",  "-s", "--max-time", "60", "-o", "-", "-w",
                                     "\n%{http_code}", "-X", method};
    if (!body.empty())
        argv.insert(argv.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" +
                   (method == "GET" ? "getCommand" : "putCommand") + ".xml?" + query);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    SecretsAnswer a;
    const size_t cut = r.output.rfind('\n');
    if (cut != std::string::npos) {
        a.status = std::atoi(r.output.c_str() + cut + 1);
        a.body = r.output.substr(0, cut);
    }
    return a;
}

} // namespace

// Whatever a command's answer holds of the request (the query and the body
// the driver was given), the stored secrets put back for the placeholder
// show only as set; a placeholder the configuration holds nothing for (a
// secret the device itself keeps) reaches the driver empty, which a set-up
// write takes as "keep", and never as the placeholder.
TEST(DaemonCommandSecrets, StoredSecretsPutBackForThePlaceholderNeverShow) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    const int linePort = DaemonFixture::freePort();
    writeSecretsApplication(d, linePort);
    const pid_t pid = d.startServing({"TELVARO_TEST_LINK_RECORD=" + d.at("link-record.txt")});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The stored meter on its stored line; the same meter described at
    // another address is a new device, which gets no stored secret.
    const std::string meter = "id=M1&driver=DAZIDIVERURU&stnum=1&parentDriver=COM_UDP&parentAddress=127.0.0.1"
                              "&parentSocket=" +
                              std::to_string(linePort);
    const std::string elsewhere = "id=M1&driver=DAZIDIVERURU&stnum=1&parentDriver=COM_UDP"
                                  "&parentAddress=127.0.0.2&parentSocket=" +
                                  std::to_string(linePort);
    const std::string placeholders =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><password>********</password><deviceParams>"
        "<user>gw</user><password>********</password></deviceParams><parentParams><password>********"
        "</password></parentParams><information><password>********</password><hasPassword>T</hasPassword>"
        "</information></main>";
    const struct {
        const char* method;
        std::string query;
        std::string body;
        // The placeholders the answer holds (one of them always the access
        // code of the link values the meter answers), and the length of the
        // password the meter was given ("metersecret" 11, the client's own
        // "mine" 4, none 0).
        size_t shown;
        int given;
    } cases[] = {
        {"GET", "command=READ_CFG&" + meter + "&ftpPassword=********", "", 2, 0},
        {"GET", "command=READ_CFG&" + meter, placeholders, 4, 11},
        {"PUT", "command=WRITE_CFG&" + meter + "&ftpPassword=********", placeholders, 4, 11},
        {"GET", "command=READ_CFG&" + elsewhere, placeholders, 1, 0},
        // A client's own secret is not echoed either.
        {"PUT", "command=WRITE_CFG&" + meter,
         "<main><deviceParams><password>mine</password></deviceParams></main>", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.query + " " + c.body);
        const SecretsAnswer a = secretsCommand(d, c.method, c.query, c.body);
        EXPECT_EQ(200, a.status);
        EXPECT_NE(std::string::npos, a.body.find("<linkParameters>")) << a.body;
        EXPECT_NE(std::string::npos,
                  a.body.find("<devicePasswordLength>" + std::to_string(c.given) + "</devicePasswordLength>"))
            << a.body;
        for (const std::string& secret : kStoredSecrets)
            EXPECT_EQ(std::string::npos, a.body.find(secret)) << secret << "\n" << a.body;
        EXPECT_EQ(std::string::npos, a.body.find("mine")) << a.body;
        size_t shown = 0;
        for (size_t at = a.body.find(kPlaceholder); at != std::string::npos;
             at = a.body.find(kPlaceholder, at + 8))
            ++shown;
        EXPECT_EQ(c.shown, shown) << a.body;
    }

    // The communication tree gives the meter's access code only as set; a
    // command that sends that placeholder as its link value gives the
    // stored meter its code (as the test meter records what it got), and a
    // meter described anew none. The answer, which holds the link values
    // the meter answered, gives every access code only as set: the stored
    // one and the client's own.
    for (const char* request : {"commsystem/get.xml", "files/cfg/default.xcfg"}) {
        const ProgramResult tree =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request},
                       std::string(), 90000);
        EXPECT_NE(std::string::npos, tree.output.find("<access>********</access>")) << request << tree.output;
        for (const char* secret : {"linesecret", "metersecret", "ftpsecret", "4711"})
            EXPECT_EQ(std::string::npos, tree.output.find(secret)) << secret << "\n" << tree.output;
    }
    const struct {
        std::string query;
        std::string access;
    } links[] = {
        {"command=READ_CFG&" + meter + "&access=********", "<access>4711</access>"},
        {"command=READ_CFG&" + elsewhere + "&access=********", "<access>0</access>"},
        {"command=READ_CFG&" + meter + "&access=12", "<access>12</access>"},
    };
    for (const auto& link : links) {
        const std::string recordBefore = d.root().read("link-record.txt");
        const SecretsAnswer a = secretsCommand(d, "GET", link.query, "");
        EXPECT_EQ(200, a.status);
        const std::string recorded = d.root().read("link-record.txt").substr(recordBefore.size());
        EXPECT_NE(std::string::npos, recorded.find(link.access)) << link.query << "\n" << recorded;
        EXPECT_NE(std::string::npos, a.body.find("<linkParameters>")) << a.body;
        EXPECT_EQ(std::string::npos, a.body.find(link.access)) << link.query << "\n" << a.body;
        EXPECT_EQ(std::string::npos, a.body.find("<access>4711<")) << link.query << "\n" << a.body;
        size_t accessTexts = 0;
        for (size_t at = a.body.find("<access>"); at != std::string::npos;
             at = a.body.find("<access>", at + 8)) {
            ++accessTexts;
            EXPECT_EQ(0u, a.body.compare(at, 8 + 8 + 9, "<access>********</access>")) << a.body;
        }
        // The copy of the query and the meter's link values.
        EXPECT_EQ(2u, accessTexts) << a.body;
    }
    EXPECT_EQ(0, d.stop(pid));
}
