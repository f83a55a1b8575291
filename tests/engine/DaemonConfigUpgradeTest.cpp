// The daemon started on an application of version 3.1 backs it up, upgrades
// it before loading it, and its pre-4.0 users log in with curl.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The status of a GET of the devices list with the extra curl arguments.
int upgradedDevicesStatus(const DaemonFixture& d, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time",  "60", "-o",
                                     "/dev/null",     "-w", "%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/devices.xml");
    return std::atoi(runProgram(argv, std::string(), 90000).output.c_str());
}

} // namespace

TEST(DaemonConfigUpgrade, PreFourUsersLogInAfterTheUpgrade) {
    DaemonFixture d;
    const std::string application =
        std::string(kDecl) +
        "<main><information><program>Telvaro</program><version>3.1</version></information><commSystem/>"
        "<preferences><authentication>T</authentication></preferences></main>";
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    const std::string security =
        std::string(kDecl) +
        "<root><security><profiles><profile><name>Operators</name><resources><resource><id>X</id>"
        "<type>Device</type></resource></resources></profile></profiles><users>"
        "<user><id>1</id><name>Ana</name><password>pa1</password><profiles><profile><name>Operators</name>"
        "</profile></profiles></user>"
        "<user><id>2</id><name>Ana</name><password>pa2</password><profiles><profile><name>Operators</name>"
        "</profile></profiles></user>"
        "<user><id>3</id><name>Ana</name><password>pa3</password><profiles><profile><name>Operators</name>"
        "</profile></profiles></user>"
        "</users></security></root>";
    d.root().write("mnt/f1/Cfg/security.xcfg", security);

    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The original is in the backup, the application carries the current
    // version and the users have the files the loaders read.
    EXPECT_SAME_TEXT(application, d.root().read("mnt/f1/CfgBackup/default.xcfg"));
    EXPECT_SAME_TEXT(security, d.root().read("mnt/f1/CfgBackup/security.xcfg"));
    EXPECT_NE(std::string::npos, d.root().read("mnt/f1/Cfg/default.xcfg").find("<version>4.29.0</version>"));
    EXPECT_TRUE(d.root().exists("mnt/f1/Cfg/users.xcfg"));
    for (const char* file :
         {"mnt/f1/Cfg/default.xcfg", "mnt/f1/Cfg/users.xcfg", "mnt/f1/Cfg/security.xcfg"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", d.at(file)}).exitCode);
    }

    // The three users named Ana log in as Ana, Ana01 and Ana02.
    for (const char* login : {"Ana:pa1", "Ana01:pa2", "Ana02:pa3"}) {
        SCOPED_TRACE(login);
        EXPECT_EQ(200, upgradedDevicesStatus(d, {"--digest", "-u", login}));
    }
    for (const char* refused : {"Ana:pa2", "Ana01:pa1", "Ana03:pa3"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(401, upgradedDevicesStatus(d, {"--digest", "-u", refused}));
    }
    EXPECT_EQ(401, upgradedDevicesStatus(d, {}));
    EXPECT_EQ(0, d.stop(pid));
}
