// Language choice, the application document's skeleton, preferences and
// reloads of the engine root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/initializeLanguage.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/text/LanguageTable.h"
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
        EXPECT_EQ(root().read(kDocument), original);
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
