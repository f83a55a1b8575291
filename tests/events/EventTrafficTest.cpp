// The event traffic between servers: the event list's merge of received
// events, the listener registration and the notifier against a python3
// http.server listener, acknowledgements, and the device-event server's
// lost-event store.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "drivers/framework/RemoteListenerRenewal.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "events/EventTrafficSettings.h"
#include "events/XCDeviceEventServer.h"
#include "events/XCEventAccess.h"
#include "events/XCEventList.h"
#include "events/XCEventListener.h"
#include "events/XCEventServer.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "support/DataStopLines.h"
#include "support/PeerProcess.h"
#include "support/SameText.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

const int kTrafficCeilingMs = 60000;

// Access control off: every check passes.
class OpenAccess : public XCEventAccess {
public:
    bool grants(int, const XCWString&, const XCHttpRequestHeader&) const override { return true; }
    bool isSecurityEnabled() const override { return false; }
};

class TrafficSettings : public EventTrafficSettings {
public:
    int httpPort() const override { return ownPort; }
    std::vector<XCString> listenerAddresses() const override { return allowed; }
    bool hasDeviceListeners() const override { return configured; }
    DeviceListener deviceListener() const override {
        std::lock_guard<std::mutex> lock(listenerMutex);
        return listener;
    }
    // The test changes the listener while the resend thread reads it.
    template <class Change> void changeListener(Change change) {
        std::lock_guard<std::mutex> lock(listenerMutex);
        change(listener);
    }
    int ownPort = 0;
    std::vector<XCString> allowed;
    bool configured = true;
    mutable std::mutex listenerMutex;
    DeviceListener listener;
};

struct Stub {
    std::unique_ptr<PeerProcess> peer;
    int port = -1;
};

Stub startStub(const std::vector<std::string>& statuses) {
    std::vector<std::string> argv = {"/usr/bin/python3", TELVARO_PEERS_DIR "/listener_stub.py"};
    argv.insert(argv.end(), statuses.begin(), statuses.end());
    Stub stub;
    stub.peer.reset(new PeerProcess(argv));
    const std::string line = stub.peer->readLine(30000);
    if (line.rfind("PORT ", 0) == 0)
        stub.port = std::stoi(line.substr(5));
    else
        ADD_FAILURE() << "the listener stub did not start: " << stub.peer->errorOutput();
    return stub;
}

// The head of a PUT without credentials.
// The head of a PUT without credentials; with extra lines when given.
struct PutHead {
    explicit PutHead(const std::string& lines = std::string()) {
        const std::string text = "PUT /services/events/listener.xml HTTP/1.1\r\nHost: x\r\n" + lines + "\r\n";
        EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    }
    XCHttpRequestHeader head;
};

std::string listenerBody(const std::string& id, const std::string& ip, int port) {
    return "<listener><driverId>" + id + "</driverId><driverName>Here</driverName><ip>" + ip + "</ip><port>" +
           std::to_string(port) + "</port><all>T</all><actived>T</actived><notified>T</notified></listener>";
}

const char* const kTrafficEvents =
    "<main><eventsGroups>"
    "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Alpha</name></eventsGroup>"
    "</eventsGroups><events>"
    "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Alarm</name><notify>T</notify>"
    "<record>T</record><condition>[D.X]&gt;3</condition><annotation>x &lt; 4</annotation>"
    "<ackAnnotation>seen</ackAnnotation>"
    "<eventsGroups><id>A1A1A1A1-0000-0000-0000-000000000001</id></eventsGroups></event>"
    "</events></main>";

class EventTraffic : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        system.reset();
        scratch.write("cfg/default.xeve", kTrafficEvents);
        server.reset(new XCEventServer());
        server->setAccess(std::make_shared<OpenAccess>());
        traffic.reset(new TrafficSettings());
    }
    void TearDown() override {
        server.reset();
        traffic.reset();
        EventFixture::TearDown();
    }
    std::unique_ptr<XCEventServer> server;
    std::unique_ptr<TrafficSettings> traffic;
};

XmlDocument* parsed(std::vector<std::unique_ptr<XmlDocument>>& keep, const std::string& xml) {
    keep.emplace_back(new XmlDocument());
    EXPECT_TRUE(keep.back()->parse(xml.c_str())) << xml;
    return keep.back().get();
}

std::string remoteIds(XCEventList& list, const wchar_t* section) {
    XmlDocument copy;
    if (!list.copyRemoteEvents(copy))
        return "-";
    const XmlNode* node = copy.getRoot()->findNode(section);
    std::string out;
    if (node == nullptr)
        return out;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        XCString id;
        (*it)->getChildTextUtf8(id, L"id", "");
        out += std::string(id.data()) + ";";
    }
    return out;
}

} // namespace

// The merge of received events into the remote-events document, one row
// per sequence of received elements.
TEST(EventListMerge, ReceivedEventsMoveThroughTheSections) {
    struct Step {
        const char* why;
        bool actived;
        const char* dates; // extra children
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* actived;
        const char* notified;
    };
    const std::vector<Case> cases = {
        {"activation", {{"ACTIVATION", true, "<dateTime>01022024101010</dateTime>"}}, "R.1;", ""},
        {"deactivation of an active one",
         {{"ACTIVATION", true, "<dateTime>1</dateTime>"},
          {"DEACTIVATION", true, "<disableDateTime>2</disableDateTime>"}},
         "",
         ""},
        {"deactivation of a notified one not acknowledged keeps it",
         {{"ACTIVATION", false, "<dateTime>1</dateTime>"},
          {"DEACTIVATION", false, "<disableDateTime>2</disableDateTime>"}},
         "",
         "R.1;"},
        {"deactivation of an acknowledged one removes it",
         {{"ACTIVATION", false, "<dateTime>1</dateTime>"},
          {"ACKNOWLEDGE", false, "<ackDateTime>2</ackDateTime>"},
          {"DEACTIVATION", false, "<disableDateTime>3</disableDateTime>"}},
         "",
         ""},
        {"acknowledge of an active one clears both sections",
         {{"ACTIVATION", false, "<dateTime>1</dateTime>"},
          {"ACTIVATION", true, "<dateTime>1</dateTime>"},
          {"ACKNOWLEDGE", true, "<ackDateTime>2</ackDateTime>"}},
         "",
         ""},
        {"full state with every date ends removed",
         {{"", false,
           "<dateTime>1</dateTime><disableDateTime>2</disableDateTime><ackDateTime>3</ackDateTime>"}},
         "",
         ""},
        {"full state with only the ON date stays", {{"", false, "<dateTime>1</dateTime>"}}, "", "R.1;"},
        {"unknown why without dates changes nothing", {{"OTHER", true, ""}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCEventList list;
        std::vector<std::unique_ptr<XmlDocument>> keep;
        for (const Step& s : c.steps) {
            const std::string xml = std::string("<event><id>R.1</id><idn>Remote.1</idn><name>N</name>"
                                                "<canAcknowledge>T</canAcknowledge><notified>T</notified>"
                                                "<whyFired>") +
                                    s.why + "</whyFired>" + s.dates + "</event>";
            list.addRemoteEvent(*parsed(keep, xml)->getRoot(), s.actived);
        }
        EXPECT_EQ(c.actived, remoteIds(list, L"actived"));
        EXPECT_EQ(c.notified, remoteIds(list, L"notified"));
    }
}

TEST(EventListMerge, DropsAndLookUpsOfTheQueues) {
    XCEventList list;
    std::vector<std::unique_ptr<XmlDocument>> keep;
    const XmlNode& event =
        *parsed(keep, "<event><id>R.1</id><whyFired>ACTIVATION</whyFired></event>")->getRoot();
    // Nothing is queued without a listener.
    list.queueRemoteForward(event, true);
    list.queueLocalChange(new XCEventInstance());
    EXPECT_EQ(0, list.remoteForwardCount());
    EXPECT_EQ(0, list.localChangeCount());
    list.setListenerCount(1);
    for (int i = 0; i < 3; ++i) {
        list.queueRemoteForward(event, true);
        list.queueLocalChange(new XCEventInstance());
    }
    list.dropRemoteForwards(2);
    EXPECT_EQ(1, list.remoteForwardCount());
    list.dropRemoteForwards(5);
    EXPECT_EQ(0, list.remoteForwardCount());
    list.dropLocalChanges(0);
    EXPECT_EQ(0, list.localChangeCount());

    // A change writer asked for more than the list holds writes nothing.
    XCEventListener listener(XCWString(L"S"), XCString("127.0.0.1"), 1);
    listener.actived = listener.notified = true;
    list.setAccess(std::make_shared<OpenAccess>());
    list.queueRemoteForward(event, true);
    XmlDocument document;
    document.createRoot(L"producer");
    list.writeProducerActived(document, listener, 1, 1);
    EXPECT_FALSE(document.getRoot()->hasChildren());
    list.writeProducerActived(document, listener, 0, 1);
    XCString text;
    document.toString(text, false);
    EXPECT_NE(nullptr, strstr(text.data(), "<id>S.R.1</id>")) << text.data();

    // The notified look-ups, and the counts agree with the lists: an event
    // no longer waiting is neither listed nor counted.
    list.addRemoteEvent(*parsed(keep, "<event><id>R.2</id><name>Two</name><canAcknowledge>F</canAcknowledge>"
                                      "<notified>T</notified><whyFired>ACTIVATION</whyFired></event>")
                             ->getRoot(),
                        false);
    XCWString name;
    EXPECT_TRUE(list.remoteNotifiedName(XCWString(L"R.2"), name));
    EXPECT_EQ(XCWString(L"Two"), name);
    EXPECT_FALSE(list.isRemoteNotified(XCWString(L"R.2")));
    EXPECT_FALSE(list.remoteNotifiedName(XCWString(L"R.?"), name));
}

// An acknowledgement its server took through this one counts at once: the
// copy of a waiting event no longer waits and stays listed acknowledged
// (with its texts), as its server's own delivery will list it, an ended
// one leaves the list, and an event that does not wait is not touched.
TEST(EventListMerge, AnAcknowledgementTakenByItsServerEndsTheWaitAtOnce) {
    XCEventList list;
    list.setAccess(std::make_shared<OpenAccess>());
    std::vector<std::unique_ptr<XmlDocument>> keep;
    const auto add = [&](const std::string& id, const std::string& more) {
        list.addRemoteEvent(
            *parsed(keep, "<event><id>" + id + "</id><name>N" + id +
                              "</name><canAcknowledge>T</canAcknowledge><notified>T</notified>"
                              "<whyFired>ACTIVATION</whyFired><dateTime>20261231T010000</dateTime>" +
                              more + "</event>")
                 ->getRoot(),
            false);
    };
    add("S.1", "");
    add("S.2", "");
    list.addRemoteEvent(*parsed(keep,
                                "<event><id>S.2</id><name>NS.2</name><canAcknowledge>T</canAcknowledge>"
                                "<notified>T</notified><whyFired>DEACTIVATION</whyFired><disableDateTime>"
                                "20261231T011000</disableDateTime></event>")
                             ->getRoot(),
                        false);
    PutHead put;
    EXPECT_EQ(2, list.countRemoteNotified(put.head));
    XCDateTime now;
    now.setToNowUtc();
    EXPECT_TRUE(list.acknowledgeRemote(XCWString(L"S.1"), now));
    EXPECT_FALSE(list.isRemoteNotified(XCWString(L"S.1")));
    XCWString name;
    EXPECT_TRUE(list.remoteNotifiedName(XCWString(L"S.1"), name));
    EXPECT_EQ(XCWString(L"NS.1"), name);
    EXPECT_EQ(2, list.countRemoteNotified(put.head));
    XmlDocument copy;
    ASSERT_TRUE(list.copyRemoteEvents(copy));
    XCString text;
    copy.toString(text, false);
    const std::string all(text.data());
    const size_t one = all.find("<id>S.1</id>");
    ASSERT_NE(one, std::string::npos) << all;
    const std::string first = all.substr(one, all.find("</event>", one) - one);
    const size_t acked = first.find("<ackDateTime>");
    EXPECT_TRUE(acked != std::string::npos && std::isdigit(static_cast<unsigned char>(first[acked + 13])))
        << first;
    EXPECT_TRUE(list.acknowledgeRemote(XCWString(L"S.2"), now));
    EXPECT_FALSE(list.remoteNotifiedName(XCWString(L"S.2"), name));
    EXPECT_EQ(1, list.countRemoteNotified(put.head));
    EXPECT_FALSE(list.acknowledgeRemote(XCWString(L"S.1"), now));
    EXPECT_FALSE(list.acknowledgeRemote(XCWString(L"S.9"), now));
}

// A registration brings the stub the test request, a full list and then
// the changes with whyFired; a listener may name only its own address.
TEST_F(EventTraffic, ARegisteredListenerGetsTheTestFullListAndChanges) {
    Stub stub = startStub({"204"});
    ASSERT_GT(stub.port, 0);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    PutHead put;
    const XCHttpRequestHeader& head = put.head;

    // Another address than the peer's, or the server itself, is refused
    // before any request goes out.
    EXPECT_EQ(400, server->registerListener(head, XCString(listenerBody("X", "10.9.9.9", stub.port).c_str()),
                                            false, XCString("127.0.0.1")));
    traffic->ownPort = stub.port + 1;
    EXPECT_EQ(400, server->registerListener(
                       head, XCString(listenerBody("X", "127.0.0.1", traffic->ownPort).c_str()), false,
                       XCString("127.0.0.1")));
    EXPECT_EQ(400, server->registerListener(head, XCString("<other/>"), false, XCString("127.0.0.1")));
    EXPECT_EQ(0, server->registeredListenerCount());

    EXPECT_EQ(204,
              server->registerListener(head, XCString(listenerBody("S1", "127.0.0.1", stub.port).c_str()),
                                       false, XCString("127.0.0.1")));
    EXPECT_EQ(1, server->registeredListenerCount());
    EXPECT_TRUE(server->isListenerPath(XCWString(L"S1.x")));
    EXPECT_FALSE(server->isListenerPath(XCWString(L"S1")));

    std::string line = stub.peer->readLine(kTrafficCeilingMs);
    EXPECT_EQ(0u, line.find("REQ PUT /services/events/producer.xml?test=T 204")) << line;
    line = stub.peer->readLine(kTrafficCeilingMs);
    EXPECT_EQ(0u, line.find("REQ PUT /services/events/producer.xml 204")) << line;
    EXPECT_NE(std::string::npos,
              line.find("<driverId>S1</driverId><driverName>Here</driverName><all>T</all>"))
        << line;

    // The event activates: a change document with the dotted id.
    setX(5.0);
    bool seen = false;
    for (int i = 0; i < 30 && !seen; ++i) {
        line = stub.peer->readLine(kTrafficCeilingMs);
        seen = line.find("<whyFired>ACTIVATION</whyFired>") != std::string::npos;
    }
    EXPECT_TRUE(seen) << line;
    EXPECT_NE(std::string::npos, line.find("<all>F</all>")) << line;
    EXPECT_NE(std::string::npos, line.find("<id>S1.0F0F0F0F-1111-2222-3333-444455556666</id>")) << line;
    EXPECT_NE(std::string::npos, line.find("<idn>Here.")) << line;
    server->stop();
    stub.peer->stop();
}

TEST_F(EventTraffic, AListenerThatFailsFiveTimesIsDropped) {
    // The test request is answered, every document after it fails.
    Stub stub = startStub({"204", "500"});
    ASSERT_GT(stub.port, 0);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    EXPECT_EQ(204, server->registerListener(PutHead().head,
                                            XCString(listenerBody("S2", "127.0.0.1", stub.port).c_str()),
                                            false, XCString("127.0.0.1")));
    int tries = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string line = stub.peer->readLine(kTrafficCeilingMs);
        if (line.find("producer.xml 500") != std::string::npos || line.find("test=T") != std::string::npos)
            ++tries;
    }
    EXPECT_EQ(5, tries);
    EXPECT_TRUE(waitUntil([&] { return server->registeredListenerCount() == 0; }, kTrafficCeilingMs));
    EXPECT_FALSE(server->isListenerPath(XCWString(L"S2.x")));
    server->stop();
    stub.peer->stop();
}

// Logins on: every user exists and may see the events; "admin" is the
// editing login. The login is the Digest user name of the head.
class LoginAccess : public XCEventAccess {
public:
    bool grants(int, const XCWString&, const XCHttpRequestHeader&) const override { return true; }
    bool userExists(const XCWString&) const override { return true; }
    bool userGrants(int, const XCWString&, const XCWString&) const override { return true; }
    XCString listenerKeyOfLogin(const XCHttpRequestHeader& head, const char*, bool& editor) const override {
        editor = head.getAuthorization().getUsername().equals("admin");
        return XCString("key");
    }
};

// The table's places are shared per login: a user holds at most 8 of the
// 32, a renewal of one's own listener is always taken, and a full table
// gives a login with fewer places (and the editing login) the place of the
// oldest listener of the login holding most.
TEST_F(EventTraffic, TheListenerTableIsSharedPerLoginAndARenewalIsAlwaysTaken) {
    Stub stub = startStub({"204"});
    ASSERT_GT(stub.port, 0);
    server->setAccess(std::make_shared<LoginAccess>());
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    XCString refusal;
    const auto registration = [&](const std::string& user, const std::string& id) {
        const PutHead put("Authorization: Digest username=\"" + user +
                          "\", realm=\"r\", nonce=\"n\", uri=\"/services/events/listener.xml\", "
                          "response=\"0\"\r\n");
        refusal = XCString();
        return server->registerListener(put.head, XCString(listenerBody(id, "127.0.0.1", stub.port).c_str()),
                                        false, XCString("127.0.0.1"), &refusal);
    };
    const struct {
        const char* user;
        const char* id;
        int status;
        int count;
    } steps[] = {
        // ana's ninth listener is past her share.
        {"ana", "A1", 204, 1},
        {"ana", "A2", 204, 2},
        {"ana", "A3", 204, 3},
        {"ana", "A4", 204, 4},
        {"ana", "A5", 204, 5},
        {"ana", "A6", 204, 6},
        {"ana", "A7", 204, 7},
        {"ana", "A8", 204, 8},
        {"ana", "A9", 400, 8},
        // Her renewal needs no place.
        {"ana", "A8", 204, 8},
        // bob, carl and dave fill the table.
        {"bob", "B1", 204, 9},
        {"bob", "B2", 204, 10},
        {"bob", "B3", 204, 11},
        {"bob", "B4", 204, 12},
        {"bob", "B5", 204, 13},
        {"bob", "B6", 204, 14},
        {"bob", "B7", 204, 15},
        {"bob", "B8", 204, 16},
        {"carl", "C1", 204, 17},
        {"carl", "C2", 204, 18},
        {"carl", "C3", 204, 19},
        {"carl", "C4", 204, 20},
        {"carl", "C5", 204, 21},
        {"carl", "C6", 204, 22},
        {"carl", "C7", 204, 23},
        {"carl", "C8", 204, 24},
        {"dave", "D1", 204, 25},
        {"dave", "D2", 204, 26},
        {"dave", "D3", 204, 27},
        {"dave", "D4", 204, 28},
        {"dave", "D5", 204, 29},
        {"dave", "D6", 204, 30},
        {"dave", "D7", 204, 31},
        {"dave", "D8", 204, 32},
        // Full: erin, who holds none, takes the place of the listener
        // heard from longest ago of the logins holding most (ana's, bob's,
        // carl's or dave's); the editing login takes one too; renewals are
        // taken whatever the table holds; one more of bob's is past his
        // share.
        {"erin", "E1", 204, 32},
        {"admin", "Z1", 204, 32},
        {"ana", "A8", 204, 32},
        {"erin", "E1", 204, 32},
        {"bob", "B9", 400, 32},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.user) + " " + step.id);
        EXPECT_EQ(step.status, registration(step.user, step.id));
        EXPECT_EQ(step.count, server->registeredListenerCount());
        // A refusal says what is full and whose share.
        const std::string words = refusal.data() != nullptr ? refusal.data() : "";
        if (step.status == 400) {
            EXPECT_EQ(words.rfind("The events listener table ", 0), 0u) << words;
            EXPECT_NE(words.find("login '" + std::string(step.user) + "'"), std::string::npos) << words;
            EXPECT_NE(words.find("32 listeners"), std::string::npos) << words;
        } else {
            EXPECT_EQ(words, "");
        }
    }
    // Two of the four logins that held 8 gave one place each, to erin and
    // to the editing login.
    const auto held = [&](const std::string& login) {
        int count = 0;
        for (int i = 1; i <= 9; ++i) {
            const std::string path = login + std::to_string(i) + ".x";
            count +=
                server->isListenerPath(XCWString(std::wstring(path.begin(), path.end()).c_str())) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(held("A") + held("B") + held("C") + held("D"), 30);
    for (const char* login : {"A", "B", "C", "D"}) {
        EXPECT_GE(held(login), 7) << login;
        EXPECT_LE(held(login), 8) << login;
    }
    EXPECT_EQ(held("E"), 1);
    EXPECT_EQ(held("Z"), 1);
    server->stop();
    stub.peer->stop();
}

// A listener that takes no delivery (nor a renewal) for longer than the
// renewal period allows leaves the table, as one whose central server
// stopped renewing it.
TEST_F(EventTraffic, AListenerThatTakesNoDeliveryForARenewalPeriodIsAgedOut) {
    Stub stub = startStub({"204"});
    ASSERT_GT(stub.port, 0);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    // The period back to its default however the case ends.
    struct Renewal {
        Renewal() { setRemoteListenerRenewalSeconds(1); }
        ~Renewal() { setRemoteListenerRenewalSeconds(0); }
    } renewal;
    EXPECT_EQ(204, server->registerListener(PutHead().head,
                                            XCString(listenerBody("S3", "127.0.0.1", stub.port).c_str()),
                                            false, XCString("127.0.0.1")));
    EXPECT_EQ(1, server->registeredListenerCount());
    // Its test request and its full list; nothing changes after them.
    EXPECT_EQ(0u,
              stub.peer->readLine(kTrafficCeilingMs).find("REQ PUT /services/events/producer.xml?test=T"));
    EXPECT_EQ(0u, stub.peer->readLine(kTrafficCeilingMs).find("REQ PUT /services/events/producer.xml 204"));
    EXPECT_TRUE(waitUntil([&] { return server->registeredListenerCount() == 0; }, kTrafficCeilingMs));
    EXPECT_FALSE(server->isListenerPath(XCWString(L"S3.x")));
    server->stop();
    stub.peer->stop();
}

// Bad documents are refused, unknown ids skipped, and a known instance
// gets its ACK record.
TEST_F(EventTraffic, AcknowledgementsTakeKnownIdsAndRefuseOtherDocuments) {
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    PutHead put;
    const XCHttpRequestHeader& head = put.head;
    EXPECT_FALSE(server->acknowledge(head, XCString("<eventsAck><id>")));
    EXPECT_FALSE(server->acknowledge(head, XCString("<other><id>x</id></other>")));
    EXPECT_TRUE(server->acknowledge(head, XCString("<eventsAck><id>.abc</id><id>Nobody.1</id></eventsAck>")));

    setX(5.0);
    XCEventDriver* alarm = server->eventSystem().findEventByName(XCWString(L"Alarm"));
    ASSERT_NE(nullptr, alarm);
    EXPECT_TRUE(waitUntil([&] { return alarm->hasInstances(); }, kTrafficCeilingMs));
    const std::vector<XCEventInstance> instances = alarm->instancesSnapshot();
    ASSERT_FALSE(instances.empty());
    char guid[40];
    instances.front().id.toText(guid);
    EXPECT_TRUE(server->acknowledge(
        head, XCString((std::string("<eventsAck><id>") + guid + "</id></eventsAck>").c_str())));
    EXPECT_TRUE(
        waitUntil([&] { return dumpRecords("Alarm").find(" 4 ") != std::string::npos; }, kTrafficCeilingMs))
        << dumpRecords("Alarm");
    server->stop();
}

// ------------------------------------------------------------ device events

class DeviceEvents : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        traffic.reset(new TrafficSettings());
        traffic->listener.id = XCWString(L"ENG");
        traffic->listener.ip = XCString("127.0.0.1");
        traffic->listener.socket = DaemonlessPort();
        traffic->listener.uri = XCString("/devices/events.xml");
        traffic->listener.user = XCString("dev");
        traffic->listener.password = XCString("secret");
        scratch.write("cfg/default.xeve", "<main><events><event><name>First</name></event></events></main>");
    }
    void TearDown() override {
        devices.reset();
        traffic.reset();
        EventFixture::TearDown();
    }
    // A loopback port nothing listens on.
    static int DaemonlessPort() {
        Stub stub = startStub({"204"});
        const int port = stub.port;
        stub.peer->stop();
        return port;
    }
    std::unique_ptr<TrafficSettings> traffic;
    std::unique_ptr<XCDeviceEventServer> devices;
};

TEST_F(DeviceEvents, LostEventsAreKeptWithoutPasswordsAndSentOnceTheListenerAnswers) {
    devices.reset(new XCDeviceEventServer());
    devices->setResendPeriodMs(500);
    ASSERT_TRUE(devices->load());
    const XCString event("<event><type>0x01</type><id>CP1</id><info>plug &lt;in&gt;</info></event>");
    EXPECT_FALSE(devices->sendDeviceEvent(event));
    // Filtered out by the listener's flags: reported delivered.
    traffic->changeListener([](TrafficSettings::DeviceListener& listener) { listener.flags = 0x10; });
    EXPECT_TRUE(devices->sendDeviceEvent(event));
    traffic->changeListener([](TrafficSettings::DeviceListener& listener) { listener.flags = 0xFFFFFFFFu; });
    EXPECT_FALSE(devices->sendDeviceEvent(XCString("<broken")));

    // The events configuration is edited after the store was loaded.
    scratch.write(
        "cfg/default.xeve",
        "<main><events><event><name>First</name></event><event><name>Second</name></event></events></main>");
    devices->storeLostEvent(
        XCString("<events><engines>ENG</engines><event><type>0x01</type></event></events>"),
        XCString("<listener><ip>127.0.0.1</ip><socket>1</socket><user>dev</user>"
                 "<password>secret</password></listener>"));
    const std::string stored = scratch.read("cfg/default.xeve");
    EXPECT_NE(std::string::npos, stored.find("<eventsLost><eventLost><events>")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Second")) << stored;
    EXPECT_EQ(std::string::npos, stored.find("secret")) << stored;
    EXPECT_EQ(1, devices->lostEventCount());
    // The first pass finds the listener down: the entry stays.
    EXPECT_TRUE(waitUntil([&] { return devices->state() == 2; }, kTrafficCeilingMs));

    // A listener answering 404 has not taken it.
    Stub refusing = startStub({"404"});
    traffic->changeListener(
        [&refusing](TrafficSettings::DeviceListener& listener) { listener.socket = refusing.port; });
    std::string line = refusing.peer->readLine(kTrafficCeilingMs);
    EXPECT_EQ(0u, line.find("REQ PUT /devices/events.xml 404")) << line;
    EXPECT_EQ(1, devices->lostEventCount());
    refusing.peer->stop();

    Stub stub = startStub({"204"});
    traffic->changeListener(
        [&stub](TrafficSettings::DeviceListener& listener) { listener.socket = stub.port; });
    line = stub.peer->readLine(kTrafficCeilingMs);
    EXPECT_EQ(0u, line.find("REQ PUT /devices/events.xml 204 <events><engines>ENG</engines>")) << line;
    EXPECT_TRUE(waitUntil([&] { return devices->lostEventCount() == 0; }, kTrafficCeilingMs));
    EXPECT_TRUE(
        waitUntil([&] { return scratch.read("cfg/default.xeve").find("eventsLost") == std::string::npos; },
                  kTrafficCeilingMs));
    EXPECT_NE(std::string::npos, scratch.read("cfg/default.xeve").find("Second"));
    // The resend thread ends with the server.
    devices.reset();
    stub.peer->stop();
}

// The lost events live in the events file: one that does not read (a note
// left half-typed) is never written over by them (its events and notes
// were lost for good, under a root of the store's own). They stay in
// memory, the refusal is said once, and the first store once the file reads
// again writes them all beside the file's events.
TEST_F(DeviceEvents, LostEventsNeverWriteOverAnEventsFileThatDoesNotRead) {
    traffic->configured = false;
    devices.reset(new XCDeviceEventServer());
    ASSERT_TRUE(devices->load());
    DataStopLines lines;
    const std::string broken =
        "<main>\n  <!-- pump alarm added 2027-01-02\n<events><event><name>First</name>";
    scratch.write("cfg/default.xeve", broken);
    for (int i = 0; i < 2; ++i)
        devices->storeLostEvent(XCString("<events><engines>ENG</engines></events>"), XCString("<listener/>"));
    EXPECT_SAME_TEXT(broken, scratch.read("cfg/default.xeve"));
    EXPECT_EQ(2, devices->lostEventCount());
    // A load while the file does not read keeps them too.
    EXPECT_FALSE(devices->load());
    EXPECT_EQ(2, devices->lostEventCount());
    EXPECT_EQ(1u,
              DataStopLines::count("Lost device events not saved, they are kept in memory until the events "
                                   "file reads again: /cfg/default.xeve: not a well-formed XML document"))
        << DataStopLines::all();

    scratch.write("cfg/default.xeve", "<main><events><event><name>First</name></event></events></main>");
    devices->storeLostEvent(XCString("<events><engines>ENG</engines></events>"), XCString("<listener/>"));
    const std::string stored = scratch.read("cfg/default.xeve");
    EXPECT_EQ(3u, occurrences(stored, "<eventLost>")) << stored;
    EXPECT_NE(std::string::npos, stored.find("<name>First</name>")) << stored;
    EXPECT_EQ(1u, DataStopLines::count("Lost device events saved again in /cfg/default.xeve"))
        << DataStopLines::all();
}

TEST_F(DeviceEvents, AStoreOf99EntriesTakesNoMore) {
    std::string entries;
    for (int i = 0; i < 99; ++i)
        entries += "<eventLost><events><engines>E</engines></events><listener/></eventLost>";
    scratch.write("cfg/default.xeve", "<main><eventsLost>" + entries + entries + "</eventsLost></main>");
    traffic->configured = false;
    devices.reset(new XCDeviceEventServer());
    ASSERT_TRUE(devices->load());
    EXPECT_EQ(198, devices->lostEventCount());
    devices->storeLostEvent(XCString("<events/>"), XCString("<listener/>"));
    EXPECT_EQ(198, devices->lostEventCount());
    devices->clearLostEvents();
    EXPECT_EQ(0, devices->lostEventCount());
    for (int i = 0; i < 99; ++i)
        devices->storeLostEvent(XCString("<events/>"), XCString("<listener/>"));
    EXPECT_EQ(99, devices->lostEventCount());
    devices->storeLostEvent(XCString("<events/>"), XCString("<listener/>"));
    EXPECT_EQ(99, devices->lostEventCount());
    EXPECT_EQ(4, devices->state()); // no listener configured: no thread
}

namespace {

// A remote-engine driver as the event traffic sees it: a session flag and
// the key of its deliveries, with the count it took last.
class RemoteStub : public TestDriver {
public:
    RemoteStub(const wchar_t* name, const wchar_t* id) : TestDriver(name, id) {}
    bool isRemoteSessionActive() const override { return session; }
    bool isRemoteEventsProducer() const override { return true; }
    bool admitsEventsDelivery(const XCString& text, const XCString& target, long long length) const override {
        EventsDeliveryProof proof;
        return session && proof.parse(text) && proof.count() > taken &&
               proof.headHolds(key, target.data(), length);
    }
    bool takeEventsDelivery(const XCString& text, const XCString& target, const char* body,
                            size_t length) override {
        EventsDeliveryProof proof;
        if (!session || !proof.parse(text) || proof.count() <= taken ||
            !proof.bodyHolds(key, target.data(), body, length))
            return false;
        taken = proof.count();
        return true;
    }
    bool session = true;
    XCString key;
    uint64_t taken = 0;
};

std::string producerDocument(const std::string& all, const std::string& actived) {
    return "<producer><driverId>P1</driverId><driverName>Them</driverName><all>" + all + "</all><actived>" +
           actived + "</actived></producer>";
}

std::string remoteEvent(const std::string& id, const std::string& why) {
    return "<event><id>" + id + "</id><idn>n." + id +
           "</idn><name>E</name><dateTime>01022024101010</dateTime>" + "<notified>F</notified><whyFired>" +
           why + "</whyFired></event>";
}

// The head of a delivery to this server, proven with the key and count
// (none for an empty key), with a login line when given.
struct DeliveryHead {
    DeliveryHead(const XCString& key, uint64_t count, const XCString& body, const std::string& more = "") {
        std::string text = "PUT /services/events/producer.xml HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                           std::to_string(body.length()) + "\r\n" + more;
        if (!key.isEmpty())
            text += std::string("X-Events-Credential: ") +
                    EventsDeliveryProof::make(key, count, "/services/events/producer.xml", body.data(),
                                              static_cast<size_t>(body.length()))
                        .data() +
                    "\r\n";
        text += "\r\n";
        EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    }
    XCHttpRequestHeader head;
};

} // namespace

// A delivery is taken for the driver whose key proves it, while its
// session is up; a full list replaces that producer's stored events, and a
// purge drops those whose session has gone. Without a proof nothing of a
// mirrored server is taken, whatever login the request carries.
TEST_F(EventTraffic, ProducerDocumentsComeOnlyFromTheProvenServer) {
    RemoteStub p1(L"P1", L"P1-ID");
    RemoteStub p2(L"P2", L"P2-ID");
    p1.registerName();
    p2.registerName();
    p1.key = EventsDeliveryProof::keyFromSecret(XCString("k1"));
    p2.key = EventsDeliveryProof::keyFromSecret(XCString("k2"));
    p2.session = false;
    XCEventList& list = server->eventList();
    const XCString none;

    const XCString first(producerDocument("F", remoteEvent("P1.a", "ACTIVATION")).c_str());
    EXPECT_EQ(401, server->acceptProducer(DeliveryHead(none, 0, first).head, first));
    EXPECT_EQ(401,
              server->acceptProducer(
                  DeliveryHead(none, 0, first, "Authorization: Digest username=\"demo\"\r\n").head, first));
    EXPECT_EQ("-", remoteIds(list, L"actived"));
    EXPECT_TRUE(server->admitsProducerProof(DeliveryHead(p1.key, 1, first).head));
    EXPECT_FALSE(server->admitsProducerProof(DeliveryHead(none, 0, first).head));
    const XCString broken("<producer");
    EXPECT_EQ(400, server->acceptProducer(DeliveryHead(p1.key, 1, broken).head, broken));

    // An event without a driver part is skipped; one of another driver
    // ends the document, after what came before it was stored.
    const XCString second(
        producerDocument("F", remoteEvent("nodot", "ACTIVATION") + remoteEvent("P1.a", "ACTIVATION") +
                                  remoteEvent("P2.b", "ACTIVATION") + remoteEvent("P1.c", "ACTIVATION"))
            .c_str());
    EXPECT_EQ(400, server->acceptProducer(DeliveryHead(p1.key, 2, second).head, second));
    EXPECT_EQ("P1.a;", remoteIds(list, L"actived"));

    // A full list of P1 replaces its stored events.
    const XCString full(producerDocument("T", remoteEvent("P1.d", "")).c_str());
    EXPECT_EQ(204, server->acceptProducer(DeliveryHead(p1.key, 3, full).head, full));
    EXPECT_EQ("P1.d;", remoteIds(list, L"actived"));

    p1.session = false;
    list.purgeRemoteEvents(XCWString());
    EXPECT_EQ("", remoteIds(list, L"actived"));
}

// A delivery proves itself once: the same one again, an earlier count,
// another key, a body changed under its proof, a proof of another
// producer, a full list of a producer this server has no driver of: each
// is refused and changes nothing.
TEST_F(EventTraffic, ProducerDocumentsByProofAreTheProversOnlyAndOnce) {
    RemoteStub p1(L"P1", L"P1-ID");
    RemoteStub p2(L"P2", L"P2-ID");
    p1.registerName();
    p2.registerName();
    p1.key = EventsDeliveryProof::keyFromSecret(XCString("k1"));
    p2.key = EventsDeliveryProof::keyFromSecret(XCString("k2"));
    XCEventList& list = server->eventList();
    const XCString p2Event(("<producer><driverId>P2</driverId><all>T</all><actived>" +
                            remoteEvent("P2.k", "") + "</actived></producer>")
                               .c_str());
    ASSERT_EQ(204, server->acceptProducer(DeliveryHead(p2.key, 1, p2Event).head, p2Event));
    ASSERT_EQ("P2.k;", remoteIds(list, L"actived"));

    const XCString p1Event(producerDocument("F", remoteEvent("P1.a", "ACTIVATION")).c_str());
    const XCString p1Forged(producerDocument("F", remoteEvent("P1.f", "ACTIVATION")).c_str());
    const XCString p1Full(producerDocument("T", "").c_str());
    const XCString p2Full("<producer><driverId>P2</driverId><all>T</all></producer>");
    const XCString unknownFull("<producer><driverId>P9</driverId><all>T</all></producer>");
    const XCString oldKey = EventsDeliveryProof::keyFromSecret(XCString("k0"));
    struct Case {
        const char* what;
        const XCString* key;
        uint64_t count;
        const XCString* proven; // the body the proof was made for
        const XCString* sent;
        bool p1Session;
        int status;
        const char* listed;
    } cases[] = {
        {"P1's own event", &p1.key, 10, &p1Event, &p1Event, true, 204, "P2.k;P1.a;"},
        {"the same delivery again", &p1.key, 10, &p1Event, &p1Event, true, 401, "P2.k;"},
        {"an earlier count", &p1.key, 9, &p1Event, &p1Event, true, 401, "P2.k;"},
        {"another body under the proof", &p1.key, 11, &p1Event, &p1Forged, true, 401, "P2.k;"},
        {"a key of an earlier registration", &oldKey, 12, &p1Event, &p1Event, true, 401, "P2.k;"},
        {"P1's proof while its session is down", &p1.key, 13, &p1Event, &p1Event, false, 401, "P2.k;"},
        {"P1's proof for P2's event", &p1.key, 14, &p2Event, &p2Event, true, 400, "P2.k;"},
        {"P1's proof emptying P2's list", &p1.key, 15, &p2Full, &p2Full, true, 400, "P2.k;"},
        {"P1's proof for a producer without a driver", &p1.key, 16, &unknownFull, &unknownFull, true, 400,
         "P2.k;"},
        {"P1's proof emptying its own list", &p1.key, 17, &p1Full, &p1Full, true, 204, "P2.k;"},
    };
    for (const Case& c : cases) {
        list.purgeRemoteEvents(XCWString(L"P1"));
        p1.session = c.p1Session;
        const DeliveryHead put(*c.key, c.count, *c.proven);
        EXPECT_EQ(c.status, server->acceptProducer(put.head, *c.sent)) << c.what;
        EXPECT_EQ(c.listed, remoteIds(list, L"actived")) << c.what;
        p1.session = true;
    }
}

// A listener that handed over a secret (no login verifies on this server)
// is sent every document with a proof of that secret's key, each with a
// count above the one before, as the stub checks with Python's hmac.
TEST_F(EventTraffic, EveryDeliveryToAListenerCarriesItsOwnProof) {
    const std::string secret = "5f1e0c9a7b3d2e4f6a8b0c1d2e3f4a5b";
    Stub stub = startStub({"204", "--secret=" + secret});
    ASSERT_GT(stub.port, 0);
    ASSERT_TRUE(server->load());
    ASSERT_TRUE(server->start());
    std::string body = listenerBody("S3", "127.0.0.1", stub.port);
    body.insert(body.find("</listener>"), "<credential>" + secret + "</credential>");
    EXPECT_EQ(204,
              server->registerListener(PutHead().head, XCString(body.c_str()), false, XCString("127.0.0.1")));
    std::string line = stub.peer->readLine(kTrafficCeilingMs);
    EXPECT_EQ(0u, line.find("REQ PUT /services/events/producer.xml?test=T 204")) << line;
    line = stub.peer->readLine(kTrafficCeilingMs);
    EXPECT_NE(std::string::npos, line.find("<all>T</all>")) << line;
    const size_t at = line.find(" PROOF ok ");
    ASSERT_NE(std::string::npos, at) << line;
    const unsigned long long firstCount = std::stoull(line.substr(at + 10));
    setX(5.0);
    bool seen = false;
    for (int i = 0; i < 30 && !seen; ++i) {
        line = stub.peer->readLine(kTrafficCeilingMs);
        seen = line.find("<whyFired>ACTIVATION</whyFired>") != std::string::npos;
    }
    ASSERT_TRUE(seen) << line;
    const size_t next = line.find(" PROOF ok ");
    ASSERT_NE(std::string::npos, next) << line;
    EXPECT_GT(std::stoull(line.substr(next + 10)), firstCount) << line;

    // Registered again with another secret: the documents after it carry
    // proofs of the new key only.
    const std::string renewed = "00000000000000000000000000000001";
    std::string again = listenerBody("S3", "127.0.0.1", stub.port);
    again.insert(again.find("</listener>"), "<credential>" + renewed + "</credential>");
    EXPECT_EQ(
        204, server->registerListener(PutHead().head, XCString(again.c_str()), false, XCString("127.0.0.1")));
    seen = false;
    for (int i = 0; i < 30 && !seen; ++i) {
        line = stub.peer->readLine(kTrafficCeilingMs);
        seen = line.find("<all>T</all>") != std::string::npos;
    }
    ASSERT_TRUE(seen) << line;
    EXPECT_NE(std::string::npos, line.find(" PROOF bad")) << "the stub knows the first secret only: " << line;
    server->stop();
    stub.peer->stop();
}

// Posted events go out in the order posted, without the poster waiting;
// one the listener does not take is kept in the store.
TEST_F(DeviceEvents, PostedEventsArriveInOrderAndUndeliveredOnesAreKept) {
    devices.reset(new XCDeviceEventServer());
    devices->setResendPeriodMs(600000);
    ASSERT_TRUE(devices->load());
    Stub stub = startStub({"204"});
    traffic->changeListener(
        [&stub](TrafficSettings::DeviceListener& listener) { listener.socket = stub.port; });
    for (int code : {100, 101, 102})
        devices->postEvent(XCString(("<event><type>1</type><id>" + std::to_string(code) +
                                     "</id><info><name>A &amp; B</name></info></event>")
                                        .c_str()));
    for (int code : {100, 101, 102}) {
        const std::string line = stub.peer->readLine(kTrafficCeilingMs);
        EXPECT_NE(std::string::npos, line.find("<id>" + std::to_string(code) + "</id>")) << line;
        EXPECT_NE(std::string::npos, line.find("<name>A &amp; B</name>")) << line;
    }
    Stub refusing = startStub({"404"});
    traffic->changeListener(
        [&refusing](TrafficSettings::DeviceListener& listener) { listener.socket = refusing.port; });
    devices->postEvent(XCString("<event><type>1</type><id>103</id><info/></event>"));
    EXPECT_NE(std::string::npos, refusing.peer->readLine(kTrafficCeilingMs).find("<id>103</id>"));
    EXPECT_TRUE(waitUntil([&] { return devices->lostEventCount() == 1; }, kTrafficCeilingMs));
    EXPECT_NE(std::string::npos, scratch.read("cfg/default.xeve").find("<id>103</id>"))
        << scratch.read("cfg/default.xeve");
    EXPECT_EQ(std::string::npos, scratch.read("cfg/default.xeve").find("secret"));
    devices.reset();
    refusing.peer->stop();
    stub.peer->stop();
}
