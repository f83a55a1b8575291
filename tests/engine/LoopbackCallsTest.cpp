// Loop-back calls of the services into the engine's own HTTP server, and the
// JSON writer's output, with curl as the outside client and jq as the JSON
// reader.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/SecurityFiles.h"
#include "engine/XCEngineSupport.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCParkedAnswer.h"
#include "http/query/XCProcessHttpRequestGetHtml5Api.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "http/webtools/XCWebToolsLoopback.h"
#include "http/wire/XCHttpResponse.h"
#include "support/LoopbackConnect.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::atomic<int> g_innerCalls{0};

// A list of 60,000 items (1.4 MB of XML): its document takes more than the
// budget the tests set below.
const int kBigItems = 60000;
std::string bigAnswer() {
    std::string text = "<items>";
    for (int i = 0; i < kBigItems; ++i)
        text += "<item>" + std::to_string(1000000000 + i) + "</item>";
    return text + "</items>";
}

// What slow.xml sends before its pause, and what the answers in flight
// beside it must count meanwhile: what its caller has read of it, the rest
// being in the sockets' buffers.
const size_t kSlowFirstBytes = 4u * 1024u * 1024u;
const int64_t kSlowCountedBytes = 3 * 1024 * 1024;
// The most the answers in flight beside slow.xml's counted in its pause.
std::atomic<int64_t> g_countedWhileRead{0};

// What long.xml sends.
const size_t kLongTextBytes = 6u * 1024u * 1024u;

// How many pair.xml answers have sent all but their end.
std::atomic<int> g_pairArrived{0};

// One byte past the most of a forwarded answer's text that is read.
const size_t kPastAnswerCap = 64u * 1024u * 1024u + 1u;

// How many gives-way.xml and broke.xml answers have ended, and how many of
// the first gave way (their writes failed).
std::atomic<int> g_breakingEnded{0};
std::atomic<int> g_gaveWay{0};

// held.xml holds its worker, and the place of long answers it takes, until
// it is let go (at most a minute).
std::atomic<int> g_heldBegun{0};
std::atomic<bool> g_letHeldGo{false};

// The inner service: who.xml answers the name of its user, who must be
// granted the device DEV-1; big.xml answers bigAnswer, bad.xml a text that
// is not well-formed; slow.xml sends items of 1,000 characters, pausing
// after kSlowFirstBytes until the answers beside it count
// kSlowCountedBytes (at most a few seconds, less than the call's read
// time-out); huge.xml a well-formed text of kPastAnswerCap bytes; pair.xml
// answers bigAnswer, its end once two of them have sent the rest (at most
// a few seconds); gives-way.xml holds more than the budget and sends 32 MiB,
// so that it gives way for the budget at its first wait for its caller
// (a server whose rests go to no file: it waits once the socket is full);
// broke.xml ends its connection itself after 1 MiB (a failure of the
// server behind); refused.xml is refused 503 in the budget's words;
// long.xml sends kLongTextBytes of items at once; held.xml answers once
// g_letHeldGo is set.
class LoopbackInnerHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackInnerHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        ++g_innerCalls;
        if (!requireRight(2, L"DEV-1"))
            return finish();
        if (matchesRequest(getPath(), "refused.xml"))
            return answerError(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
        if (matchesRequest(getPath(), "held.xml")) {
            ++g_heldBegun;
            waitUntil([] { return g_letHeldGo.load(); }, 60000);
            getResponse()->writeHeader(200, 3);
            writeRaw("<held/>");
            return finish();
        }
        getResponse()->writeHeader(200, 3);
        if (matchesRequest(getPath(), "gives-way.xml") || matchesRequest(getPath(), "broke.xml")) {
            writeBreakingAnswer(matchesRequest(getPath(), "broke.xml"));
            const int result = finish();
            ++g_breakingEnded;
            return result;
        }
        if (matchesRequest(getPath(), "big.xml"))
            writeRaw(bigAnswer().c_str());
        else if (matchesRequest(getPath(), "bad.xml"))
            writeRaw("<items><item>1</items>");
        else if (matchesRequest(getPath(), "slow.xml"))
            writeSlowAnswer();
        else if (matchesRequest(getPath(), "huge.xml"))
            writeHugeAnswer();
        else if (matchesRequest(getPath(), "pair.xml"))
            writePairedAnswer();
        else if (matchesRequest(getPath(), "long.xml"))
            writeLongAnswer();
        else
            writeElementWide("who", getUser() ? getUser()->getName().data() : L"-");
        return finish();
    }

private:
    void writeBreakingAnswer(bool broke) {
        XCAnswerMemory::Hold held;
        if (!broke)
            held.set(static_cast<size_t>(XCAnswerMemory::budget()) + 1);
        const std::string piece(1024 * 1024, 'x');
        writeRaw("<items><item>");
        for (int i = 0; i < 32 && !getResponse()->hasFailed(); ++i) {
            writeRaw(piece.c_str());
            if (broke)
                getResponse()->getSocket()->shutdownBoth();
        }
        writeRaw("</item></items>");
        if (!broke && getResponse()->hasFailed())
            ++g_gaveWay;
    }
    void writeSlowAnswer() {
        const std::string item = "<item>" + std::string(1000, 'x') + "</item>";
        writeRaw("<items>");
        for (size_t sent = 0; sent < kSlowFirstBytes; sent += item.size())
            writeRaw(item.c_str());
        // What this answer itself counts is not its caller's.
        const auto besides = [] {
            const std::shared_ptr<XCAnswerMemory::Account>& own = XCAnswerMemory::current();
            return XCAnswerMemory::heldNow() - (own ? own->bytes() : 0);
        };
        g_countedWhileRead = 0;
        waitUntil(
            [&] {
                g_countedWhileRead = std::max(g_countedWhileRead.load(), besides());
                return g_countedWhileRead.load() >= kSlowCountedBytes;
            },
            6000);
        for (int i = 0; i < 100; ++i)
            writeRaw(item.c_str());
        writeRaw("</items>");
    }
    void writeLongAnswer() {
        const std::string item = "<item>" + std::string(1000, 'x') + "</item>";
        writeRaw("<items>");
        for (size_t sent = 0; sent < kLongTextBytes && !getResponse()->hasFailed(); sent += item.size())
            writeRaw(item.c_str());
        writeRaw("</items>");
    }
    void writePairedAnswer() {
        const std::string text = bigAnswer();
        const std::string end = "</items>";
        writeRaw(text.substr(0, text.size() - end.size()).c_str());
        ++g_pairArrived;
        waitUntil([] { return g_pairArrived.load() >= 2; }, 6000);
        writeRaw(end.c_str());
    }
    void writeHugeAnswer() {
        const std::string head = "<items><!--";
        const std::string tail = "--></items>";
        const std::string piece(1024 * 1024, 'x');
        writeRaw(head.c_str());
        size_t left = kPastAnswerCap - head.size() - tail.size();
        for (; left >= piece.size(); left -= piece.size())
            writeRaw(piece.c_str());
        writeRaw(std::string(left, 'x').c_str());
        writeRaw(tail.c_str());
    }
};

// A signed-in user as a request gives it to a loop-back call.
class LoopbackTestUser : public XCHttpRequestUser {
public:
    bool grants(int32_t, const wchar_t*) const override { return true; }
    const XCWString& getName() const override { return m_name; }
    const XCWString& getPassword() const override { return m_password; }

private:
    XCWString m_name{L"ana"};
    XCWString m_password{L"pw"};
};

// What the outer service's answer counted in the budget right after its
// call, and after it released the document (-1: it had no account).
std::atomic<int64_t> g_countedAfterCall{0};
std::atomic<int64_t> g_countedAfterRelease{0};

int64_t countedNow() {
    const std::shared_ptr<XCAnswerMemory::Account>& account = XCAnswerMemory::current();
    return account ? account->bytes() : -1;
}

// The outer service: calls the inner one over the loop-back interface as
// its own request's user. call.xml answers the status it got and the
// document; any other name calls the inner service of that name and
// answers the status, the refusal and how many children the document it
// got has; release.xml does so for big.xml, releasing the document before
// it answers.
class LoopbackOuterHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackOuterHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        if (!requireRight(2, L"DEV-1"))
            return finish();
        if (matchesRequest(getPath(), "release.xml"))
            return forward(L"/services/inner/big.xml", true);
        if (!matchesRequest(getPath(), "call.xml")) {
            XCWString target;
            utf8ToWide(target, XCString(("/services/inner/" + std::string(getPath().data())).c_str()));
            return forward(target, false);
        }
        XmlDocument answer;
        XCWebToolsLoopback loopback;
        const int status = loopback.getXml(L"/services/inner/who.xml", answer, getUser());
        getResponse()->writeHeader(200, 3);
        writeRaw(("<status>" + std::to_string(status) + "</status>").c_str());
        if (status == 200 && answer.hasRoot())
            writeXmlNode(answer.getRoot(), false);
        return finish();
    }

private:
    int forward(const XCWString& target, bool release) {
        XCWebToolsLoopback loopback;
        XmlDocument answer;
        std::string refusal;
        const int status = loopback.getXml(target.data(), answer, getUser(), refusal);
        g_countedAfterCall = countedNow();
        const int children =
            answer.hasRoot() ? static_cast<int>(answer.getRoot()->copyChildList().size()) : -1;
        if (release) {
            loopback.release(answer);
            g_countedAfterRelease = countedNow();
        }
        getResponse()->writeHeader(200, 3);
        writeRaw(("<status>" + std::to_string(status) + "</status><refusal>" + refusal +
                  "</refusal><children>" + std::to_string(children) + "</children>")
                     .c_str());
        return finish();
    }
};

// Free text through the JSON writer, XML-escaped first as the formatters do.
class LoopbackJsonHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackJsonHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        XCWebToolsJsonWriter writer(this);
        writer.beginAnswer();
        writer.writeRaw("{");
        writer.writeMember("id", "a", 0, 0);
        writer.writeIntMember("activated", 2);
        writer.writeDoubleMember("ratio", 0.125);
        writer.writeStringMember("name", "Tom &quot;big&quot; &lt;1&gt;");
        writer.writeStringMember("path", "C:\\data\\new\tline\x01");
        writer.writeWideMember("unit", L"\u00b0C");
        writer.writeRaw("}");
        return writer.finish();
    }
};

int dispatchLoopbackServices(XCSocket& socket, XCHttpRequestHeader& head) {
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap map;
        map.add(XCHttpServiceMap::Get, "inner", &LoopbackInnerHandler::create);
        map.add(XCHttpServiceMap::Get, "outer", &LoopbackOuterHandler::create);
        map.add(XCHttpServiceMap::Get, "json", &LoopbackJsonHandler::create);
        return map;
    }();
    return dispatchHttpRequestTo(socket, head, services);
}

// The server's own services beside the test's: the browser client's
// answers call the XML services over the loop-back interface.
int dispatchWithServerServices(XCSocket& socket, XCHttpRequestHeader& head) {
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap map = XCHttpServiceMap::instance();
        map.add(XCHttpServiceMap::Get, "inner", &LoopbackInnerHandler::create);
        map.add(XCHttpServiceMap::Get, "outer", &LoopbackOuterHandler::create);
        return map;
    }();
    return dispatchHttpRequestTo(socket, head, services);
}

// Every request a loop-back call makes, and held.xml, asks for a long
// answer: with two workers they take the one place of such answers in
// turn.
bool everyInnerRequestIsLong(const XCHttpRequestHeader& head) {
    const std::string path(head.getPath().data(), static_cast<size_t>(head.getPath().length()));
    return path.rfind("/services/", 0) == 0 && path.rfind("/services/html5Api/", 0) != 0 &&
           path.rfind("/services/outer/", 0) != 0;
}

const int kLoopbackWorkers = 2;

class LoopbackCallsTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        writeSecurityFiles(root(), "T", {{"cy", "pw4"}});
        m_engine.reset(new XCEngineSupport());
        ASSERT_TRUE(m_engine->loadEngineCfg());
        m_engine->loadApplication();
        if (m_longAnswers)
            m_engine->setHttpCallback(dispatchWithServerServices, everyInnerRequestIsLong,
                                      m_forwardsTakePlaces ? answerIsForwarded : nullptr);
        else
            m_engine->setHttpCallback(dispatchLoopbackServices);
        if (m_unsentFileBytes > 0)
            m_engine->getHttpServer().setUnsentFileBytes(m_unsentFileBytes);
        m_engine->getHttpServer().setTimeouts(0, m_overdueMs);
        ASSERT_TRUE(startHttpServer(*m_engine, kLoopbackWorkers));
        m_base = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort());
        XCWebToolsLoopback::setTimeouts(5000, 10000);
    }
    void TearDown() override {
        g_letHeldGo = true;
        XCAnswerMemory::setBudget(0);
        XCParkedAnswer::setBudgetWaitMs(0);
        XCWebToolsLoopback::setTimeouts(0, 0);
        m_engine->stopHttpServer();
        m_engine.reset();
        EngineRootFixture::TearDown();
    }
    std::string body(const std::string& path, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--compressed", "--max-time", "60"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(m_base + path);
        return runProgram(argv, std::string(), 90000).output;
    }

    std::unique_ptr<XCEngineSupport> m_engine;
    std::string m_base;
    // The bytes the files of unsent rests hold at most (0: the default).
    uint64_t m_unsentFileBytes = 0;
    // The server's own services beside the test's, every inner request a
    // long answer (everyInnerRequestIsLong); the overdue time (0: the
    // default).
    bool m_longAnswers = false;
    // The browser client's forwards take places of long answers, as the
    // daemon's do.
    bool m_forwardsTakePlaces = false;
    int m_overdueMs = 0;
};

// The browser client's answers that forward a request: each JSON answer
// the code lists by table and those it writes out, asked as a GET; and the
// acknowledgement of events, a PUT of its JSON body (the layouts of
// screens and reports take the way of eventsActions.json). Of those the
// table lists, the two that need a device the user sees in their query
// (varsViewer.json, deviceState.json) are answered before any call here,
// where the engine has no device.
struct Html5Forward {
    std::string name;
    std::vector<std::string> curlArgs;
};

std::vector<Html5Forward> html5Forwards() {
    std::vector<Html5Forward> forwards;
    for (const std::string& name : XCProcessHttpRequestGetHtml5Api::forwardedNames())
        if (name != "varsViewer.json" && name != "deviceState.json")
            forwards.push_back({name, {}});
    for (const char* name :
         {"eventsActived.json", "eventsNotified.json", "eventsActions.json", "eventsInfo.json"})
        forwards.push_back({name, {}});
    forwards.push_back({"eventsAcknowledge.json",
                        {"-X", "PUT", "-H", "Content-Type: application/json", "--data",
                         "{\"eventsAck\":{\"ids\":[\"E1\"]}}"}});
    return forwards;
}

// A server of two workers whose one place of long answers a held answer
// can take, so that the inner requests of loop-back calls wait in its
// queue behind it.
class LoopbackCallsBehindLongAnswersTest : public LoopbackCallsTest {
protected:
    LoopbackCallsBehindLongAnswersTest() { m_longAnswers = true; }
    // The status and body of an answer of the browser client's API.
    std::pair<std::string, std::string> html5(const Html5Forward& forward) {
        std::vector<std::string> args = {"--digest", "-u", "ana:pw", "-w", "\n%{http_code}"};
        args.insert(args.end(), forward.curlArgs.begin(), forward.curlArgs.end());
        const std::string got = body("/services/html5Api/" + forward.name, args);
        const size_t cut = got.rfind('\n');
        // A refusal's line without its end.
        std::string text = got.substr(0, cut == std::string::npos ? 0 : cut);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return {got.substr(cut + 1), text};
    }
    // held.xml, asked and begun: it holds the place of long answers until
    // g_letHeldGo is set.
    std::future<std::string> holdThePlace() {
        g_heldBegun = 0;
        g_letHeldGo = false;
        std::future<std::string> held = std::async(std::launch::async, [this] {
            return body("/services/inner/held.xml", {"--digest", "-u", "ana:pw"});
        });
        EXPECT_TRUE(waitUntil([] { return g_heldBegun.load() == 1; }, 30000));
        return held;
    }
    // Asks every forward at once while held.xml holds the place of long
    // answers, and lets it go once ready says so (given how many of the
    // forwards have been answered meanwhile) or after holdMs: what each got
    // and how many were answered while the place was held.
    std::pair<std::vector<std::pair<std::string, std::string>>, int>
    askedBesideAHeldAnswer(const std::vector<Html5Forward>& forwards, const std::function<bool(int)>& ready,
                           int holdMs) {
        std::future<std::string> held = holdThePlace();
        std::vector<std::future<std::pair<std::string, std::string>>> asked;
        for (const Html5Forward& forward : forwards)
            asked.push_back(std::async(std::launch::async, [this, forward] { return html5(forward); }));
        const auto answered = [&] {
            int count = 0;
            for (auto& one : asked)
                count += one.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? 1 : 0;
            return count;
        };
        waitUntil([&] { return ready(answered()); }, holdMs);
        const int whileHeld = answered();
        g_letHeldGo = true;
        std::vector<std::pair<std::string, std::string>> got;
        for (auto& one : asked)
            got.push_back(one.get());
        held.get();
        return {got, whileHeld};
    }
};

// The same with an overdue time of 8 s (a head waits in the queue for 4 s
// at most) and the forwards taking places of long answers, as the
// daemon's do.
class LoopbackCallsBehindLongAnswersWithAQueueBoundTest : public LoopbackCallsBehindLongAnswersTest {
protected:
    LoopbackCallsBehindLongAnswersWithAQueueBoundTest() {
        m_overdueMs = 8000;
        m_forwardsTakePlaces = true;
    }
};

// A server whose answers keep no rest in a file: a sender waits for its
// client as soon as the socket and 64 KiB in memory are full.
class LoopbackCallsWithoutRestFilesTest : public LoopbackCallsTest {
protected:
    LoopbackCallsWithoutRestFilesTest() { m_unsentFileBytes = 1; }
};

} // namespace

TEST_F(LoopbackCallsTest, CallsCarryTheRequestingUserAndNeverRunAsSystem) {
    EXPECT_EQ("<status>200</status><who>ana</who>",
              body("/services/outer/call.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_EQ(0, XCHttpServerWorkerLoan::activeCount());
    // Without a verified user the call is refused before it is made, never
    // sent as the built-in SYSTEM user.
    g_innerCalls = 0;
    XmlDocument answer;
    XCWebToolsLoopback loopback;
    EXPECT_EQ(401, loopback.getXml(L"/services/inner/who.xml", answer, nullptr));
    EXPECT_EQ(0, g_innerCalls.load());
    EXPECT_FALSE(answer.hasRoot());
    EXPECT_EQ(-1, loopback.getXml(L"/html5/index.html", answer, nullptr));
}

TEST_F(LoopbackCallsTest, AsManyLoopbackRequestsAsWorkersAllComplete) {
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 2 * kLoopbackWorkers; ++i)
        answers.push_back(std::async(std::launch::async, [this] {
            return body("/services/outer/call.xml", {"--digest", "-u", "ana:pw"});
        }));
    for (auto& answer : answers)
        EXPECT_EQ("<status>200</status><who>ana</who>", answer.get());
}

TEST_F(LoopbackCallsTest, WriterOutputIsValidJsonKeepingTheXmlEscapes) {
    const std::string json = body("/services/json/out", {});
    EXPECT_EQ("{\"id\":\"a\",\"activated\":2,\"ratio\":0.125000,\"name\":\"Tom &quot;big&quot; &lt;1&gt;\","
              "\"path\":\"C:\\\\data\\\\new\\tline\\u0001\",\"unit\":\"\xc2\xb0"
              "C\"}",
              json);
    const ProgramResult jq = runProgram({"/usr/bin/jq", "-e", "-r", ".name, .path, .activated"}, json);
    EXPECT_EQ(0, jq.exitCode);
    EXPECT_EQ("Tom &quot;big&quot; &lt;1&gt;\nC:\\data\\new\tline\x01\n2\n", jq.output);
}

// The forwarded answer's text and the document made of it count for the
// answer that forwards it, as long as it holds the document; alone, the
// answer gets its document whatever the budget (4 MiB, a fifth of what
// the document takes), and a text that is not well-formed gives -2 and
// no document.
TEST_F(LoopbackCallsTest, TheForwardedDocumentCountsForItsAnswerWhichAloneAlwaysGetsIt) {
    XCAnswerMemory::setBudget(4u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(2000);
    const std::string text = bigAnswer();
    EXPECT_EQ("<status>200</status><refusal></refusal><children>" + std::to_string(kBigItems) + "</children>",
              body("/services/outer/big.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_GE(g_countedAfterCall.load(), static_cast<int64_t>(bodyReadingCost(text.data(), text.size())));
    EXPECT_EQ("<status>-2</status><refusal></refusal><children>-1</children>",
              body("/services/outer/bad.xml", {"--digest", "-u", "ana:pw"}));
}

// While the budget is held by others' answers, the forwarding answer gets
// no room in its wait: nothing is parsed, and it is refused in the
// budget's words.
TEST_F(LoopbackCallsTest, AForwardWithoutRoomInTheBudgetIsRefusedInItsWords) {
    XCAnswerMemory::setBudget(8u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(300);
    XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(0x0a000002u, "other"));
    XCAnswerMemory::Hold others;
    others.set(8u * 1024u * 1024u);
    XCAnswerMemory::setCurrent(nullptr);
    EXPECT_EQ("<status>503</status><refusal>" + XCParkedAnswer::budgetRefusal() +
                  "</refusal><children>-1</children>",
              body("/services/outer/big.xml", {"--digest", "-u", "ana:pw"}));
    // Once the others' answers have ended the room is there.
    others.set(0);
    EXPECT_EQ("<status>200</status><refusal></refusal><children>" + std::to_string(kBigItems) + "</children>",
              body("/services/outer/big.xml", {"--digest", "-u", "ana:pw"}));
}

// A forwarded text takes its room in the budget as it is read, judged
// beside what the others' answers hold: with 5 MiB of an 8 MiB budget
// held, a text of 6 MiB stops where its room ends and is refused in the
// budget's words once its wait is over, the answers in flight never
// holding more than the budget and a step of the text's room. (A text
// counted as it was read, judged by nothing, took the count to 11 MiB
// before its parse was refused.) With the budget free it comes whole.
TEST_F(LoopbackCallsTest, AForwardedTextIsJudgedInTheBudgetAsItIsRead) {
    const int64_t kBudget = 8 * 1024 * 1024;
    XCAnswerMemory::setBudget(static_cast<uint64_t>(kBudget));
    XCParkedAnswer::setBudgetWaitMs(500);
    XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(0x0a000002u, "other"));
    XCAnswerMemory::Hold others;
    others.set(5u * 1024u * 1024u);
    XCAnswerMemory::setCurrent(nullptr);
    std::atomic<bool> sampling{true};
    std::atomic<int64_t> most{0};
    std::thread sampler([&] {
        while (sampling.load()) {
            most = std::max(most.load(), XCAnswerMemory::heldNow());
            std::this_thread::yield();
        }
    });
    const std::string refused = body("/services/outer/long.xml", {"--digest", "-u", "ana:pw"});
    sampling = false;
    sampler.join();
    EXPECT_EQ("<status>503</status><refusal>" + XCParkedAnswer::budgetRefusal() +
                  "</refusal><children>-1</children>",
              refused);
    EXPECT_LE(most.load(), kBudget + 512 * 1024) << "the answers in flight held " << most.load() << " bytes";
    others.set(0);
    XCAnswerMemory::setBudget(0);
    EXPECT_EQ("<status>200</status><refusal></refusal><children>" +
                  std::to_string(kLongTextBytes / 1013 + 1) + "</children>",
              body("/services/outer/long.xml", {"--digest", "-u", "ana:pw"}));
}

// A loop-back call made outside any answer (no exchange on its thread)
// counts nothing and gets its document.
TEST_F(LoopbackCallsTest, ACallOutsideAnAnswerGetsItsDocument) {
    XCAnswerMemory::setBudget(1024u * 1024u);
    const LoopbackTestUser user;
    XCWebToolsLoopback loopback;
    XmlDocument answer;
    EXPECT_EQ(200, loopback.getXml(L"/services/inner/big.xml", answer, &user));
    ASSERT_TRUE(answer.hasRoot());
    EXPECT_EQ(static_cast<size_t>(kBigItems), answer.getRoot()->copyChildList().size());
    EXPECT_EQ(-2, loopback.getXml(L"/services/inner/bad.xml", answer, &user));
    EXPECT_FALSE(answer.hasRoot());
    EXPECT_EQ(0, XCAnswerMemory::heldNow());
}

// A forwarded answer's text counts for the answer that forwards it while it
// is read, before its parse claims its room: paused after 4 MiB, the
// forwarding answer counts at least the 3 MiB that have come to it. (A
// text that counted nothing until its parse let answers judged meanwhile
// take room it was holding.)
TEST_F(LoopbackCallsTest, AForwardedTextCountsWhileItIsRead) {
    EXPECT_EQ("<status>200</status><refusal></refusal><children>" +
                  std::to_string(kSlowFirstBytes / 1013 + 1 + 100) + "</children>",
              body("/services/outer/slow.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_GE(g_countedWhileRead.load(), kSlowCountedBytes);
}

// A forwarded answer longer than 64 MiB is read no further than that and
// parsed not at all: -2, no document, nothing left counted.
TEST_F(LoopbackCallsTest, AForwardedAnswerPastItsCapIsNotTaken) {
    EXPECT_EQ("<status>-2</status><refusal></refusal><children>-1</children>",
              body("/services/outer/huge.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_TRUE(waitUntil([] { return XCAnswerMemory::heldNow() == 0; }, 10000)) << XCAnswerMemory::heldNow();
}

// Released once written, the forwarded document and the room it claimed
// count no more for the answer, which goes on (a conversion of what it
// wrote takes room of its own): it counted the text's parse before.
TEST_F(LoopbackCallsTest, AReleasedDocumentCountsNoMore) {
    const std::string text = bigAnswer();
    EXPECT_EQ("<status>200</status><refusal></refusal><children>" + std::to_string(kBigItems) + "</children>",
              body("/services/outer/release.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_GE(g_countedAfterCall.load(), static_cast<int64_t>(bodyReadingCost(text.data(), text.size())));
    EXPECT_EQ(0, g_countedAfterRelease.load());
}

// Two forwards whose texts came at once, of one user or of two, each text
// counted while read and each parse claiming more than a small budget (4
// MiB): the first is judged without the texts waiting beside it and goes,
// the other once the first has ended; both get their documents. (Each
// judged with both texts counted would wait for the other until both were
// refused.)
TEST_F(LoopbackCallsTest, ForwardsWhoseTextsCameTogetherAreParsedInTurn) {
    XCAnswerMemory::setBudget(4u * 1024u * 1024u);
    XCParkedAnswer::setBudgetWaitMs(20000);
    // Each forward's login and address.
    const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
        {{"ana:pw", "127.0.0.2"}, {"ana:pw", "127.0.0.2"}},
        {{"ana:pw", "127.0.0.2"}, {"cy:pw4", "127.0.0.3"}}};
    for (const auto& forwards : cases) {
        SCOPED_TRACE(forwards[1].first);
        g_pairArrived = 0;
        std::vector<std::future<std::string>> answers;
        for (const auto& forward : forwards)
            answers.push_back(std::async(std::launch::async, [this, forward] {
                return body("/services/outer/pair.xml",
                            {"--digest", "-u", forward.first, "--interface", forward.second});
            }));
        for (auto& answer : answers)
            EXPECT_EQ("<status>200</status><refusal></refusal><children>" + std::to_string(kBigItems) +
                          "</children>",
                      answer.get());
        EXPECT_EQ(2, g_pairArrived.load());
    }
}

// How a forward tells the end of an inner answer that broke off or was
// refused: one that gave way for the budget (cut while it waited for the
// forward to read) and one refused in the budget's words are the budget's
// refusal, 503 in its words, as the forward's own claim would be; one whose
// connection ended otherwise is a failure of the server behind (-2, which
// the HTML5 API answers 502). A cut inner answer made the forward answer
// -2 (502) as if the server behind had failed. An inner answer that found
// its caller reading fast enough never waits and comes whole: it is asked
// again until one gave way.
TEST_F(LoopbackCallsWithoutRestFilesTest, AnInnerAnswerThatGaveWayForTheBudgetIsTheBudgetsRefusal) {
    XCAnswerMemory::setBudget(4u * 1024u * 1024u);
    const std::string refused = "<status>503</status><refusal>" + XCParkedAnswer::budgetRefusal() +
                                "</refusal><children>-1</children>";
    EXPECT_EQ(refused, body("/services/outer/refused.xml", {"--digest", "-u", "ana:pw"}));
    g_breakingEnded = 0;
    g_gaveWay = 0;
    EXPECT_EQ("<status>-2</status><refusal></refusal><children>-1</children>",
              body("/services/outer/broke.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_TRUE(waitUntil([] { return g_breakingEnded.load() == 1; }, 30000));
    EXPECT_EQ(0, g_gaveWay.load());
    const std::string whole = "<status>200</status><refusal></refusal><children>1</children>";
    for (int asked = 1; asked <= 20 && g_gaveWay.load() == 0; ++asked) {
        const std::string got = body("/services/outer/gives-way.xml", {"--digest", "-u", "ana:pw"});
        ASSERT_TRUE(waitUntil([&] { return g_breakingEnded.load() == asked + 1; }, 30000));
        EXPECT_EQ(g_gaveWay.load() > 0 ? refused : whole, got) << "asked " << asked;
    }
    EXPECT_EQ(1, g_gaveWay.load()) << "no inner answer gave way in 20";
    EXPECT_TRUE(waitUntil([] { return XCAnswerMemory::heldNow() == 0; }, 10000)) << XCAnswerMemory::heldNow();
}

// The inner request of a forward never waits behind its user's long
// answers: while an answer holds the one place of long answers its user
// may take (as a flood of status trees holds them), every forward of the
// browser client's API is answered, as it is when nothing waits, its inner
// request taking no place, however short the call's read bound. Inner
// requests that waited for their user's places sat in the queue past the
// call's read bound and answered 502, and two users holding every place
// with forwards waited for each other.
TEST_F(LoopbackCallsBehindLongAnswersTest, AForwardsInnerRequestNeverWaitsBehindItsUsersLongAnswers) {
    XCWebToolsLoopback::setTimeouts(5000, 1500);
    const std::vector<Html5Forward> forwards = html5Forwards();
    std::vector<std::pair<std::string, std::string>> alone;
    for (const Html5Forward& forward : forwards) {
        alone.push_back(html5(forward));
        EXPECT_NE("502", alone.back().first) << forward.name << ": " << alone.back().second;
    }
    const int count = static_cast<int>(forwards.size());
    const auto got = askedBesideAHeldAnswer(
        forwards, [count](int answered) { return answered == count; }, 60000);
    EXPECT_EQ(count, got.second) << "forwards answered while the place was held";
    for (size_t i = 0; i < forwards.size(); ++i)
        EXPECT_EQ(alone[i], got.first[i]) << forwards[i].name;
    EXPECT_EQ(0, XCParkedAnswer::loopbackHeadsQueued());
}

// A forward takes a place of long answers itself: behind its user's answer
// holding the only one, it waits in the queue, and past the queue's own
// bound (half of the overdue time) the server refuses it 503 in words: the
// server is busy, not broken (502).
TEST_F(LoopbackCallsBehindLongAnswersWithAQueueBoundTest, AForwardWaitingPastTheQueuesBoundIsRefusedInWords) {
    const std::vector<Html5Forward> forwards = html5Forwards();
    const int count = static_cast<int>(forwards.size());
    const auto got = askedBesideAHeldAnswer(
        forwards, [count](int answered) { return answered == count; },
        XCHttpConnectionLoop::queueBoundOf(8000) + 60000);
    EXPECT_EQ(count, got.second) << "forwards answered while the place was held";
    for (size_t i = 0; i < forwards.size(); ++i)
        EXPECT_EQ(std::make_pair(std::string("503"), std::string(XCHttpConnectionLoop::queueRefusal())),
                  got.first[i])
            << forwards[i].name;
}

// The inner request of a forward carries a body of its own (the
// acknowledgement of events, a PUT, hands its XML on) and is never held back
// for room in the bodies' budget: its outer request, whose own body holds
// room meanwhile, waits for it. Here bodies that stopped coming hold all
// the room but the outer body's bytes: two whose head's login holds, and
// one without a login (to a path no service takes) ahead of the inner
// body, which a loop-back call sends as such a body.
TEST_F(LoopbackCallsBehindLongAnswersTest, AForwardsInnerBodyGoesOnWhileOtherBodiesHoldTheRoom) {
    const Html5Forward acknowledge = html5Forwards().back();
    ASSERT_EQ("eventsAcknowledge.json", acknowledge.name);
    const std::pair<std::string, std::string> alone = html5(acknowledge);
    ASSERT_EQ("204", alone.first) << alone.second;
    const size_t outerBody = acknowledge.curlArgs.back().size();
    const size_t kBudget = 32u * 1024u * 1024u;
    const size_t kLength = 16u * 1024u * 1024u;
    const int port = m_engine->getHttpServer().getPort();
    const auto sendAll = [](int fd, const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<size_t>(n);
        }
        return true;
    };
    // A challenge to answer, then two heads whose login holds and bodies
    // that stop short: the first of 16 MiB but a byte, the second of what
    // the budget leaves but the outer body.
    const int asking = connectToLoopback(port);
    ASSERT_GE(asking, 0);
    ASSERT_TRUE(sendAll(asking, "GET /services/html5Api/status.json HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string challenge;
    char piece[4096];
    while (challenge.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(asking, piece, sizeof piece, 0);
        ASSERT_GT(n, 0) << challenge;
        challenge.append(piece, static_cast<size_t>(n));
    }
    ::close(asking);
    const std::string target = "/services/events/producer.xml";
    std::vector<int> stalled;
    const size_t sent[] = {kLength - 1, kBudget - (kLength - 1) - outerBody - 1};
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(connectToLoopback(port));
        ASSERT_GE(stalled.back(), 0);
        ASSERT_TRUE(sendAll(
            stalled.back(),
            "PUT " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kLength) + "\r\n" +
                digestAuthorization("ana", "pw", target, challengeParameter(challenge, "nonce"),
                                    challengeParameter(challenge, "opaque"), i + 1, "PUT") +
                "\r\n" + std::string(sent[i], '<')));
    }
    stalled.push_back(connectToLoopback(port));
    ASSERT_GE(stalled.back(), 0);
    ASSERT_TRUE(
        sendAll(stalled.back(), "PUT /services/nowhere/x.xml HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                    std::to_string(kLength) + "\r\n\r\n<"));
    ASSERT_TRUE(
        waitUntil([&] { return m_engine->getHttpServer().getBodyBytesHeld() == kBudget - outerBody; }, 30000))
        << m_engine->getHttpServer().getBodyBytesHeld();
    EXPECT_EQ(alone, html5(acknowledge));
    for (int fd : stalled)
        ::close(fd);
}
