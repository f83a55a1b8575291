// The configuration on a card that takes no more writes (a file size limit
// of one byte: every write that grows a file fails as on a full card), and
// a configured zone whose file is not there.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/ConfigFolderUndo.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "support/DataStopLines.h"
#include "support/FileSizeLimit.h"
#include "support/SameText.h"
#include "support/TestText.h"

namespace {

const char* const kApplication = "mnt/f1/Cfg/default.xcfg";

std::string utf(const XCWString& text) {
    XCString bytes;
    wideToUtf8(bytes, text);
    return n(bytes);
}

class ConfigurationFaults : public EngineRootFixture {
protected:
    void writeApplication() {
        root().write(kApplication, "<main><information><version>4.29.0</version></information><commSystem/>"
                                   "<preferences><rss><active>F</active></rss></preferences></main>");
    }
    static XCTelvaroSetup::EventListener listener(const wchar_t* id) {
        XCTelvaroSetup::EventListener l;
        l.name = id;
        l.id = id;
        l.ip = L"127.0.0.1";
        l.socket = 9;
        return l;
    }
    void setZone(const std::string& zone) {
        std::string engine = root().read("mnt/f1/engine.xml");
        const size_t at = engine.find("<timezone></timezone>");
        ASSERT_NE(std::string::npos, at) << engine;
        // The server a settings change restarts listens on this host only.
        engine.replace(at, 21, "<timezone>" + zone + "</timezone><address>127.0.0.1</address>");
        root().write("mnt/f1/engine.xml", engine);
    }
};

} // namespace

TEST_F(ConfigurationFaults, ARefusedPreferenceEditIsUndoneAndNeverSavedLater) {
    writeApplication();
    DataStopLines lines;
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    {
        FileSizeLimit full(1);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(setup.setEventListener(listener(L"Refused")));
        EXPECT_FALSE(setup.removeAllDeviceListeners());
        XCTelvaroSetup::AuthorizationServer server;
        server.ip = L"auth.example";
        EXPECT_FALSE(setup.setAuthorizationServer(server));
    }
    // Nothing of the refused edits is in force.
    XCTelvaroSetup::EventListener current;
    setup.getEventListener(current);
    EXPECT_NE(L"Refused", w(current.id));
    XCTelvaroSetup::AuthorizationServer server;
    setup.getAuthorizationServer(server);
    EXPECT_NE(L"auth.example", w(server.ip));
    EXPECT_EQ(1u, DataStopLines::count("Configuration not saved: /mnt/f1/Cfg/default.xcfg: File too large"))
        << DataStopLines::all();

    // A later edit saves itself only.
    ASSERT_TRUE(setup.setEventListener(listener(L"Later")));
    const std::string saved = root().read(kApplication);
    EXPECT_NE(std::string::npos, saved.find("<id>Later</id>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("Refused")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("auth.example")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<rss><active>F</active></rss>")) << saved;
    EXPECT_EQ(1u, DataStopLines::count("Configuration saved again: /mnt/f1/Cfg/default.xcfg"))
        << DataStopLines::all();
}

TEST_F(ConfigurationFaults, AnUndoPutsTheFolderBackAndAFolderWithoutRoomRefusesToBegin) {
    root().write("mnt/f1/Cfg/default.xcfg", "old application");
    root().write("mnt/f1/Cfg/users.xcfg", "old users");
    root().write("mnt/f1/Cfg/images/images.xcfg", "old images");
    {
        ConfigFolderUndo undo;
        XCWString why;
        ASSERT_TRUE(undo.begin(XCWString(L"/mnt/f1/Cfg/"), 4096, why)) << utf(why);
        // What an import does: replace a file atomically, remove one, add
        // one, write another in place.
        root().write("mnt/f1/Cfg/.new", "new application");
        ASSERT_EQ(0, ::rename(root().at("mnt/f1/Cfg/.new").c_str(), root().at(kApplication).c_str()));
        ASSERT_EQ(0, ::unlink(root().at("mnt/f1/Cfg/users.xcfg").c_str()));
        root().write("mnt/f1/Cfg/zones.xcfg", "added");
        root().write("mnt/f1/Cfg/images/images.xcfg", "new images");
        EXPECT_TRUE(undo.undo());
    }
    EXPECT_EQ("old application", root().read(kApplication));
    EXPECT_EQ("old users", root().read("mnt/f1/Cfg/users.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/zones.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));

    // Kept: the import's files stay and the second names go.
    {
        ConfigFolderUndo undo;
        XCWString why;
        ASSERT_TRUE(undo.begin(XCWString(L"/mnt/f1/Cfg/"), 0, why)) << utf(why);
        root().write("mnt/f1/Cfg/users.xcfg", "new users");
        undo.keep();
    }
    EXPECT_EQ("new users", root().read("mnt/f1/Cfg/users.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));

    // A folder that cannot take the import's bytes refuses it with nothing
    // changed.
    ConfigFolderUndo undo;
    XCWString why;
    {
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(undo.begin(XCWString(L"/mnt/f1/Cfg/"), 1 << 20, why));
    }
    EXPECT_EQ("/mnt/f1/Cfg/: File too large", utf(why));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));
    EXPECT_EQ("new users", root().read("mnt/f1/Cfg/users.xcfg"));
}

TEST_F(ConfigurationFaults, AZoneWhoseFileIsMissingIsNamedAndTheDaemonRunsInUtcUntilItLoads) {
    setZone("Europe/Madrid");
    DataStopLines lines;
    {
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        EXPECT_FALSE(getCurrentTimeZone().isLoaded());
        EXPECT_EQ(L"UTC", w(XCTelvaroSetup::getInstance()->getTimeZoneName()));
        // Named at the start and again, once, at every reload while it
        // lasts (a reload says what the start said).
        EXPECT_EQ(1u, DataStopLines::lines().size()) << DataStopLines::all();
        ASSERT_TRUE(engine.loadEngineCfg());
        EXPECT_EQ(2u, DataStopLines::lines().size()) << DataStopLines::all();
        EXPECT_EQ(2u,
                  DataStopLines::count("Time zone not loaded: Europe/Madrid (engine.xml, timezone): there is "
                                       "no zone folder /usr/share/zoneinfo/"))
            << DataStopLines::all();
        EXPECT_NE(std::string::npos, DataStopLines::all().find("the daemon runs in UTC"))
            << DataStopLines::all();
        // The folder looked in is the root's, which the line names.
        EXPECT_NE(std::string::npos,
                  DataStopLines::all().find("under the host root (looked in " +
                                            root().at("usr/share/zoneinfo/") +
                                            ", not in the host's own /usr/share/zoneinfo/"))
            << DataStopLines::all();
        // The setting stays in the engine file for a start with the zone.
        EXPECT_TRUE(engine.setEngineConfig(XCTelvaroSetup::getInstance()->getHttpPort(), XCWString(L""),
                                           XCWString(L"")));
        engine.stopHttpServer();
        EXPECT_NE(std::string::npos,
                  root().read("mnt/f1/engine.xml").find("<timezone>Europe/Madrid</timezone>"));
    }
    // The zone's file only, copied into the root: the host's folder is not
    // the test's.
    std::ifstream source("/usr/share/zoneinfo/Europe/Madrid", std::ios::binary);
    if (!source)
        GTEST_SKIP() << "the host has no zone files (tzdata)";
    std::ostringstream bytes;
    bytes << source.rdbuf();
    root().write("usr/share/zoneinfo/Europe/Madrid", bytes.str());
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    EXPECT_TRUE(getCurrentTimeZone().isLoaded());
    EXPECT_EQ(L"Europe/Madrid", w(XCTelvaroSetup::getInstance()->getTimeZoneName()));
    EXPECT_EQ(1u, DataStopLines::count("Time zone loaded: Europe/Madrid")) << DataStopLines::all();
    getCurrentTimeZone().clear();
}

// A data file an import moved goes back through its journal, but never
// over a file that stands at its old name by then: that file stays as it
// is, the moved one keeps its new name and the put-back says it failed. A
// journal that takes no mark (a file size limit) is retired and the file
// put back without it.
TEST_F(ConfigurationFaults, ADataFileGoesBackWithoutItsMarkButNeverOverAFileAtItsOldName) {
    writeApplication();
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "the old name taken" : "no mark taken");
        root().write("mnt/f1/Data/2020/01/Old 01-2020.std", "old history");
        ConfigFolderUndo undo;
        XCWString why;
        ASSERT_TRUE(undo.begin(XCWString(L"/mnt/f1/Cfg/"), 0, why)) << utf(why);
        ASSERT_TRUE(undo.noteMove(false, XCWString(L"/mnt/f1/Data/2020/01/Old 01-2020.std"),
                                  XCWString(L"/mnt/f1/Data/2020/01/New 01-2020.std"), why))
            << utf(why);
        ASSERT_EQ(0, ::rename(root().at("mnt/f1/Data/2020/01/Old 01-2020.std").c_str(),
                              root().at("mnt/f1/Data/2020/01/New 01-2020.std").c_str()));
        int dataFiles = -1;
        if (taken) {
            root().write("mnt/f1/Data/2020/01/Old 01-2020.std", "another file");
            EXPECT_FALSE(undo.putBackData(dataFiles));
            EXPECT_EQ(0, dataFiles);
            EXPECT_EQ("another file", root().read("mnt/f1/Data/2020/01/Old 01-2020.std"));
            EXPECT_EQ("old history", root().read("mnt/f1/Data/2020/01/New 01-2020.std"));
        } else {
            {
                // No byte past the first can be written: the mark cannot.
                FileSizeLimit limit(1);
                ASSERT_TRUE(limit.active());
                EXPECT_TRUE(undo.putBackData(dataFiles));
            }
            EXPECT_EQ(1, dataFiles);
            EXPECT_EQ("old history", root().read("mnt/f1/Data/2020/01/Old 01-2020.std"));
            EXPECT_FALSE(root().exists("mnt/f1/Data/2020/01/New 01-2020.std"));
            EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo/.moves"));
        }
        undo.undo();
        EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));
        ::unlink(root().at("mnt/f1/Data/2020/01/Old 01-2020.std").c_str());
        ::unlink(root().at("mnt/f1/Data/2020/01/New 01-2020.std").c_str());
    }
}

// A move noted once the data files were put back would be made and never
// put back: it is refused, and the file stays where it is.
TEST_F(ConfigurationFaults, NoDataFileMoveIsTakenOnceTheMovesWerePutBack) {
    writeApplication();
    root().write("mnt/f1/Data/2020/01/Old 01-2020.std", "old history");
    ConfigFolderUndo undo;
    XCWString why;
    ASSERT_TRUE(undo.begin(XCWString(L"/mnt/f1/Cfg/"), 0, why)) << utf(why);
    ASSERT_TRUE(undo.noteMove(false, XCWString(L"/mnt/f1/Data/2020/01/Old 01-2020.std"),
                              XCWString(L"/mnt/f1/Data/2020/01/New 01-2020.std"), why))
        << utf(why);
    ASSERT_EQ(0, ::rename(root().at("mnt/f1/Data/2020/01/Old 01-2020.std").c_str(),
                          root().at("mnt/f1/Data/2020/01/New 01-2020.std").c_str()));
    int dataFiles = 0;
    EXPECT_TRUE(undo.putBackData(dataFiles));
    EXPECT_EQ(1, dataFiles);
    const std::string journal = root().read("mnt/f1/Cfg/.import-undo/.moves");
    why = XCWString();
    EXPECT_FALSE(undo.noteMove(false, XCWString(L"/mnt/f1/Data/2020/01/Old 01-2020.std"),
                               XCWString(L"/mnt/f1/Data/2020/01/Other 01-2020.std"), why));
    EXPECT_NE(std::string::npos, utf(why).find(".import-undo/.moves")) << utf(why);
    EXPECT_SAME_TEXT(journal, root().read("mnt/f1/Cfg/.import-undo/.moves"));
    EXPECT_EQ("old history", root().read("mnt/f1/Data/2020/01/Old 01-2020.std"));
    undo.undo();
}

// An import that a crash ended under an older version left a journal whose
// records carry no mark: the next start still puts every move back, here
// two devices that swapped names through temporary names.
TEST_F(ConfigurationFaults, AnOlderJournalWithoutMarksIsStillUndoneAtTheNextStart) {
    writeApplication();
    const std::string month = "mnt/f1/Data/2020/01/";
    for (const char* name : {"A", "B"})
        root().write(month + name + " 01-2020.std", std::string(name) + " history");
    root().makeDirs("mnt/f1/Cfg/.import-undo");
    ASSERT_EQ(0, ::link(root().at(kApplication).c_str(),
                        root().at("mnt/f1/Cfg/.import-undo/default.xcfg").c_str()));
    root().write("mnt/f1/Cfg/.import-undo/.files", std::string("default.xcfg") + '\0');
    const std::pair<const char*, const char*> moves[] = {
        {"A 01-2020.std", "__syn0000__A 01-2020.std"},
        {"B 01-2020.std", "__syn0001__B 01-2020.std"},
        {"__syn0000__A 01-2020.std", "B 01-2020.std"},
        {"__syn0001__B 01-2020.std", "A 01-2020.std"},
    };
    std::string journal;
    for (const auto& move : moves) {
        journal += std::string("R/") + month + move.first + '\0' + "/" + month + move.second + '\0' + "\n";
        ASSERT_EQ(0, ::rename(root().at(month + move.first).c_str(), root().at(month + move.second).c_str()));
    }
    root().write("mnt/f1/Cfg/.import-undo/.moves", journal);
    int dataFiles = 0;
    EXPECT_EQ(
        ConfigFolderUndo::PutBack,
        ConfigFolderUndo::applyLeftOver(XCWString(L"/mnt/f1/Cfg/"), XCWString(L"/mnt/f1/Data/"), dataFiles));
    EXPECT_EQ(2, dataFiles);
    EXPECT_EQ("A history", root().read(month + "A 01-2020.std"));
    EXPECT_EQ("B history", root().read(month + "B 01-2020.std"));
    EXPECT_FALSE(root().exists(month + "__syn0000__A 01-2020.std"));
    EXPECT_FALSE(root().exists(month + "__syn0001__B 01-2020.std"));
    EXPECT_FALSE(root().exists("mnt/f1/Cfg/.import-undo"));
}
