// Every configuration file the daemon reads, at a start and at a reload:
// one that does not read (the events file, its time tables and the driver
// descriptions as well as the engine file and the application) is refused
// with the file named, the configuration in force kept and the file left
// byte for byte; it used to be taken as empty (no event at all) or, for the
// descriptions at a reload, not looked at. A reload says on the daemon's
// error output what it cannot load, as the start does (its lines used to go
// to a log set to nothing), and what of the engine file it cannot apply.

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/BrokenConfigFiles.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/ProcessEntry.h"
#include "support/HttpProbe.h"
#include "support/SameText.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

// Named: the test program is built in unity batches.
namespace daemon_config_file_load {

const char* const kEngine = "mnt/f1/engine.xml";
const char* const kApplication = "mnt/f1/Cfg/default.xcfg";
const char* const kEvents = "mnt/f1/Cfg/default.xeve";
const char* const kTimeTables = "mnt/f1/Cfg/default.xtmt";
const char* const kGateways = "usr/share/telvaro/driverJson/GatewaysAllowedSons.json";
const char* const kLineNotu = "usr/share/telvaro/driverJson/LINENOTU.json";
const char* const kTariff = "mnt/f1/Cfg/TF.Hours.xdct";
const char* const kParking = "mnt/f1/Cfg/default.xpark";

const char* const kNotJson = "not a well-formed JSON document at ";
// A Latin-1 letter where the shipped descriptions hold UTF-8 text: inside a
// key of the gateways' list, inside a value of a line's description.
const char* const kLatinKey = "\"allowed\xe9";
const char* const kLatinValue = "\"LINENOTU\xff";
const char* const kNotUtf8 = "a byte that is not UTF-8 text";

// A Modbus TCP line with no device (nothing answers on port 9).
std::string application(const std::string& lineDriver, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><information><program>"
           "Telvaro</program><version>4.29.0</version></information><commSystem><device><id>L1</id><driver>" +
           lineDriver +
           "</driver><name>Line</name><address>127.0.0.1</address><socket>9</socket><childDevices>" +
           children +
           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
           "<preferences/></main>\n";
}

void writeEventFiles(const DaemonFixture& d) {
    d.root().write(kEvents,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><eventsGroups/>"
                   "<events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Never</name>"
                   "<condition>[R$SYS.NEVE]&lt;0</condition></event></events></main>\n");
    d.root().write(kTimeTables, "<main><days/><weeks/><calendars/></main>\n");
    // The car park's file: its counters and events give rights, whatever
    // the product.
    d.root().write(kParking,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><filters><discardOccupLowerThan>5"
                   "</discardOccupLowerThan></filters><counters><counter><id>PC-1</id><name>Entrance</name>"
                   "</counter></counters></main>\n");
}

// The number of events in force, as the system variables give it.
bool holdsOneEvent(const DaemonFixture& d, const std::string& login = std::string()) {
    std::vector<std::string> options = {"-g", "--max-time", "60"};
    if (!login.empty())
        options.insert(options.end(), {"--digest", "-u", login});
    std::string state;
    const bool one = waitUntil(
        [&] {
            state = curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) +
                                            "/services/devices/deviceState.xml?id=R$SYS")
                        .body;
            return state.find("<id>R$SYS.NEVE</id><text><textValue><value>1.000000</value>") !=
                   std::string::npos;
        },
        60000);
    EXPECT_TRUE(one) << state;
    return one;
}

std::string replaced(const std::string& text, const std::string& pattern, const std::string& with) {
    return std::regex_replace(text, std::regex(pattern), with);
}

// A start over a file that does not read ends with status 3 and the one
// line that names it; the file is left as it was.
TEST(DaemonConfigFileLoad, AStartRefusesEveryFileItCannotRead) {
    const struct {
        const char* file;
        const char* tail; // put after the document, else the file cut
        std::string reason;
        // In place of the tail: the first of these texts in the file
        // written as the second.
        const char* from = nullptr;
        const char* to = nullptr;
    } cases[] = {
        {kEvents, nullptr, "not a well-formed XML document at line 2, column 55: no element found"},
        {kEvents, kTextAfterRoot,
         "not a well-formed XML document at line 4, column 2: not well-formed (invalid token)"},
        {kEvents, kSecondElementAfterRoot,
         "not a well-formed XML document at line 4, column 1: junk after document element"},
        {kTimeTables, nullptr, "not a well-formed XML document at line 1, column 14: unclosed token"},
        {kParking, nullptr, "not a well-formed XML document at line 2, column 40: unclosed token"},
        {kParking, kTextAfterRoot,
         "not a well-formed XML document at line 4, column 2: not well-formed (invalid token)"},
        {kGateways, "\n] left over from an edit\n",
         kNotJson + std::string("line 16, column 1: text after the document")},
        {kGateways, nullptr, kNotJson + std::string("line 2, column 11: ") + kNotUtf8, "\"allowed",
         kLatinKey},
        // A line's description is read by the start once the application
        // names the line.
        {kLineNotu, nullptr, kNotJson + std::string("line 3, column 28: ") + kNotUtf8, "\"LINENOTU",
         kLatinValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.to != nullptr     ? " edited"
                                            : c.tail != nullptr ? " with a tail"
                                                                : " cut"));
        DaemonFixture d;
        writeEventFiles(d);
        d.root().write(kApplication, application("LINENOTU", ""));
        const std::string broken = c.to != nullptr     ? replaced(d.root().read(c.file), c.from, c.to)
                                   : c.tail != nullptr ? appendAfterRoot(d, c.file, c.tail)
                                                       : breakFile(d, c.file, false);
        d.root().write(c.file, broken);
        EXPECT_EQ(kUnreadableConfigurationStatus, d.runToEnd({}, DaemonFixture::kStartMs)) << d.stderrText();
        EXPECT_EQ(std::string("Cannot use the configuration file /") + c.file + ": " + c.reason + "\n",
                  d.stderrText());
        EXPECT_SAME_TEXT(broken, d.root().read(c.file));
    }
}

// An application whose entity makes a name of megabytes (70 KB that read
// as 7.9 MB, taken whole before), or whose description alone is of
// megabytes, is refused at the start with the file, the line and the bound;
// the same entity used within the bound is taken.
TEST(DaemonConfigFileLoad, AStartRefusesAnApplicationThatHoldsMoreThanAConfiguration) {
    const std::string entity = "<!DOCTYPE main [<!ENTITY a \"" + std::string(64 * 1024, 'A') + "\">]>\n";
    std::string references;
    for (int i = 0; i < 120; ++i)
        references += "&a;";
    const struct {
        const char* what;
        std::string name;
        const char* reason; // empty when the start takes the file
    } cases[] = {
        {"an entity of 64 KiB referenced 120 times", references,
         "line 4, column 55: entity references add more than 1 MiB of text"},
        {"a name of 5 MiB", std::string(5u << 20, 'x'), "line 4, column 4194074: a text longer than 4 MiB"},
        {"the entity referenced twice", references.substr(0, 6), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DaemonFixture d;
        writeEventFiles(d);
        std::string text = application("COM_MBTCP", "");
        text.insert(text.find("\n") + 1, entity);
        text = replaced(text, "<name>Line</name>", "\n<name>" + c.name + "</name>");
        d.root().write(kApplication, text);
        if (c.reason == nullptr) {
            const pid_t pid = d.startServing();
            EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
            continue;
        }
        EXPECT_EQ(kUnreadableConfigurationStatus, d.runToEnd({}, DaemonFixture::kStartMs)) << d.stderrText();
        EXPECT_EQ(std::string("Cannot use the configuration file /") + kApplication +
                      ": more than a configuration file holds, at " + c.reason + "\n",
                  d.stderrText());
        EXPECT_EQ(text, d.root().read(kApplication));
    }
}

// One daemon, reloaded once per row: a file that does not read refuses the
// reload (the event in force stays, the file is left as it is), and what a
// reload cannot load or apply is said once, in the start's own words.
TEST(DaemonConfigFileLoad, AReloadRefusesWhatItCannotReadAndSaysWhatItCannotLoad) {
    DaemonFixture d;
    writeEventFiles(d);
    d.root().write(kApplication, application("LINENOTU", ""));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(holdsOneEvent(d));
    const std::string port = std::to_string(d.port());
    const int otherPort = DaemonFixture::freePort();
    const std::string engine = d.root().read(kEngine);

    const std::string events = d.root().read(kEvents);
    const std::string timeTables = d.root().read(kTimeTables);
    const std::string parking = d.root().read(kParking);
    const std::string reloaded =
        "Configuration reloaded: 0 calculated variables groups, 0 zones, 0 discriminators\n";
    const std::string note = "<!-- pump alarm added 2027-01-02 -->";
    enum Edit { Cut, Tail, Text };
    const struct {
        const char* file;
        Edit edit;
        std::string text; // the tail, or the file's new text
        // Refused: why; else the line the reload says, once.
        std::string reason;
        std::string line;
    } cases[] = {
        {kEvents, Cut, "", "not a well-formed XML document at line 2, column 55: no element found", ""},
        {kEvents, Tail, kTextAfterRoot,
         "not a well-formed XML document at line 4, column 2: not well-formed (invalid token)", ""},
        {kTimeTables, Cut, "", "not a well-formed XML document at line 1, column 14: unclosed token", ""},
        {kTimeTables, Tail, kSecondElementAfterRoot,
         "not a well-formed XML document at line 3, column 1: junk after document element", ""},
        {kParking, Cut, "", "not a well-formed XML document at line 2, column 40: unclosed token", ""},
        {kParking, Tail, kSecondElementAfterRoot,
         "not a well-formed XML document at line 4, column 1: junk after document element", ""},
        // The descriptions are read at the start only: one broken since
        // would be missing at the next start.
        {kGateways, Cut, "", kNotJson + std::string("line 7, column 50: a string that is not closed"), ""},
        {kGateways, Tail, "\n] left over from an edit\n",
         kNotJson + std::string("line 16, column 1: text after the document"), ""},
        {kGateways, Text, replaced(d.root().read(kGateways), "\"allowed", kLatinKey),
         kNotJson + std::string("line 2, column 11: ") + kNotUtf8, ""},
        {kLineNotu, Text, replaced(d.root().read(kLineNotu), "\"LINENOTU", kLatinValue),
         kNotJson + std::string("line 3, column 28: ") + kNotUtf8, ""},
        // A technician's notes are XML: taken, the event kept, the file
        // left as written (they used to stand for an empty events file).
        {kEvents, Text, replaced(events, "<main>", "<main>\n  " + note + "\n"), "", reloaded},
        {kEvents, Text, replaced(events, "<events>", "<events><![CDATA[ ]]>"), "", reloaded},
        {kTimeTables, Text, note + "\n" + replaced(timeTables, "<days/>", "<days>" + note + "</days>"), "",
         reloaded},
        {kEngine, Text, replaced(engine, "<engine>", note + "\n<engine >"), "", reloaded},
        {kParking, Text,
         replaced(replaced(parking, "<main>", note + "\n<main>"), "<counters>", "<counters>" + note), "",
         reloaded},
        {kApplication, Text,
         application("COM_MBTCP", "<childDevice><id>M2</id><driver>GMODBUSX</driver><name>Meter2</name>"
                                  "<stNum>2</stNum></childDevice>"),
         "",
         "Child driver 'GMODBUSX' not supported! Device 'Meter2' (M2) of line 'Line' in "
         "/mnt/f1/Cfg/default.xcfg is not loaded: no model of this build has that name\n"},
        {kApplication, Text, application("COM_MBTCPX", ""), "",
         "Driver 'COM_MBTCPX' not found! Not supported in this code release! Line 'Line' (L1) in "
         "/mnt/f1/Cfg/default.xcfg is not loaded, nor its devices\n"},
        {kTariff, Text, "<discriminator><name>Hours</name></discriminator>\n", "",
         "Discriminator '/mnt/f1/Cfg/TF.Hours.xdct' lacks its sections; skipped!\n"},
        {kEngine, Text, replaced(engine, "<port>[0-9]+</port>", "<port>8080abc</port>"), "",
         "port \"8080abc\" of /mnt/f1/engine.xml is not a port number from 1 to 65535: the server keeps "
         "listening on port " +
             port + " until a restart\n"},
        {kEngine, Text,
         replaced(engine, "<port>[0-9]+</port>", "<port>" + std::to_string(otherPort) + "</port>"), "",
         "port " + std::to_string(otherPort) +
             " of /mnt/f1/engine.xml is not applied by a reload: the server keeps listening on port " + port +
             " until a restart\n"},
        {kEngine, Text, replaced(engine, "<language>en</language>", "<language>es</language>"), "",
         "language \"es\" of /mnt/f1/engine.xml is not applied by a reload: the server's texts stay in "
         "\"en\" "
         "until a restart\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + (!c.reason.empty() ? c.reason : c.line));
        const bool present = d.root().exists(c.file);
        const std::string good = present ? d.root().read(c.file) : std::string();
        const std::string edited = c.edit == Cut    ? breakFile(d, c.file, false)
                                   : c.edit == Tail ? appendAfterRoot(d, c.file, c.text.c_str())
                                                    : c.text;
        d.root().write(c.file, edited);
        const size_t before = d.stderrText().size();
        ASSERT_EQ(0, ::kill(pid, SIGUSR1));
        std::string said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said = d.stderrText().substr(before);
                return said.find("Configuration reloaded: ") != std::string::npos ||
                       said.find("Reload refused") != std::string::npos;
            },
            60000))
            << d.stderrText();
        if (!c.reason.empty()) {
            EXPECT_EQ(1u,
                      occurrences(said, std::string("Reload refused, the configuration in force is kept: /") +
                                            c.file + ": " + c.reason + "\n"))
                << said;
        } else {
            EXPECT_EQ(1u, occurrences(said, c.line)) << said;
            EXPECT_EQ(std::string::npos, said.find("Reload refused")) << said;
            EXPECT_EQ(std::string::npos, said.find("listens on port 80")) << said;
        }
        // Never written over, taken or not.
        EXPECT_SAME_TEXT(edited, d.root().read(c.file));
        EXPECT_TRUE(holdsOneEvent(d));
        if (present)
            d.root().write(c.file, good);
        else
            ASSERT_EQ(0, ::unlink(d.at(c.file).c_str()));
    }
    // The server still listens where it did.
    EXPECT_TRUE(d.waitForHttp(10000)) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A reload over a new port in the engine file leaves the server where it
// listens, and every address it hands out with it: the link to the events
// feed in the start page and the feed's own links name the port that answers,
// never the one the file asks for until a restart.
TEST(DaemonConfigFileLoad, AReloadOverANewPortLeavesEveryAddressItHandsOutOnThePortItListensOn) {
    DaemonFixture d;
    writeEventFiles(d);
    std::string app = application("COM_MBTCP", "");
    app = replaced(app, "<preferences/>",
                   "<preferences><rss><active>T</active><url>127.0.0.1</url></rss></preferences>");
    d.root().write(kApplication, app);
    // The older client's start page, and the feed's channel kept from an
    // earlier run (its link rewritten at every load of the preferences).
    d.root().write("usr/share/telvaro/html/index.html", "<html><head><title>plant</title></head></html>");
    d.root().write("usr/share/telvaro/html/channelevents.rss",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel><title>Events</title>"
                   "<link>http://127.0.0.1:1</link><docs>http://127.0.0.1:1/html</docs></channel>\n");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const int otherPort = DaemonFixture::freePort();
    ASSERT_NE(otherPort, d.port());
    d.root().write(kEngine, replaced(d.root().read(kEngine), "<port>[0-9]+</port>",
                                     "<port>" + std::to_string(otherPort) + "</port>"));
    const size_t before = d.stderrText().size();
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    ASSERT_TRUE(waitUntil(
        [&] { return d.stderrText().find("Configuration reloaded: ", before) != std::string::npos; }, 60000))
        << d.stderrText();

    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    for (const char* page : {"/html/./index.html", "/html/channelevents.rss"}) {
        SCOPED_TRACE(page);
        const HttpAnswer answer = curlAnswer({"-g", "--path-as-is", "--max-time", "60"}, base + page);
        ASSERT_EQ(200, answer.status) << answer.body;
        const std::regex address("http://127\\.0\\.0\\.1:([0-9]+)");
        size_t addresses = 0;
        for (std::sregex_iterator it(answer.body.begin(), answer.body.end(), address), end; it != end; ++it) {
            ++addresses;
            EXPECT_EQ(std::to_string(d.port()), (*it)[1].str()) << answer.body;
        }
        EXPECT_GT(addresses, 0u) << answer.body;
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// What a start cannot use and goes on without is said again by every
// reload that reads it as it stands, once each time, in the start's words
// (the engine file's values used to be named once for the process, so a
// reload over the same file said nothing of them).
TEST(DaemonConfigFileLoad, EveryReloadSaysAgainWhatTheStartSaid) {
    DaemonFixture d;
    writeEventFiles(d);
    d.root().write(kApplication,
                   application("COM_MBTCP",
                               "<childDevice><id>M2</id><driver>GMODBUSX</driver><name>Meter2</name>"
                               "<stNum>2</stNum></childDevice>"));
    std::string engine =
        replaced(d.root().read(kEngine), "<timezone>[^<]*</timezone>", "<timezone>Europe/Nowhere</timezone>");
    engine = replaced(engine, "<language>en</language>",
                      "<language>xx</language><maxHTTPConnections>8x</maxHTTPConnections>");
    d.root().write(kEngine, engine);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> lines = {
        "Child driver 'GMODBUSX' not supported! Device 'Meter2' (M2) of line 'Line' in "
        "/mnt/f1/Cfg/default.xcfg is not loaded: no model of this build has that name\n",
        "language \"xx\" of /mnt/f1/engine.xml is not a language code the system knows: the server's texts "
        "are in \"en\"\n",
        "maxHTTPConnections \"8x\" of /mnt/f1/engine.xml is not a number of HTTP workers from 1 to 256: the "
        "server runs 8 workers\n",
        "Time zone not loaded: Europe/Nowhere (engine.xml, timezone): ",
    };
    // The start gave the engine file its id and name.
    engine = d.root().read(kEngine);
    const std::string atStart = d.stderrText();
    for (const std::string& line : lines)
        EXPECT_EQ(1u, occurrences(atStart, line)) << line << " in " << atStart;
    for (int reload = 1; reload <= 2; ++reload) {
        SCOPED_TRACE("reload " + std::to_string(reload));
        const size_t before = d.stderrText().size();
        ASSERT_EQ(0, ::kill(pid, SIGUSR1));
        std::string said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said = d.stderrText().substr(before);
                return said.find("Configuration reloaded: ") != std::string::npos;
            },
            60000))
            << d.stderrText();
        for (const std::string& line : lines)
            EXPECT_EQ(1u, occurrences(said, line)) << line << " in " << said;
    }
    EXPECT_SAME_TEXT(engine, d.root().read(kEngine));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A device whose element a technician edits in the file, its revision left
// as it was (a store period and a name changed): a reload keeps it running
// as it was loaded and says so, naming it, its line and the file, at every
// reload while it stays so, never when nothing was edited; with a new
// revision the reload builds it from the edit.
TEST(DaemonConfigFileLoad, ADeviceEditedWithoutANewRevisionIsKeptByAReloadThatSaysSo) {
    DaemonFixture d;
    writeEventFiles(d);
    const auto meter = [](const std::string& name, int seconds, const std::string& revision) {
        return "<childDevice><id>M2</id><driver>GMODBUS</driver><name>" + name + "</name>" + revision +
               "<stNum>2</stNum><savePeriod>" + std::to_string(seconds) + "</savePeriod></childDevice>";
    };
    d.root().write(kApplication, application("COM_MBTCP", meter("Meter2", 10, "")));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string line =
        "Device 'Meter2' (M2) of line 'Line' in /mnt/f1/Cfg/default.xcfg was edited without "
        "a new revision: the reload keeps it as it was loaded; a new <revision> of the "
        "device, or a restart, loads the edit\n";
    const auto reload = [&] {
        const std::string said = daemonReload(d, pid);
        EXPECT_NE(std::string::npos, said.find("Configuration reloaded: ")) << said << d.stderrText();
        return said;
    };
    const auto named = [&](const std::string& name) {
        int status = 0;
        const std::string tree = daemonDigestGet(d, "/services/devices/statusTree.xml", status);
        return status == 200 && tree.find("<name>" + name + "</name>") != std::string::npos;
    };
    EXPECT_EQ(std::string::npos, reload().find("edited without a new revision")) << "nothing edited";
    d.root().write(kApplication, application("COM_MBTCP", meter("Meter3", 30, "")));
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        const std::string said = reload();
        EXPECT_EQ(1u, occurrences(said, line)) << said;
        EXPECT_TRUE(named("Meter2"));
        EXPECT_FALSE(named("Meter3"));
    }
    d.root().write(kApplication, application("COM_MBTCP", meter("Meter3", 30, "<revision>2</revision>")));
    const std::string said = reload();
    EXPECT_EQ(std::string::npos, said.find("edited without a new revision")) << said;
    EXPECT_TRUE(named("Meter3"));
    EXPECT_FALSE(named("Meter2"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The users' file in the encoding it declares, and character references: a
// name and password written in Latin-1 bytes under an ISO-8859-1
// declaration, and another pair written with references, sign in as the
// characters they stand for (UTF-8 in the login), never as their bytes or
// the references' text; the start leaves the file as it was.
TEST(DaemonConfigFileLoad, LatinOneTextAndCharacterReferencesAreReadAsTheirCharacters) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    const char* const users = "mnt/f1/Cfg/users.xcfg";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- users of the plant -->\n<root><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><name>t\xe9"
        "cnico</name><password>se\xf1"
        "al</password></user>"
        "<user><id>44444444-4444-4444-4444-444444444444</id><name>op&#233;rador</name>"
        "<password>&#100;emo</password></user></users></root>\n";
    d.root().write(users, text);
    // A note inside the events file's root, at the start: its event is in
    // force and the file stays as written.
    writeEventFiles(d);
    const std::string events =
        replaced(d.root().read(kEvents), "<main>", "<main>\n  <!-- pump alarm added 2027-01-02 -->\n");
    d.root().write(kEvents, events);
    // Both hold the operators' profile, which sees the system variables: a
    // login that holds is answered.
    const char* const security = "mnt/f1/Cfg/security.xcfg";
    std::string rights =
        replaced(d.root().read(security), "<user><id>33333333-3333-3333-3333-333333333333</id></user>",
                 "<user><id>44444444-4444-4444-4444-444444444444</id><profiles><profile>"
                 "<name>Operators</name></profile></profiles></user>");
    rights = replaced(rights, "</resources>",
                      "<resource><id>R$$SYS</id><type>Device</type></resource></resources>");
    d.root().write(security, rights);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const struct {
        const char* user;
        const char* password;
        bool signsIn;
    } cases[] = {
        {"t\xc3\xa9"
         "cnico",
         "se\xc3\xb1"
         "al",
         true},
        {"t\xc3\xa9"
         "cnico",
         "senal", false},
        {"t\xe9"
         "cnico",
         "se\xf1"
         "al",
         false},
        {"op\xc3\xa9"
         "rador",
         "demo", true},
        {"op\xc3\xa9"
         "rador",
         "&#100;emo", false},
        {"op&#233;rador", "demo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password);
        const HttpAnswer a =
            curlAnswer({"-g", "--max-time", "60", "--digest", "-u", std::string(c.user) + ":" + c.password},
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/devices.xml");
        if (c.signsIn)
            EXPECT_EQ(200, a.status) << a.body;
        else
            EXPECT_EQ(401, a.status) << a.body;
    }
    EXPECT_TRUE(holdsOneEvent(d, "t\xc3\xa9"
                                 "cnico:se\xc3\xb1"
                                 "al"));
    EXPECT_SAME_TEXT(text, d.root().read(users));
    EXPECT_SAME_TEXT(events, d.root().read(kEvents));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace daemon_config_file_load
