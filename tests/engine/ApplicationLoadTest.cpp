// Language choice, the application document's skeleton, preferences and
// reloads of the engine root.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "drivers/framework/DriverApplicationHooks.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/initializeLanguage.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "support/SameText.h"
#include "support/TestText.h"

namespace {

class ApplicationLoadTest : public EngineRootFixture {
protected:
    const std::string kDocument = "mnt/f1/Cfg/default.xcfg";
};

} // namespace

TEST_F(ApplicationLoadTest, LanguageTableChoice) {
    const std::string lng = "usr/share/telvaro/lng/";
    const std::string english = root().read(lng + "telvaro.en.stc");
    const std::string spanish = root().read(lng + "telvaro.es.stc");
    struct Case {
        const wchar_t* configured;
        std::vector<std::string> tables; // of "en", "es", "fr" (a copy of the Spanish texts)
        bool loads;
        const wchar_t* current;
        const wchar_t* january;
    } cases[] = {
        {L"", {"en", "es"}, true, L"en", L"January"}, {L"es", {"en", "es"}, true, L"es", L"Enero"},
        {L"fr", {"en", "es"}, true, L"es", L"Enero"}, {L"fr", {"en"}, true, L"en", L"January"},
        {L"fr", {"fr"}, true, L"fr", L"Enero"},       {L"es", {}, false, L"", L"IDS_00436"},
    };
    for (const Case& c : cases) {
        for (const char* code : {"en", "es", "fr"})
            ::unlink(root().at(lng + "telvaro." + code + ".stc").c_str());
        for (const std::string& code : c.tables)
            root().write(lng + "telvaro." + code + ".stc", code == "en" ? english : spanish);
        XCEngineSupport engine;
        XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        setup.setConfiguredLanguage(XCWString(c.configured));
        EXPECT_EQ(initializeLanguage(XCWString(L"/usr/share/telvaro/lng/")), c.loads) << c.configured;
        EXPECT_EQ(w(setup.getCurrentLanguage()), c.current) << c.configured;
        EXPECT_EQ(w(getLanguageString(436)), c.january) << c.configured;
    }
}

TEST_F(ApplicationLoadTest, EmptyConfigurationFolderGetsTheSkeleton) {
    ASSERT_EQ(::unlink(root().at(kDocument).c_str()), 0);
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCTelvaroSetup::getInstance()->setProgramName(XCWString(L"Telvaro"));
    engine.loadApplication();
    EXPECT_EQ(
        root().read(kDocument),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>Telvaro"
        "</program><version>4.29.0</version></information><commSystem></commSystem><deviceGroups>"
        "</deviceGroups><viewSetups></viewSetups><unitSetups></unitSetups><preferences></preferences>"
        "</main>");
}

TEST_F(ApplicationLoadTest, CompleteDocumentIsLeftAsItIsExceptInTheLocalVariant) {
    const std::string original = root().read(kDocument);
    {
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        EXPECT_SAME_TEXT(root().read(kDocument), original);
        EXPECT_FALSE(XCSystemEventsServer::instance().isSaving());
    }
    {
        // The local variant always saves its system events.
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        XCTelvaroSetup::getInstance()->setProgramCode(XCTelvaroSetup::kLocalVariantBit);
        engine.loadApplication();
        EXPECT_NE(root().read(kDocument).find("<saveSystemEvents>T</saveSystemEvents>"), std::string::npos);
        EXPECT_TRUE(XCSystemEventsServer::instance().isSaving());
    }
}

TEST_F(ApplicationLoadTest, DiskManagerPreferences) {
    const struct {
        const char* preferences;
        long long freeSpace;
        float share;
    } cases[] = {
        {"", 1048576, 10.0f},
        {"<diskManager><diskFreeSpace>5000</diskFreeSpace><percentDataRemove>20</percentDataRemove></"
         "diskManager>",
         5000, 0.2f},
        {"<diskManager><diskFreeSpace>5000</diskFreeSpace><percentDataRemove>0</percentDataRemove></"
         "diskManager>",
         5000, 0.0f},
        {"<diskManager><diskFreeSpace>0</diskFreeSpace><percentDataRemove>10</percentDataRemove></"
         "diskManager>",
         0, 0.1f},
        {"<diskManager><diskFreeSpace>-7</diskFreeSpace><percentDataRemove>5</percentDataRemove></"
         "diskManager>",
         0, 0.05f},
        {"<diskManager><diskFreeSpace>0</diskFreeSpace><percentDataRemove>0</percentDataRemove></"
         "diskManager>",
         1048576, 10.0f},
        {"<diskManager><diskFreeSpace>5000</diskFreeSpace><percentDataRemove>nan</percentDataRemove></"
         "diskManager>",
         1048576, 10.0f},
        {"<diskManager><diskFreeSpace></diskFreeSpace><percentDataRemove></percentDataRemove></diskManager>",
         1048576, 10.0f},
    };
    for (const auto& c : cases) {
        root().write(kDocument, std::string("<main><information><version>4.29.0</version></information>"
                                            "<preferences>") +
                                    c.preferences + "</preferences></main>");
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        EXPECT_EQ(setup.getDiskFreeSpace(), c.freeSpace) << c.preferences;
        EXPECT_FLOAT_EQ(setup.getPercentDataRemove(), c.share) << c.preferences;
    }
}

TEST_F(ApplicationLoadTest, ReloadRereadsTheEngineFileOnlyWhenAsked) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    engine.startEngine(true);
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    const int port = setup.getHttpPort();
    const XCGuid application = setup.getSystemId();
    const unsigned long posts = XCSystemEventsServer::instance().getPostCount();
    EXPECT_GE(posts, 1u) << "SYSTEM_START";

    m_daemon.writeEngineFile(port + 1);
    engine.reload(false, false);
    EXPECT_EQ(setup.getHttpPort(), port);
    EXPECT_NE(setup.getSystemId(), application) << "every load renews the application id";
    // A reload stops and starts the communication system (one event each),
    // but posts no system start or stop.
    EXPECT_EQ(XCSystemEventsServer::instance().getPostCount(), posts + 2)
        << "a reload posts no start or stop";

    engine.reload(true, false);
    EXPECT_EQ(setup.getHttpPort(), port + 1);
    engine.stopEngine(true, false);
    EXPECT_EQ(XCSystemEventsServer::instance().getPostCount(), posts + 2 + 2 + 2)
        << "COMMUNICATION_STOP, SYSTEM_STOP";
}

namespace {

// Counts the threads that have done their first step; the reloads begin
// once every one has, so they run beside all of them.
class ReloadStartGate {
public:
    explicit ReloadStartGate(int threads) : m_waiting(threads) {}
    void arrive() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_waiting == 0)
            m_allThere.notify_all();
    }
    bool waitForAll() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_allThere.wait_for(lock, std::chrono::seconds(120), [this] { return m_waiting <= 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_allThere;
    int m_waiting;
};

std::string applicationText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node != nullptr)
        node->getChildText(text, path, L"");
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.at(i));
    return out;
}

} // namespace

// The application is reloaded while drivers' threads write device settings
// into it, a request writes the preferences and other requests copy from
// it. The reload reads the document only under its hold (the thread checker
// reports nothing), and no edit is lost.
TEST_F(ApplicationLoadTest, ReloadBesideDeviceEditsAndRequestCopies) {
    // Devices of a model this build does not know: no driver holds them, so
    // every reload reads their elements again.
    root().write(kDocument,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                 "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                 "<device><id>U1</id><name>Unknown1</name><driver>NOMODEL</driver></device>"
                 "<device><id>U2</id><name>Unknown2</name><driver>NOMODEL</driver></device>"
                 "<device><id>M1</id><driver>VONOD</driver><name>Meter1</name><stNum>1</stNum>"
                 "<type>ModbusTCP</type><address>127.0.0.1</address><socket>9</socket><socketCfg>0"
                 "</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod></device>"
                 "</commSystem><deviceGroups/><viewSetups/><unitSetups><globalSetup/></unitSetups>"
                 "<preferences><authentication>F</authentication><authorizationServer><ip>127.0.0.1</ip>"
                 "<socket>0</socket></authorizationServer></preferences></main>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    DriverApplicationHooks* drivers = driverApplicationHooks();
    const XCHttpServiceHooks* requests = XCHttpServiceHooks::getInstance();
    ASSERT_NE(drivers, nullptr);
    ASSERT_NE(requests, nullptr);

    const int kReloads = 12;
    const int kMaxSteps = 5000; // a bound only a hang reaches
    const std::set<std::string> types = {"NOMODEL", "NOMODEL_A", "NOMODEL_B"};
    std::atomic<bool> reloaded{false};
    ReloadStartGate gate(5);
    std::atomic<int> lastType[2] = {{-1}, {-1}};
    std::atomic<int> lastPort{-1};
    std::atomic<int> copies{0};
    std::atomic<int> badCopies{0};
    std::vector<std::thread> threads;

    // Two line threads: one identifies its device's model, the other writes
    // a child text of its device.
    for (int device = 0; device < 2; ++device) {
        threads.emplace_back([&, device] {
            const XCWString id(device == 0 ? L"U1" : L"U2");
            for (int i = 0; i < kMaxSteps && !(i > 0 && reloaded.load()); ++i) {
                const wchar_t* type = i % 2 == 0 ? L"NOMODEL_A" : L"NOMODEL_B";
                const bool written = device == 0 ? drivers->setDeviceDriverType(id, type)
                                                 : drivers->setDeviceChildText(id, L"driver", type);
                if (written)
                    lastType[device] = i % 2;
                if (i == 0)
                    gate.arrive();
            }
        });
    }
    // A request that writes the preferences.
    threads.emplace_back([&] {
        for (int i = 0; i < kMaxSteps && !(i > 0 && reloaded.load()); ++i) {
            XCHttpAuthorizationServer server;
            server.ip = L"127.0.0.1";
            server.port = 1000 + i;
            if (requests->setAuthorizationServer(server))
                lastPort = server.port;
            if (i == 0)
                gate.arrive();
        }
    });
    // Requests that copy from the document under its shared hold.
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&, reader] {
            for (int i = 0; i < kMaxSteps && !(i > 0 && reloaded.load()); ++i) {
                XmlDocument copy;
                const bool copied = reader == 0 ? requests->copyApplicationNode(L"commSystem", copy)
                                                : requests->copyApplicationDocument(copy);
                ++copies;
                const XmlNode* devices = !copied       ? nullptr
                                         : reader == 0 ? copy.getRoot()
                                                       : copy.getRoot()->findNode(L"commSystem");
                if (!copied || devices == nullptr ||
                    types.count(applicationText(devices->findNode(L"device?id=U1?"), L"driver")) == 0 ||
                    types.count(applicationText(devices->findNode(L"device?id=U2?"), L"driver")) == 0)
                    ++badCopies;
                if (i == 0)
                    gate.arrive();
                // Leaves the reload a turn at the exclusive hold.
                std::this_thread::yield();
            }
        });
    }

    const bool started = gate.waitForAll();
    EXPECT_TRUE(started) << "a thread did not make its first step";
    for (int i = 0; i < kReloads && started; ++i)
        engine.loadApplication();
    reloaded = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(badCopies.load(), 0) << "a copy without its devices or with a type nobody wrote";
    // Every edit stays in the document and its file: a reload never
    // replaces the tree by an older one.
    const std::string file = root().read(kDocument);
    XmlDocument commSystem;
    ASSERT_TRUE(requests->copyApplicationNode(L"commSystem", commSystem));
    for (int device = 0; device < 2; ++device) {
        ASSERT_GE(lastType[device].load(), 0);
        const std::string type = lastType[device].load() == 0 ? "NOMODEL_A" : "NOMODEL_B";
        const std::string id = device == 0 ? "U1" : "U2";
        EXPECT_EQ(applicationText(commSystem.getRoot(), (L"device?id=" + wide(id) + L"?/driver").c_str()),
                  type)
            << id;
        EXPECT_NE(file.find("<id>" + id + "</id><name>Unknown" + id.substr(1) + "</name><driver>" + type +
                            "</driver>"),
                  std::string::npos)
            << id;
    }
    ASSERT_GE(lastPort.load(), 1000);
    EXPECT_NE(file.find("<socket>" + std::to_string(lastPort.load()) + "</socket>"), std::string::npos);
    // The next reload applies the preferences the request wrote last.
    engine.loadApplication();
    XCTelvaroSetup::AuthorizationServer server;
    XCTelvaroSetup::getInstance()->getAuthorizationServer(server);
    EXPECT_EQ(server.port, lastPort.load());
}
