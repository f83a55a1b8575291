// The attacks an outsider on the plant network tries against the logins of
// the running daemon, with curl and raw sockets: a captured Digest header
// sent again (alone and with another body), a large body without a login,
// many clients guessing passwords beside a user at work, a view-only user
// asking the requests that act for everyone, and bodies that are no UTF-8.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// The resident size of a process in KiB (VmRSS of /proc/<pid>/status); -1
// when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Reads one answer (head and the body its Content-Length gives) from a raw
// connection; empty when the connection ends first or nothing comes within
// the ceiling.
std::string readAnswer(int fd) {
    std::string in;
    size_t need = std::string::npos;
    char buffer[4096];
    for (;;) {
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos && need == std::string::npos) {
            std::smatch m;
            const std::string head = in.substr(0, end);
            need = end + 4 +
                   (std::regex_search(head, m, std::regex("Content-Length: *([0-9]+)", std::regex::icase))
                        ? std::stoul(m[1])
                        : 0);
        }
        if (need != std::string::npos && in.size() >= need)
            return in.substr(0, need);
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, ceilingMs(30000)) <= 0)
            return std::string();
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::string();
        in.append(buffer, static_cast<size_t>(n));
    }
}

std::string statusOf(const std::string& answer) {
    return answer.size() >= 12 ? answer.substr(9, 3) : std::string();
}

// One request on a connection of its own: the whole answer.
std::string rawExchange(int port, const std::string& request) {
    const int fd = daemonConnect(port);
    if (fd < 0)
        return std::string();
    std::string answer;
    if (daemonSendAll(fd, request))
        answer = readAnswer(fd);
    ::close(fd);
    return answer;
}

// Clients guessing the password of a user, each on a connection of its own
// from the address given, one wrong Digest answer after another (answering
// the nonce and opaque value of a challenge taken first); a client whose
// connection is dropped opens another. Counts the refusals (401), the other
// answers and the connections dropped unanswered.
class Guessers {
public:
    Guessers(int port, int count, const std::function<std::string(int)>& addressOf, const std::string& user)
        : m_sockets(static_cast<size_t>(count)) {
        const std::string challenge =
            rawExchange(port, "GET /services/system/setup.json HTTP/1.1\r\nHost: x\r\n\r\n");
        m_nonce = challengeParameter(challenge, "nonce");
        const std::string nonce = m_nonce;
        const std::string opaque = challengeParameter(challenge, "opaque");
        for (std::atomic<int>& fd : m_sockets)
            fd.store(-1);
        for (int g = 0; g < count; ++g) {
            m_threads.emplace_back([this, port, g, address = addressOf(g), user, nonce, opaque] {
                for (int guess = 0; !m_stop.load();) {
                    const int fd = daemonConnect(port, address.empty() ? nullptr : address.c_str());
                    if (fd < 0)
                        return;
                    m_sockets[static_cast<size_t>(g)].store(fd);
                    for (; !m_stop.load(); ++guess) {
                        char response[40];
                        std::snprintf(response, sizeof response, "%08x%024d", g, guess);
                        const std::string request =
                            "GET /services/system/setup.json HTTP/1.1\r\nHost: x\r\nUser-Agent: guesser\r\n"
                            "Authorization: Digest username=\"" +
                            user + "\", realm=\"Telvaro\", nonce=\"" + nonce +
                            "\", uri=\"/services/system/setup.json\", response=\"" + response +
                            "\", opaque=\"" + opaque + "\", qop=auth, nc=00000001, cnonce=\"" +
                            std::to_string(guess) + "\"\r\n\r\n";
                        if (!daemonSendAll(fd, request))
                            break;
                        const std::string answer = readAnswer(fd);
                        if (answer.empty()) {
                            m_dropped.fetch_add(1);
                            break;
                        }
                        (statusOf(answer) == "401" ? m_refusals : m_others).fetch_add(1);
                    }
                    m_sockets[static_cast<size_t>(g)].store(-1);
                    ::close(fd);
                }
            });
        }
    }
    ~Guessers() { stop(); }
    // The guessers still waiting for their refusal give up.
    void stop() {
        m_stop.store(true);
        for (std::atomic<int>& fd : m_sockets) {
            const int open = fd.load();
            if (open >= 0)
                ::shutdown(open, SHUT_RDWR);
        }
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }
    // The nonce of the challenge answered.
    const std::string& nonce() const { return m_nonce; }
    int refusals() const { return m_refusals.load(); }
    int others() const { return m_others.load(); }
    int dropped() const { return m_dropped.load(); }

private:
    std::string m_nonce;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_refusals{0};
    std::atomic<int> m_others{0};
    std::atomic<int> m_dropped{0};
    std::vector<std::atomic<int>> m_sockets;
    std::vector<std::thread> m_threads;
};

class DaemonLoginAttacks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_daemon = new DaemonFixture();
        daemonWriteEngineWithUser(*s_daemon);
        // "dan" and "joe" are operators as "ana" is, each guessed by one
        // test alone: the refusals of a user are paced wherever they come
        // from, across the tests of this daemon too.
        writeSecurityFiles(s_daemon->root(), "T", {{"dan", "pw4"}, {"joe", "pw5"}});
        // Without a quarantine the sanitizer gives freed blocks back as the
        // daemon's own allocator does.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "");
        options += (asan != nullptr && *asan != '\0' ? ":" : "");
        options += "quarantine_size_mb=0";
        // The shares these tests fill are a quarter of an open limit of 512.
        s_daemon->limitOpenConnections(512);
        s_pid = s_daemon->startServing({options});
        s_started = s_daemon->waitForHttp(DaemonFixture::kStartMs);
    }
    static void TearDownTestSuite() {
        if (s_pid > 0)
            s_daemon->stop(s_pid);
        delete s_daemon;
        s_daemon = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_daemon->stderrText(); }

    static std::string url(const std::string& request) {
        return "http://127.0.0.1:" + std::to_string(s_daemon->port()) + "/services/" + request;
    }
    // curl's request with Digest credentials, verbose: the Authorization it
    // sent last and the final status.
    static std::pair<std::string, std::string> curlCaptured(const std::string& user,
                                                            const std::string& method,
                                                            const std::string& request,
                                                            const std::string& body) {
        const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "-v", "--stderr", "-", "--max-time", "60",
                                            "--digest", "-u", user, "-X", method, "--data-binary", "@-", "-o",
                                            "/dev/null", "-w", "\nSTATUS %{http_code}\n", url(request)},
                                           body, 90000);
        std::string authorization;
        std::smatch m;
        std::string rest = r.output;
        while (std::regex_search(rest, m, std::regex("> (Authorization: Digest [^\r\n]*)")))
            authorization = m[1], rest = m.suffix();
        std::regex_search(r.output, m, std::regex("STATUS ([0-9]{3})"));
        return {authorization, m.size() > 1 ? std::string(m[1]) : std::string()};
    }
    static std::string curlStatus(const std::vector<std::string>& extra, const std::string& request) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time",  "60", "-o",
                                         "/dev/null",     "-w", "%{http_code}"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(url(request));
        return runProgram(argv, std::string(), 90000).output;
    }

    static DaemonFixture* s_daemon;
    static pid_t s_pid;
    static bool s_started;
};

DaemonFixture* DaemonLoginAttacks::s_daemon = nullptr;
pid_t DaemonLoginAttacks::s_pid = 0;
bool DaemonLoginAttacks::s_started = false;

// A header curl sent is refused when it comes again, from another
// connection, with its own body or another one: stale, so a real client
// takes the fresh nonce. The editing password stays what it was.
TEST_F(DaemonLoginAttacks, ACapturedDigestHeaderIsRefusedWhenSentAgain) {
    const int port = s_daemon->port();
    const std::string request = "system/setDateTime.xml?dateTime=01032024120000";
    const auto clock = curlCaptured("admin:secret", "PUT", request, "");
    ASSERT_EQ(clock.second, "204");
    ASSERT_FALSE(clock.first.empty());
    // The header as curl sent it, with curl's own User-Agent, so that only
    // its use decides.
    const ProgramResult version = runProgram({"/usr/bin/curl", "--version"});
    const std::string agent = "curl/" + version.output.substr(5, version.output.find(' ', 5) - 5);

    const std::string harmless = "setup={\"locale\":{\"currency\":\"EUR\"}}";
    const auto setup = curlCaptured("admin:secret", "PUT", "system/setup.json", harmless);
    ASSERT_EQ(setup.second, "200");
    const std::string attack = "setup={\"security\":{\"user\":\"admin\",\"passwd\":\"owned\"}}";
    struct Case {
        const char* what;
        std::string target;
        std::string authorization;
        std::string body;
    } cases[] = {
        {"clock request again", request, clock.first, ""},
        {"set-up again, same body", "system/setup.json", setup.first, harmless},
        {"set-up again, the attacker's body", "system/setup.json", setup.first, attack},
    };
    for (const Case& c : cases) {
        const std::string answer = rawExchange(
            port, "PUT /services/" + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.authorization +
                      "\r\nUser-Agent: " + agent + "\r\nContent-Length: " + std::to_string(c.body.size()) +
                      "\r\n\r\n" + c.body);
        EXPECT_EQ(statusOf(answer), "401") << c.what << "\n" << answer;
        EXPECT_NE(answer.find("stale=true"), std::string::npos) << c.what << "\n" << answer;
    }
    // The password is the one it was: the engine file keeps it, and a new
    // login with it holds.
    EXPECT_NE(s_daemon->root().read("mnt/f1/engine.xml").find("<password>c2VjcmV0</password>"),
              std::string::npos)
        << s_daemon->root().read("mnt/f1/engine.xml");
    EXPECT_EQ(curlStatus({"--digest", "-u", "admin:owned", "-X", "PUT"},
                         "system/setDateTime.xml?dateTime=01032024120000"),
              "401");
    EXPECT_EQ(curlCaptured("admin:secret", "PUT", request, "").second, "204");
}

// A body of 16 MiB of tiny elements without a login, to a path no service
// takes (a service's route refuses it from its head, unread): read and
// dropped, and the daemon's resident memory comes back to within a few MiB
// of where it was.
TEST_F(DaemonLoginAttacks, ALargeBodyWithoutLoginLeavesNoMemoryBehind) {
    const int port = s_daemon->port();
    const std::string element = "<id>x</id>";
    std::string body = "<resetValues>";
    while (body.size() + element.size() + 14 <= 16u * 1024u * 1024u)
        body += element;
    body += "</resetValues>";
    const long before = residentKiB(s_pid);
    ASSERT_GT(before, 0);
    long afterFirst = 0;
    for (int round = 0; round < 3; ++round) {
        // A second request on the same connection is served once the first
        // has ended on its worker (its memory given back): the size read
        // after its answer is the size the first request left.
        const int fd = daemonConnect(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(daemonSendAll(fd, "PUT /services/no-such-service/values.xml HTTP/1.1\r\nHost: x\r\n"
                                      "Content-Length: " +
                                          std::to_string(body.size()) + "\r\n\r\n" + body));
        const std::string answer = readAnswer(fd);
        EXPECT_EQ(statusOf(answer), "404") << answer.substr(0, 400);
        ASSERT_TRUE(daemonSendAll(fd, "GET /services/no-such-service HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(statusOf(readAnswer(fd)), "404");
        ::close(fd);
        if (round == 0)
            afterFirst = residentKiB(s_pid);
    }
    const long after = residentKiB(s_pid);
    std::cout << "resident before " << before << " KiB, after one 16 MiB body " << afterFirst
              << " KiB, after three " << after << " KiB\n";
    EXPECT_LT(afterFirst, before + 6 * 1024);
    EXPECT_LT(after, before + 6 * 1024);

    // A user who may reset values sends the same body: it is refused, as
    // more than the server reads for its size, and leaves nothing behind
    // either (curl's second request goes on the same connection once the
    // first has ended).
    const ProgramResult r = runProgram({"/usr/bin/curl",
                                        "-s",
                                        "--max-time",
                                        "60",
                                        "--digest",
                                        "-u",
                                        "ana:pw",
                                        "-X",
                                        "PUT",
                                        "--data-binary",
                                        "@-",
                                        "-o",
                                        "/dev/null",
                                        "-w",
                                        "%{http_code} ",
                                        url("values/resetValues.xml"),
                                        "--next",
                                        "-s",
                                        "--digest",
                                        "-u",
                                        "ana:pw",
                                        "-o",
                                        "/dev/null",
                                        "-w",
                                        "%{http_code}",
                                        url("no-such-service")},
                                       body, 90000);
    EXPECT_EQ(r.output, "413 404");
    const long loggedIn = residentKiB(s_pid);
    std::cout << "resident after the same body from a logged-in user " << loggedIn << " KiB\n";
    EXPECT_LT(loggedIn, before + 6 * 1024);
}

// A body of short attributes near a megabyte, from a user who may send it:
// refused as more than the server reads for its size, with the text that
// says so.
TEST_F(DaemonLoginAttacks, ABodyOfShortAttributesIsRefusedUnread) {
    std::string body = "<resetValues";
    for (int i = 0; body.size() < 980000; ++i)
        body += " a" + std::to_string(i) + "=\"\"";
    body += "/>";
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", "PUT",
                    "--data-binary", "@-", "-w", "\n%{http_code}", url("values/resetValues.xml")},
                   body, 90000);
    EXPECT_NE(r.output.find("more elements than the server reads for a body of its size"), std::string::npos)
        << r.output.substr(0, 400);
    EXPECT_EQ(r.output.substr(r.output.size() - 3), "413");
}

// A body that declares a document type is refused in words, whatever
// service it is sent to and whatever stands before it (its entity would
// multiply it: 66 KB made 7.9 MB once read); a body that only names one in
// a text goes to its service as any other.
TEST_F(DaemonLoginAttacks, ABodyThatDeclaresADocumentTypeIsRefusedInWords) {
    std::string references;
    for (int i = 0; i < 120; ++i)
        references += "&a;";
    const std::string entity = "<!DOCTYPE producer [<!ENTITY a \"" + std::string(64 * 1024, 'A') + "\">]>";
    const struct {
        const char* what;
        const char* request;
        std::string body;
        bool refused;
    } cases[] = {
        {"an entity of 64 KiB referenced 120 times", "events/producer.xml",
         entity + "<producer><x>" + references + "</x></producer>", true},
        {"after a declaration and a comment", "values/resetValues.xml",
         "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE "
         "resetValues><resetValues><id>DEV-1</id></resetValues>",
         true},
        {"after a byte-order mark", "values/resetValues.xml",
         "\xEF\xBB\xBF<!DOCTYPE resetValues [<!ENTITY d \"DEV-1\">]><resetValues><id>&d;</id></resetValues>",
         true},
        {"named in a text", "values/resetValues.xml",
         "<resetValues><id><![CDATA[<!DOCTYPE x>]]></id></resetValues>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", "PUT",
                        "--data-binary", "@-", "-w", "\n%{http_code}", url(c.request)},
                       c.body, 90000);
        const bool words =
            r.output.find("The request body declares a document type, which no request of this "
                          "server takes") != std::string::npos;
        EXPECT_EQ(words, c.refused) << r.output.substr(0, 400);
        if (c.refused) {
            EXPECT_EQ(r.output.substr(r.output.size() - 3), "400") << r.output.substr(0, 400);
        }
    }
}

// Every body a service refuses is refused in words that say why: how it
// did not read (as XML, as JSON), that there is none, or that what it
// holds is not the document the request takes; never the bare reason
// phrase, whatever the service and the form of the body.
TEST_F(DaemonLoginAttacks, EveryRefusedBodySaysWhy) {
    const struct {
        const char* what;
        const char* method;
        const char* request;
        std::string body;
        const char* words;
    } cases[] = {
        {"XML that does not close", "PUT", "values/resetValues.xml", "<resetValues><id>DEV-1</id>",
         "The request body does not read as an XML document of this request: line "},
        {"XML of another document", "PUT", "values/resetValues.xml", "<other/>",
         "The request body is not the document this request takes"},
        {"no body", "PUT", "values/resetValues.xml", "", "The request has no body: it takes a document"},
        {"a form where JSON is read", "PUT", "html5Api/forceVariables.json", "type=DEVICE&id=DEV-1",
         "The request body does not read as JSON: "},
        {"XML where JSON is read", "PUT", "html5Api/eventsAcknowledge.json", "<eventsAck/>",
         "The request body does not read as JSON: "},
        {"JSON that does not close", "PUT", "html5Api/forceVariables.json", "{\"forceVariables\": [",
         "The request body does not read as JSON: "},
        {"JSON without the member read", "POST", "html5Api/strings.json", "{\"ids\": [1]}",
         "The request body is not the document this request takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", c.method,
                        "--data-binary", "@-", "-w", "\n%{http_code}", url(c.request)},
                       c.body, 90000);
        ASSERT_GE(r.output.size(), 3u) << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - 3), "400") << r.output.substr(0, 400);
        EXPECT_EQ(r.output.rfind(c.words, 0), 0u) << r.output.substr(0, 400);
    }
}

// 96 clients guess the editing password over connections of their own
// while a user works: the user is answered as fast as without them, the
// guesses get a few answers a second, and no worker waits in a pause.
TEST_F(DaemonLoginAttacks, GuessingClientsHoldNoOneElseUp) {
    Guessers guessers(
        s_daemon->port(), 96, [](int) { return std::string(); }, "admin");
    ASSERT_EQ(guessers.nonce().size(), 12u);
    // The guessers are all at it once each has been refused.
    ASSERT_TRUE(waitUntil([&] { return guessers.refusals() >= 8; }, 30000));
    const auto start = std::chrono::steady_clock::now();
    const int refusalsBefore = guessers.refusals();
    std::vector<double> times;
    // At least 40 requests, over three seconds at least, so that the
    // guessers' pace shows over a few of its steps.
    for (int i = 0; i < 40 || std::chrono::steady_clock::now() - start < std::chrono::seconds(3); ++i) {
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-o",
                        "/dev/null", "-w", "%{http_code} %{time_total}", url("user/values.xml?id=DEV-1")},
                       std::string(), 90000);
        const size_t space = r.output.find(' ');
        ASSERT_NE(space, std::string::npos) << r.output;
        EXPECT_NE(r.output.substr(0, space), "401") << r.output;
        times.push_back(std::atof(r.output.c_str() + space + 1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int answered = guessers.refusals() - refusalsBefore;
    guessers.stop();
    double worst = 0;
    for (double t : times)
        worst = t > worst ? t : worst;
    std::cout << "user's requests beside 96 guessers: worst " << worst * 1000
              << " ms (each a challenge and an "
              << "answer); guesses refused " << answered << " in " << seconds << " s; connections dropped "
              << guessers.dropped() << "\n";
    // Generous: the user is never held behind a guesser's pause.
    EXPECT_LT(worst, 2.0);
    // A few refusals a second for the one client (address and user name)
    // all the guessers are, whatever number of connections it opens.
    EXPECT_LE(answered, static_cast<int>(seconds * 5) + 12);
    EXPECT_EQ(guessers.others(), 0);
    // Once the guessing stops, the client's own login holds again within
    // the queue's bound.
    EXPECT_TRUE(waitUntil(
        [&] {
            return curlStatus({"--digest", "-u", "admin:secret", "-X", "PUT"},
                              "system/setDateTime.xml?dateTime=01032024120000") == "204";
        },
        60000));
}

namespace {

// The connection ends (the peer closed it) within the ceiling; what came
// meanwhile goes to rest.
bool endsWithin(int fd, int ceiling, std::string* rest = nullptr) {
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, ceilingMs(ceiling)) <= 0)
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        if (rest != nullptr)
            rest->append(buffer, static_cast<size_t>(n));
    }
}

// curl's status and total time (in seconds) of a request with the login,
// from the loop-back address given.
std::pair<std::string, double> timedRequest(const std::string& login, const std::string& url,
                                            const std::string& method, const std::string& body,
                                            const char* from = "127.0.0.1") {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--max-time", "20", "--interface", from,
                                        "--digest", "-u", login, "-X", method, "--data-binary", "@-", "-o",
                                        "/dev/null", "-w", "%{http_code} %{time_total}", url},
                                       body, 90000);
    const size_t space = r.output.find(' ');
    if (space == std::string::npos)
        return {r.output, 1e9};
    return {r.output.substr(0, space), std::atof(r.output.c_str() + space + 1)};
}

} // namespace

// A head without a login that could hold, on any route that takes a body,
// is answered 401 from its head, before a byte of its body is sent, and its
// connection ends. Two heads announcing 16 MiB held without a login (on a
// path no service takes, whose body is read and dropped) keep no signed-in
// user's write waiting: it is answered within a second.
TEST_F(DaemonLoginAttacks, BodiesWithoutALoginAreRefusedFromTheHeadAndHoldUpNoSignedInWrite) {
    const int port = s_daemon->port();
    const struct {
        const char* method;
        const char* target;
    } routes[] = {
        {"PUT", "html5Api/eventsAcknowledge.json"},
        {"PUT", "values/resetValues.xml"},
        {"POST", "html5Api/strings.json"},
        {"PUT", "events/producer.xml"},
        // The control: an upload, whose own refusal asks the editing login.
        {"PUT", "system/firmware.upgrade"},
    };
    for (const auto& route : routes) {
        for (const char* authorization :
             {"", "Authorization: Digest username=\"ana\", realm=\"Telvaro\", nonce=\"000000000000\", "
                  "uri=\"/x\", response=\"00000000000000000000000000000000\", qop=auth, nc=00000001, "
                  "cnonce=\"1\"\r\n"}) {
            SCOPED_TRACE(std::string(route.target) + (*authorization != 0 ? " with a failing login" : ""));
            const int fd = daemonConnect(port);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(daemonSendAll(fd, std::string(route.method) + " /services/" + route.target +
                                              " HTTP/1.1\r\nHost: x\r\n" + authorization +
                                              "Expect: 100-continue\r\nContent-Length: 16777216\r\n\r\n"));
            // No byte of the body was sent: only a refusal from the head answers.
            const std::string answer = readAnswer(fd);
            EXPECT_EQ(statusOf(answer), "401") << answer;
            EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
            EXPECT_NE(answer.find("WWW-Authenticate:Digest"), std::string::npos) << answer;
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
            EXPECT_TRUE(endsWithin(fd, 30000));
            ::close(fd);
        }
    }

    std::vector<int> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(daemonConnect(port));
        ASSERT_GE(held.back(), 0);
        ASSERT_TRUE(daemonSendAll(held.back(), "PUT /services/nothing/here.xml HTTP/1.1\r\nHost: x\r\n"
                                               "Content-Length: 16777216\r\n\r\n" +
                                                   std::string(100, 'x')));
    }
    const auto write = timedRequest("ana:pw", url("html5Api/eventsAcknowledge.json"), "PUT",
                                    "{\"eventsAck\":{\"ids\":[\"DEV-1.X\"]}}");
    std::cout << "signed-in PUT beside two held 16 MiB heads: " << write.first << " in " << write.second
              << " s\n";
    EXPECT_NE(write.first, "401");
    EXPECT_NE(write.first, "000");
    EXPECT_LT(write.second, 1.0);
    // The held heads are still open: they were not cut to make room.
    for (int fd : held) {
        pollfd ready{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 0), 0);
        ::close(fd);
    }
}

// Wrong answers for one user (one no other test guesses) sent from a
// hundred addresses (one connection each, 127.0.1.1 to 127.0.1.100) are
// judged no faster than those of one address: a few a second, the rest
// dropped unanswered. The user's right login, from one of those addresses
// and from another, is answered at once meanwhile.
TEST_F(DaemonLoginAttacks, WrongAnswersForOneUserFromManyAddressesArePacedAsFromOne) {
    Guessers guessers(
        s_daemon->port(), 100, [](int g) { return "127.0.1." + std::to_string(g + 1); }, "dan");
    ASSERT_EQ(guessers.nonce().size(), 12u);
    // The guessers are all at it once a few have been refused.
    ASSERT_TRUE(waitUntil([&] { return guessers.refusals() >= 8; }, 30000));
    const auto start = std::chrono::steady_clock::now();
    const int refusalsBefore = guessers.refusals();
    double worst = 0;
    for (int i = 0; i < 6 || std::chrono::steady_clock::now() - start < std::chrono::seconds(3); ++i) {
        const auto login = timedRequest("dan:pw4", url("user/devices.xml"), "GET", "",
                                        i % 2 == 0 ? "127.0.1.7" : "127.0.0.1");
        EXPECT_EQ(login.first, "200");
        worst = std::max(worst, login.second);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int answered = guessers.refusals() - refusalsBefore;
    guessers.stop();
    std::cout << "wrong answers for one user from 100 addresses: refused " << answered << " in " << seconds
              << " s, connections dropped " << guessers.dropped() << "; the user's right login: worst "
              << worst << " s\n";
    EXPECT_LT(worst, 2.0);
    // One address's pace: a few refusals a second.
    EXPECT_LE(answered, static_cast<int>(seconds * 5) + 12);
    EXPECT_EQ(guessers.others(), 0);
}

namespace {

// The status of the first answer that comes on any of the connections, each
// of which is answered or closed unanswered; empty when all are closed
// unanswered (or nothing comes within the ceiling).
std::string firstAnswerStatus(const std::vector<int>& fds) {
    std::vector<pollfd> waiting;
    for (int fd : fds)
        waiting.push_back(pollfd{fd, POLLIN, 0});
    while (!waiting.empty()) {
        if (::poll(waiting.data(), waiting.size(), ceilingMs(30000)) <= 0)
            return std::string();
        for (size_t i = 0; i < waiting.size();) {
            if (waiting[i].revents == 0) {
                ++i;
                continue;
            }
            const std::string answer = readAnswer(waiting[i].fd);
            if (!answer.empty())
                return statusOf(answer);
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return std::string();
}

} // namespace

// 40 wrong Digest answers for a user (one no other test guesses) from one
// address (one no other test uses), so that its pacing starts here, and
// more of them while the user logs in from that address: the right answer
// is let through at once (200 within a second), the wrong ones are still
// refused or dropped. The 40 are judged in no set order: those judged once
// the queue is far ahead are dropped unanswered, whichever connection they
// came on.
TEST_F(DaemonLoginAttacks, ARightLoginIsLetThroughWhileWrongAnswersComeFromItsAddress) {
    const int port = s_daemon->port();
    const char* const kFrom = "127.0.0.9";
    const std::string challenge =
        rawExchange(port, "GET /services/system/setup.json HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string nonce = challengeParameter(challenge, "nonce");
    const std::string opaque = challengeParameter(challenge, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << challenge;
    const auto wrong = [&](int guess) {
        char response[40];
        std::snprintf(response, sizeof response, "%032d", guess);
        return "GET /services/system/setup.json HTTP/1.1\r\nHost: x\r\nUser-Agent: guesser\r\n"
               "Authorization: Digest username=\"joe\", realm=\"Telvaro\", nonce=\"" +
               nonce + "\", uri=\"/services/system/setup.json\", response=\"" + response + "\", opaque=\"" +
               opaque + "\", qop=auth, nc=00000001, cnonce=\"" + std::to_string(guess) + "\"\r\n\r\n";
    };
    std::vector<int> first;
    for (int guess = 0; guess < 40; ++guess) {
        first.push_back(daemonConnect(port, kFrom));
        ASSERT_GE(first.back(), 0);
        ASSERT_TRUE(daemonSendAll(first.back(), wrong(guess)));
    }
    // The first refusal has come: the pacing has begun.
    EXPECT_EQ(firstAnswerStatus(first), "401");
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::atomic<int> letIn{0};
    std::atomic<int> guessing{-1};
    std::thread guesser([&] {
        for (int guess = 1000; !stop.load(); ++guess) {
            const int fd = daemonConnect(port, kFrom);
            if (fd < 0)
                return;
            guessing.store(fd);
            if (daemonSendAll(fd, wrong(guess))) {
                // Refused, or (its queue far ahead) dropped unanswered.
                const std::string status = statusOf(readAnswer(fd));
                if (status == "401")
                    refused.fetch_add(1);
                else if (!status.empty())
                    letIn.fetch_add(1);
            }
            guessing.store(-1);
            ::close(fd);
        }
    });
    const auto login = timedRequest("joe:pw5", url("user/devices.xml"), "GET", "", kFrom);
    std::cout << "right login beside wrong answers from its address: " << login.first << " in "
              << login.second << " s; wrong answers refused meanwhile " << refused.load() << "\n";
    EXPECT_EQ(login.first, "200");
    EXPECT_LT(login.second, 1.0);
    stop.store(true);
    const int open = guessing.load();
    if (open >= 0)
        ::shutdown(open, SHUT_RDWR);
    guesser.join();
    EXPECT_EQ(letIn.load(), 0);
    for (int fd : first)
        ::close(fd);
}

namespace {

// The connections the daemon has not closed: one it closed reads as the
// end of the stream (or an error) at once.
int attackStillOpen(const std::vector<int>& fds) {
    int open = 0;
    for (int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        if (::poll(&p, 1, 0) == 0 || ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            ++open;
    }
    return open;
}

} // namespace

// Kept connections on which a login held are out of their address's share
// of the connections without one (a quarter of the 512): a full share of
// them, and then more connections without a login from the same address,
// which are held to exactly their share while every signed-in connection
// stays open.
TEST_F(DaemonLoginAttacks, SignedInConnectionsAreOutOfTheShareOfTheirAddress) {
    const int port = s_daemon->port();
    const int kShare = 512 / 4;
    const std::string target = "/services/system/setup.json";
    const std::string challenge = rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string nonce = challengeParameter(challenge, "nonce");
    const std::string opaque = challengeParameter(challenge, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << challenge;
    std::vector<int> signedIn;
    for (int i = 1; i <= kShare; ++i) {
        signedIn.push_back(daemonConnect(port, "127.0.0.7"));
        ASSERT_GE(signedIn.back(), 0);
        ASSERT_TRUE(daemonSendAll(
            signedIn.back(), "GET " + target + " HTTP/1.1\r\nHost: x\r\n" +
                                 digestAuthorization("admin", "secret", target, nonce, opaque, i) + "\r\n"));
        const std::string answer = readAnswer(signedIn.back());
        ASSERT_EQ(statusOf(answer), "200") << i << "\n" << answer.substr(0, 400);
    }
    std::vector<int> others;
    for (int i = 0; i < kShare + 2; ++i) {
        others.push_back(daemonConnect(port, "127.0.0.7"));
        ASSERT_GE(others.back(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return attackStillOpen(others) <= kShare; }, 30000))
        << attackStillOpen(others);
    // A request on the last one is answered: the loop has taken every one
    // of them in by then.
    ASSERT_TRUE(daemonSendAll(others.back(), "GET /html5/index.html HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(readAnswer(others.back())), "200");
    EXPECT_LE(attackStillOpen(others), kShare);
    EXPECT_EQ(attackStillOpen(signedIn), kShare);
    for (int fd : signedIn)
        ::close(fd);
    for (int fd : others)
        ::close(fd);
}

// Bodies as the protocol gives them: a chunked body is refused 411 from
// its head (never run without it), a head that asks for 100-continue gets
// it once its login holds, and a folded header line is refused 400, what
// follows it never read as a request of its own.
TEST_F(DaemonLoginAttacks, ChunkedContinuedAndFoldedHeads) {
    const int port = s_daemon->port();
    // curl sends the body in chunks: refused, whatever the login.
    const ProgramResult chunked =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", "PUT", "-H",
                    "Transfer-Encoding: chunked", "--data-binary", "@-", "-o", "/dev/null", "-w",
                    "%{http_code}", url("values/resetValues.xml")},
                   "<resetValues><id>DEV-1</id></resetValues>", 90000);
    EXPECT_EQ(chunked.output, "411");
    for (const char* method : {"GET", "PUT", "POST"}) {
        SCOPED_TRACE(method);
        const int fd = daemonConnect(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(daemonSendAll(fd, std::string(method) +
                                          " /services/html5Api/strings.json HTTP/1.1\r\nHost: x\r\n"
                                          "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                          "GET /html5/index.html HTTP/1.1\r\n\r\n"));
        std::string rest;
        EXPECT_TRUE(endsWithin(fd, 30000, &rest));
        EXPECT_EQ(rest.rfind("HTTP/1.1 411 ", 0), 0u) << rest;
        EXPECT_EQ(rest.find("HTTP/1.1", 1), std::string::npos) << rest;
        ::close(fd);
    }

    // curl waits for the 100 before it sends the body, and is answered.
    const ProgramResult continued = runProgram({"/usr/bin/curl",
                                                "-s",
                                                "-v",
                                                "--stderr",
                                                "-",
                                                "--max-time",
                                                "60",
                                                "--expect100-timeout",
                                                "30",
                                                "--digest",
                                                "-u",
                                                "ana:pw",
                                                "-X",
                                                "PUT",
                                                "-H",
                                                "Expect: 100-continue",
                                                "--data-binary",
                                                "@-",
                                                "-o",
                                                "/dev/null",
                                                "-w",
                                                "\nSTATUS %{http_code}\n",
                                                url("html5Api/eventsAcknowledge.json")},
                                               "{\"eventsAck\":{\"ids\":[\"DEV-1.X\"]}}", 90000);
    EXPECT_NE(continued.output.find("< HTTP/1.1 100 Continue"), std::string::npos) << continued.output;
    EXPECT_EQ(continued.output.find("STATUS 401"), std::string::npos) << continued.output;
    EXPECT_EQ(continued.output.find("STATUS 000"), std::string::npos) << continued.output;

    const std::string folded[] = {
        "GET /html5/index.html HTTP/1.1\r\nHost: x\r\nX-Note: a\r\n b\r\n\r\n",
        "PUT /services/nothing/here.xml HTTP/1.1\r\nHost: x\r\nX-Note: a\r\n Content-Length: 35\r\n\r\n"
        "GET /html5/index.html HTTP/1.1\r\n\r\n",
        "GET /html5/index.html HTTP/1.1\r\nHost: x\r\n\tX-Note: a\r\n\r\n",
    };
    for (const std::string& head : folded) {
        SCOPED_TRACE(head);
        const int fd = daemonConnect(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(daemonSendAll(fd, head));
        std::string rest;
        EXPECT_TRUE(endsWithin(fd, 30000, &rest));
        EXPECT_EQ(rest.rfind("HTTP/1.1 400 ", 0), 0u) << rest;
        EXPECT_EQ(rest.find("HTTP/1.1", 1), std::string::npos) << rest;
        ::close(fd);
    }
}

// A user who may only see one device asks the requests that act for
// everyone: each is refused as any edit is, and the address a listener
// names is never connected to.
TEST_F(DaemonLoginAttacks, AViewOnlyUserCannotReachRequestsThatActForEveryone) {
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string probe =
        "<listener><ip>127.0.0.1</ip><port>" + std::to_string(ntohs(address.sin_port)) + "</port></listener>";
    struct Case {
        const char* request;
        std::string body;
    } cases[] = {
        {"events/listener.xml?test=T", probe},
        {"user/listener.xml?test=T", probe},
        {"user/testListener.xml", probe},
        {"devicesEvents/event.xml", "<event><type>1</type><text>x</text></event>"},
        {"devicesEvents/removeEvents.xml", "<listener><all>T</all></listener>"},
    };
    for (const Case& c : cases) {
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", "PUT",
                        "--data-binary", "@-", "-o", "/dev/null", "-w", "%{http_code}", url(c.request)},
                       c.body, 90000);
        EXPECT_EQ(r.output, "401") << c.request;
    }
    // Nothing came to the named port.
    pollfd ready{listening, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0);
    ::close(listening);
}

// Text bodies are UTF-8: anything else is refused naming the first byte
// that is not, for XML as for JSON.
TEST_F(DaemonLoginAttacks, BodiesThatAreNoUtf8AreRefused) {
    struct Case {
        const char* method;
        const char* request;
        std::string body;
        const char* byte;
    } cases[] = {
        {"PUT", "values/resetValues.xml", "<resetValues><id>\xC3\x28</id></resetValues>", "17"},
        {"PUT", "values/resetValues.xml", "<resetValues><id>\xED\xA0\x80</id></resetValues>", "17"},
        {"PUT", "values/resetValues.xml", "<resetValues><id>\xC0\xAF</id></resetValues>", "17"},
        {"POST", "html5Api/strings.json", "{\"lng\":\"en\",\"ids\":[\"IDS_1\xFF\"]}", "25"},
    };
    for (const Case& c : cases) {
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", c.method,
                        "--data-binary", "@-", "-o", "-", "-w", "\n%{http_code}", url(c.request)},
                       c.body, 90000);
        EXPECT_NE(r.output.find("byte " + std::string(c.byte) + " is not"), std::string::npos)
            << c.request << " " << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - 3), "400") << c.request << " " << r.output;
    }
}

} // namespace

namespace {

// The set-up takes a new password and keeps it as the engine file does, in
// base64: the new password opens the editing area and the old one no
// longer does. An upload without a login is asked for it before anything is
// stored, whatever the folder it would be stored in.
TEST_F(DaemonLoginAttacks, TheSetUpPasswordIsKeptInBase64AndAnUploadAsksTheLoginFirst) {
    const std::string upload =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.tar\"\r\n\r\n"
        "payload\r\n--b--\r\n";
    const ProgramResult anonymous =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-H",
                    "Content-Type: multipart/form-data; boundary=b", "--data-binary", "@-", "-o", "/dev/null",
                    "-w", "%{http_code}", url("system/firmware.upgrade")},
                   upload, 90000);
    EXPECT_EQ(anonymous.output, "401");

    const auto setPassword = [](const std::string& login, const std::string& password) {
        return curlCaptured(login, "PUT", "system/setup.json",
                            "setup={\"security\":{\"user\":\"admin\",\"passwd\":\"" + password + "\"}}")
            .second;
    };
    const auto editorStatus = [](const std::string& login) {
        return curlStatus({"--digest", "-u", login, "-X", "PUT"},
                          "system/setDateTime.xml?dateTime=01032024120000");
    };
    // The engine file keeps one byte per character: a password beyond
    // ASCII (sent, and typed at the login, as UTF-8) goes in that form too,
    // and opens the editing area.
    const struct {
        const char* password;
        const char* stored;
    } cases[] = {{"new-pw", "bmV3LXB3"}, {"n\xc3\xa9w-pw", "bul3LXB3"}};
    std::string current = "secret";
    for (const auto& c : cases) {
        ASSERT_EQ(setPassword("admin:" + current, c.password), "200") << c.password;
        // The set-up is applied by a reload after its answer.
        EXPECT_TRUE(
            waitUntil([&] { return editorStatus(std::string("admin:") + c.password) == "204"; }, 60000))
            << c.password << "\n"
            << s_daemon->root().read("mnt/f1/engine.xml");
        EXPECT_NE(
            s_daemon->root().read("mnt/f1/engine.xml").find(std::string("<password>") + c.stored + "</"),
            std::string::npos)
            << s_daemon->root().read("mnt/f1/engine.xml");
        EXPECT_EQ(editorStatus("admin:" + current), "401") << current;
        current = c.password;
    }
    // A character the engine file cannot keep is refused; nothing changes.
    const std::string before = s_daemon->root().read("mnt/f1/engine.xml");
    EXPECT_EQ(setPassword("admin:" + current, "pw\xe2\x82\xac"), "400");
    EXPECT_SAME_TEXT(s_daemon->root().read("mnt/f1/engine.xml"), before);
    EXPECT_EQ(editorStatus("admin:" + current), "204");
    // Back to the suite's password.
    ASSERT_EQ(setPassword("admin:" + current, "secret"), "200");
    EXPECT_TRUE(waitUntil([&] { return editorStatus("admin:secret") == "204"; }, 60000));
}

} // namespace

namespace {

// One login of a system user with curl: the final status.
std::string loginStatus(const DaemonFixture& d) {
    return runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-o",
                       "/dev/null", "-w", "%{http_code}",
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/values.xml?id=DEV-1"},
                      std::string(), 90000)
        .output;
}

} // namespace

// The clock set back a day while the record of used answers is full (made
// small here, so that a few logins fill it): the logins after the step are
// taken, as before it.
TEST(DaemonLoginClock, LoginsGoOnAfterTheClockIsSetBackADayWithTheRecordFull) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    writeSecurityFiles(d.root(), "T");
    // 2026-01-01 00:00:00 UTC.
    const pid_t pid =
        d.startServing({"TELVARO_TEST_WALL_CLOCK=1767225600", "TELVARO_TEST_DIGEST_REPLAY_CAPACITY=8"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_NE(loginStatus(d), "401");
    // More logins than the record holds: it is full and has forgotten some.
    for (int i = 0; i < 12; ++i)
        loginStatus(d);
    // Full, the record refuses the nonces of the second it forgot: the
    // editor's login holds once the clock has passed it.
    const auto setBack = [&d] {
        return runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-X",
                           "PUT", "-o", "/dev/null", "-w", "%{http_code}",
                           "http://127.0.0.1:" + std::to_string(d.port()) +
                               "/services/system/setDateTime.xml?dateTime=31122025000000"},
                          std::string(), 90000)
                   .output == "204";
    };
    ASSERT_TRUE(waitUntil(setBack, 30000));
    ASSERT_EQ(d.root().read("var/lib/telvaro/clock-requests"), "1767139200.000000\n");
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(loginStatus(d), "401") << "login " << i << " after the step";
    EXPECT_EQ(d.stop(pid), 0);
}

namespace {

// The editor's request that sets the daemon's clock to the given date
// (ddmmyyyyhhmmss): true on its 204.
bool setDaemonClock(const DaemonFixture& d, const std::string& date) {
    return runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-X",
                       "PUT", "-o", "/dev/null", "-w", "%{http_code}",
                       "http://127.0.0.1:" + std::to_string(d.port()) +
                           "/services/system/setDateTime.xml?dateTime=" + date},
                      std::string(), 90000)
               .output == "204";
}

// The date text of setDateTime for a time in seconds since 1970 (UTC).
std::string dateText(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace

// A Digest answer captured before the clock is set back a day is refused
// when the clock is set forward to its time again, and a client holding a
// nonce from before the step is asked again as stale (no new password) and
// let in with the same password; the step is named once on standard error.
TEST(DaemonLoginClock, ACapturedAnswerIsRefusedWhenTheClockComesBackToIt) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    writeSecurityFiles(d.root(), "T");
    // 2026-01-01 00:00:00 UTC.
    const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=1767225600"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string url =
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/values.xml?id=DEV-1";
    const char* const agent = "replay-test/1";
    const auto challenge = [&] {
        return runProgram({"/usr/bin/curl", "-s", "-i", "--max-time", "60", "-A", agent, url}, std::string(),
                          90000)
            .output;
    };
    const std::string first = challenge();
    const std::string nonce = challengeParameter(first, "nonce");
    const std::string opaque = challengeParameter(first, "opaque");
    ASSERT_EQ(nonce.size(), 12u) << first;
    const std::string unused = challengeParameter(challenge(), "nonce");
    ASSERT_EQ(unused.size(), 12u);
    // The same nonce, client nonce and count each time: the header a
    // listener captured.
    const auto send = [&](const std::string& answered) {
        const ProgramResult r =
            runProgram({"/usr/bin/env", "DIGEST_CNONCE=0a1b2c3d4e5f6789", "/usr/bin/python3",
                        TELVARO_PEERS_DIR "/digest_request.py", url, "ana", "pw", answered, opaque, agent},
                       std::string(), 90000);
        const size_t newline = r.output.find('\n');
        return std::make_pair(r.output.substr(0, newline),
                              newline == std::string::npos ? std::string() : r.output.substr(newline + 1));
    };
    // Past the login the test daemon answers that it has no such device.
    const std::string admitted = "404";
    ASSERT_EQ(send(nonce).first, admitted);
    ASSERT_EQ(send(nonce).first, "401") << "sent again at once";

    ASSERT_TRUE(waitUntil([&d] { return setDaemonClock(d, "31122025000000"); }, 30000));
    EXPECT_NE(loginStatus(d), "401") << "a login after the step back";
    const int64_t issued = std::stoll(nonce.substr(0, 8), nullptr, 16);
    ASSERT_TRUE(setDaemonClock(d, dateText(issued + 5)));
    ASSERT_NE(d.root().read("var/lib/telvaro/clock-requests").find(std::to_string(issued + 5) + ".000000\n"),
              std::string::npos);

    const auto replayed = send(nonce);
    EXPECT_EQ(replayed.first, "401") << "the captured answer, back at its time";
    EXPECT_NE(replayed.second.find("stale=true"), std::string::npos) << replayed.second;
    const auto old = send(unused);
    EXPECT_EQ(old.first, "401");
    EXPECT_NE(old.second.find("stale=true"), std::string::npos) << old.second;
    const std::string fresh = challengeParameter(old.second, "nonce");
    ASSERT_EQ(fresh.size(), 12u) << old.second;
    EXPECT_EQ(send(fresh).first, admitted) << "the stale challenge answered with the same password";
    EXPECT_NE(loginStatus(d), "401") << "a login after the step forward";

    const std::string log = d.stderrText();
    const std::string line = "The wall clock was set back: the Digest nonces issued before";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_EQ(d.stop(pid), 0);
}

// The clock set back by less than a nonce lives (five minutes, and ten
// seconds short of ten, room for the time the request that sets it takes)
// while the record of used answers is full: every fresh login after the
// step is taken, and an answer captured before it is refused, then and
// once the clock is back at its time.
TEST(DaemonLoginClock, FreshLoginsAreTakenAfterAShortStepBackWithTheRecordFull) {
    for (const int64_t back : {300, 590}) {
        SCOPED_TRACE("back " + std::to_string(back) + " s");
        DaemonFixture d;
        daemonWriteEngineWithUser(d);
        writeSecurityFiles(d.root(), "T");
        const pid_t pid =
            d.startServing({"TELVARO_TEST_WALL_CLOCK=1767225600", "TELVARO_TEST_DIGEST_REPLAY_CAPACITY=16"});
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const std::string url =
            "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/values.xml?id=DEV-1";
        const char* const agent = "short-step-test/1";
        const std::string first =
            runProgram({"/usr/bin/curl", "-s", "-i", "--max-time", "60", "-A", agent, url}, std::string(),
                       90000)
                .output;
        const std::string nonce = challengeParameter(first, "nonce");
        const std::string opaque = challengeParameter(first, "opaque");
        ASSERT_EQ(nonce.size(), 12u) << first;
        const auto replay = [&] {
            const ProgramResult r =
                runProgram({"/usr/bin/env", "DIGEST_CNONCE=9a8b7c6d5e4f3021", "/usr/bin/python3",
                            TELVARO_PEERS_DIR "/digest_request.py", url, "ana", "pw", nonce, opaque, agent},
                           std::string(), 90000);
            return r.output.substr(0, r.output.find('\n'));
        };
        // Past the login the test daemon answers that it has no such device.
        ASSERT_EQ(replay(), "404");
        // More logins than the record holds (room for the ten after the
        // step): it is full and has forgotten some.
        for (int i = 0; i < 20; ++i)
            loginStatus(d);
        const int64_t issued = std::stoll(nonce.substr(0, 8), nullptr, 16);
        // The daemon's time now: the issue time of a fresh challenge.
        const std::string latest = challengeParameter(
            runProgram({"/usr/bin/curl", "-s", "-i", "--max-time", "60", url}, std::string(), 90000).output,
            "nonce");
        ASSERT_EQ(latest.size(), 12u);
        const int64_t now = std::stoll(latest.substr(0, 8), nullptr, 16);
        ASSERT_TRUE(waitUntil([&] { return setDaemonClock(d, dateText(now - back)); }, 30000));
        int taken = 0;
        for (int i = 0; i < 10; ++i)
            taken += loginStatus(d) != "401" ? 1 : 0;
        EXPECT_EQ(taken, 10);
        EXPECT_EQ(replay(), "401") << "the captured answer after the step";
        ASSERT_TRUE(setDaemonClock(d, dateText(issued + 5)));
        EXPECT_EQ(replay(), "401") << "the captured answer, back at its time";
        EXPECT_NE(loginStatus(d), "401") << "a login back at the captured answer's time";
        EXPECT_EQ(d.stop(pid), 0);
    }
}
