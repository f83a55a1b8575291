// The system service of the running daemon, asked with curl under a host
// root of its own: language tables made by the peer script, stub host
// programs that record their arguments, a form upload checked with cmp and
// JSON answers checked with jq.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// The value of the answer head's line of that name, without the blanks
// around it; empty when the head has none.
std::string headerValue(const std::string& head, const std::string& name) {
    const size_t at = head.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return std::string();
    size_t begin = at + 3 + name.size();
    const size_t end = head.find("\r\n", begin);
    while (begin < end && head[begin] == ' ')
        ++begin;
    return head.substr(begin, end - begin);
}

struct SystemCurl {
    std::string base;
    ProgramResult get(const std::vector<std::string>& extra, const std::string& request) const {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "60"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(base + request);
        return runProgram(argv);
    }
    // The status code alone.
    std::string status(const std::vector<std::string>& extra, const std::string& request) const {
        std::vector<std::string> args = {"-o", "/dev/null", "-w", "%{http_code}"};
        args.insert(args.end(), extra.begin(), extra.end());
        return get(args, request).output;
    }
};

const std::vector<std::string> kAdmin = {"--digest", "-u", "admin:secret"};

// The files in the folder whose names are those of an upload's part.
int uploadPartsIn(const std::string& folder) {
    int found = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name).find("upgrade.tar.part") != std::string::npos)
            ++found;
    ::closedir(dir);
    return found;
}

void makeStc(const DaemonFixture& d, const std::string& relative, const std::string& json) {
    const ProgramResult r = runProgram(
        {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py", d.at(relative), json});
    ASSERT_EQ(0, r.exitCode) << relative;
}

bool jqAccepts(const std::string& text, const std::string& filter = ".") {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-e", filter}, text);
    return r.exitCode == 0;
}

std::string stubRecorder(const std::string& name, int exitCode) {
    return "#!/bin/sh\necho \"$@\" >> \"$TELVARO_ROOT/" + name + "-args\"\nexit " + std::to_string(exitCode) +
           "\n";
}

} // namespace

TEST(DaemonSystemService, AnswersStatusTextsInformationAndHostAdministration) {
    DaemonFixture d;
    // The editing area belongs to the engine's HTTP user ("secret" in base64).
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                   "<deviceGroups/><viewSetups/><unitSetups/><preferences><modem><port>/dev/ttyS3</port>"
                   "<pin>7391</pin><baudRate>9600</baudRate></modem></preferences></main>\n");
    makeStc(d, "usr/share/telvaro/lng/telvaro.en.stc",
            R"({"entries":[{"id":36187,"text":"Search \"places\""},{"id":35101,"text":"Hello"},)"
            R"({"id":100,"text":"Only English"}]})");
    makeStc(d, "usr/share/telvaro/lng/telvaro.es.stc",
            R"({"entries":[{"id":35101,"text":"Hola"},{"id":36187,"text":" "}]})");
    makeStc(d, "usr/share/telvaro/lng/telvaro.xx.stc",
            R"({"entries":[{"id":35101,"text":"Bad"}],"corrupt_check":true})");
    d.root().write("usr/share/telvaro/lng/telvaro.lng", "en x English 9\nes x Spanish 10\nfr x French 12\n");
    d.root().write("etc/version", "Base <b>2.1</b>\n");
    d.root().write("etc/system.const", "S_PRODUCT=\"Box <1> \\ x\"\nS_VERSION=\"1.2\"\n");
    d.root().write("etc/system.default.conf", "S_HOSTNAME=\"factory\"\nS_IP=\"192.168.1.10\"\n");
    d.root().write("etc/system.conf", "S_HOSTNAME=\"box1\"\nS_IP=\"10.0.0.5\"\n");
    d.root().write("etc/mac", "00:11:22:33:44:5\n");
    d.root().write("proc/meminfo", "MemTotal:        0 kB\nMemFree:         0 kB\n");
    d.root().write("sbin/hwclock", stubRecorder("hwclock", 0), 0755);
    d.root().write("usr/bin/flash_update", stubRecorder("flash_update", 0), 0755);
    d.root().write("usr/bin/new-system-conf", stubRecorder("new-system-conf", 0), 0755);
    d.root().write("usr/bin/firmware_update", stubRecorder("firmware_update", 0), 0755);
    ASSERT_EQ(0, ::mkdir(d.at("mnt/f2").c_str(), 0755));

    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    SystemCurl curl{"http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/"};

    // Without devices every device is well.
    const ProgramResult status = curl.get({}, "status.xml");
    EXPECT_NE(std::string::npos, status.output.find("<systemStatus><deviceStatus>1</deviceStatus><systemId>"))
        << status.output;
    EXPECT_NE(std::string::npos, status.output.find("<activeEvents>0</activeEvents>"));

    // Language texts: the English fallback fills blank and missing texts,
    // in the English file's order.
    const ProgramResult es = curl.get({}, "languageStrings.xml?lng=es");
    EXPECT_NE(
        std::string::npos,
        es.output.find("<languageCode>es</languageCode><strings><string><id>IDS_36187</id><text>Search "
                       "&quot;places&quot;</text></string><string><id>IDS_35101</id><text>Hola</text>"
                       "</string><string><id>IDS_00100</id><text>Only English</text></string></strings>"))
        << es.output;
    const ProgramResult filtered =
        curl.get({}, "languageStrings.xml?lng=fr&id=IDS_36187&id=IDS_35101&id=IDS_36187&id=35101");
    EXPECT_NE(std::string::npos, filtered.output.find("<languageCode>en</languageCode><strings><string><id>"
                                                      "IDS_35101</id><text>Hello</text></string><string><id>"
                                                      "IDS_36187</id>"))
        << filtered.output;
    EXPECT_EQ(std::string::npos, filtered.output.find("IDS_00100"));
    const ProgramResult json = curl.get({}, "languageStrings.json?lng=es&id=IDS_36187&id=IDS_35101");
    EXPECT_EQ(
        "{\"languageCode\": \"es\",\"strings\": [{\"id\": \"IDS_36187\",\"text\": \"Search \\\"places\\\"\"},"
        "{\"id\": \"IDS_35101\",\"text\": \"Hola\"}]}",
        json.output);
    EXPECT_TRUE(jqAccepts(json.output, ".strings[1].text == \"Hola\""));
    EXPECT_EQ("404", curl.status({}, "languageStrings.xml?lng=xx"));
    EXPECT_EQ("400", curl.status({}, "languageStrings.xml?lng=../../etc/x"));
    EXPECT_EQ("400", curl.status({}, "languageStrings.xml"));
    const ProgramResult head = curl.get({"-D", "-", "-o", "/dev/null"}, "languageStrings.xml?lng=en");
    (void)head;
    // The strings go deflated to a client that takes it and plain to
    // another: the 304 that stands for them says so as they do, so that a
    // cache never hands one client's copy to the other.
    struct stat table;
    ASSERT_EQ(0, ::stat(d.at("usr/share/telvaro/lng/telvaro.es.stc").c_str(), &table));
    char modified[64];
    const time_t mtime = table.st_mtime;
    struct tm utc;
    ASSERT_NE(nullptr, ::gmtime_r(&mtime, &utc));
    std::strftime(modified, sizeof modified, "If-Modified-Since: %a, %d %b %Y %H:%M:%S GMT", &utc);
    for (const std::vector<std::string>& encoding :
         {std::vector<std::string>{"--compressed"}, std::vector<std::string>{}}) {
        for (const bool conditional : {false, true}) {
            std::vector<std::string> args = {"-D", "-", "-o", "/dev/null"};
            args.insert(args.end(), encoding.begin(), encoding.end());
            if (conditional)
                args.insert(args.end(), {"-H", modified});
            const std::string answer = curl.get(args, "languageStrings.xml?lng=es").output;
            EXPECT_EQ(answer.rfind(conditional ? "HTTP/1.1 304 " : "HTTP/1.1 200 ", 0), 0u) << answer;
            EXPECT_NE(answer.find("\r\nVary: Accept-Encoding\r\n"), std::string::npos) << answer;
            // Both carry the table's time, the one a client sends back
            // (the server writes its date lines without a blank after the
            // colon, as it writes Date).
            EXPECT_EQ(headerValue(answer, "Last-Modified"), std::string(modified + 19)) << answer;
        }
    }
    // What the 200 says as its Last-Modified, sent back as a client's cache
    // sends it, is answered with a 304.
    {
        const std::string answer =
            curl.get({"-D", "-", "-o", "/dev/null"}, "languageStrings.xml?lng=es").output;
        const std::string given = headerValue(answer, "Last-Modified");
        ASSERT_FALSE(given.empty()) << answer;
        EXPECT_EQ("304", curl.status({"-H", "If-Modified-Since: " + given}, "languageStrings.xml?lng=es"))
            << given;
    }
    struct stat st;
    ASSERT_EQ(0, ::stat(d.at("usr/share/telvaro/lng/telvaro.en.stc").c_str(), &st));
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&st.st_mtime));
    EXPECT_EQ("304",
              curl.status({"-H", std::string("If-Modified-Since: ") + date}, "languageStrings.xml?lng=en"));

    // information.xml: the modem is shown without its PIN.
    const ProgramResult info = curl.get({}, "information.xml");
    EXPECT_NE(std::string::npos,
              info.output.find("<modem><port>/dev/ttyS3</port><baudRate>9600</baudRate></modem>"))
        << info.output;
    EXPECT_EQ(std::string::npos, info.output.find("7391"));
    EXPECT_NE(std::string::npos, info.output.find("<language><id>es</id>"));
    EXPECT_EQ(std::string::npos, info.output.find("<id>fr</id>"));
    const ProgramResult shortInfo = curl.get({}, "information.xml?shortMode=T&languages=F");
    EXPECT_EQ(std::string::npos, shortInfo.output.find("<modem>"));
    EXPECT_EQ(std::string::npos, shortInfo.output.find("<languages>"));
    EXPECT_NE(std::string::npos, shortInfo.output.find("<type>14</type><hasMenu>T</hasMenu>"))
        << shortInfo.output;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, info.output).exitCode);

    // info.html needs no right and escapes what the host files hold.
    const ProgramResult html = curl.get({}, "info.html");
    EXPECT_NE(std::string::npos, html.output.find("Platform version: Base &lt;b&gt;2.1&lt;/b&gt;<br />"))
        << html.output;
    EXPECT_NE(std::string::npos, html.output.find("Languages: en es <br />"));

    // The editing area needs the engine's user.
    EXPECT_EQ("401", curl.status({}, "setup.json"));
    const ProgramResult setup = curl.get(kAdmin, "setup.json");
    EXPECT_TRUE(jqAccepts(setup.output,
                          ".device.name == \"Box <1> \\\\ x\" and .device.ram == \"?\" and "
                          ".device.mac == \"??:??:??:??:??:??\" and .network.hostname == \"box1\" and "
                          ".security.passwd == true and (.security | has(\"password\") | not)"))
        << setup.output;
    EXPECT_EQ(std::string::npos, setup.output.find("c2VjcmV0"));
    const ProgramResult defaults = curl.get(kAdmin, "setup.json?default=true");
    EXPECT_TRUE(jqAccepts(defaults.output,
                          ".network.hostname == \"factory\" and .security.passwd == false and "
                          ".locale.currency == \"EUR\" and .time.timezone == \"UTC\""))
        << defaults.output;
    const ProgramResult conf = curl.get(kAdmin, "system.conf");
    EXPECT_EQ("S_HOSTNAME=\"box1\"\nS_IP=\"10.0.0.5\"\n", conf.output);

    // The clock: recorded as UTC, the hardware clock stub gets "-uw".
    EXPECT_EQ("400", curl.status({"-X", "PUT", "--digest", "-u", "admin:secret"},
                                 "setDateTime.xml?dateTime=31022024120000"));
    EXPECT_EQ("204", curl.status({"-X", "PUT", "--digest", "-u", "admin:secret"},
                                 "setDateTime.xml?dateTime=01032024120000"));
    EXPECT_EQ("1709294400.000000\n", d.root().read("var/lib/telvaro/clock-requests"));
    EXPECT_EQ("-uw\n", d.root().read("hwclock-args"));

    // system.conf goes through the field-checked writer.
    const std::string before = d.root().read("etc/system.conf");
    for (const char* bad : {"S_HOSTNAME=\"a\\\"b\"\n", "S_HOSTNAME=\"$(reboot)\"\n", "S_UNKNOWN=\"1\"\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ("400", curl.status({"-X", "PUT", "--digest", "-u", "admin:secret", "--data-binary", bad},
                                     "system.conf"));
    }
    EXPECT_SAME_TEXT(before, d.root().read("etc/system.conf"));
    EXPECT_EQ("", d.root().read("flash_update-args"));
    EXPECT_EQ("204", curl.status({"-X", "PUT", "--digest", "-u", "admin:secret", "--data-binary",
                                  "S_HOSTNAME=\"box2\"\nS_IP=\"10.0.0.6\"\n"},
                                 "system.conf"));
    EXPECT_EQ("S_HOSTNAME=\"box2\"\nS_IP=\"10.0.0.6\"\n", d.root().read("etc/system.conf"));
    EXPECT_EQ("/etc/system.conf system.conf\n", d.root().read("flash_update-args"));

    // The set-up document: a host name with a quote or a command is refused
    // before anything is written; a good one reaches the file and the stub.
    for (const char* bad :
         {"setup=%7B%22network%22%3A%7B%22hostname%22%3A%22a%5C%22b%22%7D%7D",
          "setup=%7B%22network%22%3A%7B%22hostname%22%3A%22%24(reboot)%22%7D%7D", "setup=%7B", "nosetup"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ("400", curl.status({"--digest", "-u", "admin:secret", "--data-binary", bad}, "setup.json"));
    }
    EXPECT_EQ("S_HOSTNAME=\"box2\"\nS_IP=\"10.0.0.6\"\n", d.root().read("etc/system.conf"));
    EXPECT_EQ("200", curl.status({"--digest", "-u", "admin:secret", "--data-binary",
                                  "setup=%7B%22network%22%3A%7B%22ip%22%3A%2210.0.0.7%22%7D%7D"},
                                 "setup.json"));
    EXPECT_TRUE(waitUntil([&] { return !d.root().read("new-system-conf-args").empty(); }, 30000));
    EXPECT_NE(std::string::npos, d.root().read("etc/system.conf").find("S_IP=\"10.0.0.7\""));
    EXPECT_NE(std::string::npos, d.root().read("etc/system.conf").find("S_HOSTNAME=\"box2\""));

    // Firmware upload: the archive is stored as sent, boundaries and all
    // cut off; nothing is kept without the right.
    std::string archive;
    for (int i = 0; i < 70000; ++i)
        archive += static_cast<char>((i * 7919) % 251);
    archive += "\r\n--\r\n\r\n";
    d.root().write("a.tar", archive);
    const ProgramResult refused =
        curl.get({"-o", "/dev/null", "-w", "%{http_code}", "-F", "f=@" + d.at("a.tar")}, "firmware.upgrade");
    EXPECT_EQ("401", refused.output);
    EXPECT_NE(0, ::access(d.at("mnt/f2/upgrade.tar").c_str(), F_OK));
    EXPECT_EQ(0, uploadPartsIn(d.at("mnt/f2")));
    const ProgramResult upload = curl.get(
        {"-D", "-", "-o", "/dev/null", "--digest", "-u", "admin:secret", "-F", "f=@" + d.at("a.tar")},
        "firmware.upgrade");
    EXPECT_NE(std::string::npos, upload.output.find("HTTP/1.1 303")) << upload.output;
    EXPECT_NE(std::string::npos, upload.output.find("Location: /html/upgrading.html"));
    EXPECT_EQ(0, runProgram({"/usr/bin/cmp", d.at("a.tar"), d.at("mnt/f2/upgrade.tar")}).exitCode);
    EXPECT_TRUE(waitUntil([&] { return !d.root().read("firmware_update-args").empty(); }, 30000));
    EXPECT_EQ("/mnt/f2/upgrade.tar\n", d.root().read("firmware_update-args"));
    d.root().write("empty.tar", "");
    EXPECT_EQ("400", curl.status({"--digest", "-u", "admin:secret", "-F", "f=@" + d.at("empty.tar")},
                                 "firmware.upgrade"));
    {
        std::ofstream big(d.at("big.tar"), std::ios::binary);
        big.seekp(16 * 1024 * 1024);
        big.put('x');
    }
    EXPECT_EQ("413", curl.status({"--digest", "-u", "admin:secret", "-F", "f=@" + d.at("big.tar")},
                                 "firmware.upgrade"));
    EXPECT_EQ(0, runProgram({"/usr/bin/cmp", d.at("a.tar"), d.at("mnt/f2/upgrade.tar")}).exitCode);
    EXPECT_EQ(0, uploadPartsIn(d.at("mnt/f2"))) << "a kept, empty or oversized upload left a part";

    // Deploying: the archive the host tools leave at the shared name is
    // handed to the firmware tool only as a regular file of the server's
    // user or root; a planted link (or another user's file) is refused and
    // its target never reaches the tool.
    const std::string deployed = d.root().read("firmware_update-args");
    d.root().makeDirs("tmp");
    ASSERT_EQ(0, ::symlink(d.at("a.tar").c_str(), d.at("tmp/upgrade.tar.gz").c_str()));
    const std::vector<std::string> deploy = {"-X", "PUT", "--digest", "-u", "admin:secret"};
    EXPECT_EQ("500", curl.status(deploy, "firmware.deploy"));
    ASSERT_EQ(0, ::unlink(d.at("tmp/upgrade.tar.gz").c_str()));
    if (::geteuid() == 0) {
        d.root().write("tmp/upgrade.tar.gz", archive, 0666);
        ASSERT_EQ(0, ::chown(d.at("tmp/upgrade.tar.gz").c_str(), 65534, 65534));
        EXPECT_EQ("500", curl.status(deploy, "firmware.deploy"));
        ASSERT_EQ(0, ::unlink(d.at("tmp/upgrade.tar.gz").c_str()));
    }
    EXPECT_SAME_TEXT(deployed, d.root().read("firmware_update-args"));
    d.root().write("tmp/upgrade.tar.gz", archive, 0600);
    EXPECT_EQ("204", curl.status(deploy, "firmware.deploy"));
    EXPECT_SAME_TEXT(deployed + "/tmp/upgrade.tar.gz noreboot\n", d.root().read("firmware_update-args"));

    // No reboot program: 500, and the engine runs on.
    EXPECT_EQ("500", curl.status({"-X", "PUT", "--digest", "-u", "admin:secret"}, "reboot.xml"));
    EXPECT_NE(std::string::npos, curl.get({}, "status.xml").output.find("<deviceStatus>1</deviceStatus>"));

    EXPECT_EQ(0, d.stop(pid));
}

// A site zone that cannot be loaded leaves the daemon in UTC, as its start
// says, with the host in a zone of its own (Madrid, two hours ahead on the
// set clock's day): the local clock, the information and a day's table of
// the system's events go by UTC's day, not the host's.
TEST(DaemonSystemService, ASiteZoneThatCannotLoadIsUtcWhateverTheHostsZone) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    d.root().write(
        "mnt/f1/engine.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
            std::to_string(d.port()) +
            "</port><user>admin</user><password>c2VjcmV0</password><timezone>Europe/Nowhere"
            "</timezone><currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/"
            "</cfg><images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                   "<deviceGroups/><viewSetups/><unitSetups/><preferences><saveSystemEvents>T"
                   "</saveSystemEvents></preferences></main>\n");
    const pid_t pid = d.startServing({"TZ=Europe/Madrid"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    SystemCurl curl{"http://127.0.0.1:" + std::to_string(d.port()) + "/services/"};

    EXPECT_NE(std::string::npos, d.stderrText().find("Time zone not loaded: Europe/Nowhere (engine.xml, "
                                                     "timezone): "))
        << d.stderrText();
    EXPECT_NE(std::string::npos, d.stderrText().find("; the daemon runs in UTC")) << d.stderrText();
    const ProgramResult info = curl.get({}, "system/information.xml");
    EXPECT_EQ("UTC", xmlXpath(info.output, "string(//olsonTimeZone)")) << info.output;

    // The local clock is UTC's: both clocks of one answer within a second.
    const ProgramResult clock = curl.get(kAdmin, "system/dateTime.xml");
    const long long utc = compactDateSeconds(xmlXpath(clock.output, "string(/systemDateTime/dateTime)"));
    const long long local = compactDateSeconds(xmlXpath(clock.output, "string(/systemDateTime/dateTimeLTC)"));
    ASSERT_GT(utc, 0) << clock.output;
    EXPECT_LE(std::llabs(local - utc), 1) << clock.output;

    // Today's table of the system's events spans UTC's day (the period
    // chosen on its toolbar), its start among them.
    const long long today = d.clockSeconds() / 86400 * 86400;
    std::string table;
    EXPECT_TRUE(waitUntil(
        [&] {
            table = curl.get(kAdmin, "logger/table.xml?var=R$SYS.TEVE&groupBy=DAY").output;
            return xmlXpath(table, "count(/table/row)") != "0";
        },
        30000))
        << table.substr(0, 2000);
    EXPECT_EQ(compactDateOf(today) + " " + compactDateOf(today + 86400),
              xmlXpath(table, "concat(//option[checked='T']/params[groupBy='DAY']/begin, ' ', "
                              "//option[checked='T']/params[groupBy='DAY']/end)"))
        << table.substr(0, 2000);
    EXPECT_EQ(0, d.stop(pid));
}

// An upload whose login declares "auth-int" (its answer covers the body) is
// refused before anything is written to the upload's volume when the login
// does not hold, and stored as sent when it does.
TEST(DaemonSystemService, AnUploadCoveringItsBodyIsStoredOnlyOnceItsLoginHolds) {
    DaemonFixture d;
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("usr/bin/firmware_update", stubRecorder("firmware_update", 0), 0755);
    ASSERT_EQ(0, ::mkdir(d.at("mnt/f2").c_str(), 0755));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string url =
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/firmware.upgrade";
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.tar\"\r\n\r\n"
        "payload\r\n--b--\r\n";
    const auto put = [&](const char* login) {
        const std::string user(login, std::strchr(login, ':'));
        const ProgramResult r =
            runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/digest_auth_int_put.py", url,
                        user, std::strchr(login, ':') + 1, "multipart/form-data; boundary=b"},
                       body);
        return r.output;
    };
    // Whatever is made in the upload's folder is seen, even a file that is
    // unlinked at once.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, d.at("mnt/f2").c_str(), IN_CREATE | IN_MODIFY), 0);
    std::string seen;
    const auto somethingWritten = [watch, &seen] {
        alignas(inotify_event) char events[4096];
        bool any = false;
        ssize_t n;
        while ((n = ::read(watch, events, sizeof events)) > 0) {
            any = true;
            for (char* at = events; at < events + n;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                seen += std::string(event->len > 0 ? event->name : "") + "\n";
                at += sizeof(inotify_event) + event->len;
            }
        }
        return any;
    };
    EXPECT_EQ(put("admin:wrong"), "401\n");
    EXPECT_EQ(put("nobody:secret"), "401\n");
    // Nor is one whose login leaves the body out, or one without a login.
    for (const std::vector<std::string>& login :
         {std::vector<std::string>{"--digest", "-u", "admin:wrong"}, std::vector<std::string>{}}) {
        std::vector<std::string> argv = {"/usr/bin/curl",
                                         "-s",
                                         "--max-time",
                                         "60",
                                         "-o",
                                         "/dev/null",
                                         "-w",
                                         "%{http_code}",
                                         "-X",
                                         "PUT",
                                         "-H",
                                         "Content-Type: multipart/form-data; boundary=b",
                                         "--data-binary",
                                         "@-"};
        argv.insert(argv.end(), login.begin(), login.end());
        argv.push_back(url);
        EXPECT_EQ(runProgram(argv, body).output, "401");
    }
    EXPECT_FALSE(somethingWritten()) << "a refused upload was written to the volume:\n" << seen;
    EXPECT_EQ(put("admin:secret"), "303\n");
    EXPECT_TRUE(somethingWritten());
    EXPECT_EQ(d.root().read("mnt/f2/upgrade.tar"), "payload");
    EXPECT_EQ(0, uploadPartsIn(d.at("mnt/f2")));
    ::close(watch);
    EXPECT_EQ(d.stop(pid), 0);
}

// An upload whose login already fails in what its head tells is refused
// from its head, on either method the service takes an upload by: no login
// at all, a login covering its body ("auth-int") with a foreign opaque
// value, a nonce this daemon did not issue, a user unknown to the editing
// area or a user of the system area who lacks the editing right, a login
// that does not cover the body with a wrong password, and an answer used
// before. The answer comes before the body is sent, says that the
// connection ends and ends it, and nothing is written; an upload whose
// login holds is still stored.
TEST(DaemonSystemService, AnUploadWhoseLoginFailsInItsHeadIsRefusedBeforeItsBody) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    writeSecurityFiles(d.root(), "T");
    d.root().write("usr/bin/firmware_update", stubRecorder("firmware_update", 0), 0755);
    ASSERT_EQ(0, ::mkdir(d.at("mnt/f2").c_str(), 0755));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/";
    const std::string url = base + "firmware.upgrade";
    // A large upload, so that a body read for nothing would cost.
    const std::string content(4u << 20, 'x');
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.tar\"\r\n\r\n" + content +
        "\r\n--b--\r\n";
    const auto send = [&](const std::string& to, const std::string& user, const std::string& password,
                          const std::vector<std::string>& env) {
        std::vector<std::string> argv = {"/usr/bin/env"};
        argv.insert(argv.end(), env.begin(), env.end());
        for (const char* a : {"/usr/bin/python3", TELVARO_PEERS_DIR "/digest_auth_int_put.py"})
            argv.push_back(a);
        for (const std::string& a : {to, user, password, std::string("multipart/form-data; boundary=b")})
            argv.push_back(a);
        const ProgramResult r = runProgram(argv, body, 120000);
        return r.output;
    };
    const struct {
        const char* what;
        const char* upload;
        const char* user;
        const char* password;
        std::vector<std::string> env;
    } refused[] = {
        {"a foreign opaque value", "firmware.upgrade", "admin", "secret", {"DIGEST_OPAQUE=0000DEADBEEF"}},
        {"a nonce this daemon did not issue",
         "firmware.upgrade",
         "admin",
         "secret",
         {"DIGEST_NONCE=00000001ABCD"}},
        {"a user unknown to the editing area", "firmware.upgrade", "nobody", "secret", {}},
        {"a user without the editing right", "firmware.upgrade", "ana", "pw", {}},
        {"no login, sent as POST", "firmware.upgrade", "-", "-", {"DIGEST_METHOD=POST", "DIGEST_NO_LOGIN=1"}},
        {"no login, modules sent as POST",
         "modules.upgrade",
         "-",
         "-",
         {"DIGEST_METHOD=POST", "DIGEST_NO_LOGIN=1"}},
        {"no login", "modules.upgrade", "-", "-", {"DIGEST_NO_LOGIN=1"}},
        {"a wrong password, the body not covered", "firmware.upgrade", "admin", "wrong", {"DIGEST_QOP=auth"}},
        {"a wrong password, sent as POST",
         "firmware.upgrade",
         "admin",
         "wrong",
         {"DIGEST_QOP=auth", "DIGEST_METHOD=POST"}},
        {"an answer used before",
         "firmware.upgrade",
         "admin",
         "secret",
         {"DIGEST_QOP=auth", "DIGEST_REPLAY=1"}},
        {"an answer used before, sent as POST",
         "firmware.upgrade",
         "admin",
         "secret",
         {"DIGEST_QOP=auth", "DIGEST_REPLAY=1", "DIGEST_METHOD=POST"}},
    };
    for (const auto& c : refused) {
        std::vector<std::string> env = c.env;
        env.push_back("DIGEST_HEAD_FIRST=1");
        EXPECT_EQ(send(base + c.upload, c.user, c.password, env), "401 before body closed\n") << c.what;
    }
    EXPECT_FALSE(d.root().exists("mnt/f2/upgrade.tar"));
    EXPECT_EQ(0, uploadPartsIn(d.at("mnt/f2")));
    // The login that holds: its head is let through, its body read and
    // stored as sent.
    EXPECT_EQ(send(url, "admin", "secret", {}), "303\n");
    EXPECT_SAME_TEXT(d.root().read("mnt/f2/upgrade.tar"), content);
    EXPECT_EQ(d.stop(pid), 0);
}
