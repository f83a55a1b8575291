// The engine file: what it gives the setup object, and what is written back.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/PortProbes.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCCurrency.h"
#include "http/wire/XCSocket.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>
#include <netinet/in.h>

namespace {

class EngineFileTest : public EngineRootFixture {};

const char* const kFolders =
    "<folders><cfg>/mnt/f1/Cfg/</cfg><images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders>";

} // namespace

TEST_F(EngineFileTest, ValuesReachTheSetupObject) {
    struct Case {
        const char* name;
        std::string children;
        int port;
        int limit;
        std::wstring user, password, language, currency;
    } cases[] = {
        {"plain",
         "<id>X</id><name>n</name><port>8123</port><user>ana</user><password>c2VjcmV0</password>"
         "<currency>USD</currency><language>es</language>",
         8123, 8, L"ana", L"secret", L"es", L"USD"},
        {"port 0 and empty currency", "<id>X</id><name>n</name><port>0</port><currency></currency>", 80, 8,
         L"", L"", L"", L"EUR"},
        {"empty port, no currency", "<id>X</id><name>n</name><port></port>", 80, 8, L"", L"", L"", L"EUR"},
        {"unknown language", "<id>X</id><name>n</name><port>81</port><language>xx</language>", 81, 8, L"",
         L"", L"", L"EUR"},
        {"language that is no code", "<id>X</id><name>n</name><port>81</port><language>english</language>",
         81, 8, L"", L"", L"", L"EUR"},
        {"connection limit",
         "<id>X</id><name>n</name><port>81</port><maxHTTPConnections>3</maxHTTPConnections>", 81, 3, L"", L"",
         L"", L"EUR"},
        // Each decoded byte is one character; decoding stops at a zero byte.
        {"latin-1 bytes", "<id>X</id><name>n</name><port>81</port><password>6XTp</password>", 81, 8, L"",
         L"\u00e9t\u00e9", L"", L"EUR"},
        {"zero byte", "<id>X</id><name>n</name><port>81</port><password>YQBi</password>", 81, 8, L"", L"a",
         L"", L"EUR"},
    };
    for (const Case& c : cases) {
        writeEngine(c.children + kFolders);
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg()) << c.name;
        const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        EXPECT_EQ(setup.getHttpPort(), c.port) << c.name;
        EXPECT_EQ(setup.getMaxHttpConnections(), c.limit) << c.name;
        EXPECT_EQ(engine.getHttpConnectionLimit(), c.limit) << c.name;
        EXPECT_EQ(w(setup.getHttpUser()), c.user) << c.name;
        EXPECT_EQ(w(setup.getHttpPassword()), c.password) << c.name;
        EXPECT_EQ(w(setup.getConfiguredLanguage()), c.language) << c.name;
        EXPECT_EQ(w(getCurrency().getCode()), c.currency) << c.name;
        EXPECT_EQ(w(setup.getTempPath()), L"/mnt/f1/Temp/Cfg/");
        EXPECT_EQ(w(setup.getTempImagesPath()), L"/mnt/f1/Temp/Images/");
        EXPECT_EQ(w(setup.getLanguagePath()), L"/usr/share/telvaro/lng/");
    }
}

TEST_F(EngineFileTest, FoldersGetAFinalSeparatorAndAreCreated) {
    writeEngine(
        "<id>X</id><name>n</name><port>81</port><folders><cfg>/site/cfg</cfg><images>/site/img\\</images>"
        "<data>/site/data/</data></folders>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    EXPECT_EQ(w(setup.getCfgPath()), L"/site/cfg/");
    EXPECT_EQ(w(setup.getImagesPath()), L"/site/img\\");
    EXPECT_EQ(w(setup.getDataPath()), L"/site/data/");
    EXPECT_TRUE(root().isDirectory("site/cfg"));
    EXPECT_TRUE(root().isDirectory("site/data"));
    EXPECT_TRUE(root().isDirectory("mnt/f1/Temp/Cfg"));
    EXPECT_TRUE(root().isDirectory("mnt/f1/Temp/Images"));
    // The file itself keeps the texts as they were.
    EXPECT_NE(root().read("mnt/f1/engine.xml").find("<cfg>/site/cfg</cfg>"), std::string::npos);
}

// Links another local user planted at the shared "/tmp" names the editor's
// work folders once had lead nowhere: the work folders are private ones of
// the engine's own, and what is staged never reaches the links' targets.
TEST_F(EngineFileTest, WorkFoldersLieOutsideTheSharedTmp) {
    writeEngine(std::string("<id>X</id><name>n</name><port>81</port>") + kFolders);
    root().makeDirs("tmp");
    root().makeDirs("victim/cfg");
    root().makeDirs("victim/images");
    ASSERT_EQ(0, ::symlink(root().at("victim/cfg").c_str(), root().at("tmp/tempCfg").c_str()));
    ASSERT_EQ(0, ::symlink(root().at("victim/images").c_str(), root().at("tmp/tempImages").c_str()));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    for (const XCWString& folder : {setup.getTempPath(), setup.getTempImagesPath()}) {
        const std::wstring path = w(folder);
        EXPECT_NE(0u, path.find(L"/tmp/")) << "a work folder in the shared /tmp";
        std::string relative(path.begin() + 1, path.end());
        EXPECT_TRUE(root().isDirectory(relative)) << relative;
        EXPECT_EQ(0700, root().mode(relative)) << relative;
        root().write(relative + "staged.xcfg", "<x/>");
    }
    EXPECT_TRUE(folderEntries(root().at("victim/cfg")).empty());
    EXPECT_TRUE(folderEntries(root().at("victim/images")).empty());
}

TEST_F(EngineFileTest, MissingPartsAreAddedToTheFile) {
    writeEngine("<port>81</port>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    const std::string file = root().read("mnt/f1/engine.xml");
    EXPECT_TRUE(std::regex_search(file, std::regex("<id>[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}</id>")))
        << file;
    EXPECT_NE(file.find("<name>"), std::string::npos);
    EXPECT_NE(file.find(std::string(kFolders)), std::string::npos) << file;
    EXPECT_EQ(w(XCTelvaroSetup::getInstance()->getDataPath()), L"/mnt/f1/Data/");
}

TEST_F(EngineFileTest, LocalVariantNeverServesOnPort80) {
    writeEngine(std::string("<id>X</id><name>n</name><port>80</port>") + kFolders);
    XCEngineSupport engine;
    XCTelvaroSetup::getInstance()->setProgramCode(XCTelvaroSetup::kLocalVariantBit);
    ASSERT_TRUE(engine.loadEngineCfg());
    const int port = XCTelvaroSetup::getInstance()->getHttpPort();
    EXPECT_NE(port, 80);
    EXPECT_GT(port, 0);
    EXPECT_NE(root().read("mnt/f1/engine.xml").find("<port>" + std::to_string(port) + "</port>"),
              std::string::npos);
}

TEST_F(EngineFileTest, NewHttpValuesAreStoredAndTheServerMoves) {
    const int first = DaemonFixture::freePort();
    writeEngine("<id>X</id><name>n</name><port>" + std::to_string(first) + "</port>" + kFolders);
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    ASSERT_TRUE(engine.startHttpServer(2));
    EXPECT_EQ(engine.getHttpServer().getPort(), first);

    // A port something else listens on is refused and nothing changes.
    XCSocket busy;
    const int taken = DaemonFixture::freePort();
    ASSERT_TRUE(busy.listen(taken, htonl(INADDR_LOOPBACK), false));
    const std::string before = root().read("mnt/f1/engine.xml");
    EXPECT_FALSE(engine.setEngineConfig(taken, XCWString(L"bob"), XCWString(L"cHc=")));
    EXPECT_SAME_TEXT(root().read("mnt/f1/engine.xml"), before);
    EXPECT_EQ(w(XCTelvaroSetup::getInstance()->getHttpUser()), L"");

    const int second = DaemonFixture::freePort();
    EXPECT_TRUE(engine.setEngineConfig(second, XCWString(L"bob"), XCWString(L"cHc=")));
    engine.waitForHttpRestart();
    EXPECT_EQ(engine.getHttpServer().getPort(), second);
    EXPECT_EQ(engine.getHttpServer().getState(), XCHttpServer::RUNNING);
    const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    EXPECT_EQ(setup.getHttpPort(), second);
    EXPECT_EQ(w(setup.getHttpUser()), L"bob");
    EXPECT_EQ(w(setup.getHttpPassword()), L"pw");
    const std::string file = root().read("mnt/f1/engine.xml");
    EXPECT_NE(file.find("<port>" + std::to_string(second) + "</port>"), std::string::npos) << file;
    EXPECT_NE(file.find("<password>cHc=</password>"), std::string::npos) << file;
    engine.stopHttpServer();
}

// The file cannot be replaced (a folder with an entry, which not even root
// can), or it no longer parses and is left as it is rather than replaced by
// a file that holds only the new values (no port, no folders).
TEST_F(EngineFileTest, NewHttpValuesThatCannotBeSavedAreRefusedAndNotApplied) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "half a file");
        const int port = DaemonFixture::freePort();
        writeEngine("<id>X</id><name>n</name><port>" + std::to_string(port) + "</port><user>ann</user>" +
                    kFolders);
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        const std::string whole = root().read("mnt/f1/engine.xml");
        const std::string half = whole.substr(0, whole.size() / 2);
        ASSERT_EQ(std::remove(root().at("mnt/f1/engine.xml").c_str()), 0);
        if (folder)
            root().write("mnt/f1/engine.xml/keep", "x");
        else
            root().write("mnt/f1/engine.xml", half);

        EXPECT_FALSE(engine.setEngineConfig(port, XCWString(L"bob"), XCWString(L"cHc=")));
        const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        EXPECT_EQ(w(setup.getHttpUser()), L"ann");
        EXPECT_EQ(w(setup.getHttpPassword()), L"");
        EXPECT_EQ(setup.getHttpPort(), port);
        if (folder) {
            EXPECT_TRUE(root().isDirectory("mnt/f1/engine.xml"));
            ASSERT_EQ(std::remove(root().at("mnt/f1/engine.xml/keep").c_str()), 0);
            ASSERT_EQ(std::remove(root().at("mnt/f1/engine.xml").c_str()), 0);
        } else {
            EXPECT_SAME_TEXT(half, root().read("mnt/f1/engine.xml"));
        }
    }
}

// The engine-file handlers change the HTTP credentials while request threads
// read them for the security manager: a reader always sees a user with its
// own password, never a user of one change and the password of another.
TEST_F(EngineFileTest, HttpCredentialsChangeAsOnePairWhileRead) {
    XCEngineSupport engine;
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    const XCWString users[2] = {XCWString(L"ann"), XCWString(L"bob-with-a-much-longer-user-name-than-ann")};
    const XCWString passwords[2] = {XCWString(L"ann-pw"),
                                    XCWString(L"bob-pw-also-quite-a-bit-longer-than-ann's")};
    setup.setHttpCredentials(users[0], passwords[0]);

    const int kChanges = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> readersStarted{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            readersStarted.fetch_add(1);
            XCWString user, password;
            while (!done.load()) {
                setup.getHttpCredentials(user, password);
                const int i = user == users[0] ? 0 : 1;
                if (!(user == users[i]) || !(password == passwords[i]))
                    mismatches.fetch_add(1);
            }
        });
    while (readersStarted.load() < 2)
        std::this_thread::yield();
    for (int k = 1; k <= kChanges; ++k)
        setup.setHttpCredentials(users[k % 2], passwords[k % 2]);
    done.store(true);
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(PortProbes, FreeAndTakenPorts) {
    EXPECT_FALSE(isPortFree(0, true));
    const int port = DaemonFixture::freePort();
    EXPECT_TRUE(isPortFree(port, true));
    XCSocket busy;
    ASSERT_TRUE(busy.listen(port, htonl(INADDR_LOOPBACK), false));
    EXPECT_FALSE(isPortFree(port, true));
    const int found = findFreePort(false, true);
    EXPECT_GT(found, 0);
    EXPECT_NE(found, 80);
    EXPECT_TRUE(isPortFree(found, true));
}
