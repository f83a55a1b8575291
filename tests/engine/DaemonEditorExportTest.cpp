// The editor's export into the running daemon, played with curl --digest
// under a host root of its own: the editing lock and its stamps, the staged
// documents in the private staging folders (checked with xmllint), the
// revision checks, names that would leave the staging folders, the mail
// test through msmtp to an aiosmtpd sink and the listener test against a
// second daemon.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

const std::vector<std::string> kExportEditor = {"--digest", "-u", "admin:secret"};
const char* const kExportGuidA = "0A0A0A0A-1111-2222-3333-444444444444";
const char* const kExportGuidB = "0B0B0B0B-1111-2222-3333-444444444444";
const char* const kExportGuidC = "0C0C0C0C-1111-2222-3333-444444444444";

std::string exportEngineFile(int port) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
           std::to_string(port) +
           "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
           "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
           "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n";
}

struct ExportAnswer {
    int status = 0;
    std::string body;
};

ExportAnswer exportPut(int port, const std::string& request, const std::string& body,
                       const std::vector<std::string>& credentials = kExportEditor) {
    std::vector<std::string> argv = {
        "/usr/bin/curl", "-s", "-N", "--path-as-is",           "--max-time", "60", "-X", "PUT",
        "--data-binary", "@-", "-H", "Content-Type: text/xml", "-o",         "-",  "-w", "\n%{http_code}"};
    argv.insert(argv.end(), credentials.begin(), credentials.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + "/services/" + request);
    const ProgramResult r = runProgram(argv, body, 90000);
    ExportAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// The last part of a multipart progress answer; empty when the answer does
// not end with the closing boundary.
std::string exportLastPart(const std::string& answer) {
    const std::string closing = "\r\n--simple boundary--";
    const size_t end = answer.rfind(closing);
    if (end == std::string::npos || end + closing.size() != answer.size())
        return std::string();
    const size_t start = answer.rfind("\r\n--simple boundary\r\n", end);
    const size_t body = start == std::string::npos ? std::string::npos : answer.find("\r\n\r\n", start + 2);
    if (body == std::string::npos || body > end)
        return std::string();
    return answer.substr(body + 4, end - body - 4);
}

bool exportWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode == 0;
}

bool exportFileWellFormed(const std::string& path) {
    return runProgram({"/usr/bin/xmllint", "--noout", path}).exitCode == 0;
}

std::string exportMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

const char* const kExportDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

std::string validPart(const std::string& root) {
    return std::string(kExportDeclaration) + "<" + root + "><isValid>T</isValid></" + root + ">";
}

std::string errorPart(const std::string& root) {
    return std::string(kExportDeclaration) + "<" + root +
           "><errors><error><text><textId>IDS_34925</textId><textStr>\r\n</textStr><textId>IDS_34926</textId>"
           "</text></error></errors></" +
           root + ">";
}

class DaemonEditorExport : public ::testing::Test {
protected:
    void SetUp() override {
        d.root().write("mnt/f1/engine.xml", exportEngineFile(d.port()));
        const ProgramResult r = runProgram(
            {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
             d.at("usr/share/telvaro/lng/telvaro.en.stc"),
             R"({"entries":[{"id":36237,"text":"Newer editor"},{"id":36174,"text":"Other editor"},)"
             R"({"id":35064,"text":"Checking"},{"id":34943,"text":"Images done"}]})"});
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    void serve() {
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        }
    }
    // Takes the editing lock; its id.
    std::string lock() {
        const ExportAnswer a = exportPut(d.port(), "engine/lock.xml?editorVersion=4.29.0", "");
        EXPECT_EQ(200, a.status);
        const std::string id = exportMatch(a.body, "<id>([^<]*)</id>");
        EXPECT_EQ(36u, id.size()) << a.body;
        return id;
    }
    ExportAnswer locked(const std::string& request, const std::string& body) {
        return exportPut(d.port(), lockId + "/" + request, body);
    }
    // The server's stamp of a resource kind, as default.xgid holds it.
    std::string stamp(const std::string& kind) const {
        return exportMatch(d.root().read("mnt/f1/Cfg/default.xgid"), "<" + kind + ">([^<]*)</" + kind + ">");
    }
    std::string temp(const std::string& name) const { return "mnt/f1/Temp/Cfg/" + name; }
    std::string tempImages(const std::string& name) const { return "mnt/f1/Temp/Images/" + name; }

    DaemonFixture d;
    pid_t pid = -1;
    std::string lockId;
};

} // namespace

TEST_F(DaemonEditorExport, TheLockAnswersItsIdAndStampsOnceWithinItsTime) {
    serve();
    // No credentials: the Digest challenge.
    EXPECT_EQ(401, exportPut(d.port(), "engine/lock.xml", "", {}).status);

    // Editors that cannot exchange applications get no lock.
    struct VersionCase {
        std::string query;
        std::string text;
    };
    const std::vector<VersionCase> refused = {{"?editorVersion=4.30.0", "Newer editor"},
                                              {"?editorVersion=5.0.0", "Other editor"},
                                              {"", "Other editor"}};
    for (const VersionCase& c : refused) {
        const ExportAnswer a = exportPut(d.port(), "engine/lock.xml" + c.query, "");
        EXPECT_EQ(200, a.status) << c.query;
        EXPECT_TRUE(exportWellFormed(a.body)) << a.body;
        EXPECT_NE(
            std::string::npos,
            a.body.find("<errors><error><text><textId>IDS_34921</textId><textStr>\r\n</textStr><textStr>" +
                        c.text + "</textStr></text></error></errors>"))
            << c.query << ": " << a.body;
        EXPECT_EQ(std::string::npos, a.body.find("<guids>")) << c.query;
    }

    const ExportAnswer taken = exportPut(d.port(), "engine/lock.xml?editorVersion=4.28.0", "");
    ASSERT_EQ(200, taken.status);
    ASSERT_TRUE(exportWellFormed(taken.body)) << taken.body;
    const std::string id = exportMatch(taken.body, "<id>([^<]*)</id>");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"))) << id;
    EXPECT_NE(std::string::npos, taken.body.find("<version>4.29.0</version>"));
    const std::string guids = exportMatch(taken.body, "<guids>(.*)</guids>");
    const std::vector<std::string> names = {"application",  "authoritation",   "calculatedVariables",
                                            "commsystem",   "devices",         "devicesTree",
                                            "devicesUnits", "devicesViews",    "discriminators",
                                            "events",       "eventsCalendars", "images",
                                            "parking",      "preferences",     "reports",
                                            "scadas",       "styles",          "reportsTree",
                                            "scadasTree",   "imagesTree",      "usersDataBase",
                                            "zones",        "qRXCalendars"};
    std::string expected;
    for (const std::string& name : names) {
        const std::string guid = exportMatch(guids, "<" + name + ">([^<]*)</" + name + ">");
        EXPECT_EQ(36u, guid.size()) << name;
        expected += "<" + name + ">" + guid + "</" + name + ">";
    }
    EXPECT_EQ(expected, guids) << "the 23 kinds in index order";
    EXPECT_EQ(stamp("events"), exportMatch(guids, "<events>([^<]*)</events>"));

    // A second client within the lock's time: refused, the first lock stays.
    const ExportAnswer second = exportPut(d.port(), "engine/lock.xml?editorVersion=4.29.7", "");
    EXPECT_NE(std::string::npos, second.body.find("<textId>IDS_34921</textId><textStr>\r\n</textStr>"
                                                  "<textId>IDS_34922</textId>"))
        << second.body;
    // The versions are compared at each lock and said in its answer, not
    // on the daemon's error output.
    EXPECT_EQ(std::string::npos, d.stderrText().find("Version del ")) << d.stderrText();
    lockId = id;
    EXPECT_SAME_TEXT(
        validPart("systemEvents"),
        exportLastPart(
            locked("events/set.xml", std::string("<main><id>") + kExportGuidA + "</id></main>").body));
    // Without the lock id in front the locked services are not reached.
    EXPECT_EQ(404, exportPut(d.port(), "reports/setReportLayout.xml", "<reportLayout/>").status);
    EXPECT_EQ(404, exportPut(d.port(), "0A0A0A0A-1111-2222-3333-444444444444/reports/setReportLayout.xml",
                             "<reportLayout/>")
                       .status);
}

TEST_F(DaemonEditorExport, SectionDocumentsAreStagedOnlyWhenTheirStampDiffers) {
    serve();
    lockId = lock();
    struct SectionCase {
        std::string request;
        std::string kind;
        std::string answerRoot;
        std::string instructionFile;
        std::string instructionRoot; // empty: the body is the instruction document
        std::string bodyFile;
    };
    const std::vector<SectionCase> cases = {
        {"calculated/setVariablesGroups.xml", "calculatedVariables", "variablesGroups", "calculated.xsyn",
         "calculatedSynchronize", "default.xcal"},
        {"events/setCalendars.xml", "eventsCalendars", "eventsCalendars", "eventsCalendars.xsyn",
         "eventsCalendarsSynchronize", "default.xtmt"},
        {"events/set.xml", "events", "systemEvents", "events.xsyn", "eventsSynchronize", "default.xeve"},
        {"parking/set.xml", "parking", "setParking", "parking.xsyn", "parkingSynchronize", "default.xpark"},
        {"system/setPreferences.xml", "preferences", "preferences", "preferences.xsyn", "", ""},
        {"system/setAuthoritation.xml", "authoritation", "authoritation", "security.xsyn",
         "securitySynchronize", "security.xcfg"},
        {"system/setUsersDataBase.xml", "usersDataBase", "usersDB", "users.xsyn", "usersDBSynchronize",
         "users.xcfg"},
        {"devices/setGroups.xml", "devicesTree", "setDeviceGroups", "deviceGroups.xsyn", "", ""},
        {"devices/setUnits.xml", "devicesUnits", "setDeviceUnits", "deviceUnits.xsyn", "", ""},
        {"devices/setViews.xml", "devicesViews", "setDeviceViews", "deviceViews.xsyn", "", ""},
        {"devices/setZones.xml", "zones", "setDeviceZones", "zones.xsyn", "", ""},
    };
    const std::string securityBefore = d.root().read("mnt/f1/Cfg/security.xcfg");
    for (const SectionCase& c : cases) {
        const std::string current = stamp(c.kind);
        // The parking kind exists only in the parking variant: its stamp is
        // then the null GUID.
        const std::string same = current.empty() ? "00000000-0000-0000-0000-000000000000" : current;
        const ExportAnswer equal =
            locked(c.request, "<section><id>" + same + "</id><item>&lt;one&gt; &amp; two</item></section>");
        EXPECT_EQ(200, equal.status) << c.request;
        EXPECT_SAME_TEXT(validPart(c.answerRoot), exportLastPart(equal.body)) << c.request;
        EXPECT_FALSE(d.root().exists(temp(c.instructionFile)))
            << c.request << ": an equal stamp stages nothing";

        const ExportAnswer staged =
            locked(c.request, std::string("<section><id>") + kExportGuidB +
                                  "</id><item>&lt;one&gt; &amp; two</item></section>");
        EXPECT_SAME_TEXT(validPart(c.answerRoot), exportLastPart(staged.body)) << c.request;
        ASSERT_TRUE(exportFileWellFormed(d.at(temp(c.instructionFile)))) << c.request;
        const std::string instruction = d.root().read(temp(c.instructionFile));
        if (c.instructionRoot.empty()) {
            EXPECT_NE(std::string::npos, instruction.find("<item>&lt;one&gt; &amp; two</item>"))
                << instruction;
        } else {
            EXPECT_NE(std::string::npos, instruction.find("<" + c.instructionRoot + "><id>" + kExportGuidB +
                                                          "</id></" + c.instructionRoot + ">"))
                << c.request << ": " << instruction;
            ASSERT_TRUE(exportFileWellFormed(d.at(temp(c.bodyFile)))) << c.request;
            EXPECT_NE(std::string::npos,
                      d.root().read(temp(c.bodyFile)).find("<item>&lt;one&gt; &amp; two</item>"));
        }
    }
    EXPECT_SAME_TEXT(securityBefore, d.root().read("mnt/f1/Cfg/security.xcfg"))
        << "nothing is applied before the import";
    EXPECT_EQ(0700, d.root().mode("mnt/f1/Temp/Cfg") & 0777) << "the staging folder is private";

    // The communication tree: one differing stamp of two is enough.
    const std::string both = "<commSystem><idcommSystem>" + stamp("commsystem") +
                             "</idcommSystem><idDevices>" + stamp("devices") + "</idDevices></commSystem>";
    EXPECT_SAME_TEXT(validPart("setCommSystem"), exportLastPart(locked("commsystem/set.xml", both).body));
    EXPECT_FALSE(d.root().exists(temp("commSystem.xsyn")));
    const std::string one = "<commSystem><idcommSystem>" + stamp("commsystem") +
                            "</idcommSystem><idDevices>" + kExportGuidC + "</idDevices></commSystem>";
    EXPECT_SAME_TEXT(validPart("setCommSystem"), exportLastPart(locked("commsystem/set.xml", one).body));
    EXPECT_TRUE(exportFileWellFormed(d.at(temp("commSystem.xsyn"))));
    // Empty bodies are refused once the right is granted (a Digest client's
    // first request comes without its body and must get its challenge).
    for (const std::string request : {"commsystem/set.xml", "parking/set.xml"}) {
        EXPECT_EQ(401, exportPut(d.port(), lockId + "/" + request, "", {}).status) << request;
        EXPECT_EQ(400, locked(request, "").status) << request;
    }
}

TEST_F(DaemonEditorExport, BadBodiesAndFailedWritesGiveTheErrorPart) {
    serve();
    lockId = lock();
    struct BadCase {
        std::string request;
        std::string body;
        std::string errorRoot;
    };
    const std::vector<BadCase> cases = {
        {"events/set.xml", "<main><id>", "systemEvents"},
        {"calculated/setVariablesGroups.xml", "not xml", "setCommSystem"},
        {"parking/set.xml", "<a>", "setCommSystem"},
        {"styles/set.xml", "<styles><style>", "setCommSystem"},
        {"discriminators/set.xml", "<<", "discriminators"},
        {"devices/setQRXCalendars.xml", "<calendars><name>x</name></calendars>", "setQRXCalendars"},
        {"reports/setReportLayout.xml", "<report><id>a</id><name>b</name></report>", "reportLayout"},
        {"scadas/setScadaLayout.xml", "<scada/>", "scadaLayout"},
        {"images/set.xml", "<images/>", "images"},
        {"images/setImage.xml", "<img/>", "image"},
        {"reports/checkRevision.xml", "<r", "reportsRevision"},
        {"images/checkRevision.xml", "", "imagesRevision"},
        {"system/setUsersDataBase.xml", std::string("<users>\0</users>", 16), "usersDB"},
    };
    for (const BadCase& c : cases) {
        const ExportAnswer a = locked(c.request, c.body);
        EXPECT_EQ(200, a.status) << c.request;
        EXPECT_SAME_TEXT(errorPart(c.errorRoot), exportLastPart(a.body)) << c.request;
    }
    EXPECT_TRUE(folderEntries(d.at("mnt/f1/Temp/Cfg")).empty()) << "nothing was staged";

    // A staged file that cannot be written is reported, never "isValid".
    d.root().makeDirs("mnt/f1/Temp/Cfg/events.xsyn");
    const ExportAnswer failed =
        locked("events/set.xml", std::string("<main><id>") + kExportGuidA + "</id></main>");
    EXPECT_EQ(200, failed.status);
    EXPECT_SAME_TEXT(errorPart("systemEvents"), exportLastPart(failed.body));
    d.root().makeDirs("mnt/f1/Temp/Cfg/reports.xcfg");
    EXPECT_SAME_TEXT(
        errorPart("reportsTreeLayout"),
        exportLastPart(locked("reports/setReportsTreeLayout.xml", "<tree><id>x</id></tree>").body));
}

TEST_F(DaemonEditorExport, NamesFromBodiesNeverLeaveTheStagingFolders) {
    serve();
    lockId = lock();
    struct EscapeCase {
        std::string request;
        std::string body;
        std::string errorRoot;
    };
    const std::vector<EscapeCase> cases = {
        {"reports/setReportLayout.xml", "<reportLayout><id>../../../x</id><name>n</name></reportLayout>",
         "reportLayout"},
        {"scadas/setScadaLayout.xml", "<scadaLayout><id>a</id><name>/x</name></scadaLayout>", "scadaLayout"},
        {"devices/setQRXCalendars.xml", "<calendar><name>../../../../x</name></calendar>", "setQRXCalendars"},
        {"discriminators/set.xml",
         "<d><discriminator><id>a</id><name>ok</name></discriminator>"
         "<discriminator><id>..</id><name>/x</name></discriminator></d>",
         "discriminators"},
        {"images/set.xml",
         "<imagesGroups><images><i><name>n</name><path>../../x</path><image64>QQ==</image64></i></images>"
         "</imagesGroups>",
         "images"},
        {"images/set.xml",
         "<imagesGroups><images><i><name>n</name><path>/abs</path><image64>QQ==</image64></i></images>"
         "</imagesGroups>",
         "images"},
        {"images/set.xml",
         "<imagesGroups><images><i><name>..\\..\\x</name><path>./</path><image64>QQ==</image64></i></images>"
         "</imagesGroups>",
         "images"},
        {"images/setImage.xml", "<image><name>n</name><path>..\\..\\x</path><image64>QQ==</image64></image>",
         "image"},
        {"images/setImage.xml", "<image><name>n</name><path>\\abs</path><image64>QQ==</image64></image>",
         "image"},
        {"reports/checkRevision.xml",
         std::string("<r><id>") + kExportGuidA + "</id><report><id>../../..</id><name>x</name></report></r>",
         "reportsRevision"},
        {"images/checkRevision.xml", "<r><image><name>n</name><path>../..</path></image></r>",
         "imagesRevision"},
    };
    const std::set<std::string> rootBefore = folderEntries(d.root().path());
    for (const EscapeCase& c : cases) {
        const ExportAnswer a = locked(c.request, c.body);
        EXPECT_EQ(200, a.status) << c.request;
        EXPECT_SAME_TEXT(errorPart(c.errorRoot), exportLastPart(a.body)) << c.request << " " << c.body;
    }
    EXPECT_EQ(rootBefore, folderEntries(d.root().path()));
    EXPECT_FALSE(d.root().exists("x.xrpt"));
    EXPECT_FALSE(d.root().exists("tmp/x"));
    EXPECT_TRUE(folderEntries(d.at("mnt/f1/Temp/Cfg")).empty()) << "a refused body stages none of its items";
    EXPECT_TRUE(folderEntries(d.at("mnt/f1/Temp/Images")).empty());

    // Backslashes in image folders make folders; "./", an empty path and a
    // final "/" are joined without doubled separators.
    const std::string images =
        "<imagesGroups><images>"
        "<image><id>I1</id><idEngine>E1</idEngine><name>pump</name><path>a\\b</path><image64>QUJD</image64></"
        "image>"
        "<image><id>I2</id><idEngine>E2</idEngine><name>top</name><path>./</path><image64>REVG</image64></"
        "image>"
        "<other><id>I3</id><name>flat</name><path></path></other>"
        "<image><id>I4</id><name>valve</name><path>pics/</path><image64>R0hJ</image64></image>"
        "</images></imagesGroups>";
    EXPECT_SAME_TEXT(validPart("imagesGroups"), exportLastPart(locked("images/set.xml", images).body));
    EXPECT_EQ("QUJD", d.root().read(tempImages("a/b/pump.limg")));
    ASSERT_TRUE(exportFileWellFormed(d.at(tempImages("a/b/pump.ximg"))));
    EXPECT_NE(std::string::npos, d.root()
                                     .read(tempImages("a/b/pump.ximg"))
                                     .find("<imageId><id>I1</id><idEngine>E1</idEngine></imageId>"));
    EXPECT_EQ("REVG", d.root().read(tempImages("top.limg")));
    EXPECT_TRUE(d.root().exists(tempImages("flat.ximg")));
    EXPECT_FALSE(d.root().exists(tempImages("flat.limg"))) << "no data, no data file";
    EXPECT_EQ("R0hJ", d.root().read(tempImages("pics/valve.limg")));
    EXPECT_EQ(std::set<std::string>({"a", "pics", "flat.ximg", "top.limg", "top.ximg"}),
              folderEntries(d.at("mnt/f1/Temp/Images")));

    EXPECT_SAME_TEXT(
        validPart("image"),
        exportLastPart(locked("images/setImage.xml",
                              "<image><name>logo</name><path>brand/</path><image64>SktM</image64></image>")
                           .body));
    EXPECT_EQ("SktM", d.root().read(tempImages("brand/logo.img")));
    EXPECT_SAME_TEXT(
        validPart("image"),
        exportLastPart(locked("images/setImage.xml", "<image><name>none</name><path></path></image>").body));
    EXPECT_FALSE(d.root().exists(tempImages("none.img")));
}

TEST_F(DaemonEditorExport, RevisionChecksListWhatToSendAndWhatToDelete) {
    const std::string cfg = "mnt/f1/Cfg/";
    const std::string a = kExportGuidA, b = kExportGuidB, c = kExportGuidC;
    const std::string e = "0E0E0E0E-1111-2222-3333-444444444444", f = "0F0F0F0F-1111-2222-3333-444444444444";
    d.root().write(cfg + a + ".same.xrpt", "<reportLayout><revision>1</revision></reportLayout>");
    d.root().write(cfg + b + ".changed.xrpt", "<reportLayout><revision>1</revision></reportLayout>");
    d.root().write(cfg + e + ".old.xrpt", "<reportLayout><revision>1</revision></reportLayout>");
    d.root().write(cfg + f + ".my.plant.xrpt", "<reportLayout><revision>7</revision></reportLayout>");
    d.root().write(cfg + "0D0D0D0D-1111-2222-3333-444444444444.gone.xrpt", "<reportLayout/>");
    serve();
    lockId = lock();

    // The server's own stamp: nothing to send, nothing staged.
    const ExportAnswer current =
        locked("reports/checkRevision.xml", "<reports><id>" + stamp("reports") + "</id></reports>");
    EXPECT_EQ(std::string(kExportDeclaration) + "<reportsRevision></reportsRevision>",
              exportLastPart(current.body));
    EXPECT_FALSE(d.root().exists(temp("reports.xsyn")));

    const std::string body = "<reports><id>" + c +
                             "</id>"
                             "<report><id>" +
                             a +
                             "</id><name>same</name><revision>1</revision></report>"
                             "<report><id>" +
                             b +
                             "</id><name>changed</name><revision>2</revision></report>"
                             "<report><id>" +
                             c +
                             "</id><name>new</name><revision>1</revision></report>"
                             "<folder/>"
                             "<report><id>" +
                             e +
                             "</id><name>renamed</name><revision>1</revision></report>"
                             "<report><id>" +
                             f +
                             "</id><name>my.plant</name><revision>7</revision></report>"
                             "</reports>";
    const std::string answer = exportLastPart(locked("reports/checkRevision.xml", body).body);
    EXPECT_EQ(std::string(kExportDeclaration) + "<reportsRevision>" + "<report><action>SEND</action><id>" +
                  b + "</id><name>changed</name></report>" + "<report><action>SEND</action><id>" + c +
                  "</id><name>new</name></report>" + "<report><action>SEND</action><id>" + e +
                  "</id><name>renamed</name></report>" + "</reportsRevision>",
              answer);
    ASSERT_TRUE(exportFileWellFormed(d.at(temp("reports.xsyn"))));
    const std::string instruction = d.root().read(temp("reports.xsyn"));
    EXPECT_NE(std::string::npos, instruction.find("<reportsSynchronize><id>" + c + "</id>")) << instruction;
    EXPECT_NE(std::string::npos,
              instruction.find("<report><action>DELETE</action><id>" + e + "</id><name>old</name></report>"))
        << instruction;
    EXPECT_NE(std::string::npos,
              instruction.find("<report><action>DELETE</action><id>0D0D0D0D-1111-2222-3333-"
                               "444444444444</id><name>gone</name></report>"))
        << instruction;
    EXPECT_EQ(std::string::npos, instruction.find("plant")) << "a name with dots that the body holds stays";
    EXPECT_EQ(std::string::npos, instruction.find("same"));

    // The lamp-manager calendars go by name, behind the prefix of the
    // driver's display name; the staged calendar shows the prefix.
    EXPECT_SAME_TEXT(
        validPart("setQRXCalendars"),
        exportLastPart(
            locked("devices/setQRXCalendars.xml", "<calendar><name>Probe</name></calendar>").body));
    const std::set<std::string> staged = folderEntries(d.at("mnt/f1/Temp/Cfg"));
    std::string prefix;
    for (const std::string& name : staged)
        if (name.size() > 11 && name.compare(name.size() - 11, 11, "Probe.xqrxc") == 0)
            prefix = name.substr(0, name.size() - 11);
    ASSERT_NE(std::string::npos, prefix.find(" Calendar\\")) << "staged: " << staged.size();
    d.root().write(cfg + prefix + "Kept.xqrxc",
                   "<calendar><name>Kept</name><revision>4</revision></calendar>");
    d.root().write(cfg + prefix + "Stale.xqrxc",
                   "<calendar><name>Stale</name><revision>4</revision></calendar>");
    const std::string calendars = "<calendars><id>" + c +
                                  "</id>"
                                  "<calendar><name>Kept</name><revision>4</revision></calendar>"
                                  "<calendar><name>Fresh</name><revision>1</revision></calendar></calendars>";
    EXPECT_SAME_TEXT(
        std::string(kExportDeclaration) +
            "<qRXCalRevision><calendar><action>SEND</action><name>Fresh</name></calendar></qRXCalRevision>",
        exportLastPart(locked("devices/checkRevisionQRXCal.xml", calendars).body));
    const std::string calendarInstruction = d.root().read(temp("calendars.xsyn"));
    EXPECT_TRUE(exportFileWellFormed(d.at(temp("calendars.xsyn"))));
    EXPECT_NE(std::string::npos, calendarInstruction.find("<qRXCalSynchronize><id>" + c +
                                                          "</id><calendar><action>"
                                                          "DELETE</action><name>Stale</name></calendar>"))
        << calendarInstruction;
    EXPECT_EQ(std::string::npos, calendarInstruction.find("Kept"));
}

TEST_F(DaemonEditorExport, TheImagesCheckComparesDescriptorsAndWalksDottedFolders) {
    const std::string images = "mnt/f1/Images/";
    d.root().write(images + "same.ximg", "<imageId><id>1</id><idEngine>1</idEngine></imageId>");
    d.root().write(images + "moved.ximg", "<imageId><id>2</id><idEngine>2</idEngine></imageId>");
    d.root().write(images + "set.v1/old.ximg", "<imageId><id>3</id></imageId>");
    d.root().write(images + "plain/hidden.ximg", "<imageId><id>4</id></imageId>");
    serve();
    lockId = lock();
    const std::string body = "<images><id>" + stamp("images") +
                             "</id>"
                             "<image><id>1</id><name>same</name><path>./</path></image>"
                             "<image><id>9</id><name>moved</name><path></path></image>"
                             "<image><id>5</id><name>new</name><path>set.v1</path></image>"
                             "</images>";
    EXPECT_SAME_TEXT(
        std::string(kExportDeclaration) +
            "<imagesRevision><action>SEND_CATEGORIES</action>"
            "<image><action>SEND</action><name>moved</name><path></path></image>"
            "<image><action>SEND</action><name>new</name><path>set.v1</path></image></imagesRevision>",
        exportLastPart(locked("images/checkRevision.xml", body).body));
    ASSERT_TRUE(exportFileWellFormed(d.at(tempImages("images.xsyn"))));
    const std::string instruction = d.root().read(tempImages("images.xsyn"));
    EXPECT_NE(std::string::npos, instruction.find("<synchronize>CATEGORIES</synchronize>")) << instruction;
    EXPECT_NE(std::string::npos,
              instruction.find("<image><action>DELETE</action><name>moved</name><path>./</path></image>"))
        << instruction;
    EXPECT_NE(std::string::npos,
              instruction.find("<image><action>DELETE</action><name>old</name><path>set.v1/</path></image>"))
        << instruction;
    EXPECT_EQ(std::string::npos, instruction.find("hidden")) << "a folder without a dot is not walked";
    EXPECT_EQ(std::string::npos, instruction.find("<name>same</name>"));
}

TEST_F(DaemonEditorExport, ItemsAreConvertedAndTreesKeepTheirStampUntilTheImport) {
    serve();
    lockId = lock();
    const std::string discriminators =
        "<discriminators>"
        "<discriminator><id>D1</id><idEngine>other</idEngine><name>Peak</name><revision>3</revision>"
        "<type>CAL</type><calendar><day>1</day></calendar><calendar><day>2</day></calendar></discriminator>"
        "<note/>"
        "<discriminator><id>D2</id><name>Off</name><conditions><c a=\"1\">x</c></conditions></discriminator>"
        "<other/>"
        "<discriminator><name>NoId</name></discriminator>"
        "</discriminators>";
    EXPECT_SAME_TEXT(validPart("discriminators"),
                     exportLastPart(locked("discriminators/set.xml", discriminators).body));
    EXPECT_EQ(std::set<std::string>({"D1.Peak.xdct", "D2.Off.xdct", ".NoId.xdct"}),
              folderEntries(d.at("mnt/f1/Temp/Cfg")));
    const std::string peak = d.root().read(temp("D1.Peak.xdct"));
    EXPECT_NE(std::string::npos,
              peak.find("<main><id>D1</id><idEngine>D1</idEngine><name>Peak</name><description></description>"
                        "<setZeroOutsideSlot></setZeroOutsideSlot><revision>3</revision><type>CAL</type>"
                        "<calendar><day>1</day></calendar></main>"))
        << peak;
    EXPECT_NE(std::string::npos,
              d.root().read(temp("D2.Off.xdct")).find("<conditions><c a=\"1\">x</c></conditions>"));

    struct StyleCase {
        std::string bold, italic, style;
    };
    const std::vector<StyleCase> styles = {{"<bold>T</bold>", "<italic>T</italic>", "ITALICBOLD"},
                                           {"<bold>T</bold>", "<italic>F</italic>", "BOLD"},
                                           {"", "<italic>T</italic>", "ITALIC"},
                                           {"<bold>t</bold>", "", "NORMAL"}};
    for (size_t i = 0; i < styles.size(); ++i) {
        const std::string id = "S" + std::to_string(i);
        const std::string body = "<styles><style><id>" + id +
                                 "</id><name>n</name><version>1</version>"
                                 "<revision>2</revision><font>Arial</font><size>9</size><color>red</color>" +
                                 styles[i].bold + styles[i].italic + "</style><x/></styles>";
        EXPECT_SAME_TEXT(validPart("styles"), exportLastPart(locked("styles/set.xml", body).body));
        const std::string stored = d.root().read(temp(id + ".n.xsty"));
        EXPECT_NE(
            std::string::npos,
            stored.find("<style><id>" + id +
                        "</id><name>n</name><version>1</version><revision>2</revision>"
                        "<font><name>Arial</name><orientation></orientation><size>9</size><color>red</color>"
                        "<style>" +
                        styles[i].style + "</style></font></style>"))
            << stored;
    }

    // Layouts are staged under id and name.
    EXPECT_SAME_TEXT(
        validPart("reportLayout"),
        exportLastPart(locked("reports/setReportLayout.xml",
                              "<reportLayout><id>R1</id><name>Daily</name><page/></reportLayout>")
                           .body));
    EXPECT_TRUE(exportFileWellFormed(d.at(temp("R1.Daily.xrpt"))));

    // Trees are staged with their stamp inside; the live stamps stay until
    // the import, so an abandoned export leaves them unchanged.
    struct TreeCase {
        std::string request, kind, file, answerRoot;
    };
    const std::vector<TreeCase> trees = {
        {"reports/setReportsTreeLayout.xml", "reportsTree", temp("reports.xcfg"), "reportsTreeLayout"},
        {"scadas/setScadasTreeLayout.xml", "scadasTree", temp("scadas.xcfg"), "scadasTreeLayout"},
        {"images/setImagesTreeLayout.xml", "imagesTree", tempImages("images.xcfg"), "imagesTreeLayout"},
    };
    for (const TreeCase& t : trees) {
        const std::string before = stamp(t.kind);
        ASSERT_EQ(36u, before.size()) << t.kind;
        EXPECT_SAME_TEXT(
            validPart(t.answerRoot),
            exportLastPart(
                locked(t.request, std::string("<tree><id>") + kExportGuidA + "</id><n/></tree>").body));
        ASSERT_TRUE(exportFileWellFormed(d.at(t.file))) << t.request;
        EXPECT_NE(std::string::npos, d.root().read(t.file).find(kExportGuidA));
        EXPECT_EQ(before, stamp(t.kind)) << t.kind;
    }
}

namespace {

int exportFreePort() {
    return DaemonFixture::freePort();
}

bool exportPortAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

std::string checkMailBody(int port, const std::string& extra) {
    return "<checkMail><server>127.0.0.1</server><port>" + std::to_string(port) +
           "</port><from>editor@example.org</from><subject>Mail check</subject><data>The settings "
           "work</data>" +
           extra + "</checkMail>";
}

} // namespace

TEST_F(DaemonEditorExport, TheMailCheckDeliversThroughMsmtp) {
    if (::access("/usr/bin/msmtp", X_OK) != 0 ||
        runProgram({"/usr/bin/python3", "-c", "import aiosmtpd"}, "", 20000).exitCode != 0)
        GTEST_SKIP() << "msmtp or python3-aiosmtpd is not installed (scripts/setup.sh installs both)";
    const int port = exportFreePort();
    ASSERT_GT(port, 0);
    PeerProcess sink(
        {"/usr/bin/python3", "-u", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(sink.started());
    ASSERT_TRUE(waitUntil([&] { return exportPortAccepts(port); }, 30000)) << sink.errorOutput();
    d.root().makeDirs("usr/bin");
    ASSERT_EQ(0, ::symlink("/usr/bin/msmtp", d.at("usr/bin/msmtp").c_str()));
    serve();

    // Without authentication, user, password and TLS are ignored: the sink
    // offers neither.
    const ExportAnswer sent = exportPut(
        d.port(), "engine/setCheckMail.xml",
        checkMailBody(port,
                      "<authenticated>F</authenticated><user>u</user><password>p</password><ssl>T</ssl>"));
    EXPECT_EQ(200, sent.status);
    EXPECT_EQ(std::string(kExportDeclaration) + "<chekMail><isValid>T</isValid></chekMail>",
              exportLastPart(sent.body))
        << sent.body << d.stderrText();
    std::string mail;
    ASSERT_TRUE(waitUntil(
        [&] {
            mail += sink.readLine(2000) + "\n";
            return mail.find("END MESSAGE") != std::string::npos;
        },
        60000))
        << mail << sink.errorOutput();
    EXPECT_NE(std::string::npos, mail.find("Subject: Mail check")) << mail;
    EXPECT_NE(std::string::npos, mail.find("To: editor@example.org")) << mail;
    EXPECT_NE(std::string::npos, mail.find("The settings work")) << mail;

    // Nothing listens: the error with the mailer's status.
    const ExportAnswer down =
        exportPut(d.port(), "engine/setCheckMail.xml", checkMailBody(exportFreePort(), ""));
    EXPECT_EQ(200, down.status);
    const std::string downPart = exportLastPart(down.body);
    EXPECT_TRUE(
        std::regex_search(downPart, std::regex("<chekMail><errors><error><text><textParams><textId>IDS_34150"
                                               "</textId><paramInteger>[1-9][0-9]*</paramInteger>")))
        << downPart;
    for (const std::string& bad : {std::string(), std::string("<checkMail>"), std::string("<mail/>")}) {
        const ExportAnswer a = exportPut(d.port(), "engine/setCheckMail.xml", bad);
        EXPECT_EQ(200, a.status);
        EXPECT_EQ(std::string(kExportDeclaration) + "<chekMail><errors><error><text><textId>IDS_34150</"
                                                    "textId></text></error></errors></chekMail>",
                  exportLastPart(a.body))
            << bad;
    }
    EXPECT_EQ(401, exportPut(d.port(), "engine/setCheckMail.xml", checkMailBody(port, ""), {}).status);
    sink.stop();
}

TEST_F(DaemonEditorExport, TheListenerCheckAsksAnotherServer) {
    // Two other servers: one open, one with access control on and an
    // engine user, whose login alone holds the editing right a listener's
    // test needs.
    DaemonFixture open;
    DaemonFixture guarded;
    writeSecurityFiles(guarded.root(), "T");
    daemonWriteEngineWithUser(guarded);
    const pid_t openPid = open.startServing();
    const pid_t guardedPid = guarded.startServing();
    serve();
    ASSERT_TRUE(open.waitForHttp(DaemonFixture::kStartMs)) << open.stderrText();
    ASSERT_TRUE(guarded.waitForHttp(DaemonFixture::kStartMs)) << guarded.stderrText();

    // The other server tests the listener it is given: this daemon, whose
    // producer test answers 204.
    const auto body = [&](int serverPort, const std::string& user, const std::string& password) {
        return "<checkListener><address>127.0.0.1</address><socket>" + std::to_string(serverPort) +
               "</socket><user>" + user + "</user><password>" + password +
               "</password><listenerAddress>127.0.0.1"
               "</listenerAddress><listenerSocket>" +
               std::to_string(d.port()) + "</listenerSocket></checkListener>";
    };
    const std::string valid = std::string(kExportDeclaration) + "<chekMail><isValid>T</isValid></chekMail>";
    const std::string refused =
        std::string(kExportDeclaration) +
        "<chekMail><errors><error><text><textId>IDS_35613</textId></text></error></errors>"
        "</chekMail>";
    EXPECT_SAME_TEXT(
        valid, exportLastPart(
                   exportPut(d.port(), "engine/setCheckListener.xml", body(open.port(), "ana", "pw")).body));
    EXPECT_SAME_TEXT(valid, exportLastPart(exportPut(d.port(), "engine/setCheckListener.xml",
                                                     body(guarded.port(), "admin", "secret"))
                                               .body));
    EXPECT_SAME_TEXT(
        refused,
        exportLastPart(
            exportPut(d.port(), "engine/setCheckListener.xml", body(guarded.port(), "bob", "pw2")).body));
    EXPECT_SAME_TEXT(
        refused,
        exportLastPart(
            exportPut(d.port(), "engine/setCheckListener.xml", body(guarded.port(), "ana", "pw")).body));
    EXPECT_SAME_TEXT(
        refused,
        exportLastPart(
            exportPut(d.port(), "engine/setCheckListener.xml", body(guarded.port(), "ana", "bad")).body));
    EXPECT_SAME_TEXT(refused, exportLastPart(exportPut(d.port(), "engine/setCheckListener.xml",
                                                       body(DaemonFixture::freePort(), "ana", "pw"))
                                                 .body));
    EXPECT_SAME_TEXT(std::string(kExportDeclaration) +
                         "<checkListener><errors><error><text><textId>IDS_35613</textId>"
                         "</text></error></errors></checkListener>",
                     exportLastPart(exportPut(d.port(), "engine/setCheckListener.xml", "<listener/>").body));

    // Starting and stopping belong to the local variant only.
    EXPECT_EQ(501, exportPut(d.port(), "engine/stopEngine.xml", "").status);
    EXPECT_EQ(501, exportPut(d.port(), "engine/startEngine.xml", "", {}).status);

    EXPECT_EQ(0, open.stop(openPid)) << open.stderrText();
    EXPECT_EQ(0, guarded.stop(guardedPid)) << guarded.stderrText();
}

TEST_F(DaemonEditorExport, TheLocalVariantStopsAndStartsForTheEditorOnly) {
    // The demo's program file with the local variant's bit.
    std::string program = d.root().read("usr/share/telvaro/program.xcfg");
    const size_t code = program.find("<code>00000000</code>");
    ASSERT_NE(std::string::npos, code);
    program.replace(code, 21, "<code>04000000</code>");
    d.root().write("usr/share/telvaro/program.xcfg", program);
    serve();
    // Stopping the engine is a change like any other: the editing right.
    EXPECT_EQ(401, exportPut(d.port(), "engine/stopEngine.xml", "", {}).status);
    EXPECT_EQ(401,
              exportPut(d.port(), "engine/startEngine.xml", "", {"--digest", "-u", "admin:wrong"}).status);
    EXPECT_EQ(200, exportPut(d.port(), "engine/stopEngine.xml", "").status);
    EXPECT_EQ(200, exportPut(d.port(), "engine/startEngine.xml", "").status);
    lockId = lock();
    EXPECT_SAME_TEXT(
        validPart("systemEvents"),
        exportLastPart(
            locked("events/set.xml", std::string("<main><id>") + kExportGuidA + "</id></main>").body));
}
