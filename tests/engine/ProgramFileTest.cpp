// The program file and the setup object's driver-type answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "drivers/charge_points/ChargePointAuxFile.h"
#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/loadProgramCfg.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "support/TestText.h"

namespace {

// Tests the program file from the XML on disk to the answers of the setup object. A typical test
// writes the file under the fixture's host root, builds an XCEngineSupport, which brings the
// XCTelvaroSetup singleton into being, calls loadProgramCfg and then queries the singleton. That
// order matters: the setup object lives no longer than its engine, so tests that need fresh state
// open a new scope with a new engine. Other tests leave out the program file and check the setup's
// defaults, the driver catalogue, the list of allowed drivers read while the engine is built, and
// charge point files.
class ProgramFileTest : public EngineRootFixture {
protected:
    // The drivers element is in the default because loadProgramCfg throws without one. A caller
    // that passes its own rest replaces that default and has to supply a drivers element itself,
    // while base is nested inside the base element.
    void writeProgram(const std::string& base, const std::string& rest = "<drivers/>") {
        root().write("usr/share/telvaro/program.xcfg",
                     "<program><base>" + base + "</base>" + rest + "</program>");
    }
    // The message of the CoreException loadProgramCfg throws; empty when
    // it throws none.
    std::string failure() {
        // Only CoreException is caught, so an exception of another kind leaves this helper and
        // fails the test. A null message becomes "(none)", which keeps it apart from the empty
        // string that stands for no exception.
        try {
            loadProgramCfg();
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            EXPECT_EQ(e.getCode(), 0);
            return e.getMessage() ? e.getMessage() : "(none)";
        }
        return std::string();
    }
};

} // namespace

// Eight digits fill the 32 bits. A ninth pushes the first one out at the top, so "123456789" gives
// 0x23456789 instead of an error, and an empty text gives 0.
TEST(ProgramCode, HexadecimalDigitsShiftInAtTheLowEnd) {
    const struct {
        const wchar_t* text;
        uint32_t code;
    } cases[] = {{L"00000000", 0},
                 {L"04000000", 0x4000000},
                 {L"02000000", 0x2000000},
                 {L"06000000", 0x6000000},
                 {L"0000001F", 0x1F},
                 {L"FFFFFFFF", 0xFFFFFFFF},
                 {L"", 0},
                 {L"123456789", 0x23456789}};
    for (const auto& c : cases)
        EXPECT_EQ(parseProgramCode(XCWString(c.text)), c.code) << std::wstring(c.text).size();
}

// The two product flags are separate bits of the code: 04000000 sets local, 02000000 sets parking
// and 06000000 sets both. The user limit loses its fraction, so 12.7 becomes 12. A limit of -1
// means no limit, as does an absent element, but 0 is kept as a real limit of zero.
TEST_F(ProgramFileTest, IdentityVariantsAndLimits) {
    struct Case {
        const char* name;
        std::string base;
        int parking;
        bool local;
        int maxUsers;
        std::wstring programName, icon;
    } cases[] = {
        {"defaults", "", 0, false, XCSystemUsersSupport::kNoLimit, L"", L"ClientIco.png"},
        {"local",
         "<name>P</name><code>04000000</code><clientIco>i.png</clientIco><maxSystemUsers>12.7"
         "</maxSystemUsers>",
         0, true, 12, L"P", L"i.png"},
        {"parking", "<code>02000000</code><maxSystemUsers>-1</maxSystemUsers>", 1, false,
         XCSystemUsersSupport::kNoLimit, L"", L"ClientIco.png"},
        {"both", "<code>06000000</code><maxSystemUsers>0</maxSystemUsers>", 1, true, 0, L"",
         L"ClientIco.png"},
    };
    // The engine is local to the loop body, so each case starts from a new setup object. With one
    // shared engine, a name or icon from an earlier case could hide a default that was not
    // applied.
    for (const Case& c : cases) {
        writeProgram(c.base);
        XCEngineSupport engine;
        loadProgramCfg();
        const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        EXPECT_EQ(setup.isParkingProduct(), c.parking) << c.name;
        EXPECT_EQ(setup.isLocalProduct(), c.local) << c.name;
        EXPECT_EQ(XCSystemUsersSupport::getInstance()->getMaxSystemUsers(), c.maxUsers) << c.name;
        EXPECT_EQ(w(setup.getProgramName()), c.programName) << c.name;
        EXPECT_EQ(w(setup.getClientIcon()), c.icon) << c.name;
    }
}

// Covers a file with no splash element and one with a partial splash element, each with its own
// engine so that the second cannot inherit values from the first.
TEST_F(ProgramFileTest, SplashScreen) {
    writeProgram("");
    {
        XCEngineSupport engine;
        loadProgramCfg();
        const XCTelvaroSetup::Splash& s = XCTelvaroSetup::getInstance()->getSplash();
        EXPECT_EQ(w(s.image), L"Telvaro.png");
        EXPECT_EQ(s.width, 410);
        EXPECT_EQ(s.height, 375);
        EXPECT_EQ(s.versionX, 14);
        EXPECT_EQ(s.versionY, 69);
        EXPECT_EQ(s.versionColour, 0x4A4236u);
    }
    // Each value falls back on its own: cx gives the width 20 while the height stays 375, and the
    // version's y gives 3 while its x stays 14.
    writeProgram("<splash><image>s.png</image><cx>20</cx><version><y>3</y></version></splash>");
    {
        XCEngineSupport engine;
        loadProgramCfg();
        const XCTelvaroSetup::Splash& s = XCTelvaroSetup::getInstance()->getSplash();
        EXPECT_EQ(w(s.image), L"s.png");
        EXPECT_EQ(s.width, 20);
        EXPECT_EQ(s.height, 375);
        EXPECT_EQ(s.versionX, 14);
        EXPECT_EQ(s.versionY, 3);
        // The colour default depends on whether a splash element is present. Without one it is
        // 0x4A4236; with one that names no colour it is 0x36424A, the same three bytes in reverse
        // order.
        EXPECT_EQ(s.versionColour, 0x36424Au);
    }
}

TEST_F(ProgramFileTest, DriverDisplayNames) {
    // Each record tries a different rule. An unknown type is passed over without an exception, an
    // empty name replaces the registered one, and a name for GMODBUSfromVANTREL must not spill
    // over to GMODBUS, which is the start of the same token.
    writeProgram("", "<drivers><driver><id>BABA</id><name>Analyser</name></driver>"
                     "<driver><id>NOSUCHTYPE</id><name>Ghost</name></driver>"
                     "<driver><id>FIJUK</id><name></name></driver>"
                     "<driver><id>GMODBUSfromVANTREL</id><name>Own name</name></driver>"
                     "<driver><id>R$CAL</id><name>Calculated</name></driver></drivers>");
    XCEngineSupport engine;
    loadProgramCfg();
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    const struct {
        const wchar_t* type;
        const wchar_t* display;
    } cases[] = {
        {L"BABA", L"Analyser"},
        {L"FIJUK", L""},
        {L"GMODBUS", L"Generic Modbus"},
        {L"GMODBUSfromVANTREL", L"Own name"},
        // The virtual types always show their own name.
        {L"R$CAL", L"R$CAL"},
        {L"R$ZONE", L"R$ZONE"},
        {L"R$PKC", L"R$PKC"},
        {L"NOSUCHTYPE", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w(setup.getDriverDisplayNameByType(XCWString(c.type))), c.display) << c.type;
}

// A driver's name that is a text id is shown as the box's language table
// gives it, words as they are written, in every language; a text id the
// table lacks shows as itself, which an operator can report. The calendar
// files are named after the calendar owner's name as written, so that a box
// finds its calendars whatever its language.
TEST_F(ProgramFileTest, DriverNamesByTextIdFollowTheBoxsLanguage) {
    // The names probe what counts as a text id. White space around the id is ignored, so "\n
    // IDS_64763 " still resolves, but a word after it, no digits at all or six digits leave the
    // name as plain words. IDS_64999 has the right form but no entry in the table.
    writeProgram("", "<drivers><driver><id>COM_MBTCP</id><name>IDS_64758</name></driver>"
                     "<driver><id>COM_TCP</id><name>\n  IDS_64763 </name></driver>"
                     "<driver><id>COM_UDP</id><name>IDS_64769 line</name></driver>"
                     "<driver><id>COM_RS</id><name>IDS_64999</name></driver>"
                     "<driver><id>BABA</id><name>Analyser</name></driver>"
                     "<driver><id>COM_GSM</id><name>IDS_</name></driver>"
                     "<driver><id>COM_GTCP</id><name>IDS_123456</name></driver>"
                     "<driver><id>ZELLAMPMANAGER</id><name>IDS_64762</name></driver></drivers>");
    const struct {
        const char* language;
        const wchar_t* type;
        const wchar_t* shown;
    } cases[] = {
        {"en", L"COM_MBTCP", L"Modbus/TCP line"},
        {"es", L"COM_MBTCP", L"L\u00ednea Modbus/TCP"},
        {"en", L"COM_TCP", L"TCP line"},
        {"es", L"COM_TCP", L"L\u00ednea TCP"},
        {"en", L"ZELLAMPMANAGER", L"Simulated line"},
        {"es", L"ZELLAMPMANAGER", L"L\u00ednea simulada"},
        // Words, and what only looks like a text id, as written.
        {"es", L"BABA", L"Analyser"},
        {"es", L"COM_UDP", L"IDS_64769 line"},
        {"es", L"COM_GSM", L"IDS_"},
        {"es", L"COM_GTCP", L"IDS_123456"},
        // A type the file does not name keeps its registration's words.
        {"en", L"GMODBUS", L"Generic Modbus"},
        {"es", L"GMODBUS", L"Generic Modbus"},
        {"en", L"COM_RS", L"IDS_64999"},
        {"es", L"COM_RS", L"IDS_64999"},
    };
    XCEngineSupport engine;
    loadProgramCfg();
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    // The program file is loaded once, before this loop, while the language table changes from row
    // to row. The rows pass only if a name is looked up when it is asked for; a text resolved
    // during loadProgramCfg would stay in one language.
    for (const auto& c : cases) {
        const std::string table = std::string("/usr/share/telvaro/lng/telvaro.") + c.language + ".stc";
        ASSERT_TRUE(loadLanguageTable(table.c_str(), "/usr/share/telvaro/lng/telvaro.en.stc")) << table;
        EXPECT_EQ(w(setup.getDriverDisplayNameByType(XCWString(c.type))), c.shown)
            << c.language << " " << c.type;
        // The same name has to come back through the type's numeric code, so the lookup by code
        // and the lookup by type cannot drift apart.
        const int code = setup.findDriverTypeIndex(XCWString(c.type));
        EXPECT_EQ(w(setup.getDriverDisplayName(code)), c.shown) << c.language << " " << code;
        // The prefix holds the raw name given to ZELLAMPMANAGER in the file, although the display
        // name of that type is translated. It is checked in each row because a change of table
        // must not move it.
        EXPECT_EQ(w(setup.calendarFilePrefix()), L"IDS_64762 Calendar\\") << c.language;
    }
}

TEST_F(ProgramFileTest, UserParameterCatalogue) {
    writeProgram("");
    {
        XCEngineSupport engine;
        loadProgramCfg();
        const XmlDocument& users = XCTelvaroSetup::getInstance()->getUsersDocument();
        const XmlNode* parameters = users.findNode(L"parameters");
        ASSERT_NE(parameters, nullptr);
        // A program file with no users element gets a built-in catalogue of 11 parameters.
        EXPECT_EQ(parameters->childCount(), 11);
        XCString text;
        // The tree is written out as text so that a whole record, with its element order and
        // values, can be found by one substring search.
        users.getRoot()->writeTo(text);
        EXPECT_NE(
            std::string(text.data())
                .find("<param><type>NAME</type><textId>901</textId><maxElements>1</maxElements><visible>T"
                      "</visible></param>"),
            std::string::npos);
        EXPECT_NE(std::string(text.data())
                      .find("<param><type>TAGNAME</type><textId>36234</textId><maxElements>10</maxElements>"
                            "<visible>F</visible></param>"),
                  std::string::npos);
    }
    // A users element in the file replaces the built-in catalogue and is not merged with it: one
    // param in the file leaves one child, not twelve. The drivers element is repeated because this
    // argument displaces the default.
    writeProgram("", "<drivers/><users><parameters><param><type>NAME</type></param></parameters></users>");
    {
        XCEngineSupport engine;
        loadProgramCfg();
        const XmlDocument& users = XCTelvaroSetup::getInstance()->getUsersDocument();
        ASSERT_NE(users.findNode(L"parameters"), nullptr);
        EXPECT_EQ(users.findNode(L"parameters")->childCount(), 1);
        EXPECT_EQ(w(users.getRoot()->getName()), L"users");
    }
}

// One engine serves all three files, so a failed load must leave it fit for another attempt. The
// files fail at successive stages: XML that breaks off, which gives the same message as a file
// that cannot be opened, then no base element, then a sound base with no drivers element.
TEST_F(ProgramFileTest, UnusableFilesThrow) {
    XCEngineSupport engine;
    root().write("usr/share/telvaro/program.xcfg", "<program><base>");
    EXPECT_EQ(failure(), "Unable to open/locate the program.xcfg file!");
    root().write("usr/share/telvaro/program.xcfg", "<program><drivers/></program>");
    EXPECT_EQ(failure(), "Incorrect contents in the program.xcfg file!");
    root().write("usr/share/telvaro/program.xcfg", "<program><base><code>04000000</code></base></program>");
    EXPECT_EQ(failure(), "Can't read drivers' setup from program.xcfg file!");
}

// Availability is a matter of both the record and the variant. DAFAR exists only in the plain
// variant, R$PKC only in the parking one, and GUGEK, MOZEX, VEVITCP and JELES are in neither.
TEST_F(ProgramFileTest, DriverTypeAvailabilityByVariant) {
    XCEngineSupport engine;
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    const struct {
        const wchar_t* type;
        bool plain;
        bool parking;
    } cases[] = {
        {L"BABA", true, true},    {L"DAFAR", true, false},  {L"R$PKC", false, true},
        {L"GUGEK", false, false}, {L"MOZEX", false, false}, {L"VEVITCP", false, false},
        {L"JELES", false, false}, {L"R$ZONE", true, true},  {L"NOSUCHTYPE", false, false},
    };
    // The code is set directly on the same setup object, with no program file loaded, so the
    // answers must follow the change at once.
    for (uint32_t code : {0u, XCTelvaroSetup::kParkingVariantBit}) {
        setup.setProgramCode(code);
        for (const auto& c : cases) {
            const bool expected = code ? c.parking : c.plain;
            EXPECT_EQ(setup.isDriverTypeAvailable(XCWString(c.type)), expected) << c.type << code;
            // The text of an unavailable type is empty, even where the table has a record of that
            // name.
            EXPECT_EQ(w(setup.getDriverTypeTextByType(XCWString(c.type))), expected ? c.type : L"") << c.type;
        }
    }
    // Names are matched with their case, and -1 means not found. The loop above ended on the
    // parking code, so the checks from here on run in that variant.
    EXPECT_EQ(setup.findDriverTypeIndex(XCWString(L"MAMON")), 1);
    EXPECT_EQ(setup.findDriverTypeIndex(XCWString(L"mamon")), -1);
    // The second "RIFUK" record is reachable by its code only.
    EXPECT_EQ(w(setup.getDriverTypeText(181)), L"RIFUK");
    // Codes 180 and 181 both carry the name RIFUK, and a search by name stops at the first, so it
    // gives the field of 180.
    EXPECT_EQ(setup.getDriverTableEntryFieldByType(XCWString(L"RIFUK")), setup.getDriverTableEntryField(180));
    // Code 251 and code -1 have no record, and both give an empty text, so callers need no range
    // check of their own.
    EXPECT_EQ(w(setup.getDriverTypeText(251)), L"");
    EXPECT_EQ(w(setup.getDriverDisplayName(-1)), L"");
}

// A device's own file in the configuration folder (a charge point's
// ".xaux"), written while the engine file has not named the folders yet,
// lands in the host root's configuration folder and never in the working
// folder of whoever started the program.
TEST_F(ProgramFileTest, TheDefaultFoldersLieUnderTheHostRoot) {
    XCEngineSupport engine;
    root().makeDirs("mnt/f1/Cfg");
    // An empty folder serves as the working folder, so whatever is found in it afterwards was put
    // there by the code under test.
    ScratchFolder elsewhere;
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // The change comes before pathFor and update, so that a relative path built or opened by
    // either would land in the scratch folder.
    ASSERT_EQ(::chdir(elsewhere.path().c_str()), 0);
    const XCWString path = ChargePointAuxFile::pathFor(XCWString(L"Meter"));
    const bool saved = ChargePointAuxFile::update(path, [](XmlNode& main) {
        main.setChildText(L"serial1", XCWString(L"1"));
        return true;
    });
    // The working folder belongs to the whole process, so it is restored before the results are
    // checked. No ASSERT stands between the two chdir calls, since one that failed would return
    // early and leave later tests in the scratch folder.
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_TRUE(saved) << w(path);
    EXPECT_TRUE(root().exists("mnt/f1/Cfg/Meter.xaux")) << w(path);
    DIR* folder = ::opendir(elsewhere.path().c_str());
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> left;
    // readdir also reports the folder itself and its parent, which are skipped because they are
    // there even in an empty folder.
    for (dirent* entry = ::readdir(folder); entry != nullptr; entry = ::readdir(folder))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            left.push_back(entry->d_name);
    ::closedir(folder);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(left.empty()) << "written into the working folder: " << left.front();
}

// A charge point's file written before its plug records were named
// "plug<n>" held them as "<1>", which no XML reader takes: it is read with
// those names, its other elements as they were, and saved in the new form.
TEST_F(ProgramFileTest, AChargePointFileOfTheEarlierFormKeepsItsPlugRecords) {
    XCEngineSupport engine;
    // The plug element beside plugs already has a proper name and must come through untouched. The
    // record 12 shows that the whole number is carried over, not just its first digit.
    root().write("mnt/f1/Cfg/Z1.xaux",
                 "<?xml version=\"1.0\"?><main><plug><num>1</num><state>1</state></plug>"
                 "<plugs><1><state>2</state></1><12><state>3</state></12></plugs></main>");
    const XCWString path = ChargePointAuxFile::pathFor(XCWString(L"Z1"));
    std::string state;
    EXPECT_TRUE(ChargePointAuxFile::read(path, [&state](const XmlNode& main) {
        // A path that is not found adds "-" to the result. If the numbered records were not
        // renamed on reading, the string would be "1,-,-," and not "1,2,3,".
        for (const wchar_t* at : {L"plug/state", L"plugs/plug1/state", L"plugs/plug12/state"}) {
            XCString text;
            main.getChildTextUtf8(text, at, "-");
            state += n(text) + ",";
        }
    }));
    EXPECT_EQ("1,2,3,", state);
    // The callback changes nothing, yet the file is rewritten, so an update with no edit of its
    // own is enough to bring a file to the new form.
    EXPECT_TRUE(ChargePointAuxFile::update(path, [](XmlNode&) { return true; }));
    // The whole file is compared, which also fixes the XML declaration, the order of the elements
    // and the absence of white space between them.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" "
              "standalone=\"yes\"?><main><plug><num>1</num><state>1</state>"
              "</plug><plugs><plug1><state>2</state></plug1><plug12><state>3</state></plug12></plugs></main>",
              root().read("mnt/f1/Cfg/Z1.xaux"));
}

// No program file is loaded here, so the values are those the setup object has as soon as the
// engine exists.
TEST_F(ProgramFileTest, SetupDefaultsAndBaudSearchSwitches) {
    XCEngineSupport engine;
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    // The engine file's default folders, under the host root.
    EXPECT_EQ(w(setup.getCfgPath()), L"/mnt/f1/Cfg/");
    EXPECT_EQ(w(setup.getDataPath()), L"/mnt/f1/Data/");
    EXPECT_EQ(w(setup.getImagesPath()), L"/mnt/f1/Images/");
    EXPECT_EQ(w(setup.getTempPath()), L"/mnt/f1/Temp/Cfg/");
    EXPECT_EQ(w(setup.getTempImagesPath()), L"/mnt/f1/Temp/Images/");
    EXPECT_EQ(w(setup.getResourcesPath()), L"/usr/share/telvaro/resources/");
    EXPECT_EQ(setup.getHttpPort(), 80);
    EXPECT_EQ(setup.getMaxHttpConnections(), 8);
    EXPECT_EQ(setup.getDiskFreeSpace(), 1048576);
    EXPECT_EQ(setup.getProgramCode(), 0u);
    EXPECT_FALSE(setup.getSystemId().isNull());
    // The id is copied into a local object, so renewing it cannot change the value it is compared
    // with.
    const XCGuid before = setup.getSystemId();
    setup.renewSystemId();
    EXPECT_NE(setup.getSystemId(), before);

    // A text that names no speed leaves all of them on. Once a speed is named, only those given as
    // T are on: "bps4800=F&bps9600=T" gives 010000. A bare "bps4800" counts as naming a speed but
    // does not switch it on, so the result is all zeros.
    const struct {
        const char* text;
        const char* enabled; // one character per speed, 4800 to 115200
    } cases[] = {
        {"", "111111"},
        {"devices.xml?x=1", "111111"},
        {"bps4800=F&bps9600=T", "010000"},
        {"bps4800=T&bps115200=T&bps38400=F", "100001"},
        {"bps4800", "000000"},
    };
    // The same setup object takes each text in turn, so a call has to replace the earlier choice.
    // The 9600 switched on by the third text must be off again after the fourth.
    for (const auto& c : cases) {
        setup.setBaudSearchFromText(c.text);
        std::string got;
        for (int i = 0; i < XCTelvaroSetup::kBaudSearchSpeeds; ++i)
            got += setup.isBaudSearchEnabled(i) ? '1' : '0';
        EXPECT_EQ(got, c.enabled) << c.text;
    }
}

// The program file the package ships names every line type in words: the
// device tree and the device pages show a line by that name, never by its
// type's token (a Modbus/TCP line as "COM_MBTCP").
TEST_F(ProgramFileTest, TheShippedFileNamesEveryLineType) {
    // writeProgram is not called, so loadProgramCfg reads the file the fixture provides.
    XCEngineSupport engine;
    loadProgramCfg();
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    int lines = 0;
    // The types come from the registry and not from a list kept here, so a newly registered COM_
    // type fails this test until it has a name in words.
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        if (std::string(type.name).compare(0, 4, "COM_") != 0)
            continue;
        ++lines;
        const std::wstring shown = w(setup.getDriverDisplayNameByType(XCWString(type.name)));
        // The empty name needs its own check, because it would pass the search for "COM_" below.
        EXPECT_FALSE(shown.empty()) << type.name;
        EXPECT_EQ(std::wstring::npos, shown.find(L"COM_")) << type.name;
    }
    // Guards against an empty pass: with no COM_ type in the registry, the loop would check
    // nothing.
    EXPECT_GT(lines, 0);
}

TEST_F(ProgramFileTest, GatewayChildrenDescription) {
    const std::string path = "usr/share/telvaro/driverJson/GatewaysAllowedSons.json";
    {
        // The allowed list is read while the engine is built, so the JSON file has to be in place
        // before this line. The reference taken from it is used only within this scope, as the
        // list is empty once the engine is gone.
        XCEngineSupport engine;
        const DriverTypeEntryList& list = getAllowedDriverList();
        // The demo ships the complete list of share/driverJson: every
        // type it names (87).
        ASSERT_EQ(list.size(), 87u);
        EXPECT_EQ(list.front().code(), 1); // MAMON, the list's first name
        bool janon = false;
        for (const auto& entry : list)
            janon = janon || entry.code() == 97;
        EXPECT_TRUE(janon) << "JANON may sit on a line";
    }
    EXPECT_TRUE(getAllowedDriverList().empty()) << "the list goes with its setup object";

    // Well-formed JSON without the allowedDrivers key is accepted and gives an empty list; it is
    // not treated as an error.
    root().write(path, "{\"other\": [1]}");
    {
        XCEngineSupport engine;
        EXPECT_TRUE(getAllowedDriverList().empty());
    }
    const std::string unreadable =
        "File '/usr/share/telvaro/driverJson/GatewaysAllowedSons.json' is missing or has incorrect format!";
    // A null content stands for a deleted file. A missing file and broken JSON share one message,
    // while an unknown driver name in sound JSON is reported by that name.
    const struct {
        const char* content;
        std::string message;
    } failures[] = {{nullptr, unreadable},
                    {"{\"allowedDrivers\": [", unreadable},
                    {"{\"allowedDrivers\": [\"NOSUCHTYPE\"]}", "Driver 'NOSUCHTYPE' not found in the map!"}};
    for (const auto& f : failures) {
        if (f.content)
            root().write(path, f.content);
        else
            ::unlink(root().at(path).c_str());
        // The exception comes out of the engine's constructor, so ADD_FAILURE is reached only when
        // a bad file was accepted.
        try {
            XCEngineSupport engine;
            ADD_FAILURE() << "no exception for " << (f.content ? f.content : "a missing file");
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            EXPECT_EQ(e.getCode(), 3);
            EXPECT_EQ(std::string(e.getMessage() ? e.getMessage() : ""), f.message);
        }
        // A constructor that throws runs no destructor of its own object, so both singleton
        // pointers must already be cleared here. Otherwise they would point at dead objects when
        // the next case builds its engine.
        EXPECT_EQ(XCTelvaroSetup::getInstance(), nullptr);
        EXPECT_EQ(XCEngineSupport::getInstance(), nullptr);
    }
}

// The catalogue the setup object loads answers its queries: a real record
// for an available type, the defaults for an unknown name or an
// unavailable type, and the variant follows the program code.
TEST_F(ProgramFileTest, CatalogueQueriesOfTheSetupObject) {
    XCEngineSupport engine;
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    // The table's global instance and the setup's own member must be one object, so that code
    // using either sees the same variant.
    ASSERT_EQ(XCDriverTypeTable::getInstance(), &setup.getDriverTypes());

    const XCWString line(L"COM_RS");
    // The record is fetched once and used as the reference for the queries by type below, which
    // have to agree with it. The comparisons with default values prove that a real record
    // answered.
    const XCTelvaroDriver* entry = setup.getDriverTableEntry(line);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isFirstLevel());
    EXPECT_EQ(w(setup.getDriverFamilyByType(line)), w(entry->getFamily()));
    EXPECT_NE(w(setup.getDriverFamilyByType(line)), L"OTHERS");
    EXPECT_EQ(std::wstring(setup.getDriverImageBySize(line, 1)), w(entry->getImageMedium()));
    EXPECT_NE(w(setup.getDriverImageByType(line, true)), L"SYSTEM-null_100.png");
    EXPECT_FALSE(setup.getDriverAllowedChildrenByType(line).empty());
    EXPECT_NE(setup.getDriverConnectionsByType(line), nullptr);
    EXPECT_EQ(setup.getDriverTableEntryFieldByType(line), entry->getModelCode());

    // An unknown name and a type that is never available.
    for (const wchar_t* name : {L"NOSUCHTYPE", L"JELES"}) {
        const XCWString type(name);
        EXPECT_EQ(w(setup.getDriverFamilyByType(type)), L"OTHERS") << name;
        EXPECT_EQ(w(setup.getDriverImageByType(type, false)), L"SYSTEM-null_16.png") << name;
        EXPECT_EQ(w(setup.getDriverImageLargeByType(type)), L"SYSTEM-null_100.png") << name;
        // Size 1 is the medium image and falls back to a default picture, but size 3 is outside
        // the range and gives null, so a caller has to check before using the pointer.
        EXPECT_EQ(std::wstring(setup.getDriverImageBySize(type, 1)), L"SYSTEM-null_50.png") << name;
        EXPECT_EQ(setup.getDriverImageBySize(type, 3), nullptr) << name;
        EXPECT_FALSE(setup.hasAnalogViewByType(type)) << name;
        EXPECT_EQ(setup.getDriverConnectionsByType(type), nullptr) << name;
        EXPECT_TRUE(setup.getDriverAllowedChildrenByType(type).empty()) << name;
    }
    EXPECT_EQ(setup.getDriverTableEntry(XCWString(L"NOSUCHTYPE")), nullptr);
    // getDriverTableEntry does not look at availability: it finds JELES although the queries by
    // type above treat it as unknown.
    EXPECT_NE(setup.getDriverTableEntry(XCWString(L"JELES")), nullptr);
    EXPECT_EQ(setup.getDriverTableEntryField(251), -1);

    // The parking bit of the program code switches the variant of the table.
    setup.setProgramCode(XCTelvaroSetup::kParkingVariantBit);
    EXPECT_TRUE(setup.getDriverTypes().isParkingVariant());
    EXPECT_EQ(w(setup.getDriverFamilyByType(XCWString(L"DAFAR"))), L"OTHERS");
    setup.setProgramCode(0);
    EXPECT_FALSE(setup.getDriverTypes().isParkingVariant());
    EXPECT_NE(w(setup.getDriverFamilyByType(XCWString(L"DAFAR"))), L"OTHERS");
}
