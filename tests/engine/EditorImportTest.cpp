// The editor import in the engine's own process, under a host root: the
// application comparer, the data files of removed, renamed and re-periodised
// devices, events and calculated-variable groups, and the section pass over
// staged documents. Stamps are read back from "default.xgid" with xmllint.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/StoreTestSupport.h"
#include "drivers/framework/XCCommSystem.h"
#include "engine/ConfigFolderUndo.h"
#include "engine/EngineRootFixture.h"
#include "engine/TheEngineSynchronizeApplicationsComparer.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCEngineSynchronize.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "platform/XCDiskCalls.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

const char* const kImportGuidA = "1A1A1A1A-2222-3333-4444-555555555555";
const char* const kImportGuidB = "1B1B1B1B-2222-3333-4444-555555555555";

XmlDocument& parsed(XmlDocument& doc, const std::string& text) {
    doc.clear();
    EXPECT_TRUE(doc.parse(text.c_str())) << text;
    return doc;
}

// A device-tree document: first-level devices (id, name, savePeriod) on one
// line.
std::string deviceTree(const std::vector<std::vector<std::string>>& devices) {
    std::string out = "<main><commSystem><device><id>LINE</id><driver>COM_MBTCP</driver><name>Line</name>"
                      "<childDevices>";
    for (const auto& d : devices)
        out += "<childDevice><id>" + d[0] + "</id><driver>GMODBUS</driver><name>" + d[1] +
               "</name><savePeriod>" + (d.size() > 2 ? d[2] : "900") + "</savePeriod></childDevice>";
    return out + "</childDevices></device></commSystem></main>";
}

class EditorImportTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        engine.reset(new XCEngineSupport());
        ASSERT_TRUE(engine->loadEngineCfg());
        XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        setup.setCfgPath(XCWString(L"/mnt/f1/Cfg/"));
        setup.setDataPath(XCWString(L"/mnt/f1/Data/"));
        setup.setImagesPath(XCWString(L"/mnt/f1/Images/"));
        setup.setTempPath(XCWString(L"/tmp/tempCfg/"));
        setup.setTempImagesPath(XCWString(L"/tmp/tempImages/"));
        XCTelvaroGuids::getInstance()->load();
        // The import names the current month's files by the clock: one that
        // stands mid-month keeps them the test's, whenever it runs.
        FakeWallClock::setMidMonth();
        const XCDateTime now(static_cast<double>(kMidMonthClock));
        year = now.getYear();
        month = now.getMonth();
    }
    void TearDown() override {
        engine.reset();
        EngineRootFixture::TearDown();
    }

    // "<name> MM-YYYY" of a month.
    static std::string monthName(const std::string& name, int m, int y) {
        char tag[16];
        std::snprintf(tag, sizeof tag, " %02d-%04d", m, y);
        return name + tag;
    }
    static std::string monthFolder(int m, int y) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "mnt/f1/Data/%04d/%02d/", y, m);
        return folder;
    }
    std::string current(const std::string& file) const { return monthFolder(month, year) + file; }
    std::string current(const std::string& name, const std::string& ext) const {
        return current(monthName(name, month, year) + ext);
    }
    static std::string old(const std::string& name, const std::string& ext) {
        return monthFolder(1, 2020) + monthName(name, 1, 2020) + ext;
    }
    void put(const std::string& relative) const { root().write(relative, relative); }
    // Whether the file exists and holds what put wrote under the original
    // name.
    bool holds(const std::string& relative, const std::string& original) const {
        return root().exists(relative) && root().read(relative) == original;
    }
    std::string stamp(const std::string& kind) const {
        return runProgram({"/usr/bin/xmllint", "--xpath", "string(/guids/" + kind + ")",
                           root().at("mnt/f1/Cfg/default.xgid")})
            .output;
    }
    bool synchronizeTrees(const std::string& running, const std::string& exported) {
        XmlDocument e, r;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        return import.synchronizeData(parsed(e, exported), parsed(r, running));
    }

    // The whole import of what is staged, without trees to compare; the
    // answer document as text.
    bool synchronizeStaged(std::string& answerText) {
        XmlDocument editor, running, answer;
        answer.createRoot(L"engineSynchronizeResponse");
        XCHttpTaskProgress progress;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        const bool imported = import.synchronize(editor, running, progress, false, answer);
        XCString text;
        answer.toString(text, false);
        answerText = text.data();
        return imported;
    }

    std::unique_ptr<XCEngineSupport> engine;
    FakeWallClock clock;
    int year = 0;
    int month = 0;
};

} // namespace

TEST(EditorImportComparer, OnlyAFirstLevelEmbeddedDeviceAdmitsTheApplication) {
    struct Case {
        const char* tree;
        bool accepted;
    } cases[] = {
        {"<main><commSystem><device><driver>COM_RS</driver></device><device><driver>GOJOSEMBEDDED</driver>"
         "</device></commSystem></main>",
         true},
        {"<main><commSystem><line/><device><driver>GOJOSEMBEDDED</driver></device></commSystem></main>",
         true},
        // A device without a driver ends the walk.
        {"<main><commSystem><device><name>x</name></device><device><driver>GOJOSEMBEDDED</driver></device>"
         "</commSystem></main>",
         false},
        // Below another device it does not count.
        {"<main><commSystem><device><driver>COM_RS</driver><childDevices><childDevice><driver>GOJOSEMBEDDED"
         "</driver></childDevice></childDevices></device></commSystem></main>",
         false},
        {"<main><commSystem><device><driver>GOJOSEMBEDDED_3G</driver></device></commSystem></main>", false},
        {"<main><commSystem><device><driver>gojosembedded</driver></device></commSystem></main>", false},
        {"<main><devices><device><driver>GOJOSEMBEDDED</driver></device></devices></main>", false},
        {"<main/>", false},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(c.accepted,
                  TheEngineSynchronizeApplicationsComparer::instance().compare(parsed(doc, c.tree)))
            << c.tree;
    }
    XmlDocument empty;
    EXPECT_FALSE(TheEngineSynchronizeApplicationsComparer::instance().compare(empty));
}

TEST(EditorImportComparer, ImportNeedsAComparer) {
    EXPECT_ANY_THROW(XCEngineSynchronize(nullptr));
}

TEST_F(EditorImportTest, RemovedDeviceMonthsAreMovedAsideAndItsIndexesRemoved) {
    for (const std::string& f : {old("Meter", ".std"), old("Meter", ".istd"), old("Meter", ".tvf"),
                                 old("Meter.src", ".std"), old("Meter2", ".std"), current("Meter", ".std")})
        put(f);
    // A file moved aside before keeps its place; the next one takes 01.
    put(monthFolder(1, 2020) + "__del00__" + monthName("Meter", 1, 2020) + ".std");

    EXPECT_TRUE(
        synchronizeTrees(deviceTree({{"D1", "Meter"}, {"D2", "Meter2"}}), deviceTree({{"D2", "Meter2"}})));

    const std::string f = monthFolder(1, 2020);
    EXPECT_TRUE(holds(f + "__del01__" + monthName("Meter", 1, 2020) + ".std", old("Meter", ".std")));
    EXPECT_TRUE(holds(f + "__del00__" + monthName("Meter", 1, 2020) + ".tvf", old("Meter", ".tvf")));
    EXPECT_TRUE(holds(f + "__del00__Meter.src" + monthName("", 1, 2020) + ".std", old("Meter.src", ".std")));
    EXPECT_FALSE(root().exists(old("Meter", ".istd")));
    EXPECT_FALSE(root().exists(f + "__del00__" + monthName("Meter", 1, 2020) + ".istd"));
    EXPECT_TRUE(
        holds(current("__del00__" + monthName("Meter", month, year) + ".std"), current("Meter", ".std")));
    // Another device whose name begins the same way keeps its files.
    EXPECT_TRUE(holds(old("Meter2", ".std"), old("Meter2", ".std")));
}

TEST_F(EditorImportTest, RemovedDeviceFilesAreDeletedInTheLocalVariant) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    put(old("Meter", ".std"));
    put(old("Meter.src", ".std"));
    EXPECT_TRUE(synchronizeTrees(deviceTree({{"D1", "Meter"}}), deviceTree({})));
    EXPECT_FALSE(root().exists(old("Meter", ".std")));
    EXPECT_FALSE(root().exists(old("Meter.src", ".std")));
    EXPECT_FALSE(root().exists(monthFolder(1, 2020) + "__del00__" + monthName("Meter", 1, 2020) + ".std"));
}

TEST_F(EditorImportTest, RenamedDevicesKeepTheirHistoryAlsoWhenTwoSwapNames) {
    for (const std::string name : {"North", "South", "Old"}) {
        put(old(name, ".std"));
        put(old(name, ".istd"));
        put(current(name, ".std"));
    }
    put(old("Old.radio", ".std"));
    // A file that already has the new name is never replaced.
    put(old("Taken", ".std"));
    put(old("Keep", ".std"));

    EXPECT_TRUE(synchronizeTrees(deviceTree({{"A", "North"}, {"B", "South"}, {"C", "Old"}, {"K", "Keep"}}),
                                 deviceTree({{"A", "South"}, {"B", "North"}, {"C", "New"}, {"K", "Taken"}})));

    EXPECT_TRUE(holds(old("South", ".std"), old("North", ".std")));
    EXPECT_TRUE(holds(old("North", ".std"), old("South", ".std")));
    EXPECT_TRUE(holds(old("South", ".istd"), old("North", ".istd")));
    EXPECT_TRUE(holds(current("North", ".std"), current("South", ".std")));
    EXPECT_TRUE(holds(old("New", ".std"), old("Old", ".std")));
    EXPECT_TRUE(holds(old("New.radio", ".std"), old("Old.radio", ".std")));
    EXPECT_FALSE(root().exists(old("Old", ".std")));
    EXPECT_TRUE(holds(old("Taken", ".std"), old("Taken", ".std")));
    EXPECT_TRUE(holds(old("Keep", ".std"), old("Keep", ".std")));
}

TEST_F(EditorImportTest, NamesMatchOnlyThemselvesAndNeverLeaveTheMonthFolder) {
    put(old("M*", ".std"));
    put(old("Meter", ".std"));
    put(old("M?ter", ".std"));
    put(old("Safe", ".std"));
    put("mnt/f1/Data/2020/" + monthName("outside", 1, 2020) + ".std");

    EXPECT_TRUE(
        synchronizeTrees(deviceTree({{"G", "M*"}, {"Q", "M?ter"}, {"S", "Safe"}, {"T", "../outside"}}),
                         deviceTree({{"S", "../../../Cfg/stolen"}})));

    EXPECT_TRUE(
        holds(monthFolder(1, 2020) + "__del00__" + monthName("M*", 1, 2020) + ".std", old("M*", ".std")));
    EXPECT_TRUE(holds(monthFolder(1, 2020) + "__del00__" + monthName("M?ter", 1, 2020) + ".std",
                      old("M?ter", ".std")));
    EXPECT_TRUE(holds(old("Meter", ".std"), old("Meter", ".std")));
    // The rename would leave the data folder: refused, the history stays.
    EXPECT_TRUE(holds(old("Safe", ".std"), old("Safe", ".std")));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/" + monthName("stolen", 1, 2020) + ".std"));
    // A removed device whose name climbs up touches nothing outside.
    EXPECT_TRUE(root().exists("mnt/f1/Data/2020/" + monthName("outside", 1, 2020) + ".std"));
}

TEST_F(EditorImportTest, AnotherStoragePeriodMovesOnlyTheCurrentMonthAside) {
    put(old("Meter", ".std"));
    put(current("Meter", ".std"));
    put(current("Meter", ".istd"));
    put(current("Other", ".std"));
    EXPECT_TRUE(synchronizeTrees(deviceTree({{"D1", "Meter", "900"}, {"D2", "Other"}}),
                                 deviceTree({{"D1", "Meter", "300"}, {"D2", "Other"}})));
    EXPECT_TRUE(holds(old("Meter", ".std"), old("Meter", ".std")));
    EXPECT_TRUE(
        holds(current("__bak00__" + monthName("Meter", month, year) + ".std"), current("Meter", ".std")));
    EXPECT_FALSE(root().exists(current("Meter", ".istd")));
    EXPECT_TRUE(root().exists(current("Other", ".std")));
}

TEST_F(EditorImportTest, NothingMovesWithoutARunningOrExportedTree) {
    put(old("Meter", ".std"));
    XmlDocument empty, tree;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_FALSE(import.synchronizeData(empty, parsed(tree, deviceTree({{"D1", "Meter"}}))));
    EXPECT_FALSE(import.synchronizeData(parsed(tree, deviceTree({})), empty));
    EXPECT_TRUE(root().exists(old("Meter", ".std")));
}

TEST_F(EditorImportTest, EventsRenamedAndRemovedCarryTheirRecords) {
    root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><events><event><id>E1</id><name>Alarm</name></event><event><id>E2</id><name>Door</name>"
        "</event><event><id>E3</id><name>Gone</name></event></events></main>");
    root().write(
        "tmp/tempCfg/default.xeve",
        "<main><events><event><id>E1</id><name>Door</name></event><event><id>E2</id><name>Alarm</name>"
        "</event><event><id>E1</id><name>Ignored</name></event></events></main>");
    for (const std::string name : {"Alarm", "Door", "Gone"}) {
        put(old(name, ".evt"));
        put(old(name, ".ievt"));
    }
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_TRUE(import.synchronizeEventsData());
    EXPECT_TRUE(holds(old("Door", ".evt"), old("Alarm", ".evt")));
    EXPECT_TRUE(holds(old("Alarm", ".ievt"), old("Door", ".ievt")));
    // Removed events keep their index files beside the records.
    EXPECT_TRUE(holds(monthFolder(1, 2020) + "__del00__" + monthName("Gone", 1, 2020) + ".ievt",
                      old("Gone", ".ievt")));
    EXPECT_FALSE(root().exists(old("Ignored", ".evt")));

    ::unlink(root().at("tmp/tempCfg/default.xeve").c_str());
    EXPECT_FALSE(import.synchronizeEventsData());
}

TEST_F(EditorImportTest, CalculatedGroupsFollowTheExportAndPruneTheirAuxiliaryFiles) {
    root().write(
        "mnt/f1/Cfg/default.xcal",
        "<groups><variablesGroup><id>G1</id><name>Plant</name></variablesGroup><variablesGroup><id>G2"
        "</id><name>Gone</name></variablesGroup></groups>");
    root().write(
        "tmp/tempCfg/default.xcal",
        "<groups><variablesGroup><id>G1</id><name>Works</name><variables><variable><id>V1</id></variable>"
        "</variables></variablesGroup></groups>");
    root().write("tmp/tempCfg/calculated.xsyn",
                 std::string("<calculated><id>") + kImportGuidA + "</id></calculated>");
    root().write("mnt/f1/Cfg/G1.xcal.xaux",
                 "<aux><entry><id>V1</id></entry><entry><id>V9</id></entry></aux>");
    root().write("mnt/f1/Cfg/G2.xcal.xaux", "<aux><entry><id>V1</id></entry></aux>");
    put(old("R$CAL_Plant", ".std"));
    put(old("R$CAL_Gone", ".std"));

    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_TRUE(import.synchronizeCalculatedVariables());
    EXPECT_TRUE(import.needsRestart());
    EXPECT_TRUE(holds(old("R$CAL_Works", ".std"), old("R$CAL_Plant", ".std")));
    EXPECT_TRUE(
        root().exists(monthFolder(1, 2020) + "__del00__" + monthName("R$CAL_Gone", 1, 2020) + ".std"));
    EXPECT_SAME_TEXT(root().read("tmp/tempCfg/default.xcal"), root().read("mnt/f1/Cfg/default.xcal"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/G2.xcal.xaux"));
    const std::string aux = root().read("mnt/f1/Cfg/G1.xcal.xaux");
    EXPECT_NE(std::string::npos, aux.find("<id>V1</id>")) << aux;
    EXPECT_EQ(std::string::npos, aux.find("V9")) << aux;
    EXPECT_EQ(std::string(kImportGuidA) + "\n", stamp("calculatedVariables"));
}

TEST_F(EditorImportTest, WithoutExportedGroupsNoCalculatedFileChanges) {
    root().write("mnt/f1/Cfg/default.xcal", "<groups/>");
    root().write("mnt/f1/Cfg/G1.xcal.xaux", "<aux><entry><id>V9</id></entry></aux>");
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_FALSE(import.synchronizeCalculatedVariables());
    EXPECT_FALSE(import.needsRestart());
    EXPECT_EQ("<groups/>", root().read("mnt/f1/Cfg/default.xcal"));
    EXPECT_TRUE(root().exists("mnt/f1/Cfg/G1.xcal.xaux"));
}

TEST_F(EditorImportTest, ViewsOnlyExportReplacesTheViewSetupsAndNothingElse) {
    const std::string before = root().read("mnt/f1/Cfg/default.xcfg");
    root().write("tmp/tempCfg/deviceViews.xsyn", std::string("<deviceViews><id>") + kImportGuidA +
                                                     "</id><viewSetups><viewSetup><id>V</id></viewSetup>"
                                                     "</viewSetups></deviceViews>");
    root().write("tmp/tempCfg/deviceUnits.xsyn",
                 "<deviceUnits><unitSetups><globalSetup/></unitSetups></deviceUnits>");
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    import.importSections();
    EXPECT_TRUE(import.viewsChanged());
    EXPECT_TRUE(import.unitsChanged());
    EXPECT_FALSE(import.needsRestart());
    EXPECT_FALSE(import.treeChanged());
    EXPECT_FALSE(import.usersChanged());
    EXPECT_FALSE(import.securityChanged());
    const std::string path = root().at("mnt/f1/Cfg/default.xcfg");
    EXPECT_EQ("1\n",
              runProgram({"/usr/bin/xmllint", "--xpath", "count(/main/viewSetups/viewSetup)", path}).output);
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--xpath", "/main/commSystem", "-"}, before).output,
              runProgram({"/usr/bin/xmllint", "--xpath", "/main/commSystem", path}).output);
    EXPECT_EQ(std::string(kImportGuidA) + "\n", stamp("devicesViews"));
    // A section without "id" stores the null stamp.
    EXPECT_EQ("00000000-0000-0000-0000-000000000000\n", stamp("devicesUnits"));

    // A section without the node empties it; the node stays.
    root().write("tmp/tempCfg/deviceViews.xsyn", "<deviceViews/>");
    import.importSections();
    EXPECT_EQ("1\n", runProgram({"/usr/bin/xmllint", "--xpath", "count(/main/viewSetups)", path}).output);
    EXPECT_EQ("0\n", runProgram({"/usr/bin/xmllint", "--xpath", "count(/main/viewSetups/*)", path}).output);
}

TEST_F(EditorImportTest, DeletedItemsAreRemovedOnlyInsideTheirFolder) {
    for (const char* f : {"mnt/f1/Cfg/R1.Daily.xrpt", "mnt/f1/Cfg/R2.Kept.xrpt", "mnt/f1/victim.xrpt",
                          "mnt/f1/Cfg/D1.Shift.xdct", "mnt/f1/Cfg/D1.Shift.xdcti", "mnt/f1/Cfg/D2.New.xdcti",
                          "mnt/f1/Images/Logo.ximg", "mnt/f1/Images/Logo.limg", "mnt/f1/Images/Logo.img",
                          "mnt/f1/Images/sub/Pic.ximg", "mnt/f1/Cfg/Pic.ximg"})
        put(f);
    root().write("tmp/tempCfg/reports.xsyn",
                 "<reports><report><id>R1</id><name>Daily</name><action>DELETE</action></report>"
                 "<report><id>R2</id><name>Kept</name><action>UPDATE</action></report>"
                 "<report><id></id><name>./../victim</name><action>DELETE</action></report></reports>");
    root().write("tmp/tempCfg/discriminators.xsyn",
                 "<discriminators><discriminator><id>D1</id><name>Shift</name><action>DELETE</action>"
                 "</discriminator></discriminators>");
    root().write("tmp/tempCfg/D2.New.xdct", "<discriminator/>");
    root().write("tmp/tempImages/images.xsyn",
                 "<images><image><path>./</path><name>Logo</name><action>DELETE</action></image>"
                 "<image><path>sub</path><name>Pic</name><action>DELETE</action></image>"
                 "<image><path>../Cfg</path><name>Pic</name><action>DELETE</action></image></images>");
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    import.importSections();
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/R1.Daily.xrpt"));
    EXPECT_TRUE(root().exists("mnt/f1/Cfg/R2.Kept.xrpt"));
    EXPECT_TRUE(root().exists("mnt/f1/victim.xrpt"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/D1.Shift.xdct"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/D1.Shift.xdcti"));
    // A copied discriminator drops its stale index.
    EXPECT_TRUE(root().exists("mnt/f1/Cfg/D2.New.xdct"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/D2.New.xdcti"));
    EXPECT_TRUE(import.needsRestart());
    for (const char* f : {"mnt/f1/Images/Logo.ximg", "mnt/f1/Images/Logo.limg", "mnt/f1/Images/Logo.img",
                          "mnt/f1/Images/sub/Pic.ximg"})
        EXPECT_FALSE(root().exists(f)) << f;
    EXPECT_TRUE(root().exists("mnt/f1/Cfg/Pic.ximg"));
}

TEST_F(EditorImportTest, StagedTreeLayoutsAndImagesAreTakenOverWithTheirStamps) {
    root().write("tmp/tempCfg/scadas.xcfg",
                 std::string("<scadasTree><id>") + kImportGuidA + "</id></scadasTree>");
    root().write("tmp/tempCfg/reports.xcfg",
                 std::string("<reportsTree><id>") + kImportGuidB + "</id></reportsTree>");
    root().write("tmp/tempCfg/S1.Main.xscn", "<scada/>");
    root().write("tmp/tempImages/images.xcfg",
                 std::string("<imagesTree><id>") + kImportGuidB + "</id></imagesTree>");
    root().write("tmp/tempImages/images.xsyn", "<images><synchronize>CATEGORIES</synchronize></images>");
    root().write("tmp/tempImages/a\\b/Icon.ximg", "icon");
    root().write("tmp/tempImages/Notes.txt", "not an image");
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    import.importSections();
    EXPECT_SAME_TEXT(root().read("tmp/tempCfg/scadas.xcfg"), root().read("mnt/f1/Cfg/scadas.xcfg"));
    EXPECT_EQ("<scada/>", root().read("mnt/f1/Cfg/S1.Main.xscn"));
    EXPECT_EQ(std::string(kImportGuidA) + "\n", stamp("scadasTree"));
    EXPECT_EQ(std::string(kImportGuidB) + "\n", stamp("reportsTree"));
    EXPECT_EQ(std::string(kImportGuidB) + "\n", stamp("imagesTree"));
    EXPECT_SAME_TEXT(root().read("tmp/tempImages/images.xcfg"), root().read("mnt/f1/Images/images.xcfg"));
    EXPECT_EQ("icon", root().read("mnt/f1/Images/a/b/Icon.ximg"));
    EXPECT_FALSE(root().exists("mnt/f1/Images/Notes.txt"));
}

TEST_F(EditorImportTest, RefusedExportChangesNoFile) {
    const std::string before = root().read("mnt/f1/Cfg/default.xcfg");
    const std::string stamps = root().read("mnt/f1/Cfg/default.xgid");
    root().write("tmp/tempCfg/deviceViews.xsyn",
                 "<deviceViews><viewSetups><viewSetup/></viewSetups></deviceViews>");
    root().write("tmp/tempCfg/Rx.Report.xrpt", "<report/>");
    put(old("Meter", ".std"));
    XmlDocument editor, running, answer;
    answer.createRoot(L"engineSynchronizeResponse");
    XCHttpTaskProgress progress;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_FALSE(
        import.synchronize(parsed(editor, "<main><commSystem><device><driver>COM_RS</driver></device>"
                                          "</commSystem></main>"),
                           parsed(running, deviceTree({{"D1", "Meter"}})), progress, true, answer));
    std::string text;
    XCString utf8;
    answer.toString(utf8, false);
    text = utf8.data();
    EXPECT_EQ("2\n", runProgram({"/usr/bin/xmllint", "--xpath",
                                 "count(/engineSynchronizeResponse/errors/error)", "-"},
                                text)
                         .output)
        << text;
    EXPECT_EQ(std::string::npos, text.find("applicationId"));
    EXPECT_SAME_TEXT(before, root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_SAME_TEXT(stamps, root().read("mnt/f1/Cfg/default.xgid"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/Rx.Report.xrpt"));
    EXPECT_TRUE(root().exists(old("Meter", ".std")));
}

TEST_F(EditorImportTest, ZonesWithoutTheirStampStopTheImportWithAnError) {
    root().write("tmp/tempCfg/zones.xsyn", "<zones><zone><id>Z</id></zone></zones>");
    root().write("tmp/tempCfg/deviceViews.xsyn",
                 "<deviceViews><viewSetups><viewSetup/></viewSetups></deviceViews>");
    root().write("tmp/tempCfg/S1.Main.xscn", "<scada/>");
    const std::string before = root().read("mnt/f1/Cfg/default.xcfg");
    std::string text;
    EXPECT_FALSE(synchronizeStaged(text));
    EXPECT_NE(std::string::npos, text.find("<errors>")) << text;
    EXPECT_NE(std::string::npos, text.find("<isValid>F</isValid>")) << text;
    EXPECT_EQ(std::string::npos, text.find("applicationId")) << text;
    // The import applies whole or not at all: the sections before the
    // zones are undone as well.
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/S1.Main.xscn"));
    EXPECT_SAME_TEXT(before, root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/zones.xcfg") &&
                 root().read("mnt/f1/Cfg/zones.xcfg").find("<id>Z</id>") != std::string::npos);
}

// An application file that no longer parses stops the import before a
// section is merged into it: the answer names the file, which is left as it
// is (it used to be replaced by a new document holding the sections alone).
TEST_F(EditorImportTest, AnApplicationThatCannotBeParsedStopsTheImportAndIsLeftAsItIs) {
    root().write("tmp/tempCfg/deviceViews.xsyn",
                 std::string("<deviceViews><id>") + kImportGuidA +
                     "</id><viewSetups><viewSetup/></viewSetups></deviceViews>");
    const std::string whole = root().read("mnt/f1/Cfg/default.xcfg");
    const std::string half = whole.substr(0, whole.size() / 2);
    root().write("mnt/f1/Cfg/default.xcfg", half);
    std::string text;
    EXPECT_FALSE(synchronizeStaged(text));
    EXPECT_NE(std::string::npos, text.find("/mnt/f1/Cfg/default.xcfg: not a well-formed XML document"))
        << text;
    EXPECT_SAME_TEXT(half, root().read("mnt/f1/Cfg/default.xcfg"));
}

TEST_F(EditorImportTest, ZonesAreWrittenWithoutTheirStamp) {
    root().write("tmp/tempCfg/zones.xsyn", std::string("<zones><idZones>") + kImportGuidA +
                                               "</idZones><zone><id>Z</id></zone></zones>");
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    import.importSections();
    EXPECT_TRUE(import.needsRestart());
    const std::string zones = root().read("mnt/f1/Cfg/zones.xcfg");
    EXPECT_NE(std::string::npos, zones.find("<zones><zone><id>Z</id></zone></zones>")) << zones;
    EXPECT_EQ(std::string(kImportGuidA) + "\n", stamp("zones"));
}

// A save that fails in the middle of the import (the zones file cannot be
// replaced: a folder of that name holds it) undoes every section before
// it, on disk and in the change stamps, and the answer says what failed.
TEST_F(EditorImportTest, ASaveThatFailsUndoesTheWholeImportAndItsStamps) {
    root().write("mnt/f1/Cfg/users.xcfg", "<main><users/></main>");
    root().write("mnt/f1/Cfg/zones.xcfg/kept", "a folder where the zones file goes");
    root().write("tmp/tempCfg/scadas.xsyn", std::string("<scadas><id>") + kImportGuidA + "</id></scadas>");
    root().write("tmp/tempCfg/S1.Main.xscn", "<scada/>");
    root().write("tmp/tempCfg/zones.xsyn", std::string("<zones><idZones>") + kImportGuidA +
                                               "</idZones><zone><id>Z</id></zone></zones>");
    root().write("tmp/tempCfg/users.xcfg", "<main><users><user><name>new</name></user></users></main>");
    const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
    const std::string stamps = root().read("mnt/f1/Cfg/default.xgid");
    const XCGuid scadasBefore = XCTelvaroGuids::getInstance()->getGuid(XCTelvaroGuids::Scadas);
    std::string text;
    EXPECT_FALSE(synchronizeStaged(text));
    EXPECT_NE(std::string::npos, text.find("<isValid>F</isValid>")) << text;
    EXPECT_NE(std::string::npos, text.find("Configuration not saved: /mnt/f1/Cfg/zones.xcfg: Is a directory"))
        << text;
    EXPECT_NE(std::string::npos, text.find("nothing was imported")) << text;
    EXPECT_SAME_TEXT(application, root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_SAME_TEXT(stamps, root().read("mnt/f1/Cfg/default.xgid"));
    EXPECT_TRUE(XCTelvaroGuids::getInstance()->getGuid(XCTelvaroGuids::Scadas) == scadasBefore);
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/S1.Main.xscn"));
    EXPECT_EQ("<main><users/></main>", root().read("mnt/f1/Cfg/users.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));
}

namespace {

// The device tree as an editor exports it: the embedded device first, so
// that the comparer admits it.
std::string exportedTree(const std::vector<std::vector<std::string>>& devices) {
    std::string tree = deviceTree(devices);
    const std::string at = "<commSystem>";
    return tree.insert(tree.find(at) + at.size(), "<device><driver>GOJOSEMBEDDED</driver></device>");
}

} // namespace

// An import that fails after the data step (zones without their stamp)
// leaves the data files as they were: a renamed device's months keep their
// old name, and in the local variant a removed device's files stay.
TEST_F(EditorImportTest, AFailedImportLeavesTheDataFilesAsTheyWere) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    for (const std::string& f :
         {old("Old", ".std"), old("Old", ".istd"), old("Old.radio", ".std"), current("Old", ".std"),
          old("Gone", ".std"), old("Gone.src", ".std"), old("Gone", ".istd")})
        put(f);
    root().write("tmp/tempCfg/zones.xsyn", "<zones><zone><id>Z</id></zone></zones>");
    const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
    XmlDocument editor, running, answer;
    answer.createRoot(L"engineSynchronizeResponse");
    XCHttpTaskProgress progress;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_FALSE(import.synchronize(parsed(editor, exportedTree({{"D1", "New"}})),
                                    parsed(running, deviceTree({{"D1", "Old"}, {"D2", "Gone"}})), progress,
                                    false, answer));
    XCString text;
    answer.toString(text, false);
    EXPECT_NE(std::string::npos, std::string(text.data()).find("nothing was imported")) << text.data();
    for (const std::string& f :
         {old("Old", ".std"), old("Old", ".istd"), old("Old.radio", ".std"), current("Old", ".std"),
          old("Gone", ".std"), old("Gone.src", ".std"), old("Gone", ".istd")})
        EXPECT_TRUE(holds(f, f)) << f;
    EXPECT_FALSE(root().exists(old("New", ".std")));
    EXPECT_FALSE(root().exists(current("New", ".std")));
    EXPECT_FALSE(root().exists(old("New.radio", ".std")));
    // Nothing parked is left beside them.
    for (const std::string& folder : {monthFolder(1, 2020), monthFolder(month, year)}) {
        const std::string names = runProgram({"/bin/ls", "-A", root().at(folder)}).output;
        EXPECT_EQ(std::string::npos, names.find("__")) << folder << "\n" << names;
    }
    EXPECT_SAME_TEXT(application, root().read("mnt/f1/Cfg/default.xcfg"));

    // The same import with the zones' stamp holds: the files move.
    root().write("tmp/tempCfg/zones.xsyn", std::string("<zones><idZones>") + kImportGuidA +
                                               "</idZones><zone><id>Z</id></zone></zones>");
    XmlDocument again;
    again.createRoot(L"engineSynchronizeResponse");
    EXPECT_TRUE(import.synchronize(editor, running, progress, false, again));
    EXPECT_TRUE(holds(old("New", ".std"), old("Old", ".std")));
    EXPECT_FALSE(root().exists(old("Old", ".std")));
    EXPECT_FALSE(root().exists(old("Gone", ".std")));
    EXPECT_FALSE(root().exists(old("Gone.src", ".std")));
}

namespace {

// A first-level driver that counts what the import tells it.
class NoticedDriver : public TestDriver {
public:
    NoticedDriver(const wchar_t* name, const wchar_t* id) : TestDriver(name, id) {}
    void onRemoved() override { ++removed; }
    void onRenamed(const XmlNode*) override { ++renamed; }
    std::atomic<int> removed{0};
    std::atomic<int> renamed{0};
};

} // namespace

// The drivers hear of their new name or their removal only from an import
// that holds: a failed one tells them nothing.
TEST_F(EditorImportTest, OnlyAnImportThatHoldsTellsTheDrivers) {
    XCCommSystem* comm = XCCommSystem::instance();
    ASSERT_NE(comm, nullptr);
    NoticedDriver renamedDriver(L"Old", L"D1");
    NoticedDriver removedDriver(L"Gone", L"D2");
    for (NoticedDriver* driver : {&renamedDriver, &removedDriver}) {
        comm->addDriver(driver, true);
        driver->registerName();
    }
    XmlDocument editor, running;
    parsed(editor, exportedTree({{"D1", "New"}}));
    parsed(running, deviceTree({{"D1", "Old"}, {"D2", "Gone"}}));
    XCHttpTaskProgress progress;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    root().write("tmp/tempCfg/zones.xsyn", "<zones><zone><id>Z</id></zone></zones>");
    XmlDocument failed;
    failed.createRoot(L"engineSynchronizeResponse");
    EXPECT_FALSE(import.synchronize(editor, running, progress, false, failed));
    EXPECT_EQ(renamedDriver.renamed.load(), 0);
    EXPECT_EQ(removedDriver.removed.load(), 0);

    // Without the failing section the same import holds and tells them.
    ::unlink(root().at("tmp/tempCfg/zones.xsyn").c_str());
    XmlDocument held;
    held.createRoot(L"engineSynchronizeResponse");
    EXPECT_TRUE(import.synchronize(editor, running, progress, false, held));
    EXPECT_EQ(renamedDriver.renamed.load(), 1);
    EXPECT_EQ(removedDriver.removed.load(), 1);
    for (NoticedDriver* driver : {&renamedDriver, &removedDriver})
        comm->removeDriver(driver, true);
}

namespace {

// A store tick that comes while a failed import puts its data files back:
// at the first put-back (a file leaving the name the import gave it) the
// device's record is due.
class TickAtPutBack : public XCDiskCalls::Watcher {
public:
    TickAtPutBack(StoreModel& model, const std::string& madeName, const XCDateTime& due)
        : m_model(model), m_madeName(madeName), m_due(due) {
        XCDiskCalls::setWatcher(this);
    }
    ~TickAtPutBack() override { XCDiskCalls::setWatcher(nullptr); }
    void synced(int) override {}
    void renaming(const std::string& from, const std::string&) override {
        if (ticked || from.size() < m_madeName.size() ||
            from.compare(from.size() - m_madeName.size(), m_madeName.size(), m_madeName) != 0)
            return;
        ticked = true;
        m_model.storeIfDue(m_due);
    }
    bool ticked = false;

private:
    StoreModel& m_model;
    std::string m_madeName;
    XCDateTime m_due;
};

} // namespace

// A record that falls due while a failed import is being undone is not
// stored under the name the undo needs: it is kept, and stored once the
// import is undone, into the device's own history at its own date; the
// undo finds every name free.
TEST_F(EditorImportTest, ARecordDueWhileAFailedImportIsUndoneIsStoredAfterwardsInItsOwnHistory) {
    XCCommSystem* comm = XCCommSystem::instance();
    ASSERT_NE(comm, nullptr);
    FakeWallClock clock;
    FakeWallClock::set(XCDateTime(2020, 1, 15, 10, 0, 5, 0, 0));
    StoreModel meter(L"Old", 10);
    meter.setId(L"D1");
    meter.start();
    comm->addDriver(&meter, true);
    meter.registerName();
    // Out of the system again however the test ends.
    struct Registered {
        XCCommSystem* comm;
        XCDriver* driver;
        ~Registered() { comm->removeDriver(driver, true); }
    } registered{comm, &meter};
    // Its history: one record.
    meter.read(10, 1);
    meter.storeIfDue(XCDateTime(2020, 1, 15, 10, 0, 10, 0, 0));
    ASSERT_EQ(1, meter.stored.load());
    meter.read(20, 2);

    root().write("tmp/tempCfg/zones.xsyn", "<zones><zone><id>Z</id></zone></zones>");
    XmlDocument editor, running, answer;
    answer.createRoot(L"engineSynchronizeResponse");
    XCHttpTaskProgress progress;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    {
        TickAtPutBack tick(meter, "/" + monthName("New", 1, 2020) + ".std",
                           XCDateTime(2020, 1, 15, 10, 0, 20, 0, 0));
        EXPECT_FALSE(import.synchronize(parsed(editor, exportedTree({{"D1", "New"}})),
                                        parsed(running, deviceTree({{"D1", "Old"}})), progress, false,
                                        answer));
        EXPECT_TRUE(tick.ticked);
    }
    XCString text;
    answer.toString(text, false);
    EXPECT_NE(std::string::npos, std::string(text.data()).find("; nothing was imported")) << text.data();
    EXPECT_EQ(1, meter.stored.load());
    // The next tick stores the record kept, at its own date.
    meter.storeIfDue(XCDateTime(2020, 1, 15, 10, 0, 21, 0, 0));
    EXPECT_EQ(2, meter.stored.load());
    // The folder holds the device's own files and nothing else.
    const std::string names = runProgram({"/bin/ls", "-A", root().at(monthFolder(1, 2020))}).output;
    EXPECT_EQ(monthName("Old", 1, 2020) + ".istd\n" + monthName("Old", 1, 2020) + ".std\n", names);
    const std::string dump = dumpStdFile(root().at(old("Old", ".std")));
    const std::vector<std::string> records = recordLines(dump);
    ASSERT_EQ(2u, records.size()) << dump;
    for (int i = 0; i < 2; ++i) {
        const std::string date = std::to_string(
            static_cast<unsigned long>(packTimestamp(unixOf(2020, 1, 15, 10, 0, 10 * (i + 1)), 2000)));
        EXPECT_NE(std::string::npos, records[i].find("True " + date + " ")) << records[i];
    }
}

namespace {

// Stands for the disk at a power cut: at every flush (of a file or of a
// folder) and before every rename the data-file moves make, the
// configuration and data folders are copied as a cut at that moment leaves
// them. The undo's journal keeps only what was flushed of it (nothing, when
// it never was), whatever became of the folders; a data folder keeps the
// names it had at its last flush, so that a rename is kept only once its
// folder was flushed after it.
class PowerCuts : public XCDiskCalls::Watcher {
public:
    PowerCuts(const ScratchFolder& root, std::string folder, bool atFlushes)
        : m_root(root), m_folder(std::move(folder)), m_atFlushes(atFlushes),
          m_data(std::filesystem::weakly_canonical(m_root.at("mnt/f1/Data")).string()) {
        // What is on disk when the watch begins is flushed.
        const std::string journal = journalOf(m_root.at("mnt/f1"));
        std::ifstream in(journal, std::ios::binary);
        if (in)
            m_flushed[std::filesystem::weakly_canonical(journal).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        keepFolder(m_data);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_data))
            if (entry.is_directory())
                keepFolder(entry.path().string());
        XCDiskCalls::setWatcher(this);
    }
    ~PowerCuts() override { XCDiskCalls::setWatcher(nullptr); }
    void stop() { XCDiskCalls::setWatcher(nullptr); }

    void synced(int fd) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)))
            return;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char path[4096];
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        if (n <= 0)
            return;
        path[n] = '\0';
        if (S_ISDIR(st.st_mode)) {
            if (std::string(path).compare(0, m_data.size(), m_data) == 0)
                keepFolder(path);
        } else {
            std::ifstream in(path, std::ios::binary);
            m_flushed[path] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (m_atFlushes)
            cut();
    }
    // What a cut keeps changes only at a flush: a cut before a rename is
    // that of the flush before it, unless only renames are watched.
    void renaming(const std::string&, const std::string&) override {
        if (!m_atFlushes)
            cut();
    }

    // The copies made, each a folder holding "Cfg" and "Data".
    const std::vector<std::string>& cuts() const { return m_cuts; }

private:
    // The files of a data folder as a cut from now on leaves them.
    void keepFolder(const std::string& folder) {
        std::map<std::string, std::string>& kept = m_kept[folder.substr(m_data.size())];
        kept.clear();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            kept[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }

    void cut() {
        namespace fs = std::filesystem;
        const std::string to = m_root.at(m_folder + "/" + std::to_string(m_cuts.size()));
        fs::create_directories(to);
        fs::copy(m_root.at("mnt/f1/Cfg"), to + "/Cfg", fs::copy_options::recursive);
        if (fs::exists(journalOf(to))) {
            const auto flushed =
                m_flushed.find(fs::weakly_canonical(journalOf(m_root.at("mnt/f1"))).string());
            std::ofstream out(journalOf(to), std::ios::binary | std::ios::trunc);
            if (flushed != m_flushed.end())
                out << flushed->second;
        }
        for (const auto& folder : m_kept) {
            const std::string at = to + "/Data" + folder.first;
            fs::create_directories(at);
            for (const auto& file : folder.second)
                std::ofstream(at + "/" + file.first, std::ios::binary) << file.second;
        }
        m_cuts.push_back(to);
    }

    static std::string journalOf(const std::string& folder) {
        return folder + "/Cfg/" + ConfigFolderUndo::kFolderName + "/" + ConfigFolderUndo::kMovesName;
    }

    const ScratchFolder& m_root;
    std::string m_folder;
    bool m_atFlushes;
    std::string m_data; // the data folder's host path
    std::map<std::string, std::string> m_flushed;
    // By folder below the data folder ("" for itself): each file's bytes.
    std::map<std::string, std::map<std::string, std::string>> m_kept;
    std::vector<std::string> m_cuts;
};

// Puts a cut's folders in place of the root's own.
void restoreCut(const ScratchFolder& root, const std::string& cut) {
    namespace fs = std::filesystem;
    for (const char* part : {"Cfg", "Data"}) {
        const std::string at = root.at(std::string("mnt/f1/") + part);
        fs::remove_all(at);
        fs::copy(cut + "/" + part, at, fs::copy_options::recursive);
    }
}

} // namespace

// A power cut at any moment of a failed import (its moves, then their
// put-back) and then at any moment of the start that undoes it leaves
// each device with its own records: two devices that swap names, a device
// removed while another takes its name. The start undoes what the cut
// left, and a start cut short in turn is undone by the next one. A cut
// keeps a rename only once its folder was flushed, and the journal's bytes
// only as far as they were flushed, each apart from the other.
TEST_F(EditorImportTest, APowerCutDuringAnImportOrItsUndoLeavesEachDeviceItsOwnRecords) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    std::vector<std::string> files;
    for (const char* name : {"A", "B", "C", "D"})
        for (const char* ext : {".std", ".istd"})
            files.push_back(old(name, ext));
    for (const std::string& f : files)
        put(f);
    // The import fails after its data step: the zones lack their stamp.
    root().write("tmp/tempCfg/zones.xsyn", "<zones><zone><id>Z</id></zone></zones>");
    const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
    const std::string month = root().at(monthFolder(1, 2020));
    // Empty when every file is back under its own name and nothing else is
    // left in the month, else what is wrong.
    const auto whole = [&]() -> std::string {
        for (const std::string& f : files)
            if (!holds(f, f))
                return f + " does not hold its own records";
        std::string names;
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(month)) {
            names += entry.path().filename().string() + "\n";
            ++count;
        }
        if (count != files.size())
            return "the month holds other files:\n" + names;
        if (root().read("mnt/f1/Cfg/default.xcfg") != application)
            return "the application is not the one before the import";
        if (root().exists(std::string("mnt/f1/Cfg/") + ConfigFolderUndo::kFolderName))
            return "the undo folder is left";
        return std::string();
    };
    {
        PowerCuts cuts(root(), "cuts", true);
        XmlDocument editor, running, answer;
        answer.createRoot(L"engineSynchronizeResponse");
        XCHttpTaskProgress progress;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        EXPECT_FALSE(import.synchronize(
            parsed(editor, exportedTree({{"D1", "B"}, {"D2", "A"}, {"D4", "C"}})),
            parsed(running, deviceTree({{"D1", "A"}, {"D2", "B"}, {"D3", "C"}, {"D4", "D"}})), progress,
            false, answer));
        cuts.stop();
        ASSERT_EQ("", whole());
        // The moves: two files each of A and B through temporary names, C's
        // two parked, D's two to C through temporary names; each journaled
        // (flushed) once the folder of the one before was flushed, each put
        // back after its mark and its folder flushed.
        ASSERT_GE(cuts.cuts().size(), 4u * 14u - 1u);

        int starts = 0;
        for (size_t i = 0; i < cuts.cuts().size(); ++i) {
            SCOPED_TRACE("cut " + std::to_string(i) + " of the import");
            restoreCut(root(), cuts.cuts()[i]);
            std::vector<std::string> again;
            {
                PowerCuts startCuts(root(), "cuts-" + std::to_string(i), false);
                int dataFiles = 0;
                ConfigFolderUndo::applyLeftOver(XCWString(L"/mnt/f1/Cfg/"), XCWString(L"/mnt/f1/Data/"),
                                                dataFiles);
                again = startCuts.cuts();
            }
            ++starts;
            EXPECT_EQ("", whole());
            for (size_t j = 0; j < again.size(); ++j) {
                SCOPED_TRACE("cut " + std::to_string(j) + " of the start's undo");
                restoreCut(root(), again[j]);
                int dataFiles = 0;
                ConfigFolderUndo::applyLeftOver(XCWString(L"/mnt/f1/Cfg/"), XCWString(L"/mnt/f1/Data/"),
                                                dataFiles);
                ++starts;
                EXPECT_EQ("", whole());
            }
            std::filesystem::remove_all(root().at("cuts-" + std::to_string(i)));
        }
        std::printf("power cuts: %zu in the import, %d starts undoing them\n", cuts.cuts().size(), starts);
    }
}

// A power cut at any moment of an import that holds leaves the data files
// either as they were before it (the start undoes it) or as the import
// left them, never between: once the import holds, a start no longer looks
// at its moves, so each of them must be on disk by then. The cut after the
// last flush gives the import's own result.
TEST_F(EditorImportTest, APowerCutDuringAnImportThatHoldsLeavesItsMovesWholeOrUndone) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    for (const char* name : {"A", "B", "D"})
        for (const char* ext : {".std", ".istd"})
            put(old(name, ext));
    const std::string month = root().at(monthFolder(1, 2020));
    // The month's files, each with what it holds.
    const auto files = [&]() {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(month))
            found[entry.path().filename().string()] =
                root().read(monthFolder(1, 2020) + entry.path().filename().string());
        return found;
    };
    const auto names = [](const std::map<std::string, std::string>& found) {
        std::string text;
        for (const auto& file : found)
            text += file.first + " (" + file.second + ")\n";
        return text;
    };
    const std::map<std::string, std::string> before = files();
    std::vector<std::string> cutsMade;
    {
        PowerCuts cuts(root(), "cuts", true);
        XmlDocument editor, running, answer;
        answer.createRoot(L"engineSynchronizeResponse");
        XCHttpTaskProgress progress;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        ASSERT_TRUE(import.synchronize(parsed(editor, exportedTree({{"D1", "B"}, {"D2", "A"}, {"D4", "C"}})),
                                       parsed(running, deviceTree({{"D1", "A"}, {"D2", "B"}, {"D4", "D"}})),
                                       progress, false, answer));
        cuts.stop();
        cutsMade = cuts.cuts();
    }
    const std::map<std::string, std::string> after = files();
    ASSERT_TRUE(holds(old("B", ".std"), old("A", ".std"))) << names(after);
    ASSERT_TRUE(holds(old("C", ".istd"), old("D", ".istd"))) << names(after);
    ASSERT_FALSE(cutsMade.empty());
    for (size_t i = 0; i < cutsMade.size(); ++i) {
        SCOPED_TRACE("cut " + std::to_string(i) + " of " + std::to_string(cutsMade.size()));
        restoreCut(root(), cutsMade[i]);
        int dataFiles = 0;
        ConfigFolderUndo::applyLeftOver(XCWString(L"/mnt/f1/Cfg/"), XCWString(L"/mnt/f1/Data/"), dataFiles);
        const std::map<std::string, std::string> left = files();
        EXPECT_TRUE(left == before || left == after) << names(left);
        if (i + 1 == cutsMade.size()) {
            EXPECT_TRUE(left == after) << "the last cut, after the import held:\n" << names(left);
        }
    }
}

// A device renamed so that its file cannot take the temporary name the
// rename passes through (its old name is long) or its new name (longer
// than the file system takes) keeps its file under its own name: the
// import stops, is undone and says which file and why.
TEST_F(EditorImportTest, AFileThatCannotTakeItsTemporaryOrNewNameStopsTheImportAndStays) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    struct Case {
        std::string from;
        std::string to;
        const char* said;
    } cases[] = {
        {"Short", std::string(250, 'y'), " cannot take the name "},
        {std::string(238, 'x'), "Short", " cannot take the temporary name __syn0000__"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        put(old(c.from, ".std"));
        const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
        XmlDocument editor, running, answer;
        answer.createRoot(L"engineSynchronizeResponse");
        XCHttpTaskProgress progress;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        EXPECT_FALSE(import.synchronize(parsed(editor, exportedTree({{"D1", c.to}})),
                                        parsed(running, deviceTree({{"D1", c.from}})), progress, false,
                                        answer));
        XCString text;
        answer.toString(text, false);
        const std::string said = text.data();
        EXPECT_NE(std::string::npos,
                  said.find("Data files not moved: " + monthName(c.from, 1, 2020) + ".std" + c.said))
            << said;
        EXPECT_NE(std::string::npos, said.find(": File name too long; nothing was imported")) << said;
        EXPECT_TRUE(holds(old(c.from, ".std"), old(c.from, ".std")));
        const std::string names = runProgram({"/bin/ls", "-A", root().at(monthFolder(1, 2020))}).output;
        EXPECT_EQ(monthName(c.from, 1, 2020) + ".std\n", names);
        EXPECT_SAME_TEXT(application, root().read("mnt/f1/Cfg/default.xcfg"));
        EXPECT_FALSE(root().exists(std::string("mnt/f1/Cfg/") + ConfigFolderUndo::kFolderName));
        ::unlink(root().at(old(c.from, ".std")).c_str());
    }
}

// A removed device's file that cannot be parked (its parked name would be
// longer than the file system takes) is not deleted at once, where no
// undo could bring it back: the import stops and is undone, and says why.
// A file that cannot be moved aside (its name with the prefix would be
// longer than the file system takes): a removed device's month under
// "__del00__", a current month of a device whose storage period changed
// under "__bak00__". The import stops, says which file and why, and is
// undone; the file keeps its name.
TEST_F(EditorImportTest, AFileThatCannotBeMovedAsideStopsTheImportAndStays) {
    const std::string longName(240, 'x');
    struct Case {
        const char* prefix;
        std::string file;
        std::vector<std::vector<std::string>> running, exported;
    };
    const Case cases[] = {
        {"__del00__", old(longName, ".std"), {{"D1", longName}, {"D2", "Kept"}}, {{"D2", "Kept"}}},
        {"__bak00__",
         current(longName, ".std"),
         {{"D1", longName, "900"}, {"D2", "Kept"}},
         {{"D1", longName, "300"}, {"D2", "Kept"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        put(c.file);
        put(old("Kept", ".std"));
        const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
        XmlDocument editor, running, answer;
        answer.createRoot(L"engineSynchronizeResponse");
        XCHttpTaskProgress progress;
        XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
        EXPECT_FALSE(import.synchronize(parsed(editor, exportedTree(c.exported)),
                                        parsed(running, deviceTree(c.running)), progress, false, answer));
        XCString text;
        answer.toString(text, false);
        const std::string said = text.data();
        EXPECT_NE(std::string::npos, said.find(" cannot take the name " + std::string(c.prefix))) << said;
        EXPECT_NE(std::string::npos, said.find(": File name too long; nothing was imported")) << said;
        EXPECT_TRUE(holds(c.file, c.file));
        EXPECT_TRUE(holds(old("Kept", ".std"), old("Kept", ".std")));
        EXPECT_SAME_TEXT(application, root().read("mnt/f1/Cfg/default.xcfg"));
        EXPECT_FALSE(root().exists(std::string("mnt/f1/Cfg/") + ConfigFolderUndo::kFolderName));
        ::unlink(root().at(c.file).c_str());
    }
}

// A temporary name that an older crash left in the month (its file holds
// records of its own) is passed over: the rename takes the next name of
// its series, and the old file stays as it was, alone as in an import.
TEST_F(EditorImportTest, ATemporaryNameLeftByAnOlderCrashIsPassedOver) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    const std::string stale = monthFolder(1, 2020) + "__syn0000__" + monthName("A", 1, 2020) + ".std";
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "an import" : "alone");
        put(old("A", ".std"));
        put(stale);
        if (import) {
            std::string said;
            XmlDocument editor, running, answer;
            answer.createRoot(L"engineSynchronizeResponse");
            XCHttpTaskProgress progress;
            XCEngineSynchronize sync(&TheEngineSynchronizeApplicationsComparer::instance());
            EXPECT_TRUE(sync.synchronize(parsed(editor, exportedTree({{"D1", "B"}})),
                                         parsed(running, deviceTree({{"D1", "A"}})), progress, false,
                                         answer));
            XCString text;
            answer.toString(text, false);
            EXPECT_EQ(std::string::npos, std::string(text.data()).find("nothing was imported"))
                << text.data();
        } else {
            EXPECT_TRUE(synchronizeTrees(deviceTree({{"D1", "A"}}), deviceTree({{"D1", "B"}})));
        }
        EXPECT_TRUE(holds(old("B", ".std"), old("A", ".std")));
        EXPECT_FALSE(root().exists(old("A", ".std")));
        EXPECT_TRUE(holds(stale, stale));
        ::unlink(root().at(old("B", ".std")).c_str());
        ::unlink(root().at(stale).c_str());
    }
}

TEST_F(EditorImportTest, AFileThatCannotBeParkedStopsTheImportAndStays) {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setProgramCode(setup.getProgramCode() | XCTelvaroSetup::kLocalVariantBit);
    const std::string longName(240, 'x');
    put(old(longName, ".std"));
    put(old("Kept", ".std"));
    const std::string application = root().read("mnt/f1/Cfg/default.xcfg");
    XmlDocument editor, running, answer;
    answer.createRoot(L"engineSynchronizeResponse");
    XCHttpTaskProgress progress;
    XCEngineSynchronize import(&TheEngineSynchronizeApplicationsComparer::instance());
    EXPECT_FALSE(import.synchronize(parsed(editor, exportedTree({{"D2", "Kept"}})),
                                    parsed(running, deviceTree({{"D1", longName}, {"D2", "Kept"}})), progress,
                                    false, answer));
    XCString text;
    answer.toString(text, false);
    EXPECT_NE(std::string::npos, std::string(text.data()).find("cannot be parked: File name too long"))
        << text.data();
    EXPECT_NE(std::string::npos, std::string(text.data()).find("nothing was imported")) << text.data();
    EXPECT_TRUE(holds(old(longName, ".std"), old(longName, ".std")));
    EXPECT_TRUE(holds(old("Kept", ".std"), old("Kept", ".std")));
    EXPECT_SAME_TEXT(application, root().read("mnt/f1/Cfg/default.xcfg"));
    EXPECT_FALSE(root().exists(std::string("mnt/f1/Cfg/") + ConfigFolderUndo::kFolderName));
}
