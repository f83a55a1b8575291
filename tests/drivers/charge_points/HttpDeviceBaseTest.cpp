/*
 * Drives the HTTP base class of the drivers over real sockets and then over an in-memory HTTPS
 * client. One python server process serves the whole suite; it reports its port on its first
 * output line, and tests stop in SetUp when that port is not known. The probe driver adds nothing
 * to the base beyond the overrides it has to have, so the results come from the base itself. In
 * the HTTPS test the double writes each request into a record owned by the test, which also
 * scripts the status, the answer and connect failures. That record has to outlive the driver and
 * its clients.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"
#include "model/tables/XCDriverVarsDeviceBaseHttp.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCHostPath.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"

// The HTTP device base against the python HTTP fixture of tests/peers, and
// with an HTTPS client double installed in its place.

namespace {

using Domain::CoreExceptionNS::CoreException;

// The least model on the base: a driver named by its configuration.
class HttpBaseProbeDriver : public XCDriverDeviceBaseHttp {
public:
    // Loads the configuration in the constructor, so a probe can send requests as soon as it
    // exists.
    explicit HttpBaseProbeDriver(const wchar_t* name)
        : XCDriverDeviceBaseHttp(new XCDriverVarsDeviceBaseHttp()) {
        XmlDocument config;
        const std::wstring text = std::wstring(L"<driver><id>H1</id><name>") + name + L"</name></driver>";
        // The iterator pair turns each wide character into one char, so the name has to be plain
        // ASCII.
        config.parse(std::string(text.begin(), text.end()).c_str());
        loadConfig(config.getRoot());
    }
    const wchar_t* getType() const override { return L"HTTPPROBE"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
};

// What the HTTPS double saw, kept by the test beyond the double's life.
struct HttpBaseProbeCalls {
    // A request without a payload leaves its entry ending in a space, as in "GET /a - - ".
    std::vector<std::wstring> seen; // "verb uri user password payload"
    int connects = 0;
    int prepares = 0;
    // Returned by every verb of the double until the test changes it; the answer below goes out
    // with GET only.
    int status = 200;
    std::wstring answer = L"<ok/>";
    bool failConnect = false;
};

// The connected flag belongs to one double, while the record is shared by all doubles built on it.
// Counts therefore add up over the installed client and the one-shot clients.
class HttpBaseProbeHttps : public IHttpsClient {
public:
    explicit HttpBaseProbeHttps(HttpBaseProbeCalls& calls) : m_calls(calls) {}
    void connect(const XCWString&, uint16_t) override {
        // Counted before the possible throw, so a refused attempt counts too, and the double then
        // stays disconnected.
        ++m_calls.connects;
        if (m_calls.failConnect)
            throw CoreException(0);
        m_connected = true;
    }
    void disconnect() override { m_connected = false; }
    int isConnected() override { return m_connected ? 1 : 0; }
    int get(const XCWString& uri, const XCWString& user, const XCWString& password,
            XCWString& answer) override {
        note(L"GET", uri, user, password, XCWString());
        answer = XCWString(m_calls.answer.c_str());
        return m_calls.status;
    }
    int put(const XCWString& uri, const XCWString& payload, const XCWString& user,
            const XCWString& password) override {
        note(L"PUT", uri, user, password, payload);
        return m_calls.status;
    }
    int post(const XCWString& uri, const XCWString& payload, const XCWString& user,
             const XCWString& password) override {
        note(L"POST", uri, user, password, payload);
        return m_calls.status;
    }
    void prepare() override { ++m_calls.prepares; }

private:
    void note(const wchar_t* verb, const XCWString& uri, const XCWString& user, const XCWString& password,
              const XCWString& payload) {
        m_calls.seen.push_back(std::wstring(verb) + L" " + uri.data() + L" " + user.data() + L" " +
                               password.data() + L" " + payload.data());
    }
    // A reference, not a copy: the test reads the record after the driver and its clients are
    // gone.
    HttpBaseProbeCalls& m_calls;
    bool m_connected = false;
};

// The factory is a plain function pointer and can capture nothing, so the record reaches it
// through this global. It has to be set before the factory runs, which dereferences it.
HttpBaseProbeCalls* g_httpBaseFactoryCalls = nullptr;

void httpBaseProbeFactory(std::unique_ptr<IHttpsClient>& out, int) {
    out.reset(new HttpBaseProbeHttps(*g_httpBaseFactoryCalls));
}

// Starting the server once per suite saves a process start per test. Server state is therefore
// shared, while each test makes its own driver and with it its own kept connection.
class HttpDeviceBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_peer = new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/http_fixture.py"});
        const std::string line = s_peer->readLine(20000);
        // A first line "PORT 40123" gives 40123, the text after the five characters of "PORT ".
        // Any line without that prefix gives 0, which SetUp turns into a failure.
        s_port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
    }
    // A fatal failure here keeps the test body from running against port 0, and the message
    // carries the server's error output.
    void SetUp() override { ASSERT_GT(s_port, 0) << s_peer->errorOutput(); }
    // The HTTPS test switches logging to the console; resetting after every test keeps that
    // setting from reaching the next one.
    void TearDown() override { initLogSystem(L"NONE", L"", nullptr); }

    static PeerProcess* s_peer;
    static int s_port;
    const XCString host = XCString("127.0.0.1");
    // Passed as user and password where a request carries no credentials.
    const XCString none;
};

PeerProcess* HttpDeviceBase::s_peer = nullptr;
int HttpDeviceBase::s_port = 0;

// Copies by length rather than up to a zero byte, so an answer with an embedded zero would compare
// in full.
std::string httpBaseText(const XCString& text) {
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// The "/peer" answer serves as the mark of a connection: equal answers mean the same connection,
// different ones a new connection.
TEST_F(HttpDeviceBase, GetsShareOneKeptConnectionUntilA504ClosesIt) {
    HttpBaseProbeDriver driver(L"Probe");
    XCString first, second, third;
    ASSERT_EQ(200, driver.httpGet(host, s_port, XCString("/peer"), none, none, first));
    ASSERT_EQ(200, driver.httpGet(host, s_port, XCString("/peer"), none, none, second));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(httpBaseText(first), httpBaseText(second)) << "the second GET opened a connection of its own";

    // An error answer's body is drained: the connection carries the next
    // request.
    XCString dropped;
    // The password "x" is refused. Over plain HTTP the 401 comes back as the result with an empty
    // answer, whereas the HTTPS test below gets an exception for it.
    EXPECT_EQ(
        401, driver.httpGet(host, s_port, XCString("/digest-always"), XCString("u"), XCString("x"), dropped));
    EXPECT_TRUE(dropped.isEmpty());
    ASSERT_EQ(200, driver.httpGet(host, s_port, XCString("/peer"), none, none, second));
    EXPECT_EQ(httpBaseText(first), httpBaseText(second));

    // The 504 is still reported to the caller; only the next GET shows, by a new mark, that the
    // connection was given up.
    EXPECT_EQ(504, driver.httpGet(host, s_port, XCString("/gateway-timeout"), none, none, dropped));
    ASSERT_EQ(200, driver.httpGet(host, s_port, XCString("/peer"), none, none, third));
    EXPECT_NE(httpBaseText(first), httpBaseText(third)) << "the 504 left the connection open";

    // Digest credentials, and an answer emptied before it is filled.
    XCString granted("left over");
    EXPECT_EQ(200,
              driver.httpGet(host, s_port, XCString("/digest-ok"), XCString("u"), XCString("p"), granted));
    EXPECT_EQ("granted", httpBaseText(granted));
}

// Each download gets a new private file that mkstemp named: no fixed or
// foreseeable name in the shared "/tmp" another local user could take.
TEST_F(HttpDeviceBase, GetToFileWritesANewPrivateFileEachTime) {
    ScratchFolder root;
    // The folder has to exist first, because mkstemp creates a file but no directory.
    root.makeDirs("tmp");
    XCHostPath::setRoot(root.path());
    HttpBaseProbeDriver driver(L"Probe");
    XCWString first, second;
    EXPECT_EQ(0, driver.httpGetToFile(host, s_port, XCString("/echo?a=1"), none, none, first));
    EXPECT_EQ(0, driver.httpGetToFile(host, s_port, XCString("/echo?a=2"), none, none, second));
    // The mapping ends before the first ASSERT, since a failed ASSERT leaves the test at once and
    // would otherwise keep the scratch root in force for later tests.
    XCHostPath::resetRoot();
    const std::string one(first.data(), first.data() + first.length());
    const std::string two(second.data(), second.data() + second.length());
    ASSERT_EQ(0u, one.rfind("/tmp/telvaro-http-", 0)) << one;
    ASSERT_EQ(0u, two.rfind("/tmp/telvaro-http-", 0)) << two;
    EXPECT_NE(one, two);
    // The returned path is the unmapped "/tmp/..." one; dropping its leading slash makes it
    // relative to the scratch root. "/echo" answers with the request target, which tells the two
    // downloads apart.
    EXPECT_EQ("/echo?a=1", root.read(one.substr(1)));
    EXPECT_EQ("/echo?a=2", root.read(two.substr(1)));
    // The mask keeps the permission bits only: read and write for the owner, nothing for group and
    // others.
    EXPECT_EQ(0600, root.mode(one.substr(1)) & 0777);
}

TEST_F(HttpDeviceBase, OneShotRequestsAndTheirResults) {
    HttpBaseProbeDriver driver(L"Probe");
    const char body[] = "<a>1</a>";
    // The array has a closing zero that must not be sent: sizeof gives 9, the body is 8 bytes.
    const int length = static_cast<int>(sizeof body - 1);
    struct Case {
        const char* uri;
        bool post, put, putOnes;
    };
    // The expected results per verb: a 303 counts as success for POST but not for either PUT, 204
    // and 200 satisfy all three, and the two error answers satisfy none.
    const Case cases[] = {
        {"/see-other", true, false, false}, {"/services/events/producer.xml", true, true, true}, // 204
        {"/echo", true, true, true},                                                             // 200
        {"/notfound", false, false, false}, {"/gateway-timeout", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(c.post, driver.httpPost(host, s_port, XCString(c.uri), none, none, body, length));
        EXPECT_EQ(c.put, driver.httpPut(host, s_port, XCString(c.uri), none, none, body, length));
        EXPECT_EQ(c.putOnes, driver.httpPutOnes(host, s_port, XCString(c.uri), none, none, body, length));
    }
    // A POST's answer is appended; a 303 succeeds and its body is not taken.
    XCString answer("> ");
    // The "> " put in beforehand survives, unlike the text in a GET's answer, which is replaced.
    EXPECT_TRUE(driver.httpPost(host, s_port, XCString("/echo"), none, none, body, length, answer));
    EXPECT_EQ("> /echo", httpBaseText(answer));
    XCString moved;
    EXPECT_TRUE(driver.httpPost(host, s_port, XCString("/see-other"), none, none, body, length, moved));
    EXPECT_TRUE(moved.isEmpty());

    XCString once;
    EXPECT_TRUE(driver.httpGetOnes(host, s_port, XCString("/chunked"), none, none, once));
    // The chunk framing is removed and the pieces are joined before the caller sees the answer.
    EXPECT_EQ("hello world", httpBaseText(once));
    EXPECT_FALSE(driver.httpGetOnes(host, s_port, XCString("/notfound"), none, none, once));

    // The PUT with an answer document: an empty answer is fine, one that
    // is not XML is not.
    XmlDocument document;
    EXPECT_EQ(1, driver.httpPut(host, s_port, XCString("/services/events/producer.xml"), none, none, body,
                                length, document));
    // The status is 200 here, yet the call fails because the body "/echo" does not parse as XML.
    EXPECT_EQ(0, driver.httpPut(host, s_port, XCString("/echo"), none, none, body, length, document));
    EXPECT_EQ(0, driver.httpPut(host, s_port, XCString("/notfound"), none, none, body, length, document));
}

TEST_F(HttpDeviceBase, AnInstalledHttpsClientCarriesEveryRequest) {
    // Sends the log to the console, where the capture below picks it up for the checks at the end.
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    HttpBaseProbeCalls calls;
    std::string log;
    {
        HttpBaseProbeDriver driver(L"ProbeTls");
        std::unique_ptr<IHttpsClient> holder(new HttpBaseProbeHttps(calls));
        driver.setHttpsClient(holder);
        // Installing moves the client out of the caller's pointer. A refused client stays with the
        // caller, as the second one shows.
        EXPECT_FALSE(holder);
        std::unique_ptr<IHttpsClient> second(new HttpBaseProbeHttps(calls));
        driver.setHttpsClient(second);
        EXPECT_TRUE(second) << "a second client replaced the first";

        // Empty credentials reach the client as "-"; the answer is narrowed.
        XCString answer;
        EXPECT_EQ(200, driver.httpGet(host, 443, XCString("/a"), none, none, answer));
        EXPECT_EQ("<ok/>", httpBaseText(answer));
        EXPECT_EQ(1, calls.connects);
        EXPECT_EQ(200, driver.httpGet(host, 443, XCString("/a"), none, none, answer));
        EXPECT_EQ(1, calls.connects) << "a connected client was connected again";

        // Success is what the verb's table says; anything else fails.
        calls.status = 204;
        EXPECT_TRUE(driver.httpPut(host, 443, XCString("/p"), XCString("me"), XCString("s3cret-pw"),
                                   "<secret-payload/>", 17));
        EXPECT_FALSE(driver.httpPost(host, 443, XCString("/p"), none, none, "x", 1));
        // With status 204 the PUT succeeds, the POST fails and the GET reports 504 in place of the
        // 204 it received.
        EXPECT_EQ(504, driver.httpGet(host, 443, XCString("/a"), none, none, answer));
        calls.status = 200;
        EXPECT_TRUE(driver.httpPost(host, 443, XCString("/p"), none, none, "x", 1));
        XmlDocument document;
        // The client's put has no way to return a body, so the answer counts as empty and the
        // document call succeeds.
        EXPECT_EQ(1, driver.httpPut(host, 443, XCString("/x"), none, none, "x", 1, document));

        ASSERT_GE(calls.seen.size(), 3u);
        EXPECT_EQ(L"GET /a - - ", calls.seen[0]);
        // Index 2, because the two GETs of "/a" came first.
        EXPECT_EQ(L"PUT /p me s3cret-pw <secret-payload/>", calls.seen[2]);

        // A one-shot request needs the factory; its client is prepared
        // and connected for that call only.
        EXPECT_FALSE(driver.httpGetOnes(host, 443, XCString("/o"), none, none, answer));
        g_httpBaseFactoryCalls = &calls;
        driver.setHttpsClientFactory(&httpBaseProbeFactory);
        // Even the same factory cannot be set twice.
        EXPECT_THROW(driver.setHttpsClientFactory(&httpBaseProbeFactory), CoreException);
        const int connects = calls.connects;
        EXPECT_TRUE(driver.httpGetOnes(host, 443, XCString("/o"), none, none, answer));
        EXPECT_EQ(1, calls.prepares);
        // The installed client is still connected, so the extra connect belongs to the client the
        // factory made.
        EXPECT_EQ(connects + 1, calls.connects);

        // Another host for the same driver throws once, then is the host;
        // a client that does not connect fails the request.
        EXPECT_THROW(driver.httpGet(XCString("10.0.0.9"), 443, XCString("/a"), none, none, answer),
                     CoreException);
        EXPECT_EQ(200, driver.httpGet(XCString("10.0.0.9"), 443, XCString("/a"), none, none, answer));
        // A changed port alone counts as another host: it throws once and is accepted on the
        // repeat.
        EXPECT_THROW(driver.httpGet(XCString("10.0.0.9"), 8443, XCString("/a"), none, none, answer),
                     CoreException);
        EXPECT_EQ(200, driver.httpGet(XCString("10.0.0.9"), 8443, XCString("/a"), none, none, answer));
        calls.failConnect = true;
        // The exception from the failed connect stays inside the one-shot call and becomes a false
        // result.
        EXPECT_FALSE(driver.httpPutOnes(XCString("10.0.0.9"), 8443, XCString("/a"), none, none, "x", 1));
        calls.failConnect = false;
        // A 401 is not answered: it leaves the call as an exception.
        calls.status = 401;
        EXPECT_THROW(driver.httpGet(XCString("10.0.0.9"), 8443, XCString("/a"), none, none, answer),
                     CoreException);
    }
    // Read after the inner scope closes, so whatever the driver logs while being destroyed is
    // searched as well.
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("UNEXPECTED SITUATION!"));
    EXPECT_NE(std::string::npos, log.find("Host has changed!"));
    EXPECT_NE(std::string::npos, log.find("HTTPS client already set!"));
    // The password and the payload were really sent by the PUT to "/p" above, so the search has
    // something to find if the request were logged.
    EXPECT_EQ(std::string::npos, log.find("s3cret-pw")) << log;
    EXPECT_EQ(std::string::npos, log.find("secret-payload")) << log;
}

} // namespace
