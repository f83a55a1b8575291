#include "foundation/sys/HostSystemConf.h"

#include "foundation/sys/SystemConfRecord.h"
#include "foundation/sys/SystemConstRecord.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {

class HostConf : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(dir.path());
        ::setenv("TELVARO_ROOT", dir.path().c_str(), 1);
        dir.makeDirs("etc");
        dir.makeDirs("tmp");
    }
    void TearDown() override {
        ::unsetenv("TELVARO_ROOT");
        XCHostPath::resetRoot();
    }

    // A helper that writes the lease file and counts its runs.
    void installDhcpHelper(const std::string& address, const std::string& mask, int status = 0) {
        dir.write(std::string(kDhcpHelperPath).substr(1),
                  "#!/bin/sh\n"
                  "echo run >> \"$TELVARO_ROOT/tmp/helper-runs\"\n"
                  "printf '%s\\n%s\\n' '" +
                      address + "' '" + mask +
                      "' > \"$TELVARO_ROOT/tmp/dhcp_eth0.conf\"\n"
                      "exit " +
                      std::to_string(status) + "\n",
                  0755);
    }

    ScratchFolder dir;
};

SystemConfRecord sampleRecord() {
    SystemConfRecord r;
    r.dhcpEnabled = "FALSE";
    r.ip = "192.168.1.10";
    r.netmask = "255.255.255.0";
    r.gateway = "192.168.1.1";
    r.nameServer0 = "8.8.8.8";
    r.nameServer1 = "fd00::53";
    r.hostName = "telvaro-box.local";
    r.clientId = "01:aa:bb:cc:dd:ee:ff";
    r.ntpServer0 = "pool.ntp.org";
    r.ntpServer1 = "10.0.0.1";
    r.actModeHost = "remote.example.net";
    r.actModeId = "unit_42";
    r.paScheme = "https";
    r.publicAddress = "pam.example.net:8443";
    r.actModePort = 8080;
    r.extraHttpPort = 0;
    return r;
}

TEST(HostConfLines, QuotedAndNumericSettings) {
    struct Case {
        const char* line;
        const char* key;
        size_t limit;
        std::string text; // expected text field, starting from "old"
        int32_t number;   // expected number field, starting from 77
    } cases[] = {
        {"S_IP=\"192.168.1.10\"", "S_IP", 20, "192.168.1.10", 77},
        {"S_IP=\"192.168.1.10", "S_IP", 20, "old", 77}, // no closing quote
        {"S_IP = \"1.2.3.4\"", "S_IP", 20, "old", 77},  // "=" not right after the key
        {"S_IP=1.2.3.4", "S_IP", 20, "old", 77},        // no quotes
        {"export S_IP=x\"5.6.7.8\" # c", "S_IP", 20, "5.6.7.8", 77},
        {"# S_IP=\"9.9.9.9\"", "S_IP", 20, "9.9.9.9", 77}, // comments are not special
        {"S_IP=\"\"", "S_IP", 20, "", 77},
        {"S_HOSTNAME=\"abcdefghij\"", "S_HOSTNAME", 4, "abcd", 77},
        {"S_ACTMODE_PORT=\"8080x\"", "S_ACTMODE_PORT", 0, "old", 8080},
        {"S_ACTMODE_PORT=\"-1\"", "S_ACTMODE_PORT", 0, "old", 77},
        {"S_ACTMODE_PORT=\"\"", "S_ACTMODE_PORT", 0, "old", 77},
        {"S_ACTMODE_PORT=\"99999999999\"", "S_ACTMODE_PORT", 0, "old", 2147483647},
        {"S_X=\"1\" S_ACTMODE_PORT=\"12\"", "S_ACTMODE_PORT", 0, "old", 12},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        int32_t number = 77;
        if (c.limit)
            readQuotedSetting(text, c.limit, c.line, c.key);
        else
            readIntSetting(number, c.line, c.key);
        EXPECT_EQ(text, c.text) << c.line;
        EXPECT_EQ(number, c.number) << c.line;
    }
}

TEST_F(HostConf, DefaultsThenOverrides) {
    SystemConfRecord r;
    r.hostName = "stale";
    EXPECT_FALSE(loadSystemConf(r));
    EXPECT_TRUE(r.equals(SystemConfRecord()));

    dir.write("etc/system.default.conf",
              "S_HOSTNAME=\"factory\"\nS_IP=\"10.0.0.2\"\nS_NETMASK=\"255.0.0.0\"\nS_ACTMODE_PORT=\"7000\"\n"
              "S_NTPSERVER0=\"" +
                  std::string(100, 'n') + "\"\n");
    dir.write("etc/system.conf", "S_IP=\"10.0.0.3\"\nS_ACTMODE_PORT=\"7001\"\n# only two overrides\n");
    EXPECT_TRUE(loadSystemConf(r));
    EXPECT_EQ(r.hostName, "factory");
    EXPECT_EQ(r.ip, "10.0.0.3");
    EXPECT_EQ(r.netmask, "255.0.0.0");
    EXPECT_EQ(r.actModePort, 7001);
    EXPECT_EQ(r.ntpServer0, std::string(40, 'n'));

    EXPECT_TRUE(loadDefaultSystemConf(r));
    EXPECT_EQ(r.ip, "10.0.0.2");
    EXPECT_EQ(r.actModePort, 7000);

    // A line past the reader's limit loses its end, and the setting there.
    dir.write("etc/system.conf", std::string(1520, '#') + " S_GATEWAY=\"1.1.1.1\"\nS_CLIENTID=\"c\"\n");
    EXPECT_TRUE(loadSystemConf(r));
    EXPECT_EQ(r.gateway, "");
    EXPECT_EQ(r.clientId, "c");
}

TEST_F(HostConf, DhcpTakesTheLease) {
    dir.write("etc/system.conf", "S_DHCP_ENABLED=\"TRUE\"\nS_IP=\"10.0.0.3\"\nS_NETMASK=\"255.0.0.0\"\n");
    installDhcpHelper("172.16.5.9", "255.255.0.0");
    SystemConfRecord r;

    // No lease yet: address and mask are empty, and a plain read runs nothing.
    EXPECT_TRUE(loadSystemConf(r));
    EXPECT_EQ(r.ip, "");
    EXPECT_EQ(r.netmask, "");
    EXPECT_FALSE(dir.exists("tmp/helper-runs"));

    // A refresh runs the helper once and takes what it wrote.
    EXPECT_TRUE(loadSystemConf(r, true));
    EXPECT_EQ(r.ip, "172.16.5.9");
    EXPECT_EQ(r.netmask, "255.255.0.0");
    EXPECT_EQ(dir.read("tmp/helper-runs"), "run\n");

    // Later plain reads take the lease file as it is.
    installDhcpHelper("172.16.5.10", "255.255.0.0");
    EXPECT_TRUE(loadSystemConf(r));
    EXPECT_EQ(r.ip, "172.16.5.9");
    EXPECT_EQ(dir.read("tmp/helper-runs"), "run\n");

    // DHCP on in the defaults alone, without "/etc/system.conf".
    ::unlink(dir.at("etc/system.conf").c_str());
    dir.write("etc/system.default.conf", "S_DHCP_ENABLED=\"TRUE\"\n");
    EXPECT_FALSE(loadSystemConf(r, true));
    EXPECT_EQ(r.ip, "172.16.5.10");
    EXPECT_EQ(dir.read("tmp/helper-runs"), "run\nrun\n");

    // The lease lies at a fixed name in the shared "/tmp": a link planted
    // there is not followed, and a file of another user is not read (only
    // root can make one here).
    dir.write("elsewhere", "10.66.66.66\n255.0.0.0\n");
    ::unlink(dir.at("tmp/dhcp_eth0.conf").c_str());
    ASSERT_EQ(0, ::symlink(dir.at("elsewhere").c_str(), dir.at("tmp/dhcp_eth0.conf").c_str()));
    EXPECT_FALSE(loadSystemConf(r));
    EXPECT_EQ(r.ip, "");
    ::unlink(dir.at("tmp/dhcp_eth0.conf").c_str());
    if (::geteuid() == 0) {
        dir.write("tmp/dhcp_eth0.conf", "10.66.66.66\n255.0.0.0\n", 0666);
        ASSERT_EQ(0, ::chown(dir.at("tmp/dhcp_eth0.conf").c_str(), 65534, 65534));
        EXPECT_FALSE(loadSystemConf(r));
        EXPECT_EQ(r.ip, "");
        ::unlink(dir.at("tmp/dhcp_eth0.conf").c_str());
    }
    EXPECT_FALSE(loadSystemConf(r, true));
    EXPECT_EQ(r.ip, "172.16.5.10") << "the helper's own lease is read";

    // Not "TRUE" exactly: the file's address stands and nothing runs.
    dir.write("etc/system.conf", "S_DHCP_ENABLED=\"true\"\nS_IP=\"10.0.0.3\"\n");
    EXPECT_TRUE(loadSystemConf(r, true));
    EXPECT_EQ(r.ip, "10.0.0.3");
    EXPECT_EQ(dir.read("tmp/helper-runs"), "run\nrun\nrun\n");
}

TEST_F(HostConf, WrittenSettingsReadBackAndSourceInAShell) {
    SystemConfRecord written = sampleRecord();
    ASSERT_TRUE(writeSystemConf(written));
    EXPECT_EQ(dir.read("etc/system.conf"), "# Network interface\n"
                                           "S_HOSTNAME=\"telvaro-box.local\"\n"
                                           "S_CLIENTID=\"01:aa:bb:cc:dd:ee:ff\"\n"
                                           "S_DHCP_ENABLED=\"FALSE\"\n"
                                           "S_IP=\"192.168.1.10\"\n"
                                           "S_NETMASK=\"255.255.255.0\"\n"
                                           "S_GATEWAY=\"192.168.1.1\"\n"
                                           "S_NAMESERVER0=\"8.8.8.8\"\n"
                                           "S_NAMESERVER1=\"fd00::53\"\n"
                                           "\n"
                                           "# NTP servers\n"
                                           "S_NTPSERVER0=\"pool.ntp.org\"\n"
                                           "S_NTPSERVER1=\"10.0.0.1\"\n"
                                           "\n"
                                           "# Public Address Manager\n"
                                           "S_PA_SCHEME=\"https\"\n"
                                           "S_PUBLIC_ADDRESS=\"pam.example.net:8443\"\n"
                                           "\n"
                                           "# Active mode\n"
                                           "S_ACTMODE_HOST=\"remote.example.net\"\n"
                                           "S_ACTMODE_PORT=\"8080\"\n"
                                           "S_ACTMODE_ID=\"unit_42\"\n"
                                           "\n"
                                           "S_EXTRA_HTTP_PORT=\"0\"\n");
    SystemConfRecord read;
    EXPECT_TRUE(loadSystemConf(read));
    EXPECT_TRUE(read.equals(written));

    // The host's shell reads the same values.
    const ProgramResult sh = runProgram({"/bin/sh", "-c",
                                         ". \"$1\"; printf '%s|' \"$S_HOSTNAME\" \"$S_IP\" "
                                         "\"$S_NAMESERVER1\" \"$S_PUBLIC_ADDRESS\" \"$S_ACTMODE_PORT\"",
                                         "sh", dir.at("etc/system.conf")});
    EXPECT_EQ(sh.exitCode, 0);
    EXPECT_EQ(sh.output, "telvaro-box.local|192.168.1.10|fd00::53|pam.example.net:8443|8080|");

    // Field limits are the longest values accepted.
    SystemConfRecord longest = sampleRecord();
    longest.actModeHost = std::string(256, 'h');
    longest.hostName = std::string(80, 'n');
    longest.extraHttpPort = 2147483647;
    ASSERT_TRUE(writeSystemConf(longest));
    EXPECT_TRUE(loadSystemConf(read));
    EXPECT_TRUE(read.equals(longest));
}

TEST_F(HostConf, ValuesCannotAddLinesOrCommands) {
    ASSERT_TRUE(writeSystemConf(sampleRecord()));
    const std::string before = dir.read("etc/system.conf");
    struct Case {
        std::string SystemConfRecord::*field;
        std::string value;
    } cases[] = {
        {&SystemConfRecord::hostName, "x\"; touch /tmp/pwned; \""},
        {&SystemConfRecord::hostName, "$(reboot)"},
        {&SystemConfRecord::clientId, "`reboot`"},
        {&SystemConfRecord::actModeId, "a\nS_IP=\"6.6.6.6\""},
        {&SystemConfRecord::ntpServer0, "pool.ntp.org\r"},
        {&SystemConfRecord::ip, "1.2.3.4 5"},
        {&SystemConfRecord::ip, "999.1.1.1"},
        {&SystemConfRecord::dhcpEnabled, "TRUE;"},
        {&SystemConfRecord::paScheme, "http\\"},
        {&SystemConfRecord::publicAddress, "a b"},
        {&SystemConfRecord::hostName, std::string(81, 'n')},
        {&SystemConfRecord::ip, "1111:2222:3333:4444::"}, // an address, but longer than the field
    };
    for (const auto& c : cases) {
        SystemConfRecord r = sampleRecord();
        r.*c.field = c.value;
        EXPECT_FALSE(writeSystemConf(r)) << c.value;
        EXPECT_FALSE(printSystemConf(stdout, r)) << c.value;
        EXPECT_SAME_TEXT(dir.read("etc/system.conf"), before) << c.value;
    }
    SystemConfRecord negative = sampleRecord();
    negative.actModePort = -1;
    EXPECT_FALSE(writeSystemConf(negative));
    EXPECT_SAME_TEXT(dir.read("etc/system.conf"), before);
    // No temporary file is left beside it.
    DIR* d = ::opendir(dir.at("etc").c_str());
    ASSERT_NE(d, nullptr);
    std::set<std::string> names;
    while (const dirent* e = ::readdir(d))
        names.insert(e->d_name);
    ::closedir(d);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "system.conf"}));
}

TEST_F(HostConf, WholeTextIsCheckedAndReplaced) {
    EXPECT_TRUE(writeSystemConfText(XCString("")));
    EXPECT_TRUE(dir.exists("etc/system.conf"));
    EXPECT_EQ(dir.read("etc/system.conf"), "");
    EXPECT_EQ(dir.mode("etc/system.conf"), 0600);
    XCString out("stale");
    EXPECT_TRUE(readSystemConfText(out));
    EXPECT_EQ(out.length(), 0);

    // 2500 bytes come back unchanged.
    std::string text = "# settings\nS_IP=\"10.1.2.3\"\n\nS_ACTMODE_PORT=\"81\"\n";
    while (text.size() < 2499)
        text += "#";
    text += "\n";
    ASSERT_EQ(text.size(), 2500u);
    XCString in;
    in.assignChars(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_TRUE(writeSystemConfText(in));
    EXPECT_TRUE(readSystemConfText(out));
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.length())), text);

    const std::string refused[] = {
        "S_IP=\"1.2.3.4\"\nS_UNKNOWN=\"x\"\n",
        "S_HOSTNAME=\"a\"; reboot\n",
        "S_HOSTNAME=\"$(reboot)\"\n",
        "reboot\n",
        "S_IP=\"1.2.3.4\"\r\n",
        "S_ACTMODE_PORT=\"-5\"\n",
        "S_IP='1.2.3.4'\n",
        " S_IP=\"1.2.3.4\"\n",
        "# fine\nS_CLIENTID=\"a`b`\"\n",
    };
    for (const auto& bad : refused) {
        XCString t;
        t.assignChars(bad.data(), static_cast<int32_t>(bad.size()));
        EXPECT_FALSE(writeSystemConfText(t)) << bad;
        EXPECT_TRUE(readSystemConfText(out));
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.length())), text) << bad;
    }

    // Zero bytes in the file are read as they are.
    dir.write("etc/system.conf", std::string("a\0b", 3));
    EXPECT_TRUE(readSystemConfText(out));
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.length())), std::string("a\0b", 3));
    ::unlink(dir.at("etc/system.conf").c_str());
    EXPECT_FALSE(readSystemConfText(out));
}

TEST_F(HostConf, ProductConstants) {
    SystemConstRecord c;
    EXPECT_FALSE(readSystemConst(c));
    dir.write("etc/system.const", "S_PRODUCT=\"Telvaro embedded\"\nS_VERSION=\"" + std::string(150, 'v') +
                                      "\"\nS_WWW_REALM=\"realm\"\n" + std::string(250, '#') +
                                      "S_MAKER_WEB=\"http://x\"\n");
    EXPECT_TRUE(readSystemConst(c));
    EXPECT_EQ(c.product, "Telvaro embedded");
    EXPECT_EQ(c.version, std::string(100, 'v'));
    EXPECT_EQ(c.wwwRealm, "realm");
    EXPECT_EQ(c.makerWeb, ""); // its line is longer than 256 characters
}

} // namespace
