// Digest access to the engine's HTTP server with real clients: curl, and a
// python client that answers a challenge taken earlier, under a wall clock
// the test sets.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/SecurityFiles.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCDigestReplayRecord.h"
#include "engine/XCSecurityManager.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "platform/XCClock.h"
#include "platform/XCFreeMemory.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int64_t kStartSeconds = 1700000000;
// Set by the test, read by the server's request threads.
std::atomic<int64_t> g_nowSeconds{kStartSeconds};
int64_t fakeWall() {
    return g_nowSeconds.load() * 1000000;
}

const char* const kAgent = "curl-test/1.0";
const char* const kAccessPath = "/services/system/access.xml";
// Asks for a device right that "ana" lacks.
const char* const kOtherDevicePath = "/services/system/otherDevice.xml";

// A service of the system area: its one request answers "<access/>" to the
// users the area admits.
class SystemAreaHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new SystemAreaHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        if (matchesRequest(getPath(), "otherDevice.xml")) {
            if (!requireRight(2, L"DEV-2"))
                return finish();
        } else if (!matchesRequest(getPath(), "access.xml")) {
            return XCProcessHttpRequest::process();
        } else if (!requireRight(1, L"SYSTEM")) {
            return finish();
        }
        getResponse()->writeHeader(200, 3);
        writeRaw("<access/>");
        return finish();
    }
};

int dispatchToSystemArea(XCSocket& socket, XCHttpRequestHeader& head) {
    // The server's own services under "events/", as the daemon dispatches
    // them.
    if (std::strncmp(head.getPath().data(), "/services/events/", 17) == 0)
        return dispatchHttpRequest(socket, head);
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap map;
        map.add(XCHttpServiceMap::Get, "system", &SystemAreaHandler::create);
        return map;
    }();
    return dispatchHttpRequestTo(socket, head, services);
}

class DigestAccessTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        g_nowSeconds = kStartSeconds;
        XCClock::setWallSource(fakeWall);
        writeSecurityFiles(root(), "T");
        m_engine.reset(new XCEngineSupport());
        ASSERT_TRUE(m_engine->loadEngineCfg());
        m_engine->loadApplication();
        m_engine->setHttpCallback(dispatchToSystemArea);
        ASSERT_TRUE(startHttpServer(*m_engine, 2));
        m_base = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort());
    }
    void TearDown() override {
        m_engine->stopHttpServer();
        m_engine.reset();
        XCClock::setWallSource(nullptr);
        EngineRootFixture::TearDown();
    }

    // curl's answer head and body (-i) for the path with extra arguments.
    std::string curl(const std::string& path, std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-i", "--max-time", "60", "-A", kAgent};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(m_base + path);
        return runProgram(argv).output;
    }

    // The status and challenge the python client gets for credentials that
    // answer the given nonce and opaque value.
    std::pair<std::string, std::string> answerChallenge(const std::string& user, const std::string& password,
                                                        const std::string& nonce, const std::string& opaque,
                                                        const std::string& agent,
                                                        const std::string& target = "") {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         TELVARO_PEERS_DIR "/digest_request.py",
                                         m_base + kAccessPath,
                                         user,
                                         password,
                                         nonce,
                                         opaque,
                                         agent};
        if (!target.empty())
            argv.push_back(target);
        const ProgramResult r = runProgram(argv);
        const size_t newline = r.output.find('\n');
        if (newline == std::string::npos)
            return {r.output, ""};
        return {r.output.substr(0, newline), r.output.substr(newline + 1)};
    }

    std::unique_ptr<XCEngineSupport> m_engine;
    std::string m_base;
};

// The final status line of curl's output (curl --digest shows both answers).
std::string lastStatus(const std::string& output) {
    std::string status;
    std::regex line("HTTP/1\\.1 (\\d{3})");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
        status = (*it)[1];
    return status;
}

} // namespace

TEST_F(DigestAccessTest, CredentialsAndRightsDecideTheAnswer) {
    struct Case {
        std::vector<std::string> args;
        const char* status;
    } cases[] = {
        {{"--digest", "-u", "ana:pw"}, "200"},
        {{"--digest", "-u", "ana:wrong"}, "401"},
        {{"--digest", "-u", "Ana:pw"}, "401"},  // names are case-sensitive
        {{"--digest", "-u", "bob:pw2"}, "401"}, // listed without profiles: no right
        {{"--digest", "-u", "eve:pw3"}, "401"}, // not in the security file
        {{"--digest", "-u", "nobody:pw"}, "401"},
        {{"--basic", "-u", "ana:pw"}, "401"}, // only Digest opens a resource
        {{"-H", "Authorization: Bearer abc"}, "401"},
        {{}, "401"},
    };
    for (const Case& c : cases) {
        const std::string out = curl(kAccessPath, c.args);
        EXPECT_EQ(lastStatus(out), c.status) << out;
        if (std::string(c.status) == "401") {
            EXPECT_EQ(out.find("stale"), std::string::npos) << out;
        }
    }
    // Authenticated, the other paths are simply not found.
    EXPECT_EQ(lastStatus(curl("/other.xml", {"--digest", "-u", "ana:pw"})), "404");
}

TEST_F(DigestAccessTest, ChallengeOffersQopByClientAndNamesTheUserEscaped) {
    const std::string plain = curl(kAccessPath, {});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        plain, m,
        std::regex("\r\nWWW-Authenticate: ?Digest realm=\"Telvaro\", qop=\"auth,auth-int\", "
                   "nonce=\"([0-9A-F]{12})\", opaque=\"([0-9A-F]{12})\"\r\n")))
        << plain;
    // The nonce begins with the issue time.
    EXPECT_EQ(std::stoll(std::string(m[1]).substr(0, 8), nullptr, 16), kStartSeconds);
    EXPECT_NE(plain.find("<HTML>Acess to resource SYSTEM not granted.</HTML>\n"), std::string::npos) << plain;

    const std::string mobile = curl(kAccessPath, {"-A", "Mozilla/5.0 (Linux; Android 14) Mobile"});
    EXPECT_NE(mobile.find("Digest realm=\"Telvaro\", qop=\"auth\", nonce="), std::string::npos) << mobile;

    const std::string named = curl(kAccessPath, {"--digest", "-u", "<b>x&':pw"});
    EXPECT_NE(named.find("not granted to user '&lt;b&gt;x&amp;&apos;'.</HTML>"), std::string::npos) << named;
    EXPECT_EQ(named.find("<b>"), std::string::npos) << named;
}

TEST_F(DigestAccessTest, OldForeignOrForgedNoncesAreStale) {
    const std::string challenge = curl(kAccessPath, {});
    const std::string nonce = challengeParameter(challenge, "nonce");
    const std::string opaque = challengeParameter(challenge, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << challenge;
    ASSERT_EQ(opaque.size(), 12u) << challenge;

    char later[16];
    std::snprintf(later, sizeof later, "%08X", static_cast<unsigned>(kStartSeconds + 100));
    const std::string redated = std::string(later) + nonce.substr(8);

    struct Case {
        int64_t age;
        const char* password;
        std::string nonce;
        const char* agent;
        const char* status;
        bool stale;
    } cases[] = {
        {0, "pw", nonce, kAgent, "200", false},
        {599, "pw", nonce, kAgent, "200", false},
        {600, "pw", nonce, kAgent, "401", true},
        {-1, "pw", nonce, kAgent, "401", true}, // issued in the future
        {0, "pw", nonce, "another-agent/2", "401", true},
        {100, "pw", redated, kAgent, "401", true},   // time changed without the key
        {600, "wrong", nonce, kAgent, "401", false}, // bad credentials come first
    };
    for (const Case& c : cases) {
        g_nowSeconds = kStartSeconds + c.age;
        const auto answer = answerChallenge("ana", c.password, c.nonce, opaque, c.agent);
        EXPECT_EQ(answer.first, c.status) << "age " << c.age << " agent " << c.agent;
        EXPECT_EQ(answer.second.find("stale=true") != std::string::npos, c.stale) << answer.second;
        if (c.stale) {
            // The new challenge carries a nonce of the current time.
            const std::string fresh = challengeParameter(answer.second, "nonce");
            ASSERT_EQ(fresh.size(), 12u) << answer.second;
            EXPECT_EQ(std::stoll(fresh.substr(0, 8), nullptr, 16), g_nowSeconds.load());
        }
    }
}

// Credentials computed for one request target open no other: a captured
// header replayed against another path is refused like no credentials.
TEST_F(DigestAccessTest, CredentialsHoldOnlyForTheirOwnTarget) {
    const std::string challenge = curl(kAccessPath, {});
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(challenge, m, std::regex("nonce=\"([0-9A-F]{12})\", opaque=\"([0-9A-F]{12})\"")))
        << challenge;
    const std::string nonce = m[1];
    const std::string opaque = m[2];
    EXPECT_EQ(answerChallenge("ana", "pw", nonce, opaque, kAgent).first, "200");
    EXPECT_EQ(answerChallenge("ana", "pw", nonce, opaque, kAgent, std::string(kAccessPath) + "?x=1").first,
              "401");
}

// A right the user lacks on one resource is refused 403 to a login only: an
// answer used before, or to a nonce out of date or not issued, gets the stale
// challenge, as for a right the user holds, so that a captured header gets
// nothing a login gets and the client answers the fresh nonce.
TEST_F(DigestAccessTest, AStaleAnswerIsNoLoginForARightTheUserLacks) {
    const std::string challenge = curl(kAccessPath, {});
    const std::string nonce = challengeParameter(challenge, "nonce");
    const std::string opaque = challengeParameter(challenge, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << challenge;
    const auto send = [&](const std::string& answered, const char* cnonce) {
        const ProgramResult r =
            runProgram({"/usr/bin/env", std::string("DIGEST_CNONCE=") + cnonce, "/usr/bin/python3",
                        TELVARO_PEERS_DIR "/digest_request.py", m_base + kOtherDevicePath, "ana", "pw",
                        answered, opaque, kAgent});
        const size_t newline = r.output.find('\n');
        return std::make_pair(r.output.substr(0, newline),
                              newline == std::string::npos ? std::string() : r.output.substr(newline + 1));
    };
    const auto first = send(nonce, "0a0b0c0d0e0f1011");
    EXPECT_EQ(first.first, "403");
    EXPECT_EQ(first.second.find("Digest"), std::string::npos) << "a login refused a right: " << first.second;

    char later[16];
    std::snprintf(later, sizeof later, "%08X", static_cast<unsigned>(kStartSeconds + 100));
    const struct {
        const char* what;
        int64_t age;
        std::string nonce;
        const char* cnonce;
    } cases[] = {
        {"the same answer again", 0, nonce, "0a0b0c0d0e0f1011"},
        {"a nonce out of date", 600, nonce, "1a0b0c0d0e0f1011"},
        {"a nonce the server did not issue", 100, std::string(later) + nonce.substr(8), "2a0b0c0d0e0f1011"},
    };
    for (const auto& c : cases) {
        g_nowSeconds = kStartSeconds + c.age;
        const auto answer = send(c.nonce, c.cnonce);
        EXPECT_EQ(answer.first, "401") << c.what;
        EXPECT_NE(answer.second.find("stale=true"), std::string::npos) << c.what << ": " << answer.second;
    }
    EXPECT_EQ(lastStatus(curl(kOtherDevicePath, {"--digest", "-u", "ana:pw"})), "403")
        << "the stale challenge answered";
}

// Only an answer whose password holds is recorded as used: a wrong password
// sent first with the client nonce and count a real client will use costs
// that client nothing, and the real answer is then accepted once.
TEST_F(DigestAccessTest, OnlyAnswersThatVerifyAreRecorded) {
    const std::string challenge = curl(kAccessPath, {});
    const std::string nonce = challengeParameter(challenge, "nonce");
    const std::string opaque = challengeParameter(challenge, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << challenge;
    const auto send = [&](const char* password) {
        const ProgramResult r = runProgram({"/usr/bin/env", "DIGEST_CNONCE=0123456789abcdef",
                                            "/usr/bin/python3", TELVARO_PEERS_DIR "/digest_request.py",
                                            m_base + kAccessPath, "ana", password, nonce, opaque, kAgent});
        return r.output.substr(0, r.output.find('\n'));
    };
    EXPECT_EQ(send("wrong"), "401");
    EXPECT_EQ(send("pw"), "200");
    EXPECT_EQ(send("pw"), "401") << "the same answer again";
}

// A captured answer (the same nonce, client nonce and count) is refused
// once the clock comes back into its nonce's lifetime after a step that
// let the record of used answers drop it; a nonce handed out before the
// step takes the stale path, and the client that answers the new challenge
// with the same password is let in. Logins go on after every step.
TEST_F(DigestAccessTest, ACapturedAnswerStaysRefusedWhenTheClockComesBack) {
    const struct {
        const char* what;
        int64_t step;
    } cases[] = {
        {"back a day", -86400},
        {"forward past a nonce's lifetime", 700},
        {"back past a nonce's lifetime", -620},
    };
    int64_t base = kStartSeconds;
    for (const auto& c : cases) {
        // Each case starts on a clock of its own, later than every earlier one.
        base += 4 * 86400;
        g_nowSeconds = base;
        const std::string challenge = curl(kAccessPath, {});
        const std::string nonce = challengeParameter(challenge, "nonce");
        const std::string opaque = challengeParameter(challenge, "opaque");
        ASSERT_EQ(nonce.size(), 12u) << challenge;
        const std::string unused = challengeParameter(curl(kAccessPath, {}), "nonce");
        ASSERT_EQ(unused.size(), 12u);
        const auto send = [&](const std::string& answered) {
            const ProgramResult r = runProgram({"/usr/bin/env", "DIGEST_CNONCE=00112233445566ff",
                                                "/usr/bin/python3", TELVARO_PEERS_DIR "/digest_request.py",
                                                m_base + kAccessPath, "ana", "pw", answered, opaque, kAgent});
            const size_t newline = r.output.find('\n');
            return std::make_pair(r.output.substr(0, newline), newline == std::string::npos
                                                                   ? std::string()
                                                                   : r.output.substr(newline + 1));
        };
        ASSERT_EQ(send(nonce).first, "200") << c.what;

        g_nowSeconds = base + c.step;
        EXPECT_EQ(lastStatus(curl(kAccessPath, {"--digest", "-u", "ana:pw"})), "200") << c.what;

        g_nowSeconds = base + 100;
        const auto replayed = send(nonce);
        EXPECT_EQ(replayed.first, "401") << c.what;
        EXPECT_NE(replayed.second.find("stale=true"), std::string::npos) << c.what << ": " << replayed.second;
        const auto old = send(unused);
        EXPECT_EQ(old.first, "401") << c.what;
        EXPECT_NE(old.second.find("stale=true"), std::string::npos) << c.what << ": " << old.second;
        const std::string fresh = challengeParameter(old.second, "nonce");
        ASSERT_EQ(fresh.size(), 12u) << old.second;
        EXPECT_EQ(send(fresh).first, "200") << c.what << ": the stale challenge answered";
        EXPECT_EQ(lastStatus(curl(kAccessPath, {"--digest", "-u", "ana:pw"})), "200") << c.what;
    }
}

// With the record of used answers full, the clock set back by less than a
// nonce lives: fresh logins are taken at once (the bound of the answers the
// record forgot lies ahead of the new time), and an answer captured before
// the step stays refused, then and when the clock is back at its time.
TEST_F(DigestAccessTest, FreshLoginsAreTakenAfterAShortStepBackWithTheRecordFull) {
    // Room for the ten logins after the step, fewer than the logins before.
    XCSecurityManager::getInstance().limitReplayRecord(16);
    struct Restore {
        ~Restore() { XCSecurityManager::getInstance().limitReplayRecord(XCDigestReplayRecord::kCapacity); }
    } restore;
    int64_t base = kStartSeconds + 40 * 86400;
    for (const int64_t back : {300, 599, 2}) {
        base += 4 * 86400;
        g_nowSeconds = base;
        const std::string challenge = curl(kAccessPath, {});
        const std::string nonce = challengeParameter(challenge, "nonce");
        const std::string opaque = challengeParameter(challenge, "opaque");
        ASSERT_EQ(nonce.size(), 12u) << challenge;
        const auto send = [&] {
            const ProgramResult r = runProgram({"/usr/bin/env", "DIGEST_CNONCE=0f1e2d3c4b5a6978",
                                                "/usr/bin/python3", TELVARO_PEERS_DIR "/digest_request.py",
                                                m_base + kAccessPath, "ana", "pw", nonce, opaque, kAgent});
            return r.output.substr(0, r.output.find('\n'));
        };
        ASSERT_EQ(send(), "200") << back;
        // More logins than the record holds, all of this second: it is full
        // and has forgotten answers of this second.
        for (int i = 0; i < 20; ++i)
            curl(kAccessPath, {"--digest", "-u", "ana:pw"});

        g_nowSeconds = base - back;
        int taken = 0;
        std::string statuses;
        for (int i = 0; i < 10; ++i) {
            const std::string status = lastStatus(curl(kAccessPath, {"--digest", "-u", "ana:pw"}));
            statuses += status + " ";
            taken += status == "200" ? 1 : 0;
        }
        EXPECT_EQ(taken, 10) << "back " << back << " s: " << statuses;
        EXPECT_EQ(send(), "401") << "the captured answer after the step back " << back;
        g_nowSeconds = base + 5;
        EXPECT_EQ(send(), "401") << "the captured answer back at its time, " << back;
        EXPECT_EQ(lastStatus(curl(kAccessPath, {"--digest", "-u", "ana:pw"})), "200") << back;
    }
}

// A body refused from its head, unread (past the 16 MiB here; without a
// login elsewhere), held nothing: its request gives no heap memory back
// (each give-back walks the heap, and a flood of such heads made every
// worker do it in turn while other clients waited), where a large body that
// came does.
TEST_F(DigestAccessTest, OnlyALargeBodyThatCameGivesTheHeapBack) {
    const std::string port = std::to_string(m_engine->getHttpServer().getPort());
    const unsigned long long before = giveBackFreeMemoryCount();
    const ProgramResult refused =
        runProgram({"/usr/bin/python3", "-c",
                    "import socket,sys\n"
                    "s=socket.create_connection(('127.0.0.1'," +
                        port +
                        "))\n"
                        "s.sendall(b'PUT /services/events/producer.xml HTTP/1.1\\r\\nHost: x\\r\\n"
                        "Content-Type: text/xml\\r\\nContent-Length: 16777217\\r\\n\\r\\n')\n"
                        "d=b''\n"
                        "while True:\n"
                        "    c=s.recv(4096)\n"
                        "    if not c: break\n"
                        "    d+=c\n"
                        "sys.stdout.write(d.split(b' ')[1].decode())\n"});
    EXPECT_EQ(refused.output, "413");
    EXPECT_EQ(giveBackFreeMemoryCount(), before) << "a refused head gave the heap back";

    const std::string body = "<a>" + std::string(300 * 1024, 'x') + "</a>";
    const ProgramResult sent =
        runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "60",
                    "--digest", "-u", "ana:pw", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary",
                    "@-", m_base + "/services/events/producer.xml"},
                   body);
    EXPECT_NE(sent.output, "401") << "the login holds and the body is read";
    // The request gives the heap back as it ends, which may be after its
    // client has read the answer: the refused head's connection, closed
    // by the server, ended before its client saw the end.
    EXPECT_TRUE(waitUntil([&] { return giveBackFreeMemoryCount() > before; }, 30000)) << sent.output;
}
