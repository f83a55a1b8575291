// The event server and its check workers, in process: real worker threads
// over the test driver "D", the fake wall clock, and the answers asked with
// curl from the real HTTP server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "EventTestSupport.h"
#include "events/XCEventAccess.h"
#include "events/XCEventServer.h"
#include "events/XCEventServerGroup.h"
#include "events/XCEventsGroup.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/values/XCValue.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/server/XCHttpServer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"
#include "support/WaitUntil.h"

namespace {

// Longest wait, in milliseconds, for something another thread has to do. It only bounds a failing
// test and is no expected time.
const int kCeilingMs = 30000;
// The access check compares ids as text, so these must match the group ids in kEventsFile letter
// for letter.
const char* const kGroupA = "A1A1A1A1-0000-0000-0000-000000000001";
const char* const kGroupB = "B2B2B2B2-0000-0000-0000-000000000002";
const char* const kAlarmId = "0F0F0F0F-1111-2222-3333-444455556666";

// Grants the (kind, group id) pairs it holds.
class TestAccess : public XCEventAccess {
public:
    // Can run on the HTTP server's threads while the test thread is granting, hence the lock. The
    // narrowing copy keeps one char per wide character, which holds for the ASCII of a GUID.
    bool grants(int kind, const XCWString& id, const XCHttpRequestHeader&) const override {
        std::lock_guard<std::mutex> hold(mutex);
        const std::wstring wide = w(id);
        return granted.count({kind, std::string(wide.begin(), wide.end())}) > 0;
    }
    void grant(int kind, const char* group) {
        std::lock_guard<std::mutex> hold(mutex);
        granted.insert({kind, group});
    }
    mutable std::mutex mutex;
    std::set<std::pair<int, std::string>> granted;
};

// A plain function such as eventAnswers reaches the fixture's server through this. SetUp sets it;
// TearDown clears it once the HTTP server has stopped.
XCEventServer* g_server = nullptr;

// Routes the event answers of the test server to the event server.
int eventAnswers(XCSocket& socket, XCHttpRequestHeader& head) {
    XCHttpResponse response(socket);
    const std::string path(head.getPath().data(), head.getPath().length());
    // The names are found anywhere in the path, and none contains another, so the order of these
    // checks does not matter.
    if (path.find("actived.xml") != std::string::npos)
        return g_server->writeActiveEvents(head, response);
    if (path.find("notified.xml") != std::string::npos)
        return g_server->writeNotifiedEvents(head, response);
    if (path.find("eventsActions.xml") != std::string::npos)
        return g_server->writeEventsActions(head, response);
    // The period is the whole of 15 March 2024, the day on which the fake clock starts; a test
    // that moves it past midnight would lose its later records here.
    if (path.find("logger.xml") != std::string::npos)
        return g_server->writeLoggerEvents(head, response, XCDateTime(2024, 3, 15, 0, 0, 0, 0, 0),
                                           XCDateTime(2024, 3, 16, 0, 0, 0, 0, 0));
    response.writeHeader(404, 0);
    return response.finish();
}

// A status of 0 means that curl got no answer: without one it prints the code as 000.
struct Answer {
    int status = 0;
    std::string body;
};

bool wellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

// The JSON form the services make of an XML answer, checked by jq.
bool jsonReadable(const std::string& xml) {
    XmlDocument document;
    if (!document.parse(xml.c_str()) || !document.hasRoot())
        return false;
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    xmlNodeToJson(document.getRoot(), *json.getRoot());
    XCString text;
    json.getRoot()->writeTo(text);
    // With -e jq also fails when the value is null or false, so the text has to be more than
    // merely valid JSON.
    return runProgram({"/usr/bin/jq", "-e", "."}, std::string(text.data(), text.length())).exitCode == 0;
}

// Group A is the first of two groups named Alpha, and Beta stands before it. Alarm lies in group
// A, Hidden in B and Middle in the second Alpha, so three groups with events end up with two busy
// workers. Only Middle has its limit at 100, and stays off while X is 4 or 5.
const char* const kEventsFile =
    "<main><eventsGroups>"
    "<eventsGroup><id>B2B2B2B2-0000-0000-0000-000000000002</id><name>Beta</name></eventsGroup>"
    "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Alpha</name></eventsGroup>"
    "<eventsGroup><id>C3C3C3C3-0000-0000-0000-000000000003</id><name>Alpha</name></eventsGroup>"
    "</eventsGroups><events>"
    // Seen through group A: notify, record, a client action.
    "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Alarm</name>"
    "<description>load &lt;high&gt; &amp; rising</description><notify>T</notify><record>T</record>"
    "<condition>[D.X]&gt;3</condition><annotation>x &lt; %n</annotation>"
    "<deaAnnotation>back &lt;ok&gt;</deaAnnotation><ackAnnotation>seen &amp; done</ackAnnotation>"
    "<eventsGroups><id>A1A1A1A1-0000-0000-0000-000000000001</id></eventsGroups>"
    "<clientActions><activate><screen><name>Plant &lt;1&gt;</name></screen></activate></clientActions>"
    "</event>"
    // Group B, which the test user may not see.
    "<event><id>1E1E1E1E-1111-2222-3333-444455556666</id><name>Hidden</name><notify>T</notify>"
    "<condition>[D.X]&gt;3</condition>"
    "<eventsGroups><id>B2B2B2B2-0000-0000-0000-000000000002</id></eventsGroups></event>"
    // The second group named Alpha: checked by the first one's worker.
    "<event><id>2D2D2D2D-1111-2222-3333-444455556666</id><name>Middle</name>"
    "<condition>[D.X]&gt;100</condition>"
    "<eventsGroups><id>C3C3C3C3-0000-0000-0000-000000000003</id></eventsGroups></event>"
    "</events></main>";

class EventServerTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        system.reset(); // the server builds its own event system
        scratch.write("cfg/default.xeve", kEventsFile);
        sys.registerName();
        // The test keeps its own handle on the access object, so it can grant more while the
        // server runs.
        access = std::make_shared<TestAccess>();
        server.reset(new XCEventServer());
        server->setAccess(access);
        g_server = server.get();
    }
    void TearDown() override {
        // HTTP has to stop first: its threads may still be in eventAnswers, which works on the
        // server through g_server.
        http.stop();
        server.reset();
        g_server = nullptr;
        EventFixture::TearDown();
    }
    void startHttp() {
        http.configure(eventAnswers, "EventTest/1.0", 0, 4);
        ASSERT_TRUE(http.start(htonl(INADDR_LOOPBACK), true));
    }
    Answer get(const std::string& name, bool compressed = false) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "60", "-o", "-", "-w",
                                         "\n%{http_code}"};
        if (compressed)
            argv.push_back("--compressed");
        argv.push_back("http://127.0.0.1:" + std::to_string(http.getPort()) + "/services/events/" + name);
        const ProgramResult r = runProgram(argv, std::string(), 90000);
        Answer out;
        // The last line break is the one curl added before the status, since the body may hold
        // others: "ab\ncd\n200" is cut into the body "ab\ncd" and the status 200.
        const size_t cut = r.output.rfind('\n');
        if (cut != std::string::npos) {
            out.body = r.output.substr(0, cut);
            out.status = std::atoi(r.output.c_str() + cut + 1);
        }
        return out;
    }
    // Looks the event up at each call. Ask again after a load() and do not carry a pointer across
    // it.
    XCEventDriver* serverEvent(const wchar_t* name) {
        return server->eventSystem().findEventByName(XCWString(name));
    }
    // Reads the count as a system variable, the way it is published, and not from the server
    // object.
    double neve() {
        XCValue value;
        sys.getVariableValue(sys.findVariableByCode(XCDriverVarsVirtualSystemVariables::kNeve), value);
        return value.getDouble();
    }

    // Members are destroyed in reverse order, so HTTP goes before the server it calls, and the
    // server before its access object and the system variables.
    XCDriverVirtualSystemVariables sys;
    std::shared_ptr<TestAccess> access;
    std::unique_ptr<XCEventServer> server;
    XCHttpServer http;
};

TEST_F(EventServerTest, OneWorkerPerGroupEventsByNameAndTheCountPublished) {
    ASSERT_TRUE(server->load());
    std::vector<std::wstring> names;
    for (XCEventDriver* e : server->eventSystem().events())
        names.push_back(w(e->name()));
    EXPECT_EQ((std::vector<std::wstring>{L"Alarm", L"Hidden", L"Middle"}), names);

    ASSERT_TRUE(server->start());
    EXPECT_EQ(3.0, neve());
    const auto& workers = server->workers();
    const auto& groups = server->eventSystem().groups();
    // Workers stand in the order of the groups, with one more at the end. That one stays idle
    // here, because each event in the file names a group.
    ASSERT_EQ(groups.size() + 1, workers.size());
    int started = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(w(groups[i]->name).size());
        const bool hasEvents = !workers[i]->events().empty();
        EXPECT_EQ(hasEvents, workers[i]->isStarted());
        started += hasEvents ? 1 : 0;
        if (groups[i]->idText == XCWString(L"C3C3C3C3-0000-0000-0000-000000000003")) {
            EXPECT_TRUE(workers[i]->events().empty()); // its event went to the first "Alpha"
        }
        if (groups[i]->idText == XCWString(L"A1A1A1A1-0000-0000-0000-000000000001")) {
            EXPECT_EQ(2u, workers[i]->events().size());
        }
    }
    // The first Alpha and Beta; the second Alpha gave its event away.
    EXPECT_EQ(2, started);
    EXPECT_TRUE(workers.back()->events().empty());
    EXPECT_FALSE(workers.back()->isStarted());
    // Every started worker passes over its events once a second.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Two passes are asked for because one would not show that the worker comes round
            // again.
            for (XCEventServerGroup* worker : server->workers())
                if (worker->isStarted() && worker->passCount() < 2)
                    return false;
            return true;
        },
        kCeilingMs));
    // stop() empties the list that workers refers to, so its entries must not be used after it.
    server->stop();
    EXPECT_TRUE(server->workers().empty());
    EXPECT_EQ(0, server->eventCount());
}

// A load over an events, time-table or car-park file that does not read
// (a hand edit half typed) keeps what is in force as the last load took it:
// every event with its occurrence and its time table, every group, and the
// load says it did not take the file, which is left as it is. Taken as an
// empty document, the events would all be gone (or run without their time
// table) until the file is mended.
TEST_F(EventServerTest, AFileThatDoesNotReadLeavesTheEventsInForce) {
    // Lets the car-park file take part, as the loop below cuts that one too.
    static_cast<EventTestSettings&>(*settings).m_parkingProduct = 1;
    std::string events = kEventsFile;
    // A length of 0 makes this an insertion before the first condition, which is Alarm's, so Alarm
    // alone gets the time table.
    events.replace(events.find("<condition>"), 0, "<timeTable>Service</timeTable>");
    scratch.write("cfg/default.xeve", events);
    // The slot is one minute near midnight while the clock stands at 10:00, and Alarm is expected
    // to activate outside it.
    scratch.write("cfg/default.xtmt",
                  "<main><days><day><id>d1</id><name>Service</name><slot><from>23:58</from>"
                  "<to>23:59</to></slot></day></days><weeks/><calendars/></main>");
    scratch.write("cfg/default.xpark", "<zelpark><events/></zelpark>");
    setX(5.0);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(waitUntil([&] { return serverEvent(L"Alarm")->isActive(); }, kCeilingMs));
    // Sums up what is in force as one text, here "Alarm+table Hidden Middle 3 groups", so a lost
    // event, table or group shows in a single comparison.
    const auto inForce = [&] {
        std::string seen;
        for (XCEventDriver* e : server->eventSystem().events()) {
            const std::wstring name = w(e->name());
            seen += std::string(name.begin(), name.end()) + (e->timeTable() != nullptr ? "+table" : "") + " ";
        }
        return seen + std::to_string(server->eventSystem().groups().size()) + " groups";
    };
    const std::string before = inForce();
    ASSERT_EQ(0u, before.rfind("Alarm+table Hidden Middle ", 0)) << before;
    const XCDateTime begin = serverEvent(L"Alarm")->activationDate();

    for (const char* file : {"cfg/default.xeve", "cfg/default.xtmt", "cfg/default.xpark"}) {
        SCOPED_TRACE(file);
        const std::string whole = scratch.read(file);
        const std::string half = whole.substr(0, whole.size() / 2);
        scratch.write(file, half);
        // The refused load comes between a stop and a start, so the events and Alarm's occurrence
        // have to outlive both.
        server->stop();
        EXPECT_FALSE(server->load());
        EXPECT_EQ(before, inForce());
        ASSERT_TRUE(server->start());
        XCEventDriver* alarm = serverEvent(L"Alarm");
        ASSERT_NE(nullptr, alarm);
        EXPECT_TRUE(alarm->isActive());
        EXPECT_EQ(begin, alarm->activationDate());
        EXPECT_EQ(half, scratch.read(file));
        // Mended before the next round, so that just one file is broken at a time.
        scratch.write(file, whole);
    }
    server->stop();
    EXPECT_TRUE(server->load());
    EXPECT_EQ(before, inForce());
}

TEST_F(EventServerTest, NoEventsStartsNoWorkerAndPublishesZero) {
    // Neither groups nor events: an empty document that reads is taken, unlike one that does not
    // read.
    scratch.write("cfg/default.xeve", "<main/>");
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    EXPECT_EQ(0.0, neve());
    for (XCEventServerGroup* worker : server->workers())
        EXPECT_FALSE(worker->isStarted());
    server->stop();
}

// An event whose activation text blocks until the test lets it go: a slow
// action in its group.
class BlockingEvent : public XCEventDriver {
public:
    // A worker's pass comes here when it expands the annotation of an activation. The wait gives
    // up the mutex, so hasEntered() and release() can take it meanwhile, and the predicate covers
    // both a stray wake-up and a release that came first. Once released, later calls go straight
    // through.
    bool expandText(XCWString& out, const XCWString& text) override {
        std::unique_lock<std::mutex> hold(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(hold, [this] { return released; });
        return XCEventDriver::expandText(out, text);
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        released = true;
        changed.notify_all();
    }
    bool hasEntered() {
        std::lock_guard<std::mutex> hold(mutex);
        return entered;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// The caller must keep the document as long as it uses the root element. EXPECT is used because
// gtest's ASSERT macros need a function that returns void.
std::unique_ptr<XmlDocument> eventElement(const std::string& xml) {
    std::unique_ptr<XmlDocument> document(new XmlDocument());
    EXPECT_TRUE(document->parse(xml.c_str())) << xml;
    return document;
}

TEST_F(EventServerTest, ASlowGroupDoesNotDelayAnotherAndTheDatesFollowClientActions) {
    system.reset(new XCEventSystem());
    auto slowXml = eventElement("<event><id>11111111-0000-0000-0000-00000000000A</id><name>Slow</name>"
                                "<condition>[D.X]&gt;3</condition><annotation>%n</annotation></event>");
    auto fastXml = eventElement("<event><id>11111111-0000-0000-0000-00000000000B</id><name>Fast</name>"
                                "<condition>[D.X]&gt;3</condition>"
                                "<clientActions><activate><beep/></activate></clientActions></event>");
    // Declared before the groups, which hold plain pointers to them, so the groups are destroyed
    // first.
    BlockingEvent slow;
    XCEventDriver fast;
    ASSERT_TRUE(slow.loadConfig(slowXml->getRoot()));
    ASSERT_TRUE(fast.loadConfig(fastXml->getRoot()));
    XCEventServerGroup slowGroup, fastGroup, emptyGroup;
    slowGroup.addEvent(&slow);
    fastGroup.addEvent(&fast);
    EXPECT_FALSE(emptyGroup.start());

    XCDateTime untouched(2020, 1, 1, 0, 0, 0, 0, 0);
    XCDateTime date = untouched;
    EXPECT_TRUE(fastGroup.lastDates(date)); // not started: left as it was
    EXPECT_EQ(untouched, date);

    ASSERT_TRUE(slowGroup.start());
    ASSERT_TRUE(fastGroup.start());
    EXPECT_TRUE(fastGroup.start()); // already running
    // Both conditions become true at once, and only Slow has an annotation to get stuck in.
    setX(4.0);
    ASSERT_TRUE(waitUntil([&] { return slow.hasEntered(); }, kCeilingMs));
    // The slow group is held in its activation; the other one activates.
    EXPECT_TRUE(waitUntil([&] { return fast.isActive(); }, kCeilingMs));
    // Still off: the text is expanded before the event counts as active.
    EXPECT_FALSE(slow.isActive());
    EXPECT_TRUE(waitUntil(
        [&] {
            XCDateTime latest;
            return fastGroup.lastDates(latest) && latest.isValid() && latest == fast.lastActivationDate();
        },
        kCeilingMs));
    // An event without client actions moves no date.
    XCDateTime slowLatest = untouched;
    slow.release();
    EXPECT_TRUE(waitUntil([&] { return slow.isActive(); }, kCeilingMs));
    // Slow may turn active in the middle of a pass. One more counted pass makes sure that its
    // dates have been gathered before they are read.
    const uint64_t passes = slowGroup.passCount();
    EXPECT_TRUE(waitUntil([&] { return slowGroup.passCount() > passes; }, kCeilingMs));
    EXPECT_TRUE(slowGroup.lastDates(slowLatest));
    // slowLatest went in as a valid date, so an invalid one shows that lastDates() cleared it, not
    // that it was left alone.
    EXPECT_FALSE(slowLatest.isValid());

    slowGroup.stop();
    fastGroup.stop();
    EXPECT_FALSE(fastGroup.isStarted());
    EXPECT_EQ(0u, fastGroup.passCount());
    fastGroup.stop(); // stopped: nothing happens
}

// A pass that does not end within the stop's wait is reported, and the stop
// goes on waiting: it returns only once the worker's thread has ended, so
// the event may be freed right after it.
TEST_F(EventServerTest, AStopWaitsForAStuckWorkerAndJoinsIt) {
    system.reset(new XCEventSystem());
    auto xml = eventElement("<event><id>11111111-0000-0000-0000-00000000000C</id><name>Stuck</name>"
                            "<condition>[D.X]&gt;3</condition><annotation>%n</annotation></event>");
    // On the heap so that it can be freed at a chosen point, right after the stop.
    std::unique_ptr<BlockingEvent> stuck(new BlockingEvent());
    ASSERT_TRUE(stuck->loadConfig(xml->getRoot()));
    XCEventServerGroup group;
    group.addEvent(stuck.get());
    // Short, so that the stop runs past it during the test.
    group.setStopWaitMs(200);
    ASSERT_TRUE(group.start());
    setX(4.0);
    ASSERT_TRUE(waitUntil([&] { return stuck->hasEntered(); }, kCeilingMs));
    std::atomic<bool> stopped{false};
    // stop() blocks until release(), which this test calls itself, so it needs a thread of its
    // own. From here to join() only EXPECT is used: an ASSERT would return and destroy a thread
    // that is still joinable, which ends the program.
    std::thread stopper([&] {
        group.stop();
        stopped = true;
    });
    // Well past the stop's own wait: it still waits for the pass.
    XCClock::sleepMs(1000);
    // The 1000 ms slept are five times the 200 ms given to the stop.
    EXPECT_FALSE(stopped.load());
    stuck->release();
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }, kCeilingMs));
    stopper.join();
    EXPECT_FALSE(group.isStarted());
    // The pass had ended before the stop returned: its instance is written.
    EXPECT_TRUE(stuck->hasInstances());
    EXPECT_TRUE(stuck->isActive());
    stuck.reset(); // no thread uses it any more
}

// Takes the first match only and gives an empty text when either mark is missing. In "a[b]c" the
// marks are at 1 and 3, the length is 3 - 1 - 1 = 1 and the result is "b".
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t a = text.find(open);
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

TEST_F(EventServerTest, TheAnswersShowWhatTheRequestMaySeeEscapedOnce) {
    // Nothing is granted for group B, and the right to acknowledge is held back until later in the
    // test.
    access->grant(XCEventAccess::KindActive, kGroupA);
    access->grant(XCEventAccess::KindNotified, kGroupA);
    access->grant(XCEventAccess::KindClientActions, kGroupA);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    startHttp();
    XCEventDriver* alarm = serverEvent(L"Alarm");
    ASSERT_NE(nullptr, alarm);

    Answer empty = get("actived.xml");
    EXPECT_EQ(200, empty.status);
    EXPECT_NE(std::string::npos, empty.body.find("<activedEvents></activedEvents>")) << empty.body;

    setX(4.0);
    // Waiting for Hidden too makes its absence from the answer a matter of access and not of
    // timing.
    ASSERT_TRUE(
        waitUntil([&] { return alarm->isActive() && serverEvent(L"Hidden")->isActive(); }, kCeilingMs));
    const Answer active = get("actived.xml", true);
    EXPECT_EQ(200, active.status);
    EXPECT_TRUE(wellFormed(active.body)) << active.body;
    EXPECT_TRUE(jsonReadable(active.body)) << active.body;
    EXPECT_TRUE(
        std::regex_search(active.body, std::regex("<activedEvents><event><id>" + std::string(kAlarmId) +
                                                  "</id><idn>" + kAlarmId +
                                                  "</idn><name>Alarm</name>.*<dateTime>[0-9]{14}</dateTime>"
                                                  "<notified>T</notified></event></activedEvents>")))
        << active.body;
    // The %n of the annotation became the event's name, and the less-than sign, plain after
    // loading, is escaped again once.
    EXPECT_EQ("x &lt; Alarm", between(active.body, "<annotation>", "</annotation>"));
    EXPECT_EQ("load &lt;high&gt; &amp; rising", between(active.body, "<description>", "</description>"));
    EXPECT_EQ("15032024100000", between(active.body, "<dateTime>", "</dateTime>"));
    EXPECT_EQ(std::string::npos, active.body.find("Hidden"));
    EXPECT_EQ(1, server->countActiveEvents(XCHttpRequestHeader()));

    // canAcknowledge follows right 6 on the group that let the event in.
    Answer notified = get("notified.xml");
    EXPECT_TRUE(wellFormed(notified.body)) << notified.body;
    EXPECT_EQ("F", between(notified.body, "<canAcknowledge>", "</canAcknowledge>")) << notified.body;
    // The grant counts from the next request on, with no new load or start.
    access->grant(XCEventAccess::KindAcknowledge, kGroupA);
    notified = get("notified.xml");
    EXPECT_EQ("T", between(notified.body, "<canAcknowledge>", "</canAcknowledge>")) << notified.body;
    EXPECT_EQ("x &lt; Alarm", between(notified.body, "<annotation>", "</annotation>"));
    EXPECT_EQ(1, server->countNotifiedEvents(XCHttpRequestHeader()));

    const Answer actions = get("eventsActions.xml");
    EXPECT_TRUE(wellFormed(actions.body)) << actions.body;
    EXPECT_NE(std::string::npos,
              actions.body.find("<eventAction><eventId>" + std::string(kAlarmId) +
                                "</eventId><deactivated>F</deactivated><acknowledge>F</acknowledge>"))
        << actions.body;
    EXPECT_NE(std::string::npos, actions.body.find("Plant &lt;1&gt;")) << actions.body;

    // OFF 90 s and ACK 120 s after the activation: both annotations are
    // plain texts, escaped once on the way out.
    EventTestClocks::wall() += 90LL * 1000000;
    setX(0.0);
    ASSERT_TRUE(waitUntil([&] { return !alarm->isActive(); }, kCeilingMs));
    notified = get("notified.xml");
    EXPECT_TRUE(wellFormed(notified.body)) << notified.body;
    EXPECT_EQ("back &lt;ok&gt;", between(notified.body, "<deaAnnotation>", "</deaAnnotation>"));
    EXPECT_EQ("15032024100130", between(notified.body, "<disableDateTime>", "</disableDateTime>"));
    // 90 + 30 = 120 s, the ackDelay expected below; it counts from the activation, not from the
    // OFF.
    EventTestClocks::wall() += 30LL * 1000000;
    XCGuid alarmId;
    // The open occurrence answers to the event's own id, as the idn element of the first answer
    // showed.
    alarmId.parse(L"0F0F0F0F-1111-2222-3333-444455556666");
    ASSERT_TRUE(alarm->acknowledgeInstance(alarmId));

    const Answer logger = get("logger.xml", true);
    EXPECT_EQ(200, logger.status);
    EXPECT_TRUE(wellFormed(logger.body)) << logger.body;
    EXPECT_TRUE(jsonReadable(logger.body)) << logger.body;
    // The record has an id of its own, which the test cannot know, so any 36 GUID characters
    // match.
    EXPECT_TRUE(std::regex_search(logger.body,
                                  std::regex("<loggerEvents><record><id>[0-9A-F-]{36}</id><eventId>" +
                                             std::string(kAlarmId) +
                                             "</eventId><annotation>x &lt; Alarm</annotation>"
                                             "<dateTime>15032024100000</dateTime><ackDelay>120</ackDelay>"
                                             "<disabledDelay>90</disabledDelay></record>")))
        << logger.body;

    // While stopped, and until the next start, the answers are 503 and the
    // counts 0.
    server->stop();
    // HTTP still runs here, so the 503 comes from the event server and not from a refused
    // connection.
    EXPECT_EQ(503, get("actived.xml").status);
    EXPECT_EQ(503, get("logger.xml").status);
    EXPECT_EQ(0, server->countActiveEvents(XCHttpRequestHeader()));
    EXPECT_FALSE(server->lastEventDate().isValid());
    ASSERT_TRUE(server->load());
    EXPECT_EQ(503, get("notified.xml").status);
    ASSERT_TRUE(server->start());
    EXPECT_EQ(200, get("notified.xml").status);
}

} // namespace
