/*
 * Loads the process's driver type table from description files in a scratch host root and checks
 * what its 251 codes, 0 to 250, answer. Most tests load the shipped descriptions and compare
 * families, views, icons, model numbers and child types, found by code or by name. Others replace
 * or remove a description before loading, to see which gaps are accepted and which end the load
 * with an exception. getEntry gives the raw entry of a code, while the table's single-field
 * getters answer with defaults for types that are not available. The sort order test at the end
 * needs no table.
 */
#include "drivers/framework/CatalogueFixture.h"
#include "model/config/DriverChannelTypes.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/XCSortSupport.h"
#include "drivers/framework/XCTelvaroDriver.h"
#include "drivers/framework/XCTelvaroDriverLoader.h"
#include "foundation/sys/CoreException.h"
#include "support/RunProgram.h"

#include <map>
#include <set>
#include <vector>

namespace {

using Domain::CoreExceptionNS::CoreException;

// These three codes share the one LINENOTU description, so tests that count or compare ordinary
// registrations leave them out. isJsonCode repeats the list and has to be changed together with
// it.
const int kJsonCodes[] = {159, 210, 211};

bool isJsonCode(int code) {
    return code == 159 || code == 210 || code == 211;
}

// Lets the tests name a type instead of its number. It cannot reach code 181, whose entry carries
// the same type name as 180.
int code(const char* name) {
    return driverTypeIndex(XCString(name));
}

// The child types of an entry by name, with their maxima.
std::map<std::string, int> childrenOf(const XCTelvaroDriver& entry) {
    // Keyed by name, so two child codes with the same name would count once in the sizes compared
    // below.
    std::map<std::string, int> out;
    for (const auto& child : entry.getAllowedDrivers()) {
        const XCString name = driverTypeName(child.first);
        out[std::string(name.data(), static_cast<size_t>(name.length()))] = child.second;
    }
    return out;
}

// The message of the CoreException that loading a table throws, or "" when
// it loads.
std::string loadFailure(const std::function<void()>& load) {
    try {
        load();
    } catch (const CoreException& e) {
        // The code goes in front of the message, so one comparison covers both, as in "3: Driver
        // 'NOSUCH' not found in the map!". An exception of another type is not caught here and
        // fails the test.
        return std::to_string(e.getCode()) + ": " + (e.getMessage() ? e.getMessage() : "<none>");
    }
    return "";
}

TEST_F(CatalogueFixture, ShippedDescriptionsAreJson) {
    for (const char* name : {"LINENOTU", "GatewaysAllowedSons"}) {
        // Reads the descriptions in the source tree, not the copies in the scratch root, and
        // relies on jq ending with a non-zero code when a text does not parse.
        const ProgramResult jq = runProgram(
            {"/usr/bin/jq", ".", std::string(TELVARO_SOURCE_DIR) + "/share/driverJson/" + name + ".json"});
        // The exit code means something only when the program ran, hence the ASSERT before it.
        ASSERT_TRUE(jq.started);
        EXPECT_EQ(jq.exitCode, 0) << name;
    }
}

TEST_F(CatalogueFixture, EveryCodeCarriesItsIndexName) {
    const XCDriverTypeTable& table = loadTable();
    for (int c = 0; c < 251; ++c) {
        const XCTelvaroDriver* entry = table.getEntry(c);
        ASSERT_NE(entry, nullptr);
        // An empty text stands for the ordinary case, where the entry's type equals the index name
        // of its code. The exceptions are the three LINENOTU codes and 181, which calls itself
        // "RIFUK" like 180.
        std::string expected = isJsonCode(c) ? "LINENOTU" : c == 181 ? "RIFUK" : "";
        if (expected.empty()) {
            const XCString name = driverTypeName(c);
            expected.assign(name.data(), static_cast<size_t>(name.length()));
        }
        EXPECT_EQ(str(entry->getType()), expected) << c;
        EXPECT_EQ(entry->getDisplayName().length(), 0) << c;
    }
    // The codes just outside 0 to 250 give null, so callers with an unchecked code have to test
    // the pointer.
    EXPECT_EQ(table.getEntry(-1), nullptr);
    EXPECT_EQ(table.getEntry(251), nullptr);
}

TEST_F(CatalogueFixture, FamiliesFlagsAndIconsAddUpOverAllRegistrations) {
    const XCDriverTypeTable& table = loadTable();
    // Totals over 248 codes, the 251 of the table less the three from the description; the family
    // counts below add up to the same 248. Adding a type or changing one flag of a registration
    // moves at least one of these numbers.
    std::map<std::string, int> families;
    int noAnalog = 0, noText = 0, firstLevel = 0, defaultIcons = 0;
    std::vector<std::string> advanced, html5;
    for (int c = 0; c < 251; ++c) {
        if (isJsonCode(c))
            continue;
        const XCTelvaroDriver& e = *table.getEntry(c);
        ++families[str(e.getFamily())];
        // The negated flag adds 1 for each entry without the view, so these two count what is
        // missing, while firstLevel counts what is set.
        noAnalog += !e.hasAnalogView();
        noText += !e.hasTextView();
        firstLevel += e.isFirstLevel();
        if (e.hasAdvancedView())
            advanced.push_back(str(e.getType()));
        if (e.hasHTML5MonitorView())
            html5.push_back(str(e.getType()));
        const std::string t = str(e.getType());
        // Counts entries whose three icons all follow the type name with a hyphen, as
        // "MAMON-16.png" does. An underscore, a suffix such as "-16-Tri.png" or another type's
        // icon takes the entry out of the count.
        defaultIcons += str(e.getImageLittle()) == t + "-16.png" &&
                        str(e.getImageMedium()) == t + "-50.png" && str(e.getImageLarge()) == t + "-100.png";
    }
    const std::map<std::string, int> expected = {
        {"MEASURE", 99},  {"QUALITY", 17},   {"ELECTRIC", 24},  {"OTHERS", 33},
        {"INOUT", 12},    {"PROTECTION", 6}, {"PARKING", 14},   {"REACTIVE", 4},
        {"EMBEDDED", 14}, {"ENGINES", 10},   {"CONVERTER", 15},
    };
    EXPECT_EQ(families, expected);
    EXPECT_EQ(noAnalog, 72);
    EXPECT_EQ(noText, 48);
    EXPECT_EQ(firstLevel, 110);
    EXPECT_EQ(defaultIcons, 139);
    // The names are gathered in code order, so a second type would have to be listed here at its
    // place by code.
    EXPECT_EQ(advanced, std::vector<std::string>{"POSEL"});
    EXPECT_TRUE(html5.empty());
}

TEST_F(CatalogueFixture, EntriesOfSingleTypes) {
    const XCDriverTypeTable& table = loadTable();
    // The samples cover the ways in which entries differ from the common pattern: icons with an
    // underscore, icons with a suffix, icons under a name other than the type's, and the
    // combinations of views and first level. Codes 180 and 181 have the same family, views and
    // icons and differ only in the first-level flag.
    const struct {
        int code;
        const char* family;
        bool analog, text, firstLevel;
        const char* little;
        const char* medium;
        const char* large;
    } cases[] = {
        {1, "MEASURE", false, true, false, "MAMON-16.png", "MAMON-50.png", "MAMON-100.png"},
        {240, "MEASURE", true, true, true, "VONOD-16-Tri.png", "VONOD-50-Tri.png", "VONOD-100-Tri.png"},
        {235, "MEASURE", true, true, true, "VONOD-16-BoxTri.png", "VONOD-50-BoxTri.png",
         "VONOD-100-BoxTri.png"},
        {10, "OTHERS", false, false, false, "BRIDGE-LR-TVAC-16.png", "BRIDGE-LR-TVAC-50.png",
         "BRIDGE-LR-TVAC-100.png"},
        {61, "CONVERTER", false, false, true, "SYSTEM-RS2RS_16.png", "SYSTEM-RS2RS_50.png",
         "SYSTEM-RS2RS_100.png"},
        {69, "CONVERTER", false, false, true, "SYSTEM-LELUN_16.png", "SYSTEM-LELUN_50.png",
         "SYSTEM-LELUN_100.png"},
        {68, "CONVERTER", false, false, true, "NOTU_16.png", "NOTU_50.png", "NOTU_100.png"},
        {39, "QUALITY", true, false, true, "NEHOK-16.png", "NEHOK-50.png", "NEHOK-100.png"},
        {43, "MEASURE", true, true, false, "DUFUR-16.png", "DUFUR-50.png", "DUFUR-100.png"},
        {75, "MEASURE", true, true, false, "MUNIN-16.png", "MUNIN-50.png", "MUNIN-100.png"},
        {104, "MEASURE", true, true, true, "ZAZE-MINI_16.png", "ZAZE-MINI_50.png", "ZAZE-MINI_100.png"},
        {127, "PARKING", true, false, false, "NP-VMS_16.png", "NP-VMS_50.png", "NP-VMS_100.png"},
        {126, "PARKING", true, false, false, "NP-VK-16.png", "NP-VK-50.png", "NP-VK-100.png"},
        {170, "ELECTRIC", false, true, false, "POSEL-16.png", "POSEL-50.png", "POSEL-100.png"},
        {183, "OTHERS", true, true, true, "TV7000-16.png", "TV7000-50.png", "TV7000-100.png"},
        {246, "OTHERS", false, true, false, "SYSTEM-VIRTUAL_16.png", "SYSTEM-VIRTUAL_50.png",
         "SYSTEM-VIRTUAL_100.png"},
        {248, "OTHERS", false, false, false, "SYSTEM-systemevent_16.png", "SYSTEM-systemevent_50.png",
         "SYSTEM-systemevent_100.png"},
        {250, "OTHERS", true, true, false, "VIRTUALZONE-16.png", "VIRTUALZONE-50.png", "VIRTUALZONE-100.png"},
        {212, "INOUT", true, true, false, "RSLINEPUNUDT-16.png", "RSLINEPUNUDT-50.png",
         "RSLINEPUNUDT-100.png"},
        {180, "MEASURE", true, true, true, "RIFUK-16.png", "RIFUK-50.png", "RIFUK-100.png"},
        {181, "MEASURE", true, true, false, "RIFUK-16.png", "RIFUK-50.png", "RIFUK-100.png"},
    };
    for (const auto& c : cases) {
        const XCTelvaroDriver& e = *table.getEntry(c.code);
        EXPECT_EQ(str(e.getFamily()), c.family) << c.code;
        EXPECT_EQ(e.hasAnalogView(), c.analog) << c.code;
        EXPECT_EQ(e.hasTextView(), c.text) << c.code;
        EXPECT_EQ(e.isFirstLevel(), c.firstLevel) << c.code;
        EXPECT_EQ(str(e.getImageLittle()), c.little) << c.code;
        EXPECT_EQ(str(e.getImageMedium()), c.medium) << c.code;
        EXPECT_EQ(str(e.getImageLarge()), c.large) << c.code;
        // Ordinary registrations leave the driver id at -1; the LINENOTU entries get theirs from
        // the description.
        EXPECT_EQ(e.getDriverId(), -1) << c.code;
    }
    // "JELES" keeps the null icons.
    EXPECT_EQ(str(table.getEntry(244)->getImageLittle()), "SYSTEM-null_16.png");
    EXPECT_EQ(str(table.getEntry(244)->getImageLarge()), "SYSTEM-null_100.png");
}

TEST_F(CatalogueFixture, ModelNumbersAreSharedByTheFormsOfOneModel) {
    const XCDriverTypeTable& table = loadTable();
    // Only these codes have no model number. Code 244 is not among them: it has a number although
    // it is never available.
    const std::set<int> virtualCodes = {245, 246, 247, 248, 249, 250};
    for (int c = 0; c < 251; ++c) {
        if (virtualCodes.count(c)) {
            EXPECT_EQ(table.getEntry(c)->getModelCode(), -1) << c;
        } else {
            EXPECT_GE(table.getEntry(c)->getModelCode(), 0) << c;
        }
    }
    const auto model = [&table](const char* name) { return table.getEntry(code(name))->getModelCode(); };
    // Each row lists the forms of one model, and each form is compared with the first name of its
    // row. The number itself is not fixed here, only that the forms agree.
    for (const auto& same : std::vector<std::vector<const char*>>{
             {"JOFOR", "JOFORTCP"},
             {"HEMUN", "HEMUNRS", "HEMUNTCP"},
             {"VUGUR", "VUGURCONTAINER", "VUGURTCP", "GATEWAYVUGUR"},
             {"RUMIN", "RUMINGSM", "RUMINGSM_REMOTE", "RUMINRS", "RUMINTCP"},
             {"GIEC", "GIECRS", "GIECTCP"}}) {
        for (const char* name : same)
            EXPECT_EQ(model(name), model(same[0])) << name;
    }
    // Compared by code, because a lookup of "RIFUK" by name gives 180.
    EXPECT_EQ(table.getEntry(181)->getModelCode(), table.getEntry(180)->getModelCode());
    // Without these two checks a table that gave every model the same number would pass the rows
    // above.
    EXPECT_NE(model("MAMON"), model("JOFOR"));
    EXPECT_NE(model("HEMUN"), model("ZESUL"));
}

TEST_F(CatalogueFixture, ChildTypesOfTheRegistrations) {
    const XCDriverTypeTable& table = loadTable();
    const auto children = [&table](const char* name) { return childrenOf(*table.getEntry(code(name))); };

    // The second number is the maximum for that child type. It is small for some types, such as 5
    // for "NP", and 65535 for most others in this test.
    std::map<std::string, int> parking = {{"NP", 5},      {"NP_VK", 5},    {"NP_VMS", 5}, {"NP_VMSF", 5},
                                          {"NP_VMSP", 5}, {"DIRALDP", 10}, {"KF", 128}};
    EXPECT_EQ(children("COM_PARKING"), parking);
    EXPECT_EQ(children("COM_PARKINGPLUS"), parking);
    // COM_HUDUR takes the same children as the two parking types above plus "DK", so the map is
    // extended rather than written again. The order of these checks matters for that reason.
    parking["DK"] = 65535;
    EXPECT_EQ(children("COM_HUDUR"), parking);
    EXPECT_TRUE(children("COM_TCP").empty());
    EXPECT_TRUE(children("MAMON").empty());
    EXPECT_TRUE(table.getEntry(181)->getAllowedDrivers().empty());
    EXPECT_EQ(children("MEKES"), (std::map<std::string, int>{{"ZMS", 65535}}));
    EXPECT_EQ(children("COM_GSM"),
              (std::map<std::string, int>{{"RUMINGSM_REMOTE", 65535}, {"VEVIGSM_REMOTE", 65535}}));
    EXPECT_EQ(children("COM_SIMULATOR"),
              (std::map<std::string, int>{{"DISPLAYJUBEX", 65535}, {"TAGREADER", 65535}}));
    EXPECT_EQ(children("COM_TCP_GEPED"), (std::map<std::string, int>{{"RUMIN", 65535}, {"VEVI", 65535}}));

    // The sizes of the sets made from the 87 serial devices.
    const struct {
        // The size alone would not notice one type swapped for another, so each row also names
        // some types that must be in the set and some that must not. The latter are mostly the
        // ones that tell a set from its neighbours: SOSUALARM and DAFAR both have 87 children, but
        // only the first holds "GASOL" and only the second "DIRALDP".
        const char* parent;
        size_t count;
        std::vector<const char*> holds;
        std::vector<const char*> lacks;
    } sets[] = {
        {"SOSUALARM", 87, {"MAMON", "GASOL", "ZMS", "HUZIX"}, {"DIRALDP", "NP"}},
        {"DAFAR", 87, {"DIRALDP", "RF-GATEWAY", "MAMON"}, {"GASOL", "LG"}},
        {"DAFARPLUS", 87, {"DIRALDP", "RF-GATEWAY"}, {"GASOL", "LG"}},
        {"BUHEKTCP", 86, {"DIRALDP"}, {"GASOL", "LG", "RF-GATEWAY"}},
        {"VUGURTCP", 78, {"MAMON", "GASOL"}, {"VULIN", "DETI", "DUFUR", "BATOL", "REZI", "HIKIS-324"}},
        {"DENUNTCP", 78, {"MAMON"}, {"HIKIS-424"}},
        {"COM_UDP", 103, {"MAMON", "LOTEL", "NP_VMSP", "DAZIDIVERURU", "KF", "TAGREADER"}, {"DK"}},
        {"GOJOSEMBEDDED", 78, {"JOFOR", "RUMIN", "VEVI", "BUHEK", "GEPEDEOLICO"}, {"GASOL", "REJES", "MUTA"}},
        {"GOJOSCPPEMBEDDED", 78, {"JOFOR"}, {"CHADEMOMIX"}},
        {"GOJOSEMBEDDED_3G", 78, {"JOFOR"}, {"PEGER"}},
        {"GOJOSLINEEMBEDDED", 77, {"RUMIN"}, {"JOFOR", "GASOL"}},
        {"KAROLEMBEDDED", 76, {"NP", "DIRALDP", "LUBUR", "KF", "REJES"}, {"KOVU", "GMODBUS", "MOROD"}},
        {"KAROLVEMBEDDED", 76, {"NP_VK"}, {"DILIS"}},
        {"JUBEX", 72, {"NIFIRAAC", "TAGREADER", "MAMON"}, {"REJES", "KOVU", "NP"}},
        {"JUBEXMINIEMBEDDED", 42, {"JUBEX", "JUBEXMINIEMBEDDED", "GUSERS", "DAFARPLUS", "ZMS"}, {"MAMON"}},
    };
    for (const auto& s : sets) {
        const auto c = children(s.parent);
        EXPECT_EQ(c.size(), s.count) << s.parent;
        // No child in these sets has a limit of its own, unlike the parking types.
        for (const auto& entry : c)
            EXPECT_EQ(entry.second, 65535) << s.parent << " " << entry.first;
        for (const char* name : s.holds)
            EXPECT_EQ(c.count(name), 1u) << s.parent << " should hold " << name;
        for (const char* name : s.lacks)
            EXPECT_EQ(c.count(name), 0u) << s.parent << " should not hold " << name;
    }
}

TEST_F(CatalogueFixture, GatewaysHoldTheGatewayChildrenList) {
    const XCDriverTypeTable& table = loadTable();
    // The list is filled by the load, so it can be read only after loadTable. Turned into a map of
    // code to 65535, it has the form of an entry's children and can be compared directly.
    std::map<int, int> expected;
    for (const DriverTypeEntry& e : getAllowedDriverList())
        expected[e.code()] = 65535;
    // Stops the test when the list is empty or short, as the comparisons below could otherwise
    // agree on empty maps.
    ASSERT_EQ(expected.size(), 87u); // the shipped list
    for (const char* gateway : {"COM_BRIDGE_SETUL", "COM_GMBTCP", "COM_GTCP", "COM_GUDP", "COM_MBTCP",
                                "COM_RS", "COM_FERUL", "COM_LELUNPLUS", "COM_NOTU"})
        EXPECT_EQ(table.getEntry(code(gateway))->getAllowedDrivers(), expected) << gateway;
    for (int c : kJsonCodes)
        EXPECT_EQ(table.getEntry(c)->getAllowedDrivers(), expected) << c;
    // The code and the name of the first list entry are joined to one text, 1 and "MAMON", which
    // also shows that the order of the file is kept at its start.
    EXPECT_EQ(std::to_string(getAllowedDriverList().front().code()) +
                  str(XCWString(getAllowedDriverList().front().name().data())),
              "1MAMON");
}

TEST_F(CatalogueFixture, GatewaysWithoutChildrenListHoldNothing) {
    // An object without the key, an empty list and a foreign key are all accepted: the load goes
    // through and the gateways merely have no children. A file that is missing or does not parse
    // is treated differently and throws.
    for (const char* text : {"{}", "{\"allowedDrivers\": []}", "{\"other\": [\"MAMON\"]}"}) {
        // The list does not belong to the table, and loadTable does not empty it, so each text
        // starts from a cleared one.
        clearAllowedDriverList();
        m_root->write(descriptionPath("GatewaysAllowedSons"), text);
        const XCDriverTypeTable& table = loadTable();
        EXPECT_TRUE(getAllowedDriverList().empty()) << text;
        for (int c : {61, 58, 68, 159, 210, 211})
            EXPECT_TRUE(table.getEntry(c)->getAllowedDrivers().empty()) << text << " " << c;
        // Registrations of their own are unaffected.
        EXPECT_EQ(table.getEntry(code("MEKES"))->getAllowedDrivers().size(), 1u);
    }
}

TEST_F(CatalogueFixture, BrokenGatewayChildrenFileEndsTheStart) {
    // The message names the path as the host sees it, from "/usr", and not the place of the
    // scratch folder that stands in for the root.
    const std::string path = "/usr/share/telvaro/driverJson/GatewaysAllowedSons.json";
    const std::string bad = "3: File '" + path + "' is missing or has incorrect format!";
    // A missing file, an empty one and two that do not parse share one message. A file that parses
    // fails at the first name not in the index: names are matched by case, so "mamon" is unknown,
    // and the number 7 is read as an empty name.
    const struct {
        const char* text; // null: no file
        std::string failure;
    } cases[] = {
        {nullptr, bad},
        {"", bad},
        {"{\"allowedDrivers\": [\"MAMON\", ", bad},
        {"not json", bad},
        {"{\"allowedDrivers\": [\"MAMON\", \"NOSUCH\"]}", "3: Driver 'NOSUCH' not found in the map!"},
        {"{\"allowedDrivers\": [\"MAMON\", 7]}", "3: Driver '' not found in the map!"},
        {"{\"allowedDrivers\": [\"mamon\"]}", "3: Driver 'mamon' not found in the map!"},
    };
    for (const auto& c : cases) {
        clearAllowedDriverList();
        ::unlink(m_root->at(descriptionPath("GatewaysAllowedSons")).c_str());
        // With a null text the file stays removed; an empty text writes an empty file, which is a
        // case of its own.
        if (c.text)
            m_root->write(descriptionPath("GatewaysAllowedSons"), c.text);
        XCDriverTypeTable table;
        EXPECT_EQ(loadFailure([&table] { table.load(); }), c.failure) << (c.text ? c.text : "(no file)");
        // Holds for the files that begin with a good "MAMON" as well: a later bad name leaves no
        // half-filled list behind.
        EXPECT_TRUE(getAllowedDriverList().empty());
        // Nothing was registered.
        EXPECT_EQ(table.getEntry(1)->getType().length(), 0);
    }
    // The line is in the log although every load of this test failed.
    EXPECT_NE(logText().find("Loading gateway driver sons information '" + path + "'"), std::string::npos);
}

TEST_F(CatalogueFixture, LineGatewayEntriesComeFromItsDescription) {
    const XCDriverTypeTable& table = loadTable();
    for (int c : kJsonCodes) {
        const XCTelvaroDriver& e = *table.getEntry(c);
        EXPECT_EQ(str(e.getType()), "LINENOTU");
        // Driver id and model number are 159 for codes 210 and 211 too, because the description
        // supplies them and not the code that was asked for.
        EXPECT_EQ(e.getDriverId(), 159);
        EXPECT_EQ(e.getModelCode(), 159);
        EXPECT_EQ(str(e.getFamily()), "CONVERTER");
        EXPECT_TRUE(e.isFirstLevel());
        EXPECT_FALSE(e.hasAnalogView());
        EXPECT_FALSE(e.hasTextView());
        EXPECT_EQ(str(e.getImageLittle()), "NOTU_16.png");
        EXPECT_EQ(str(e.getImageMedium()), "NOTU_50.png");
        EXPECT_EQ(str(e.getImageLarge()), "NOTU_100.png");
        ASSERT_EQ(e.getConnections().size(), 2u);
        EXPECT_EQ(e.getConnections()[0].id, 1);
        EXPECT_EQ(std::string(e.getConnections()[0].name.data()), "RS-485");
        EXPECT_EQ(e.getConnections()[0].type, ConnectionRS);
        EXPECT_EQ(e.getConnections()[1].port, 2);
        EXPECT_EQ(e.getConnections()[1].type, ConnectionLINE);
        EXPECT_EQ(e.getCommunicationChannels(),
                  (std::vector<int32_t>{ChannelUDP, ChannelTCP, ChannelModbusTCP}));
    }
    EXPECT_NE(logText().find("Loading driver information tag 'info' from file 'LINENOTU.json"),
              std::string::npos);
}

TEST_F(CatalogueFixture, MissingLineGatewayDescriptionEndsTheStart) {
    // Descriptions are read once per process: a fresh one sees the file
    // missing or incomplete.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent sees only the exit code, so the child compares the message itself and leaves
    // through exitChild with 0 for a match and 1 otherwise. In the threadsafe style the child runs
    // the test from its start, so it has a scratch root of its own to remove.
    EXPECT_EXIT(
        {
            ::unlink(m_root->at(descriptionPath("LINENOTU")).c_str());
            XCDriverTypeTable table;
            exitChild(loadFailure([&table] { table.load(); }) ==
                      "3: File '/usr/share/telvaro/driverJson/LINENOTU.json' is missing or bad formatted!");
        },
        ::testing::ExitedWithCode(0), "");
    // This description parses but lacks the first-level and view flags. Only the beginning of the
    // message is compared, by an rfind at position 0, since the rest quotes a further text.
    EXPECT_EXIT(
        {
            m_root->write(
                descriptionPath("LINENOTU"),
                "{\"info\": {\"driverName\": \"LINENOTU\", \"driverId\": 9, \"familyType\": \"X\"}}");
            XCDriverTypeTable table;
            const std::string failure = loadFailure([&table] { table.load(); });
            exitChild(failure.rfind("3: Mandatory content not found in .json file (msg: '", 0) == 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CatalogueFixture, EmptyListsOfADescriptionLeaveTheEntryAlone) {
    // Has the fields that loadDriverInfo insists on but no connections, no channels and no images.
    m_root->write(
        descriptionPath("T_NOLISTS"),
        "{\"info\": {\"driverName\": \"T\", \"driverId\": 3, \"familyType\": \"X\", \"firstLevel\": false, "
        "\"allowAnalogView\": true, \"allowTextView\": false}}");
    XCTelvaroDriverLoader loader;
    XCTelvaroDriver entry;
    DriverConfigConnection kept;
    // The entry is given a connection, a channel and the first-level flag beforehand, so that a
    // loader which wrote its empty results over them would be noticed.
    kept.id = 4;
    entry.setConnections({kept});
    entry.setCommunicationChannels({ChannelRS});
    entry.setFirstLevel();
    loader.loadDriverConnections(L"T_NOLISTS", entry);
    loader.loadDriverChannels(L"T_NOLISTS", entry);
    loader.loadDriverInfo(L"T_NOLISTS", entry);
    ASSERT_EQ(entry.getConnections().size(), 1u);
    EXPECT_EQ(entry.getConnections()[0].id, 4);
    EXPECT_EQ(entry.getCommunicationChannels(), std::vector<int32_t>{ChannelRS});
    // A false "firstLevel" leaves the flag set; the images default to empty.
    EXPECT_TRUE(entry.isFirstLevel());
    EXPECT_TRUE(entry.hasAnalogView());
    EXPECT_EQ(str(entry.getType()), "T");
    EXPECT_EQ(entry.getDriverId(), 3);
}

TEST_F(CatalogueFixture, CodesBeyondTheTableLoadNothing) {
    XCTelvaroDriverLoader loader;
    XCTelvaroDriver entry;
    loader.loadDriverCatalogue(251, entry, false);
    // The code is unsigned here, so this is what a -1 becomes when it is passed on: it must count
    // as beyond the table too.
    loader.loadDriverCatalogue(0xFFFFFFFFu, entry, false);
    EXPECT_EQ(entry.getType().length(), 0);
    // The model number -1, the empty family and the null icons are what an entry holds before
    // anything is loaded into it.
    EXPECT_EQ(entry.getModelCode(), -1);
    EXPECT_EQ(str(entry.getFamily()), "");
    EXPECT_EQ(str(entry.getImageLittle()), "SYSTEM-null_16.png");
    const std::string log = logText();
    size_t n = 0;
    // Counts the loader's lines in the log, each search starting one character after the last hit.
    // Two calls with bad codes must leave two lines.
    for (size_t at = log.find("XCTelvaroDriverLoader ("); at != std::string::npos;
         at = log.find("XCTelvaroDriverLoader (", at + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_NE(log.find("): LOAD DRIVER NO DRIVER LOADED"), std::string::npos);
}

TEST_F(CatalogueFixture, AvailabilityFollowsTheVariant) {
    XCDriverTypeTable& table = loadTable();
    // The third row repeats the first: switching back must restore both the availability and the
    // icons. Codes 6, 12, 194 and 244 are unavailable in either variant, 245 only without parking
    // and 164 only with it.
    const struct {
        bool parking;
        std::set<int> unavailable;
        const char* comUdpMedium;
        const char* comUdpLarge;
    } variants[] = {
        {false, {6, 12, 194, 244, 245}, "SYSTEM-LELUN_50.png", "SYSTEM-LELUN_100.png"},
        {true, {6, 12, 164, 194, 244}, "SYSTEM-LELUN_cc_50.png", "SYSTEM-LELUN_cc_100.png"},
        {false, {6, 12, 194, 244, 245}, "SYSTEM-LELUN_50.png", "SYSTEM-LELUN_100.png"},
    };
    // A copy taken before the first switch, since the entry itself is what the variant changes.
    // The children have to stay as they were in each variant.
    const auto comUdpChildren = table.getEntry(69)->getAllowedDrivers();
    for (const auto& v : variants) {
        table.setParkingVariant(v.parking);
        // Runs two codes past either end of the table, to cover the codes that have no entry at
        // all.
        for (int c = -2; c < 253; ++c) {
            const bool available = c >= 0 && c <= 250 && !v.unavailable.count(c);
            ASSERT_EQ(table.isAvailable(c), available) << c << " parking " << v.parking;
            // Null for codes outside the table. The expectations below look into the entry only
            // when the code is available, and that implies an entry.
            const XCTelvaroDriver* entry = table.getEntry(c);
            // Single fields answer only for available types.
            EXPECT_EQ(str(table.getDriverFamily(c)), available ? str(entry->getFamily()) : "OTHERS") << c;
            EXPECT_EQ(str(table.getDriverTypeText(c)), available ? str(entry->getType()) : "") << c;
            EXPECT_EQ(str(table.getDriverImage(c, false)),
                      available ? str(entry->getImageLittle()) : "SYSTEM-null_16.png")
                << c;
            EXPECT_EQ(str(table.getDriverImageMedium(c)),
                      available ? str(entry->getImageMedium()) : "SYSTEM-null_50.png")
                << c;
            EXPECT_EQ(str(table.getDriverImage(c, true)),
                      available ? str(entry->getImageLarge()) : "SYSTEM-null_100.png")
                << c;
            EXPECT_EQ(table.hasTextView(c), available && entry->hasTextView()) << c;
            EXPECT_EQ(table.getDriverConnections(c) != nullptr, available) << c;
            EXPECT_EQ(table.getDriverAllowedChildren(c).size(),
                      available ? entry->getAllowedDrivers().size() : 0u);
            // The model number answers for every code of the table.
            EXPECT_EQ(table.getDriverTableEntryField(c), entry ? entry->getModelCode() : -1) << c;
        }
        // The little icon is the same in both variants; only the medium and large ones change.
        EXPECT_EQ(str(table.getEntry(69)->getImageLittle()), "SYSTEM-LELUN_16.png");
        EXPECT_EQ(str(table.getEntry(69)->getImageMedium()), v.comUdpMedium);
        EXPECT_EQ(str(table.getEntry(69)->getImageLarge()), v.comUdpLarge);
        EXPECT_EQ(table.getEntry(69)->getAllowedDrivers(), comUdpChildren);
        // The same switch seen by name: "R$PKC" exists only with parking and "DAFAR" only without
        // it.
        EXPECT_EQ(table.isDriverTypeAvailable(L"R$PKC"), v.parking);
        EXPECT_EQ(table.isDriverTypeAvailable(L"DAFAR"), !v.parking);
    }
    // "JELES" is never available, yet its entry, display name and model
    // number can be read.
    table.getEntry(244)->setDisplayName(L"Jeles");
    EXPECT_EQ(table.getDriverTableEntry(L"JELES"), table.getEntry(244));
    EXPECT_EQ(str(table.getDriverDisplayName(244)), "Jeles");
    EXPECT_GE(table.getDriverTableEntryField(244), 0);
    // This is the default for an unavailable type, not a value read from the entry.
    EXPECT_EQ(str(table.getDriverFamily(244)), "OTHERS");
}

TEST_F(CatalogueFixture, NamesFindTheirEntriesAndUnknownNamesTheDefaults) {
    XCDriverTypeTable& table = loadTable();
    // Two entries carry this type name, and the name leads to 180, the first-level one. Entry 181
    // can be had only by its code.
    EXPECT_EQ(table.findDriverTypeIndex(L"RIFUK"), 180);
    EXPECT_TRUE(table.getDriverTableEntry(L"RIFUK")->isFirstLevel());
    EXPECT_FALSE(table.getEntry(181)->isFirstLevel());
    // Characters beyond ASCII never pass for a type name, though cut to
    // bytes they would ("\x141" ends in the byte of "A").
    for (const wchar_t* name : {L"NOSUCHTYPE", L"mamon", L"M\x141MON", L""}) {
        EXPECT_EQ(table.findDriverTypeIndex(name), -1);
        EXPECT_EQ(table.getDriverTableEntry(name), nullptr);
        EXPECT_FALSE(table.isDriverTypeAvailable(name));
        // Sizes 0, 1 and 2 stand for little, medium and large. An unknown name still gets an icon
        // that can be shown.
        EXPECT_STREQ(table.getDriverImageBySize(name, 0), L"SYSTEM-null_16.png");
        EXPECT_STREQ(table.getDriverImageBySize(name, 2), L"SYSTEM-null_100.png");
    }
    EXPECT_NE(logText().find("Driver 'NOSUCHTYPE' not found! Not supported in this code release!"),
              std::string::npos);
    EXPECT_STREQ(table.getDriverImageBySize(L"MAMON", 1), L"MAMON-50.png");
    // A known name with a size outside 0 to 2 gives null instead of the null icon, so callers have
    // to keep to the range or test the pointer.
    EXPECT_EQ(table.getDriverImageBySize(L"MAMON", 3), nullptr);
    EXPECT_EQ(table.getDriverImageBySize(L"MAMON", -1), nullptr);
}

TEST_F(CatalogueFixture, HTML5MonitorViewOnlyForCodesUpTo244) {
    XCDriverTypeTable& table = loadTable();
    // No registration sets this flag, so the test sets it by hand. With the flag on in all four
    // entries, a false answer can come only from the table's own rule.
    for (int c : {1, 244, 246, 250})
        table.getEntry(c)->setHTML5MonitorView(true);
    EXPECT_TRUE(table.hasHTML5MonitorView(1));
    EXPECT_FALSE(table.hasHTML5MonitorView(244)); // never available
    // Available and flagged, yet refused, because the code lies above 244.
    EXPECT_FALSE(table.hasHTML5MonitorView(246));
    EXPECT_FALSE(table.hasHTML5MonitorView(250));
}

TEST_F(CatalogueFixture, TheLastTableIsTheProcessInstance) {
    // The fixture's SetUp makes no table, so the instance is still null here.
    EXPECT_EQ(XCDriverTypeTable::getInstance(), nullptr);
    XCDriverTypeTable& table = loadTable();
    EXPECT_EQ(XCDriverTypeTable::getInstance(), &table);
    // Destroying the table has to clear the instance, or getInstance would return a dangling
    // pointer.
    m_table.reset();
    EXPECT_EQ(XCDriverTypeTable::getInstance(), nullptr);
}

TEST(XCSortSupportTest, CaseBlindAndPlainOrders) {
    // Each pair is asked in one direction for both orders. "B" comes before "a" in the plain
    // order, where capitals have the lower character codes, but not in the case-blind one. Equal
    // texts give false in both, as std::sort requires of a comparison.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool noCase;
        bool plain;
    } cases[] = {
        {L"abc", L"ABD", true, false},    {L"B", L"a", false, true},   {L"a", L"A", false, false},
        {L"A", L"a", false, true},        {L"ab", L"abc", true, true}, {L"", L"", false, false},
        {L"Zeta", L"alpha", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XCSortSupport::lessNoCase(c.a, c.b), c.noCase) << "noCase " << c.a << " " << c.b;
        EXPECT_EQ(XCSortSupport::less(c.a, c.b), c.plain) << "plain " << c.a << " " << c.b;
    }
}

} // namespace
