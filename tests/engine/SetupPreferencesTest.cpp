// Mail, SMS, news feed, authorization server and event listener of the
// setup object, loaded from the application document and written back.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/xml/XmlDocument.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/xml/XmlNode.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestText.h"

namespace {

// The document every test here turns on, relative to the fixture's root. writePreferences fills
// it, an XCEngineSupport loads it, the setup object's setters and resets write it back, and the
// tests then either read its text or load it with a second engine.
const char* const kDocument = "mnt/f1/Cfg/default.xcfg";

class SetupPreferencesTest : public EngineRootFixture {
protected:
    // Replaces the whole document, so it must run before the engine loads. The text goes in
    // unescaped: a value holding markup characters has to be encoded by the caller, as the
    // password cases do with base64.
    void writePreferences(const std::string& preferences) {
        root().write(kDocument, "<main><information><version>4.29.0</version></information><commSystem/>"
                                "<preferences>" +
                                    preferences + "</preferences></main>");
    }
    // Pipes the bytes through the system tool, so the expected encoding does not come from the
    // code under test. -w0 turns line wrapping off; otherwise the 936 characters made from the
    // 700-byte password would be broken by newlines.
    std::string base64(const std::string& bytes) {
        std::string out = runProgram({"/usr/bin/base64", "-w0"}, bytes).output;
        return out;
    }
};

} // namespace

TEST_F(SetupPreferencesTest, SmtpSmsAndRss) {
    // Holds a two-byte UTF-8 letter, a colon and angle brackets. The comparison therefore covers
    // both the base64 decoding and the conversion to wide text and back.
    const std::string secret = "p\xC3\xA4ss:w<o>rd";
    // An absent element and an empty one differ: <sms/> counts as configured but keeps the queue
    // size of 128, while no element at all gives false and 128. The text "***" is not base64 and
    // yields an empty password, yet smtp stays configured because its element is there. Queue
    // sizes 7 and 9 differ so that mixing up mail and SMS would show.
    const struct {
        std::string preferences;
        bool smtpConfigured;
        std::string server;
        int port;
        bool authenticated;
        std::string password;
        int sizeQueue;
        bool smsConfigured;
        int smsQueue;
        bool rssActive;
        int rssItems;
    } cases[] = {
        {"", false, "", 0, false, "", 128, false, 128, false, 0},
        {"<smtp><server>mail.example</server><port>587</port><authenticated>T</authenticated>"
         "<ssl>F</ssl><user>ana</user><password>" +
             base64(secret) +
             "</password><sizeQueue>7</sizeQueue></smtp>"
             "<sms><sizeQueue>9</sizeQueue></sms><rss><active>T</active><items>12</items><url>http://x/</"
             "url></rss>",
         true, "mail.example", 587, true, secret, 7, true, 9, true, 12},
        {"<smtp><server>s</server><password></password></smtp><sms/>", true, "s", 0, false, "", 128, true,
         128, false, 0},
        {"<smtp><password>***</password></smtp>", true, "", 0, false, "", 128, false, 128, false, 0},
        // A long password is decoded whole.
        {"<smtp><password>" + base64(std::string(700, 'k')) + "</password></smtp>", true, "", 0, false,
         std::string(700, 'k'), 128, false, 128, false, 0},
    };
    // Each row gets an engine of its own, and nothing may carry over from the row before: the
    // third row expects queue sizes of 128 again after the second loaded 7 and 9.
    for (const auto& c : cases) {
        writePreferences(c.preferences);
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        const XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        const XCTelvaroSetup::SmtpSettings smtp = setup.getSmtpSettings();
        EXPECT_EQ(smtp.configured, c.smtpConfigured) << c.preferences;
        EXPECT_EQ(n(smtp.server), c.server) << c.preferences;
        EXPECT_EQ(smtp.port, c.port) << c.preferences;
        EXPECT_EQ(smtp.authenticated, c.authenticated) << c.preferences;
        EXPECT_EQ(n(smtp.password), c.password) << c.preferences;
        EXPECT_EQ(smtp.sizeQueue, c.sizeQueue) << c.preferences;
        EXPECT_EQ(setup.isSmsConfigured(), c.smsConfigured) << c.preferences;
        EXPECT_EQ(setup.getSmsSizeQueue(), c.smsQueue) << c.preferences;
        EXPECT_EQ(setup.isRssActive(), c.rssActive) << c.preferences;
        EXPECT_EQ(setup.getRssItems(), c.rssItems) << c.preferences;
    }
}

TEST_F(SetupPreferencesTest, LoaderDefaults) {
    // Both elements are present but nearly empty, so the loader has to supply the other values
    // itself.
    writePreferences("<authorizationServer><ip>10.0.0.5</ip></authorizationServer>"
                     "<deviceListeners><deviceListener><id>L</id></deviceListener></deviceListeners>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    XCTelvaroSetup::AuthorizationServer server;
    setup.getAuthorizationServer(server);
    EXPECT_EQ(w(server.ip), L"10.0.0.5");
    EXPECT_EQ(server.port, 0);
    EXPECT_EQ(w(server.user), L"anonymous");
    EXPECT_EQ(w(server.password), w(setup.getAnonymousPassword()));
    EXPECT_EQ(w(server.uri), L"/services/auth/tagAccess.xml");
    XCTelvaroSetup::EventListener listener;
    setup.getEventListener(listener);
    EXPECT_EQ(w(listener.ip), L"127.0.0.1");
    EXPECT_EQ(w(listener.uri), L"/services/events/events.xml");
    // Missing flags mean all 32 bits set, which is not the same as a stored 0.
    EXPECT_EQ(listener.flags, 0xFFFFFFFFu);
    EXPECT_TRUE(setup.hasDeviceListeners());
}

TEST_F(SetupPreferencesTest, ListenerAndServerSurviveSaveAndReload) {
    // Written once, outside the loop, so the second to fourth passes save over the listener left
    // by the first. The single-element check at the end depends on that.
    writePreferences("");
    // Flags of 0 must come back as 0 and not as the all-bits default, and 0x80000001 does not fit
    // a signed 32-bit number. The passwords bring markup characters, both kinds of quote, an empty
    // text, letters outside ASCII and a space.
    const struct {
        uint32_t flags;
        const wchar_t* password;
    } cases[] = {{0x10, L"s3cr<e>t&\"'"}, {0xFFFFFFFFu, L""}, {0, L"\x00E9t\x00E9"}, {0x80000001u, L"x y"}};
    for (const auto& c : cases) {
        {
            // The inner scope destroys this engine before the next one is built, so the values
            // checked below come from a fresh load.
            XCEngineSupport engine;
            ASSERT_TRUE(engine.loadEngineCfg());
            engine.loadApplication();
            XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
            XCTelvaroSetup::EventListener listener;
            listener.name = L"scada";
            // The id stays the same in all passes; it is what ties a save to the existing element.
            listener.id = L"7";
            listener.ip = L"192.168.1.9";
            listener.socket = 8081;
            listener.uri = L"/in";
            listener.user = L"bob";
            listener.password = c.password;
            listener.flags = c.flags;
            ASSERT_TRUE(setup.setEventListener(listener));
            XCTelvaroSetup::AuthorizationServer server;
            server.ip = L"auth.example";
            server.port = 4443;
            server.user = L"u";
            server.password = c.password;
            server.name = L"A";
            server.id = L"9";
            server.uri = L"/tag";
            ASSERT_TRUE(setup.setAuthorizationServer(server));
        }
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
        XCTelvaroSetup::EventListener listener;
        setup.getEventListener(listener);
        EXPECT_EQ(listener.flags, c.flags);
        EXPECT_EQ(w(listener.password), c.password);
        EXPECT_EQ(w(listener.name), L"scada");
        EXPECT_EQ(w(listener.ip), L"192.168.1.9");
        EXPECT_EQ(listener.socket, 8081);
        EXPECT_EQ(w(listener.user), L"bob");
        XCTelvaroSetup::AuthorizationServer server;
        setup.getAuthorizationServer(server);
        EXPECT_EQ(w(server.password), c.password);
        EXPECT_EQ(w(server.ip), L"auth.example");
        EXPECT_EQ(server.port, 4443);
        EXPECT_EQ(w(server.uri), L"/tag");
    }
    // Saving the same listener id again updates its one element.
    const std::string text = root().read(kDocument);
    // Both searches give the same offset only if the tag does not occur twice. The closing bracket
    // keeps the enclosing <deviceListeners> from matching.
    EXPECT_EQ(text.find("<deviceListener>"), text.rfind("<deviceListener>")) << text;
}

TEST_F(SetupPreferencesTest, OlderDecimalFlagsReadAsDecimal) {
    writePreferences("<deviceListeners><deviceListener><id>1</id><flags>16</flags></deviceListener>"
                     "</deviceListeners>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XCTelvaroSetup::EventListener listener;
    XCTelvaroSetup::getInstance()->getEventListener(listener);
    // Taken as hexadecimal, the text "16" would give 22.
    EXPECT_EQ(listener.flags, 16u);
}

TEST_F(SetupPreferencesTest, ResetRemoveAndRemoteServer) {
    writePreferences("<deviceListeners><deviceListener><id>A</id></deviceListener></deviceListeners>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();

    // The reset adds a listener with an empty id beside "A" instead of replacing it, and has saved
    // the document by the time it returns.
    ASSERT_TRUE(setup.resetEventListener());
    std::string text = root().read(kDocument);
    EXPECT_NE(text.find("<deviceListener><id>A</id></deviceListener>"), std::string::npos) << text;
    EXPECT_NE(text.find("<id></id>"), std::string::npos) << "a listener with an empty id is added";

    // The element belongs to a separate document, so removal can only match by its id, not by node
    // identity.
    XmlDocument probe;
    XmlNode* missing = probe.createRoot(L"deviceListener");
    missing->setChildText(L"id", L"nobody");
    EXPECT_FALSE(setup.removeDeviceListener(missing));
    EXPECT_SAME_TEXT(root().read(kDocument), text) << "nothing saved";
    XmlNode* present = missing;
    present->setChildText(L"id", L"A");
    EXPECT_TRUE(setup.removeDeviceListener(present));
    EXPECT_EQ(root().read(kDocument).find("<id>A</id>"), std::string::npos);

    const int http = setup.getHttpPort();
    const struct {
        const wchar_t* ip;
        int port;
        bool remote;
    } cases[] = {{L"localhost", 0, false},  {L"localhost", http, false}, {L"127.0.0.1", http + 1, true},
                 {L"localhost", -3, false}, {L"10.1.1.1", 0, true},      {L"127.0.0.2", http, true}};
    for (const auto& c : cases) {
        XCTelvaroSetup::AuthorizationServer server;
        server.ip = c.ip;
        server.port = c.port;
        setup.setAuthorizationServer(server);
        EXPECT_EQ(setup.isAuthorizationServerRemote(), c.remote) << c.ip << " " << c.port;
    }
    ASSERT_TRUE(setup.resetAuthorizationServer());
    XCTelvaroSetup::AuthorizationServer server;
    setup.getAuthorizationServer(server);
    EXPECT_EQ(w(server.ip), L"127.0.0.1");
    // A reset leaves the user empty, unlike loading an element without a user, which gives
    // "anonymous".
    EXPECT_TRUE(server.user.isEmpty());
    EXPECT_TRUE(server.password.isEmpty());
}

// A reload that changes the folders and the parking settings while a poll
// thread reads them through the drivers' settings: each read is whole, the
// old or the new.
TEST_F(SetupPreferencesTest, FoldersChangedByAReloadAreReadWhole) {
    writePreferences("");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    DriverSettings* settings = DriverSettings::getInstance();
    ASSERT_NE(settings, nullptr);
    // The lengths differ, 12 and 45 characters, so a read that mixed old and new would match
    // neither text.
    const XCWString first(L"/mnt/f1/Cfg/"), second(L"/mnt/another/and/longer/configuration/folder/");
    // Both folders need a known value before the reader starts, or its first reads could see the
    // loaded folders and count them as torn.
    setup.setCfgPath(first);
    setup.setDataPath(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // The thread only counts; the check waits until after the join. No ASSERT may be put between
    // here and the join, since it would leave the test with the thread still joinable, which ends
    // the program.
    std::thread reader([&] {
        while (!stop.load()) {
            // The two folders are read by separate calls, so one may be old and the other new;
            // each is therefore checked by itself.
            const XCWString cfg = settings->getCfgPath();
            const XCWString data = settings->getDataPath();
            const int below = settings->getParkingSettings().discardOccupLowerThan;
            if (!(cfg == first || cfg == second) || !(data == first || data == second) || below < -1)
                ++torn;
        }
    });
    // The first pass stores the second folder and each later pass switches, so every store changes
    // the value. The parking number runs from 0 to 19999, never below the reader's limit of -1.
    for (int i = 0; i < 20000; ++i) {
        const XCWString& folder = i % 2 ? first : second;
        setup.setCfgPath(folder);
        setup.setDataPath(folder);
        DriverSettings::ParkingSettings parking;
        parking.discardOccupLowerThan = i;
        parking.errorDescription = i % 2 ? first : second;
        setup.setParkingSettings(parking);
    }
    // Must precede the join, because the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}
