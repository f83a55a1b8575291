// The editor's read services of the running daemon, asked with curl (with
// Digest credentials where the editing right is asked) under a host root of
// its own; XML answers are checked with xmllint and files with cmp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

const std::vector<std::string> kEditor = {"--digest", "-u", "admin:secret"};

// The engine file of these tests: the editing area belongs to "admin"
// ("secret" in base64).
std::string editorEngineFile(int port) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
           std::to_string(port) +
           "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
           "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
           "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n";
}

struct EditorCurl {
    std::string base;
    ProgramResult get(const std::string& request, const std::vector<std::string>& extra = kEditor) const {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-N", "--path-as-is", "--max-time", "60"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(base + request);
        return runProgram(argv);
    }
    std::string status(const std::string& request, const std::vector<std::string>& extra = kEditor) const {
        std::vector<std::string> args = {"-o", "/dev/null", "-w", "%{http_code}"};
        args.insert(args.end(), extra.begin(), extra.end());
        return get(request, args).output;
    }
};

bool editorXmlWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode == 0;
}

// The body of the last part of a multipart progress answer and its announced
// length (-1 when none); the answer must end with the closing boundary.
struct EditorPart {
    bool found = false;
    long announced = -1;
    std::string body;
};

EditorPart editorLastPart(const std::string& answer) {
    EditorPart part;
    const std::string closing = "\r\n--simple boundary--";
    const size_t end = answer.rfind(closing);
    const size_t start = answer.rfind("\r\n--simple boundary\r\n", end);
    if (end == std::string::npos || start == std::string::npos || end + closing.size() != answer.size())
        return part;
    const size_t bodyStart = answer.find("\r\n\r\n", start + 2);
    if (bodyStart == std::string::npos || bodyStart > end)
        return part;
    const std::string head = answer.substr(start, bodyStart - start);
    const size_t length = head.find("Content-Length: ");
    if (length != std::string::npos)
        part.announced = std::stol(head.substr(length + 16));
    part.body = answer.substr(bodyStart + 4, end - bodyStart - 4);
    part.found = true;
    return part;
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

class DaemonEditorQuery : public ::testing::Test {
protected:
    void SetUp() override { d.root().write("mnt/f1/engine.xml", editorEngineFile(d.port())); }
    void serve() {
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        curl.base = "http://127.0.0.1:" + std::to_string(d.port()) + "/services/";
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    std::string cfg(const std::string& name) const { return "mnt/f1/Cfg/" + name; }

    DaemonFixture d;
    pid_t pid = -1;
    EditorCurl curl;
};

} // namespace

TEST_F(DaemonEditorQuery, FilesAreSentWholeAndNeverFromOutsideTheirFolder) {
    d.root().write("mnt/f1/Data/2026/12/Meter 12-2026.std", std::string(70000, 'x') + "end");
    d.root().write("mnt/f1/Data/.hidden", "h");
    d.root().write("mnt/f1/Data/b.txt", "b");
    d.root().write("mnt/f1/Data/\xC3\x9C"
                   "ber/\xC3\xA9t\xC3\xA9.txt",
                   "utf8");
    d.root().write("outside.txt", "secret outside");
    ASSERT_EQ(0, ::symlink(d.at("outside.txt").c_str(), d.at("mnt/f1/Data/link.txt").c_str()));
    ASSERT_EQ(0, ::symlink(d.at("mnt/f1").c_str(), d.at("mnt/f1/Data/up").c_str()));
    serve();

    const ProgramResult head = curl.get(
        "files/cfg/default.xcfg", {"--digest", "-u", "admin:secret", "-D", "-", "-o", d.at("copy.xcfg")});
    EXPECT_EQ(0, runProgram({"/usr/bin/cmp", d.at("copy.xcfg"), d.at(cfg("default.xcfg"))}).exitCode);
    struct stat st;
    ASSERT_EQ(0, ::stat(d.at(cfg("default.xcfg")).c_str(), &st));
    EXPECT_NE(std::string::npos, head.output.find("Content-Length: " + std::to_string(st.st_size) + "\r\n"))
        << head.output;
    const ProgramResult big = curl.get("files/data/2026/12/Meter%2012-2026.std");
    EXPECT_EQ(70003u, big.output.size());
    EXPECT_EQ("utf8", curl.get("files/data/%C3%9Cber/%C3%A9t%C3%A9.txt").output);

    // Folders first, each level sorted; hidden names are listed, links are
    // listed as files and not followed.
    const ProgramResult tree = curl.get("files/data/info.xml");
    EXPECT_TRUE(editorXmlWellFormed(tree.output)) << tree.output;
    EXPECT_EQ(
        std::string(kDeclaration) +
            "<main><directory><name>2026</name><directory><name>12</name><file>Meter 12-2026.std</file>"
            "</directory></directory><directory><name>\xC3\x9C"
            "ber</name><file>\xC3\xA9t\xC3\xA9.txt</file>"
            "</directory><file>.hidden</file><file>b.txt</file><file>link.txt</file><file>up</file></main>",
        tree.output);
    EXPECT_EQ(std::string(kDeclaration) + "<main></main>", curl.get("files/data/none/info.xml").output);

    const char* const outside[] = {"files/data/../engine.xml",
                                   "files/data/%2e%2e/engine.xml",
                                   "files/data/%2E%2E%2Fengine.xml",
                                   "files/cfg/..%2f..%2fengine.xml",
                                   "files/data//etc/passwd",
                                   "files/data/%2Fetc%2Fpasswd",
                                   "files/data/link.txt",
                                   "files/data/up/engine.xml",
                                   "files/data/up/info.xml",
                                   "files/data/2026",
                                   "files/data/missing.txt"};
    for (const char* request : outside)
        EXPECT_EQ("404", curl.status(request)) << request;
    EXPECT_EQ("404", curl.status("files/other/x"));
    EXPECT_EQ("401", curl.status("files/cfg/default.xcfg", {}));
    EXPECT_EQ("401", curl.status("files/cfg/default.xcfg", {"--digest", "-u", "admin:wrong"}));
}

TEST_F(DaemonEditorQuery, ImagesComeAsProgressStreamsWithExactPartLengths) {
    d.root().write("mnt/f1/Images/logo.ximg", "<image><id>I-LOGO</id></image>");
    d.root().write("mnt/f1/Images/logo.img", "TE9HTw==");
    d.root().write("mnt/f1/Images/logo.limg", "cHJl");
    d.root().write("mnt/f1/Images/pumps/p\xC3\xBC.ximg", "<image><id>I-PUMP</id></image>");
    d.root().write("mnt/f1/Images/pumps/p\xC3\xBC.img", "UFVNUA==");
    d.root().write("mnt/f1/Images/pumps/SHOUT.XIMG", "<image><id>I-UPPER</id></image>");
    d.root().write("mnt/f1/Images/broken.ximg", "not xml");
    d.root().write("mnt/f1/secret.ximg", "<image><id>I-OUT</id></image>");
    d.root().write("mnt/f1/secret.img", "U0VDUkVU");
    serve();

    const EditorPart groups = editorLastPart(curl.get("images/get.xml").output);
    ASSERT_TRUE(groups.found);
    EXPECT_EQ(-1, groups.announced);
    EXPECT_TRUE(editorXmlWellFormed(groups.body)) << groups.body;
    EXPECT_NE(std::string::npos,
              groups.body.find("<image><id>I-LOGO</id><idEngine>I-LOGO</idEngine><name>logo</name>"
                               "<path>./</path><image64>cHJl</image64></image>"))
        << groups.body;
    EXPECT_NE(std::string::npos,
              groups.body.find("<image><id>I-PUMP</id><idEngine>I-PUMP</idEngine><name>p\xC3\xBC"
                               "</name><path>pumps/</path><image64></image64></image>"));
    EXPECT_EQ(std::string::npos, groups.body.find("I-UPPER"));

    const ProgramResult images =
        curl.get("images/getImage.xml?name=pumps/p%C3%BC&name=logo&name=nothing&name="
                 "../secret&name=%2Fetc%2Fpasswd");
    const EditorPart named = editorLastPart(images.output);
    ASSERT_TRUE(named.found) << images.output;
    EXPECT_EQ(static_cast<long>(named.body.size()), named.announced);
    EXPECT_SAME_TEXT(
        std::string(kDeclaration) +
            "<images><image><id>I-PUMP</id><idEngine>I-PUMP</idEngine><name>pumps/p\xC3\xBC</name><image64>"
            "UFVNUA==</image64></image><image><id>I-LOGO</id><idEngine>I-LOGO</idEngine><name>logo</name>"
            "<image64>TE9HTw==</image64></image></images>",
        named.body);

    // Without the tree file an empty root, with one its document.
    const EditorPart empty = editorLastPart(curl.get("images/getImagesTree.xml").output);
    EXPECT_EQ(std::string(kDeclaration) + "<root></root>", empty.body);
    EXPECT_EQ(static_cast<long>(empty.body.size()), empty.announced);
    d.root().write("mnt/f1/Images/images.xcfg",
                   "<?xml version=\"1.0\"?>\n<root>\n  <group a=\"1\">G</group>\n</root>\n");
    const EditorPart stored = editorLastPart(curl.get("images/getImagesTree.xml").output);
    EXPECT_NE(std::string::npos, stored.body.find("<group a=\"1\">G</group>")) << stored.body;
    EXPECT_EQ(static_cast<long>(stored.body.size()), stored.announced);
    EXPECT_EQ("401", curl.status("images/get.xml", {}));
}

TEST_F(DaemonEditorQuery, CommunicationSystemAnswersTheDocumentZonesAndKeepsTheTrialPrivately) {
    serve();
    const ProgramResult application = curl.get("commsystem/get.xml");
    EXPECT_TRUE(editorXmlWellFormed(application.output));
    EXPECT_EQ(0u, application.output.find(std::string(kDeclaration) + "<main><information>"))
        << application.output;
    EXPECT_EQ(std::string(kDeclaration) + "<zones></zones>", curl.get("commsystem/getZones.xml").output);

    const std::string trial =
        "<main><commSystem><device><id>L1</id><childDevices><device><id>D1</id></device>"
        "<device><id>D2</id></device><device><id>D3</id></device></childDevices></device>"
        "<device><id>L2</id></device></commSystem></main>";
    const ProgramResult debug =
        curl.get("commsystem/debug.xml", {"--digest", "-u", "admin:secret", "-H", "Content-Type: text/xml",
                                          "--data-binary", trial, "-X", "GET"});
    const EditorPart result = editorLastPart(debug.output);
    ASSERT_TRUE(result.found) << debug.output;
    EXPECT_EQ(std::string(kDeclaration) + "<setCommSystem><isValid>T</isValid></setCommSystem>", result.body);
    EXPECT_SAME_TEXT(std::string(kDeclaration) + trial, d.root().read("mnt/f1/Temp/Cfg/default.xcfg"));
    struct stat st;
    ASSERT_EQ(0, ::stat(d.at("mnt/f1/Temp/Cfg").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    // A body that is not XML keeps an empty document.
    curl.get("commsystem/debug.xml",
             {"--digest", "-u", "admin:secret", "--data-binary", "not <xml", "-X", "GET"});
    EXPECT_EQ(std::string(kDeclaration), d.root().read("mnt/f1/Temp/Cfg/default.xcfg"));
    EXPECT_EQ("401", curl.status("commsystem/get.xml", {}));
}

TEST_F(DaemonEditorQuery, DiscriminatorsCalendarsGroupsAndStyles) {
    const std::string guid = "0F4B2C1A-1111-2222-3333-444455556666";
    d.root().write(
        cfg(guid + ".Tariffs.xdct"),
        "<discriminator><id>" + guid +
            "</id><name>Tariffs</name><description>d</description>"
            "<type>SLOTS</type><hourTypes><hourType><id>1</id><name>Peak</name><color>7</color></hourType>"
            "<hourType><id>2</id><name>OffPeak</name></hourType></hourTypes><dayTypes a=\"1\"><DayType>W"
            "</DayType></dayTypes></discriminator>");
    d.root().write(cfg("5A5A5A5A-0000-0000-0000-000000000000.Other.xdct"),
                   "<discriminator><id>5A5A5A5A-0000-0000-0000-000000000000</id><name>Other</name><hourTypes>"
                   "<hourType><name>Night</name></hourType></hourTypes></discriminator>");
    d.root().write(
        "usr/share/telvaro/program.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<program><base><name>Telvaro"
        "</name><code>00000000</code></base><drivers><driver><id>ZELLAMPMANAGER</id><name>Lamps</name>"
        "</driver></drivers></program>\n");
    for (const char* name : {"beta", "Alpha", "gamma"})
        d.root().write(cfg(std::string("Lamps Calendar\\") + name + ".xqrxc"),
                       std::string("<calendar kind=\"k\"><name>") + name + "</name></calendar>");
    d.root().write(cfg("default.xcal"), "<calculated><VariablesGroup id=\"9\"><Name>G</Name><Empty/>"
                                        "</VariablesGroup></calculated>");
    const char* const fonts[] = {"BOLD", "ITALIC", "ITALICBOLD", "PLAIN"};
    for (int i = 0; i < 4; ++i)
        d.root().write(cfg("S" + std::to_string(i) + ".style" + std::to_string(i) + ".xsty"),
                       "<style><id>S" + std::to_string(i) + "</id><version>2</version><name>style" +
                           std::to_string(i) + "</name><font><name>Sans</name><style>" + fonts[i] +
                           "</style><size>10</size></font></style>");
    serve();

    const ProgramResult hours = curl.get("discriminators/getHourTypes.xml?id=Tariffs&id=Unknown&id=*&id=T%3F"
                                         "riffs&id=%5BT%5Dariffs");
    EXPECT_TRUE(editorXmlWellFormed(hours.output));
    EXPECT_EQ(
        std::string(kDeclaration) +
            "<discriminators><discriminator><id>Tariffs</id><hourTypes><hourType><id>Peak</id><prefix>"
            "Tariffs@Peak:</prefix></hourType><hourType><id>OffPeak</id><prefix>Tariffs@OffPeak:</prefix>"
            "</hourType></hourTypes></discriminator><discriminator><id>Unknown</id><hourTypes></hourTypes>"
            "</discriminator><discriminator><id>*</id><hourTypes></hourTypes></discriminator><discriminator>"
            "<id>T?riffs</id><hourTypes></hourTypes></discriminator><discriminator><id>[T]ariffs</id>"
            "<hourTypes></hourTypes></discriminator></discriminators>",
        hours.output);
    const ProgramResult definition = curl.get("discriminators/getDiscriminator.xml?id=" + guid +
                                              "&id=*&id=5A5A5A5A-0000-0000-0000-000000000000");
    EXPECT_NE(
        std::string::npos,
        definition.output.find("<discriminator><id>" + guid + "</id><idEngine>" + guid +
                               "</idEngine><name>Tariffs</name><description>d</description><type>SLOTS</type>"
                               "<hourTypes><hourType><id>1</id><name>Peak</name><color>7</color></hourType>"))
        << definition.output;
    EXPECT_NE(std::string::npos,
              definition.output.find("<dayTypes><dayType>W</dayType></dayTypes></discriminator>"
                                     "<discriminator><id>5A5A5A5A"));
    EXPECT_EQ(2u, [&] {
        size_t n = 0;
        for (size_t at = definition.output.find("<discriminator>"); at != std::string::npos;
             at = definition.output.find("<discriminator>", at + 1))
            ++n;
        return n;
    }());
    const ProgramResult list = curl.get("discriminators/get.xml");
    EXPECT_NE(std::string::npos, list.output.find("<name>Other</name></discriminator>")) << list.output;
    EXPECT_EQ("401", curl.status("discriminators/get.xml", {}));

    EXPECT_EQ(
        std::string(kDeclaration) +
            "<qRXCalInformation><calendars><calendar>Lamps Calendar\\Alpha</calendar><calendar>Lamps Calendar"
            "\\beta</calendar><calendar>Lamps Calendar\\gamma</calendar></calendars></qRXCalInformation>",
        curl.get("calendarsQRX/getInformation.xml").output);
    EXPECT_EQ(std::string(kDeclaration) + "<calendar kind=\"k\"><name>Alpha</name></calendar>",
              curl.get("calendarsQRX/getCalendars.xml?name=Alpha").output);
    EXPECT_EQ("404", curl.status("calendarsQRX/getCalendars.xml", {}));
    for (const char* name :
         {"*", "%3Flpha", "%5BA%5Dlpha", "..%2F..%2FCfg%2FLamps%20Calendar%5CAlpha", "none"})
        EXPECT_EQ("404", curl.status(std::string("calendarsQRX/getCalendars.xml?name=") + name)) << name;

    const ProgramResult groups = curl.get("calculated/getVariablesGroups.xml");
    EXPECT_NE(std::string::npos,
              groups.output.find("</idEngine><variablesGroup><name>G</name></variablesGroup>"
                                 "</variablesGroups>"))
        << groups.output;

    const ProgramResult styles = curl.get("styles/get.xml");
    const EditorPart result = editorLastPart(styles.output);
    ASSERT_TRUE(result.found) << styles.output;
    EXPECT_TRUE(editorXmlWellFormed(result.body));
    for (const char* expected :
         {"<style><id>S0</id><idEngine>S0</idEngine><version>2</version><name>style0</name><font>Sans</font>"
          "<bold>T</bold><italic>F</italic><size>10</size>",
          "<name>style1</name><font>Sans</font><bold>F</bold><italic>T</italic>",
          "<name>style2</name><font>Sans</font><bold>T</bold><italic>T</italic>",
          "<name>style3</name><font>Sans</font><bold>F</bold><italic>F</italic>"})
        EXPECT_NE(std::string::npos, result.body.find(expected)) << expected;
}

TEST_F(DaemonEditorQuery, ReportsTreeIsPrunedByTheReportRight) {
    d.root().write(cfg("users.xcfg"), "<root><users><user><id>11111111-1111-1111-1111-111111111111</"
                                      "id><name>ana</name><password>pw</password>"
                                      "</user></users></root>");
    d.root().write(
        cfg("security.xcfg"),
        "<root><security><profiles><profile><name>Readers</name><resources><resource><id>R1</id>"
        "<type>Report</type></resource></resources></profile></"
        "profiles><users><user><id>11111111-1111-1111-1111-111111111111</id>"
        "<profiles><profile><name>Readers</name></profile></profiles></user></users></security></root>");
    d.root().write(
        cfg("default.xcfg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><information><program>Telvaro</program>"
        "<version>4.29.0</version></information><commSystem/><deviceGroups/><viewSetups/><unitSetups/>"
        "<preferences><authentication>T</authentication></preferences></main>");
    d.root().write(
        cfg("reports.xcfg"),
        "<reports><nodes><node><id>N1</id><name>Shown</name><isVisible>T</isVisible><resources><report>"
        "<id>R1</id><name>Energy</name><isVisible>T</isVisible></report></resources></node><node><id>N2"
        "</id><name>Hidden</name><resources><report><id>R2</id><name>costs</name></report></resources>"
        "<nodes><node><id>N3</id><name>Empty</name></node></nodes></node></nodes><resources><report><id>"
        "R3</id><name>Top</name></report></resources></reports>");
    d.root().write(cfg("R1.Energy.xrpt"),
                   "<report><virtualEnabled>T</virtualEnabled><virtualDevices><virtualDevice"
                   " n=\"1\"><id>V1</id></virtualDevice></virtualDevices></report>");
    d.root().write(cfg("R2.costs.xrpt"), "<report/>");
    serve();

    const std::vector<std::string> ana = {"--digest", "-u", "ana:pw"};
    const ProgramResult tree = curl.get("reports/information.xml", ana);
    EXPECT_TRUE(editorXmlWellFormed(tree.output)) << tree.output;
    EXPECT_EQ(
        std::string(kDeclaration) +
            "<tree><leaf><id>N1</id><image><imageId>NODE</imageId></image><text><textStr>Shown</textStr></"
            "text>"
            "<isVisible>T</isVisible><canBeSelected>F</canBeSelected><isEnabled>T</isEnabled><leaf><id>R1</"
            "id>"
            "<image><imageId>RESOURCE</imageId></image><text><textStr>Energy</textStr></text><isVisible>T"
            "</isVisible><canBeSelected>T</canBeSelected><isEnabled>T</isEnabled><virtualEnabled>T"
            "</virtualEnabled><virtualDevices><virtualDevice n=\"1\"><id>V1</id></virtualDevice>"
            "</virtualDevices></leaf></leaf></tree>",
        tree.output);
    EXPECT_EQ("401", curl.status("reports/information.xml", {}));
    EXPECT_EQ(std::string(kDeclaration) +
                  "<reportInformation><reports><report>costs</report><report>Energy</report></reports>"
                  "</reportInformation>",
              curl.get("reports/information.xml?isEditor=true").output);

    // A local report has no layout here: an answer, not a closed connection.
    EXPECT_EQ("404", curl.status("reports/reportLayout.xml?id=R1", ana));
    EXPECT_EQ("403", curl.status("reports/reportLayout.xml?id=R2", ana));
    EXPECT_EQ("404", curl.status("reports/reportLayout.xml?id=NOENGINE.R1", ana));
    EXPECT_EQ("404", curl.status("reports/reportLayout.xml", ana));
    const ProgramResult stored = curl.get("reports/reportLayout.xml?isEditor=true&id=reports.xcfg");
    EXPECT_EQ(0u, stored.output.find(std::string(kDeclaration) + "<reports><nodes><node><id>N1</id>"));
    EXPECT_NE(std::string::npos, curl.get("reports/reportLayout.xml?isEditor=true&id=Energy")
                                     .output.find("<virtualDevices><virtualDevice><id>V1</id>"));
    for (const char* id : {"*", "Ener%3Fy", "%5BE%5Dnergy", "..%2FEnergy"})
        EXPECT_EQ("404", curl.status(std::string("reports/reportLayout.xml?isEditor=true&id=") + id)) << id;
}

TEST_F(DaemonEditorQuery, SystemReadsSettingsAndReload) {
    d.root().write(
        cfg("default.xcfg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><commSystem/><preferences><startScreen>S1"
        "</startScreen><smtp><server>mail.local</server><password>c210cA==</password></smtp><modem><pin>"
        "4321</pin></modem></preferences></main>");
    d.root().write(
        cfg("security.xcfg"),
        "<root><security><profiles><profile><name>P</name><resources><resource><id>Logger</id><type>Event"
        "</type></resource><resource><id>METER</id><type>device</type></resource></resources></profile>"
        "</profiles><users><user><id>U1</id><profiles><profile><name>P</name></profile></profiles></user>"
        "</users></security></root>");
    d.root().write(cfg("users.xcfg"),
                   "<root><version>1.0</version><users><user><id>U1</id><name>ana</name><password>"
                   "pw</password><params><param><type>A</type><item>B</item><value>C</value>"
                   "</param></params></user></users></root>");
    serve();

    // Stored passwords and access codes are given only as set.
    const ProgramResult preferences = curl.get("system/getPreferences.xml");
    EXPECT_TRUE(editorXmlWellFormed(preferences.output));
    EXPECT_NE(std::string::npos,
              preferences.output.find(
                  "</idEngine><startScreen>S1</startScreen><startWebClient><id>HTML5</id><path>"
                  "html5/index.html</path></startWebClient><logOptions><logLevel>NONE</logLevel>"
                  "</logOptions><client></client><smtp><server>mail.local</server><password>"
                  "********</password></smtp><rss></rss><publicAddress></publicAddress><modem>"
                  "<pin>********</pin></modem></preferences>"))
        << preferences.output;
    EXPECT_NE(std::string::npos,
              curl.get("system/getAuthoritation.xml")
                  .output.find(
                      "<resources><resource><type>EVENT</type><id>LOGGER</id></resource><resource><type>"
                      "device</type><id>METER</id></resource></resources></profile></profiles><users><user>"
                      "<id>U1</id><profiles><profile><name>P</name></profile></profiles></user></users>"
                      "<noAuthenticatedUser></noAuthenticatedUser></authoritation>"));
    EXPECT_NE(std::string::npos,
              curl.get("system/getUsersDataBase.xml")
                  .output.find("</idEngine><version>4.29.0</version><users><user><id>U1</id><name>ana"
                               "</name><password>********</password><params><param><type>A</type><item>B"
                               "</item><value>C</value></param></params></user></users><mailsList>"
                               "</mailsList><phonesList></phonesList><columnsOrder></columnsOrder>"));
    // The stored passwords go to the editing right only, and never into the
    // log.
    for (const char* request : {"system/getPreferences.xml", "system/getUsersDataBase.xml"})
        EXPECT_EQ("401", curl.status(request, {})) << request;
    EXPECT_EQ(std::string::npos, d.stderrText().find("c210cA=="));
    ::unlink(d.at(cfg("users.xcfg")).c_str());
    const ProgramResult noUsers = curl.get("system/getUsersDataBase.xml");
    EXPECT_EQ(0u, noUsers.output.find(std::string(kDeclaration) + "<usersDB><id>"));
    EXPECT_EQ(std::string::npos, noUsers.output.find("<users>"));

    // A port that something listens on is refused; nothing changes.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(blocker, 1));
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string busyPort = std::to_string(ntohs(address.sin_port));
    const std::string engineBefore = d.root().read("mnt/f1/engine.xml");
    EXPECT_NE(std::string::npos,
              curl.get("system/configureHttpServer.xml?port=" + busyPort + "&user=admin&password=c2VjcmV0")
                  .output.find("<http><errorCode>PORT_UNAVAILABLE</errorCode></http>"));
    ::close(blocker);
    EXPECT_SAME_TEXT(engineBefore, d.root().read("mnt/f1/engine.xml"));
    EXPECT_NE(
        std::string::npos,
        curl.get("system/configureHttpServer.xml").output.find("<errorCode>NO_CHANGE_NEEDED</errorCode>"));

    EXPECT_EQ("401", curl.status("system/resetEngine.xml", {}));
    // A reset or reload over an application file that cannot be read is
    // refused, naming it, and the file is left as it is (it used to be saved
    // empty over it).
    const std::string application = d.root().read(cfg("default.xcfg"));
    const std::string halfApplication = application.substr(0, application.size() / 2);
    d.root().write(cfg("default.xcfg"), halfApplication);
    std::vector<std::string> withStatus = kEditor;
    withStatus.insert(withStatus.end(), {"-w", "%{http_code}"});
    std::vector<std::string> put = withStatus;
    put.insert(put.end(), {"-X", "PUT"});
    for (const auto& refused : {curl.get("system/resetEngine.xml", withStatus).output,
                                curl.get("system/reloadCfg.xml", put).output}) {
        // The XML reader's words follow: where the file breaks and why.
        EXPECT_EQ(
            0u, refused.rfind("Reload refused, the configuration in force is kept: /mnt/f1/Cfg/default.xcfg: "
                              "not a well-formed XML document at line ",
                              0))
            << refused;
        EXPECT_EQ("\n500", refused.substr(refused.find('\n'))) << refused;
    }
    EXPECT_SAME_TEXT(halfApplication, d.root().read(cfg("default.xcfg")));
    d.root().write(cfg("default.xcfg"), application);
    EXPECT_NE(std::string::npos, curl.get("system/reloadCfg.xml", put).output.find("NO_ERROR</errorCode>"));
    EXPECT_TRUE(waitUntil([&] { return curl.status("system/getPreferences.xml") == "200"; }, 30000));
    const ProgramResult reset = curl.get("system/resetEngine.xml");
    EXPECT_EQ(std::string(kDeclaration) + "<engine><errorCode>NO_ERROR</errorCode></engine>", reset.output);
    // The busy flag is given back once the answer is out.
    EXPECT_TRUE(waitUntil([&] { return curl.status("system/getPreferences.xml") == "200"; }, 30000));

    // An empty port keeps the server's port (the server restarts on it a
    // moment after the answer, so this comes last).
    EXPECT_NE(std::string::npos, curl.get("system/configureHttpServer.xml?port=&user=admin&password=c2VjcmV0")
                                     .output.find("<errorCode>NO_ERROR</errorCode>"));
    EXPECT_NE(std::string::npos,
              d.root().read("mnt/f1/engine.xml").find("<port>" + std::to_string(d.port()) + "</port>"));
}

TEST_F(DaemonEditorQuery, ParkingOutsideItsVariantKnowsNoRequest) {
    serve();
    EXPECT_EQ(std::string(kDeclaration) + "<requests></requests>", curl.get("parking/help").output);
    EXPECT_EQ("404", curl.status("parking/status.xml"));
    EXPECT_EQ("404", curl.status("parking/get.xml"));
}
