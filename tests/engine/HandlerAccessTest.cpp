// The access tests and system events of a service handler, with access
// control on and off, reached with curl's Digest client.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/SecurityFiles.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSecurityManager.h"
#include "events/system/SystemEvent.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/StdRuntimeException.h"
#include "http/wire/XCHttpResponse.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "support/RunProgram.h"

namespace {

class TestEvent : public SystemEvent {
public:
    explicit TestEvent(int code) : SystemEvent(code, L"TEST") {}
};

// Keeps the code and text of every posted event. The server's request
// threads post, the test reads: the list is locked.
class RecordingEvents : public XCSystemEventsServer {
public:
    typedef std::vector<std::pair<int, std::string>> Posted;
    void post(SystemEvent* event, const XCWString& text) override {
        std::string narrow;
        for (int32_t i = 0; i < text.length(); ++i)
            narrow += static_cast<char>(text.at(i));
        const int code = event->getCode();
        delete event;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.emplace_back(code, narrow);
    }
    Posted posted() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.clear();
    }

private:
    mutable std::mutex m_mutex;
    Posted m_posted;
};

// Answers, once the system area admits the user, the silent rights as
// "T"/"F" letters and posts one ordinary and one engine event.
class RightsHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new RightsHandler(); }
    int process() override {
        if (!isBound() || !matchesRequest(getPath(), "rights.xml"))
            return XCProcessHttpRequest::process();
        if (!requireRight(1, L"SYSTEM"))
            return finish();
        std::string letters;
        const auto add = [&letters](bool right) { letters += right ? 'T' : 'F'; };
        // The one rule of a visible device, by its name, then by its id.
        const XCWString other(L"OTHER");
        add(seesDevice(XCWString(L"DEV-1"), other, true));
        add(seesDevice(XCWString(L"DEV-2"), other, true));
        add(seesDevice(other, XCWString(L"DEV-1"), true));
        add(seesDevice(XCWString(L"R$EVE.EV1"), other, true));
        add(seesDevice(XCWString(L"R$EVE.EV2"), other, true));
        add(seesDevice(XCWString(L"EV1"), other, true));
        add(seesDevice(XCWString(L"R$EVE"), other, true));
        add(hasRight(21, L"EDITION"));
        // A hidden device is seen by nobody; the device right is asked only
        // through the rule.
        add(seesDevice(XCWString(L"DEV-1"), other, false));
        add(hasRight(2, L"DEV-1"));
        postSystemEvent(new TestEvent(4096), XCWString(L"X"));
        postSystemEvent(new TestEvent(4097), XCWString(L""));
        postSystemEvent(new TestEvent(8196), XCWString(L"X"));
        getResponse()->writeHeader(200, 3);
        writeRaw(letters.c_str());
        return finish();
    }
};

// The editing area's own check: "edit.xml" answers 200 once it passes.
class EditingHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new EditingHandler(); }
    int process() override {
        if (!isBound() || !matchesRequest(getPath(), "edit.xml"))
            return XCProcessHttpRequest::process();
        if (!requireRight(21, L"EDITION"))
            return finish();
        getResponse()->writeHeader(200, 0);
        return finish();
    }
};

// A device the profile does not grant: "state.xml" answers 200 once the
// request passes the device's check.
class DeviceHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new DeviceHandler(); }
    int process() override {
        if (!isBound() || !matchesRequest(getPath(), "state.xml"))
            return XCProcessHttpRequest::process();
        if (!requireRight(2, L"DEV-2"))
            return finish();
        getResponse()->writeHeader(200, 0);
        return finish();
    }
};

int dispatchToRights(XCSocket& socket, XCHttpRequestHeader& head) {
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap map;
        map.add(XCHttpServiceMap::Get, "system", &RightsHandler::create);
        map.add(XCHttpServiceMap::Get, "devices", &DeviceHandler::create);
        map.add(XCHttpServiceMap::Get, "files", &EditingHandler::create);
        return map;
    }();
    return dispatchHttpRequestTo(socket, head, services);
}

class HandlerAccessTest : public EngineRootFixture {
protected:
    void start(const std::string& authentication) {
        writeSecurityFiles(root(), authentication);
        // A profile with a device and an event group of remote events.
        root().write(
            "mnt/f1/Cfg/security.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
            "<profiles><profile><name>Operators</name><resources>"
            "<resource><id>DEV-1</id><type>Device</type></resource>"
            "<resource><id>EV1</id><type>EventVariables</type></resource>"
            "</resources></profile></profiles><users>"
            "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
            "</profile></profiles></user></users></security></root>");
        m_engine.reset(new XCEngineSupport());
        ASSERT_TRUE(m_engine->loadEngineCfg());
        m_engine->loadApplication();
        m_events.reset(new RecordingEvents());
        m_engine->setHttpCallback(dispatchToRights);
        ASSERT_TRUE(startHttpServer(*m_engine, 2));
        m_url = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort()) +
                "/services/system/rights.xml";
    }
    void TearDown() override {
        if (m_engine) {
            m_engine->stopHttpServer();
            m_engine.reset();
        }
        m_events.reset();
        EngineRootFixture::TearDown();
    }
    std::string get(const std::vector<std::string>& options) {
        std::vector<std::string> argv{"/usr/bin/curl", "-s", "--max-time", "60"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(m_url);
        return runProgram(argv).output;
    }

    std::unique_ptr<XCEngineSupport> m_engine;
    std::unique_ptr<RecordingEvents> m_events;
    std::string m_url;
};

} // namespace

TEST_F(HandlerAccessTest, AccessControlOnTheUsersRightsAndEventsWithTheUserName) {
    start("T");
    EXPECT_EQ(get({"--digest", "-u", "ana:pw"}), "TFTTFFFFFF");
    const RecordingEvents::Posted expected{{4096, "X;ana"}, {4097, ";ana"}, {8196, ""}};
    EXPECT_EQ(m_events->posted(), expected);
    // A refused request answers nothing of its own and posts nothing.
    m_events->clear();
    EXPECT_EQ(get({"-o", "/dev/null", "-w", "%{http_code}"}), "401");
    EXPECT_TRUE(m_events->posted().empty());
}

// Only credentials that fail wait the refusal pause: the challenge of a
// request without an Authorization comes at once, and so does the refusal
// of a user whose credentials hold but who lacks the right. The manager
// counts the pauses, so no clock is judged. Every 401 says that its body
// is the HTML line it carries.
TEST_F(HandlerAccessTest, OnlyFailingCredentialsWaitTheRefusalPause) {
    start("T");
    const std::string device = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort()) +
                               "/services/devices/state.xml";
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string url;
        const char* answer;
        uint64_t paused;
    } cases[] = {
        {"no Authorization: the challenge at once", {}, m_url, "401 text/html; charset=utf-8", 0},
        {"no Authorization on a device", {}, device, "401 text/html; charset=utf-8", 0},
        {"credentials that hold, a right the user lacks",
         {"--digest", "-u", "ana:pw"},
         device,
         "403 text/html; charset=utf-8",
         0},
        {"a wrong password", {"--digest", "-u", "ana:wrong"}, m_url, "401 text/html; charset=utf-8", 1},
        {"an unknown user", {"--digest", "-u", "nobody:pw"}, m_url, "401 text/html; charset=utf-8", 1},
        {"credentials of another scheme",
         {"--basic", "-u", "ana:pw"},
         m_url,
         "401 text/html; charset=utf-8",
         1},
        {"credentials that hold", {"--digest", "-u", "ana:pw"}, m_url, "200 application/xml", 0},
    };
    const XCSecurityManager& manager = XCSecurityManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{"/usr/bin/curl",
                                      "-s",
                                      "--max-time",
                                      "60",
                                      "-o",
                                      "/dev/null",
                                      "-w",
                                      "%{http_code} %{content_type}"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(c.url);
        const uint64_t before = manager.getPausedRefusalCount();
        EXPECT_EQ(c.answer, runProgram(argv).output);
        EXPECT_EQ(c.paused, manager.getPausedRefusalCount() - before);
    }
}

// A wrong password for an existing user is paced in the table of users'
// names, which made-up names cannot fill; a made-up name in the other one.
// Each name is paced in its own table only (the manager is the process's:
// what other cases left in its tables is compared with).
TEST_F(HandlerAccessTest, AUsersRefusalsArePacedApartFromMadeUpNames) {
    start("T");
    const XCRefusalPacer& pacer = XCSecurityManager::getInstance().getRefusalPacer();
    const uint64_t userBefore = pacer.nameTurn("ana", true);
    const uint64_t userAsMadeUpBefore = pacer.nameTurn("ana", false);
    EXPECT_EQ(pacer.nameTurn("nobody-made-up", false), 0u);
    for (const char* credentials : {"ana:wrong", "nobody-made-up:pw"}) {
        const std::vector<std::string> argv{"/usr/bin/curl", "-s", "--max-time",   "60",       "-o",
                                            "/dev/null",     "-w", "%{http_code}", "--digest", "-u",
                                            credentials,     m_url};
        EXPECT_EQ("401", runProgram(argv).output) << credentials;
    }
    EXPECT_GT(pacer.nameTurn("ana", true), userBefore);
    EXPECT_EQ(pacer.nameTurn("ana", false), userAsMadeUpBefore);
    EXPECT_GT(pacer.nameTurn("nobody-made-up", false), 0u);
    EXPECT_EQ(pacer.nameTurn("nobody-made-up", true), 0u);
}

TEST_F(HandlerAccessTest, AccessControlOffGrantsEverythingAndRecordsOnlyEngineEvents) {
    start("F");
    EXPECT_EQ(get({}), "TTTTTTTTFF");
    const RecordingEvents::Posted expected{{8196, ""}};
    EXPECT_EQ(m_events->posted(), expected);
}

TEST_F(HandlerAccessTest, PostingNoEventIsAProgrammingError) {
    start("F");
    XCProcessHttpRequest handler;
    EXPECT_THROW(handler.postSystemEvent(nullptr, XCWString(L"X")), StdRuntimeException);
}

// Without an editing user (the engine file names none) nobody can log in to
// the editing area: it answers this host's own clients and refuses every
// other peer with 403, whether access control is on or off.
TEST_F(HandlerAccessTest, WithoutAnEditingUserTheEditingAreaAnswersOnlyThisHost) {
    for (const char* authentication : {"T", "F"}) {
        SCOPED_TRACE(authentication);
        start(authentication);
        m_url = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort()) +
                "/services/files/edit.xml";
        EXPECT_EQ(get({"-o", "/dev/null", "-w", "%{http_code}"}), "200");
        // A connection whose peer cannot be told is no client of this host.
        XCHttpRequestHeader head;
        XCHttpResponse response;
        EXPECT_FALSE(authorizeRequest(21, L"EDITION", head, response, "", false));
        EXPECT_EQ(403, response.getStatus());
        m_engine->stopHttpServer();
        m_engine.reset();
        m_events.reset();
    }
}

TEST(LoopbackPeer, OnlyTheLoopbackNetworkIsThisHost) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},     {"127.1.2.3", true},     {"127.255.255.255", true},
        {"10.0.0.5", false},     {"192.168.1.20", false}, {"0.0.0.0", false},
        {"128.0.0.1", false},    {"1127.0.0.1", false},   {"127.0.0.256", false},
        {"127.0.0.1.5", false},  {"127.0.1", false},      {"127.0.0.1 ", false},
        {"127.0.0.0001", false}, {"127..0.1", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.loopback, isLoopbackPeer(XCString(c.address))) << c.address;
}
