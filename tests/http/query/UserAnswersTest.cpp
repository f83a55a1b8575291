// The answers of the user service written in process: the events-records
// answer over events of a scripted catalogue, the records and
// variable-information formatters with payloads the daemon tests cannot
// produce, and the period and tag rules of the records answer. Every answer
// is checked with xmllint or jq.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/EventRecordSource.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "http/query/XCProcessHttpRequestGetBD.h"
#include "http/query/XCProcessHttpRequestGetUser.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCQueryPeriod.h"
#include "http/webtools/XCEventsCatalog.h"
#include "http/webtools/XCEventsRecordsAnswer.h"
#include "http/webtools/XCRecordsAnswer.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsJson.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsXml.h"
#include "http/webtools/XCWebToolsResponseFormatterVarInfoJson.h"
#include "http/webtools/XCWebToolsResponseFormatterVarInfoXml.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexMEKES.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

#include "../../drivers/charge_points/ChargePointTestSupport.h"
#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "../../drivers/remote_engines/RemoteEngineTestSupport.h"
#include "../server/HttpTestSupport.h"

namespace {

// A user granted the event records of the group "G1" only.
class UserAnswersUser : public XCHttpRequestUser {
public:
    // Every system resource is granted whatever its id, and event records only for the group id
    // "G1". The events tests rely on this to keep the pump, which is in G2, away from the viewer.
    bool grants(int32_t kind, const wchar_t* id) const override {
        return kind == XCSecurityResourceKinds::KindSystem ||
               (kind == XCSecurityResourceKinds::KindEventLogger && std::wcscmp(id, L"G1") == 0);
    }
    const XCWString& getName() const override { return m_name; }
    const XCWString& getPassword() const override { return m_name; }

private:
    XCWString m_name{L"viewer"};
};

// Stands in for the engine around the HTTP service. It gives fixed, neutral replies, and
// securityOn is the one thing a test changes, to have the rights of UserAnswersUser count or not.
class UserAnswersHooks : public XCHttpServiceHooks {
public:
    bool securityOn = false;
    bool isEngineBusy() const override { return false; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    // Whoever asks becomes the viewer: neither the header nor the other argument is looked at, so
    // the made-up Digest line that runAs sends is enough.
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader&,
                                                          const char*) const override {
        return std::make_shared<UserAnswersUser>();
    }
    bool isSecurityEnabled() const override { return securityOn; }
    // This and checkResourceAccess let everything through, so a 403 for events in these tests
    // comes from what the user's grants method says.
    bool authorizeRequest(int, const wchar_t*, const XCHttpRequestHeader&, XCHttpResponse&,
                          const char*) const override {
        return true;
    }
    bool checkResourceAccess(int, const wchar_t*, const XCHttpRequestHeader&, const char*) const override {
        return true;
    }
    bool loadImageAsBase64(XCString&, const XCWString&) const override { return false; }
};

XCGuid userGuidOf(const wchar_t* text) {
    XCGuid id;
    id.parse(text);
    return id;
}

XCDateTime userAt(int day, int hour, int minute, int second, int millisecond) {
    return XCDateTime(2024, 3, day, hour, minute, second, millisecond, 0);
}

// One activation (kind 1) or completion of an instance.
struct ScriptedRecord {
    // Records with the same instance belong together: the door's first three end up as one event
    // entry with its acknowledgement and deactivation dates.
    XCGuid instance;
    XCDateTime date;
    // In the scripts 1 activates an instance, 4 acknowledges it and 2 deactivates it. The text
    // becomes the annotation of that step, so "seen" on a 4 comes out as annotationAck.
    int kind;
    std::string text;
    // With 0 here an acknowledgement is not reported even when a record of kind 4 exists, as the
    // pump's does.
    uint8_t acknowledgeable;
};

// Hands over its records in script order, which is not by date: the door's second activation at
// 10:00:00 comes after the first one's deactivation at 10:01:00. The date order seen in the
// answers is therefore not owed to the source.
class ScriptedEvent : public EventRecordSource {
public:
    ScriptedEvent(const XCGuid& id, std::vector<ScriptedRecord> records)
        : m_id(id), m_records(std::move(records)) {}
    bool readRecords(EventLoggerDataRecordList& list, const XCDateTime& from, const XCDateTime& to,
                     bool) override {
        // The span includes from and excludes to. A query whose begin and end are both 05032024
        // still finds records at 10:00 that day, so the bound that arrives here lies after the
        // day's records, not at its midnight.
        for (const ScriptedRecord& r : m_records)
            if (!(r.date < from) && r.date < to)
                list.addRecord(m_id, r.instance, r.date, r.kind, XCString(r.text.c_str()), r.acknowledgeable);
        return true;
    }

private:
    XCGuid m_id;
    std::vector<ScriptedRecord> m_records;
};

// Finds a source by the text of its id, so the keys must be written just as toTextW writes them.
// The ids used here are digits and hyphens only, which leaves no question of upper or lower case.
class ScriptedDirectory : public EventRecordDirectory {
public:
    std::map<std::wstring, std::shared_ptr<EventRecordSource>> events;
    std::shared_ptr<EventRecordSource> findEventById(const XCGuid& id) override {
        // An id in this form takes 36 characters and a terminator, which fits in 40.
        wchar_t text[40];
        id.toTextW(text, 40);
        const auto found = events.find(text);
        return found == events.end() ? nullptr : found->second;
    }
};

// Two events: "Door <A> & \"B\"" in group G1 (acknowledgeable) and "Pump"
// in group G2; no remote engines.
class ScriptedCatalog : public XCEventsCatalog {
public:
    std::vector<LocalEvent> events;
    std::vector<LocalEvent> localEvents() const override { return events; }
    bool findEventByName(const XCWString& name, LocalEvent& out) const override {
        // The first event of that name wins, and out is left untouched when none matches. The
        // search by id below works the same way.
        for (const LocalEvent& e : events)
            if (e.name.equals(name.data())) {
                out = e;
                return true;
            }
        return false;
    }
    bool findEventById(const XCGuid& id, LocalEvent& out) const override {
        for (const LocalEvent& e : events)
            if (e.id == id) {
                out = e;
                return true;
            }
        return false;
    }
    bool writeEventRecordsXml(const XCWString&, const XCDateTime&, const XCDateTime&,
                              XCHttpResponse&) const override {
        return false;
    }
    // No engine is listed, so the remoteEvents part of every answer is expected to be empty, and
    // the remote methods below only have to satisfy the interface.
    std::vector<XCWString> remoteEngineIds() const override { return {}; }
    bool findRemoteEngine(const XCWString&, XCWString&) const override { return false; }
    bool writeRemoteEventsInfo(const XCWString&, const XCWString&, const XCWString&,
                               XmlDocument&) const override {
        return false;
    }
    bool addRemoteEventsGroups(const XCWString&, XmlNode*) const override { return false; }
    XCWString remoteEventName(const XCWString&) const override { return XCWString(); }
    bool writeRemoteEventRecordsXml(const XCWString&, const XCWString&, const XCDateTime&, const XCDateTime&,
                                    XCString&) const override {
        return false;
    }
};

// Each id is used twice, as a key of the directory and, parsed, as the id of the catalogue's
// event. If the two differed, the event would be known by name but have no records.
const wchar_t* const kDoorId = L"11111111-0000-0000-0000-000000000001";
const wchar_t* const kPumpId = L"11111111-0000-0000-0000-000000000002";

// Sets up the two halves of an events answer: the catalogue says which events exist and in which
// groups, the directory supplies their records. Tests may change either, or the hooks, before they
// run a request.
class UserAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        hooks.reset(new UserAnswersHooks());
        directory = std::make_shared<ScriptedDirectory>();
        const XCGuid i1 = userGuidOf(L"22222222-0000-0000-0000-000000000001");
        const XCGuid i2 = userGuidOf(L"22222222-0000-0000-0000-000000000002");
        const XCGuid i3 = userGuidOf(L"22222222-0000-0000-0000-000000000003");
        const XCGuid i4 = userGuidOf(L"22222222-0000-0000-0000-000000000004");
        // The door: two activations at the same moment (one acknowledged
        // after 30 s, deactivated after 60 s, with annotations holding
        // markup and a control character), then one at 10:05:00.250.
        directory->events[kDoorId] = std::make_shared<ScriptedEvent>(
            userGuidOf(kDoorId), std::vector<ScriptedRecord>{
                                     {i1, userAt(5, 10, 0, 0, 0), 1, "on <b>&\"x\"\x01", 1},
                                     {i1, userAt(5, 10, 0, 30, 0), 4, "seen", 1},
                                     {i1, userAt(5, 10, 1, 0, 0), 2, "off", 1},
                                     {i2, userAt(5, 10, 0, 0, 0), 1, "", 1},
                                     {i3, userAt(5, 10, 5, 0, 250), 1, "", 1},
                                 });
        // The pump: not acknowledgeable, activated between the door's
        // records and again at the door's first moment... after it.
        directory->events[kPumpId] =
            std::make_shared<ScriptedEvent>(userGuidOf(kPumpId), std::vector<ScriptedRecord>{
                                                                     {i4, userAt(5, 10, 2, 0, 0), 1, "", 0},
                                                                     {i4, userAt(5, 10, 2, 10, 0), 4, "", 0},
                                                                     {i4, userAt(5, 10, 3, 0, 0), 2, "", 0},
                                                                 });
        // The directory is reached through this process-wide installation, not through the
        // handler, so it must be in place before a request runs.
        installEventRecordDirectory(directory);
        catalog.reset(new ScriptedCatalog());
        // The third value holds group ids, against which the viewer's right is checked, and the
        // fourth group names, which a query's group parameter uses. That is why G1 appears in
        // grants and Doors in the URLs.
        catalog->events.push_back({userGuidOf(kDoorId), XCWString(L"Door <A> & \"B\""), {L"G1"}, {L"Doors"}});
        catalog->events.push_back({userGuidOf(kPumpId), XCWString(L"Pump"), {L"G2"}, {L"Pumps"}});
    }
    // The installed directory would outlive the fixture, so it is taken out again, and a later
    // test cannot find the scripted door and pump.
    void TearDown() override {
        catalog.reset();
        installEventRecordDirectory(nullptr);
        hooks.reset();
    }

    // Binds a handler to a GET of services/user/<path> and runs the
    // function on it; the answer as it came over the wire.
    httptest::Answer run(const std::string& path,
                         const std::function<int(XCProcessHttpRequestGetUser&)>& body) {
        return runAs<XCProcessHttpRequestGetUser>("user", path, body);
    }
    // The same for the handler of another service.
    template <class Handler>
    static httptest::Answer runAs(const std::string& service, const std::string& path,
                                  const std::function<int(Handler&)>& body) {
        // Everything used from here on is local to the call, which is what lets the mirror tests
        // run this function from several threads at once. Each call has a connection of its own.
        XCSocket serverEnd, clientEnd;
        if (!httptest::openPair(serverEnd, clientEnd)) {
            ADD_FAILURE() << "no loopback connection";
            return httptest::Answer();
        }
        // The Digest fields are placeholders, without a response value. They only have to make the
        // request look like one from a named user, since the hooks accept anybody.
        const std::string text = "GET /services/" + service + "/" + path +
                                 " HTTP/1.1\r\nHost: x\r\nAuthorization: Digest username=\"viewer\", "
                                 "realm=\"Telvaro\", nonce=\"n\", uri=\"/\"\r\n\r\n";
        XCHttpRequestHeader head;
        EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
        {
            // Declared before the response, the handler is destroyed after it, and both are gone
            // before the socket is closed below.
            Handler handler;
            XCHttpResponse response(serverEnd);
            EXPECT_EQ(200, handler.prepare(head, response, XCString(path.c_str()), &serverEnd));
            // The function's return value is dropped on purpose: the tests judge what reached the
            // client, not the status the handler reports.
            body(handler);
        }
        // The read below ends when this side closes. Without it every call would wait for the 5000
        // limit.
        serverEnd.close();
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 5000));
        // With nothing received the caller gets an empty answer, whose status userStatusOf reads
        // as 0, so the failure shows up in the caller's own expectations.
        return answers.empty() ? httptest::Answer() : answers[0];
    }

    std::unique_ptr<UserAnswersHooks> hooks;
    std::shared_ptr<ScriptedDirectory> directory;
    std::unique_ptr<ScriptedCatalog> catalog;
};

// xmllint reads the text from its standard input, prints nothing because of --noout, and exits
// with 0 only when the text parses.
bool userXmlWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text).exitCode == 0;
}

// jq's compact output of the filter over the text; "FAIL" when jq fails.
std::string userJq(const std::string& text, const std::string& filter) {
    // With -e jq also exits non-zero when its last result is false or null, so such a filter reads
    // "FAIL" here. A check for something absent therefore has to end in "|not", so that success is
    // true.
    const ProgramResult r = runProgram({"/usr/bin/jq", "-e", "-c", filter}, text);
    if (r.exitCode != 0)
        return "FAIL";
    std::string out = r.output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The status of an answer, 0 when there was none.
int userStatusOf(const httptest::Answer& answer) {
    // "HTTP/1.1 " is nine characters, so the code starts at offset 9. The size is tested first to
    // keep the pointer inside the string, and atoi stops at the space after the digits.
    return answer.statusLine.size() > 9 ? std::atoi(answer.statusLine.c_str() + 9) : 0;
}

size_t userCountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace

// Calls the two writers directly instead of process(), so the XML and JSON forms can be compared
// for the same query. Equal begin and end dates cover that whole day.
TEST_F(UserAnswers, EventRecordsAreGroupedByDateInBothForms) {
    const std::string query = "eventsExtended.xml?begin=05032024&end=05032024";
    const httptest::Answer xml =
        run(query, [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsXml(&h); });
    EXPECT_EQ("HTTP/1.1 200 OK", xml.statusLine);
    ASSERT_TRUE(userXmlWellFormed(xml.body)) << xml.body;
    // 10:00 holds both door instances, then the pump at 10:02, the door at
    // 10:05.250: three date groups in the local list.
    EXPECT_EQ(3u, userCountOf(xml.body, "<record><date>")) << xml.body;
    // The door's first instance was acknowledged after 30 s and deactivated after 60 s, hence
    // 10:00:30 and 10:01:00. Its annotation loses the control character \x01, which XML 1.0 cannot
    // carry, while the markup around it is escaped.
    EXPECT_NE(std::string::npos,
              xml.body.find("<event><id>Door &lt;A&gt; &amp; &quot;B&quot;</id>"
                            "<dateAck>05032024100030</dateAck><dateDisabled>05032024100100</dateDisabled>"
                            "<annotation>on &lt;b&gt;&amp;&quot;x&quot;</annotation><annotationAck>seen"
                            "</annotationAck><annotationDisabled>off</annotationDisabled></event>"))
        << xml.body;
    // Milliseconds are appended only when there are any: 10:05:00.250 has 17 digits, the other
    // dates 14.
    EXPECT_NE(std::string::npos, xml.body.find("<date>05032024100500250</date>")) << xml.body;
    // The pump is not acknowledgeable: no acknowledgement date.
    EXPECT_NE(std::string::npos,
              xml.body.find("<event><id>Pump</id><dateDisabled>05032024100300</dateDisabled></event>"))
        << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("<remoteEvents></remoteEvents>")) << xml.body;

    const httptest::Answer json =
        run(query, [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsJson(&h); });
    // One entry per distinct date, in ascending order, with the door and the pump merged into a
    // single list.
    EXPECT_EQ("[\"05032024100000\",\"05032024100200\",\"05032024100500250\"]",
              userJq(json.body, "[.localEvents[].date]"))
        << json.body;
    EXPECT_EQ("2", userJq(json.body, ".localEvents[0].records|length")) << json.body;
    // In JSON the id still carries the XML entities. jq does not decode them, so they appear in
    // the expected text as written.
    EXPECT_EQ("\"Door &lt;A&gt; &amp; &quot;B&quot;\"", userJq(json.body, ".localEvents[0].records[0].id"));
    EXPECT_EQ("[]", userJq(json.body, ".remoteEvents")) << json.body;
}

TEST_F(UserAnswers, TotalsOnlyForTheExactWordAndAcknowledgementOnlyWhereItCounts) {
    // The door was activated three times, by instances one, two and three, but only the first was
    // acknowledged and deactivated. Its 60 seconds from 10:00:00 to 10:01:00 are the whole
    // duration: the two instances still open add nothing.
    const httptest::Answer xml =
        run("eventsExtended.xml?begin=05032024&end=06032024&totalize=T",
            [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsXml(&h); });
    ASSERT_TRUE(userXmlWellFormed(xml.body)) << xml.body;
    EXPECT_NE(
        std::string::npos,
        xml.body.find("<record><id>Door &lt;A&gt; &amp; &quot;B&quot;</id><activated>3</activated>"
                      "<acknowledge>1</acknowledge><disabled>1</disabled><duration>60</duration></record>"))
        << xml.body;
    // The pump has an acknowledgement record at 10:02:10, yet its element stays empty because the
    // event is not acknowledgeable. The 60 seconds run from 10:02 to 10:03.
    EXPECT_NE(std::string::npos,
              xml.body.find("<record><id>Pump</id><activated>1</activated><acknowledge></acknowledge>"
                            "<disabled>1</disabled><duration>60</duration></record>"))
        << xml.body;
    const httptest::Answer json =
        run("eventsExtended.xml?begin=05032024&end=06032024&totalize=T",
            [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsJson(&h); });
    // keys_unsorted keeps the order in which the keys were written, where keys would sort them.
    // For the pump the JSON form leaves the acknowledge key out, unlike the empty element of the
    // XML.
    EXPECT_EQ("[[\"id\",\"activated\",\"acknowledge\",\"disabled\",\"duration\"],"
              "[\"id\",\"activated\",\"disabled\",\"duration\"]]",
              userJq(json.body, "[.localEvents[]|keys_unsorted]"))
        << json.body;
    // Any other word, lower case included, asks for records.
    const httptest::Answer records =
        run("eventsExtended.xml?begin=05032024&end=06032024&totalize=t",
            [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsXml(&h); });
    EXPECT_NE(std::string::npos, records.body.find("<record><date>")) << records.body;
}

TEST_F(UserAnswers, EventsPickedByNameOrGroupNeedTheRightOfTheirGroup) {
    // The hooks are rebuilt for every test, so this switch does not reach the next one.
    hooks->securityOn = true;
    // A request whose every event the right keeps out is refused in words
    // (never answered as if nothing had been recorded); one that keeps some
    // is answered with those alone.
    const struct {
        const char* query;
        bool door;
        bool pump;
        bool refused;
    } cases[] = {
        {"eventsExtended.xml?begin=05032024&end=05032024", true, false, false},
        {"eventsExtended.xml?begin=05032024&end=05032024&id=Pump", false, false, true},
        {"eventsExtended.xml?begin=05032024&end=05032024&group=Pumps", false, false, true},
        {"eventsExtended.xml?begin=05032024&end=05032024&group=Doors&group=Pumps", true, false, false},
        {"eventsExtended.xml?begin=05032024&end=05032024&id=Nothing", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // process() is used here because the right and the refusal are what is tested. It takes
        // the request the way the service does, from the path to the answer.
        const httptest::Answer a = run(c.query, [](XCProcessHttpRequestGetUser& h) { return h.process(); });
        if (c.refused) {
            EXPECT_NE(std::string::npos, a.statusLine.find(" 403 ")) << a.statusLine;
            // The refusal names the kind of right that is missing but must not show the record it
            // withholds.
            EXPECT_NE(std::string::npos, a.body.find("EventLogger")) << a.body;
            EXPECT_EQ(std::string::npos, a.body.find("<id>Pump</id>")) << a.body;
            // A refusal is plain text, so the XML checks below do not apply to it.
            continue;
        }
        EXPECT_TRUE(userXmlWellFormed(a.body)) << a.body;
        // The last case, an event name that does not exist, is not a refusal: it expects a
        // well-formed answer with neither event in it.
        EXPECT_EQ(c.door, a.body.find("Door") != std::string::npos) << a.body;
        EXPECT_EQ(c.pump, a.body.find("Pump") != std::string::npos) << a.body;
    }
    // With security off, the query that was refused above lists the pump, which shows that the 403
    // came from the right and not from the query.
    hooks->securityOn = false;
    const httptest::Answer open = run("eventsExtended.xml?begin=05032024&end=05032024&id=Pump",
                                      [](XCProcessHttpRequestGetUser& h) { return h.process(); });
    EXPECT_NE(std::string::npos, open.body.find("<id>Pump</id>")) << open.body;
}

TEST_F(UserAnswers, WithoutEventsTheListsAreEmptyAndABadPeriodIsRefused) {
    // From here on no catalogue exists at all, which is different from one without events. Both
    // forms must still write their two empty lists.
    catalog.reset();
    const httptest::Answer xml = run("eventsExtended.xml?begin=05032024&end=05032024",
                                     [](XCProcessHttpRequestGetUser& h) { return h.process(); });
    EXPECT_NE(std::string::npos,
              xml.body.find("<recordEventsGroup><localEvents></localEvents><remoteEvents></remoteEvents>"
                            "</recordEventsGroup>"))
        << xml.body;
    const httptest::Answer json =
        run("eventsExtended.xml?begin=05032024&end=05032024",
            [](XCProcessHttpRequestGetUser& h) { return writeEventsRecordsJson(&h); });
    // The filter "." returns the whole document, so this also shows that nothing stands beside the
    // two lists.
    EXPECT_EQ("{\"localEvents\":[],\"remoteEvents\":[]}", userJq(json.body, ".")) << json.body;
    const struct {
        const char* query;
        const char* reason;
    } bad[] = {
        {"eventsExtended.xml?begin=05032024", "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"eventsExtended.xml?begin=32032024&end=05032024",
         "begin '32032024' is not a date of the form DDMMYYYY[hhmmss]"},
        {"eventsExtended.xml?end=05032024", "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"eventsExtended.xml?begin=06032024&end=05032024",
         "The parameter 'begin' is later than 'end': begin '06032024', end '05032024'"},
    };
    // The body is compared whole, so the reason must be the only text and end in one line feed.
    // 32032024 has the right number of digits and fails because March has no day 32.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.query);
        const httptest::Answer a = run(c.query, [](XCProcessHttpRequestGetUser& h) { return h.process(); });
        EXPECT_EQ("HTTP/1.1 400 Bad Request", a.statusLine);
        EXPECT_EQ(std::string(c.reason) + "\n", a.body);
    }
}

// The last argument, 600, is the period the records are stored with. AUTO keeps it for spans under
// two days and then coarsens: 1800 seconds for 5 and 10 days, 3600 from 11 to 31, a day for 40.
// The rows for 10 and 11 days hold that step in place.
TEST(RecordsAnswerRules, AggregationPeriodFollowsTheSpan) {
    const XCDateTime begin(2024, 1, 1, 0, 0, 0, 0, 0);
    const struct {
        const char* what;
        const char* period;
        int days;
        int expected;
    } cases[] = {
        {"AUTO under two days: as stored", "AUTO", 1, 600},
        {"AUTO 5 days", "AUTO", 5, 1800},
        {"AUTO 10 days", "AUTO", 10, 1800},
        {"AUTO 11 days", "AUTO", 11, 3600},
        {"AUTO 20 days", "AUTO", 20, 3600},
        {"AUTO 31 days", "AUTO", 31, 3600},
        {"AUTO 40 days", "AUTO", 40, 86400},
        {"FILE: as stored", "FILE", 40, 600},
        {"ALL: the whole span", "ALL", 3, 3 * 86400},
        {"AUTO as -1", "-1", 5, 1800},
        {"FILE as 0", "0", 40, 600},
        {"ALL as -2", "-2", 3, 3 * 86400},
        {"seconds", "900", 40, 900},
    };
    for (const auto& c : cases) {
        const XCDateTime end = begin + XCTimeSpan(c.days, 0, 0, 0, 0, 0);
        int code = 0;
        // The code starts at 0, which is also the code of FILE. If a failed reading went on, it
        // would be taken for "as stored", so it ends the test instead.
        ASSERT_TRUE(XCQueryPeriod::readPeriodCode(XCString(c.period), code)) << c.what;
        EXPECT_EQ(c.expected, recordsAggregationSeconds(code, begin, end, 600)) << c.what;
    }
}

// The ten digits are five bytes, the most significant first: 0102030405 gives 4328719365. Either
// letter case is accepted, so aB at the end gives 10 * 16 + 11 = 171. Nine or eleven digits, or a
// G among them, are refused.
TEST(RecordsAnswerRules, OnlyTenHexadecimalDigitsMakeACharingTag) {
    const struct {
        const wchar_t* text;
        bool taken;
        double number;
    } cases[] = {
        {L"0102030405", true, 1.0 * 4294967296.0 + 2 * 16777216.0 + 3 * 65536.0 + 4 * 256.0 + 5},
        {L"FFFFFFFFFF", true, 1099511627775.0},
        {L"00000000aB", true, 171.0},
        {L"010203040", false, 0},
        {L"01020304050", false, 0},
        {L"01020304G5", false, 0},
    };
    for (const auto& c : cases) {
        double out = 0.0;
        EXPECT_EQ(c.taken, parseChargingTag(XCWString(c.text), out)) << XCString(c.text).data();
        // The numbers can be compared exactly: the largest tag is 2^40 - 1, and a double holds
        // whole numbers exactly up to 2^53. For a refused text the output is not looked at.
        if (c.taken) {
            EXPECT_EQ(c.number, out);
        }
    }
}

// The ending is recognised in either letter case, so .XDCT is left as written instead of getting a
// second one. A GOBACK scope is never taken for a file.
TEST(RecordsAnswerRules, DiscriminatorScopesGetTheirFileEnding) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"tariffs@Peak:M1.AE", L"tariffs.xdct@Peak:M1.AE"},
        {L"tariffs@Peak:GOBACK@2:M1.AE", L"tariffs.xdct@Peak:GOBACK@2:M1.AE"},
        {L"tariffs.xdct@Peak:M1.AE", L"tariffs.xdct@Peak:M1.AE"},
        {L"tariffs.XDCT@Peak:M1.AE", L"tariffs.XDCT@Peak:M1.AE"},
        {L"GOBACK@1:M1.AE", L"GOBACK@1:M1.AE"},
        {L"M1.AE", L"M1.AE"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.out, normalizeRecordsReference(XCWString(c.in)).data());
}

TEST_F(UserAnswers, RecordsAnswerNamesItsPeriodAndRefusesABadPeriod) {
    // A device "X" without records; "H" is hidden.
    TestDriver device(L"X", L"DX");
    TestDriver hidden(L"H", L"DH");
    // Hidden before its name is registered, so at no moment is it findable as a visible device.
    hidden.setVisible(false);
    device.registerName();
    hidden.registerName();
    // The spans are 5, 20 and 40 days, which AUTO turns into 1800, 3600 and 86400 seconds. The
    // second query has no period and must behave like AUTO.
    for (const char* query : {"records.xml?var=X.V1&begin=01012024&end=06012024&period=AUTO",
                              "records.xml?var=X.V1&begin=01012024&end=21012024",
                              "records.xml?var=X.V1&begin=01012024&end=10022024&period=AUTO"}) {
        SCOPED_TRACE(query);
        const httptest::Answer xml = run(query, [](XCProcessHttpRequestGetUser& h) { return h.process(); });
        EXPECT_TRUE(userXmlWellFormed(xml.body)) << xml.body;
        // The XML form goes through process(), while the JSON form is called by its own method on
        // a handler bound to the same query.
        const httptest::Answer json =
            run(query, [](XCProcessHttpRequestGetUser& h) { return h.answerRecordsJson(); });
        // The expected period is picked by the end date found in the query, so a query added to
        // the list needs a branch here or it falls through to 86400.
        const std::string expected = std::strstr(query, "06012024")   ? "1800"
                                     : std::strstr(query, "21012024") ? "3600"
                                                                      : "86400";
        EXPECT_NE(std::string::npos, xml.body.find("<period>" + expected + "</period>")) << xml.body;
        EXPECT_EQ(expected, userJq(json.body, ".period")) << json.body;
        // A device without records still gets a full answer with its period and an empty list, not
        // an error.
        EXPECT_EQ("[]", userJq(json.body, ".records")) << json.body;
    }
    const httptest::Answer all = run("records.xml?var=X.V1&begin=01012024&end=03012024&period=ALL",
                                     [](XCProcessHttpRequestGetUser& h) { return h.process(); });
    // From 1 to 3 January is 2 * 86400 = 172800 seconds: here the end date counts as the midnight
    // that opens it, whereas the events answer includes the whole end day.
    EXPECT_NE(std::string::npos, all.body.find("<period>172800</period>")) << all.body;
    EXPECT_EQ("HTTP/1.1 400 Bad Request",
              run("records.xml?var=X.V1&begin=01012024", [](XCProcessHttpRequestGetUser& h) {
                  return h.process();
              }).statusLine);
    // No variable: 400 naming the parameter; none of a device the user sees
    // (a typo, an unknown device, a hidden one): 404 naming the first asked,
    // in both forms. A period refusal comes first.
    const struct {
        const char* query;
        const char* status;
        const char* body;
    } refused[] = {
        {"records.xml?begin=01012024&end=03012024", "HTTP/1.1 400 Bad Request",
         "The parameter 'var' is missing\n"},
        {"records.xml?var=X.NOPE&begin=01012024&end=03012024", "HTTP/1.1 404 Not Found",
         "No variable has the id 'X.NOPE'\n"},
        {"records.xml?var=Nobody.V1&begin=01012024&end=03012024", "HTTP/1.1 404 Not Found",
         "No variable has the id 'Nobody.V1'\n"},
        {"records.xml?var=H.V1&var=V1&begin=01012024&end=03012024", "HTTP/1.1 404 Not Found",
         "No variable has the id 'H.V1'\n"},
        {"records.xml?var=H.V1&begin=03012024&end=01012024", "HTTP/1.1 400 Bad Request",
         "The parameter 'begin' is later than 'end': begin '03012024', end '01012024'\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.query);
        const httptest::Answer xml = run(c.query, [](XCProcessHttpRequestGetUser& h) { return h.process(); });
        EXPECT_EQ(c.status, xml.statusLine);
        EXPECT_SAME_TEXT(c.body, xml.body);
        // The refusal is the same plain text in both forms, so a client that asked for JSON cannot
        // parse it as JSON and has to go by the status.
        const httptest::Answer json =
            run(c.query, [](XCProcessHttpRequestGetUser& h) { return h.answerRecordsJson(); });
        EXPECT_EQ(c.status, json.statusLine);
        EXPECT_SAME_TEXT(c.body, json.body);
    }
}

TEST_F(UserAnswers, RecordFieldsWithMarkupAndPayloadsStayWellFormed) {
    LoggerDataRecord record(XCDateTime(2024, 3, 5, 10, 0, 0, 250, 0), 3);
    XCValueComplexMEKES charge;
    charge.socket = XCWString(L"Socket <1> & \"2\"\x01");
    charge.tag = 42.0;
    // A serial of 0 means there is none to write: the XML has no serial element and the JSON no
    // such key. The tag beside it is 42 and is written.
    charge.serial = 0.0;
    charge.begin = XCDateTime(2024, 3, 5, 9, 0, 0, 0, 0);
    XCValueComplexEVQ dip;
    // Only the value is set. The semicycle voltage stays as constructed and both forms leave it
    // out.
    dip.value = 180.0;
    const XCString id("M<1>&\"x\".V\x02");
    // Taking the abstract formatter lets the same sequence of calls drive the XML and the JSON
    // form, so their answers can be compared field by field. The calls nest: the group encloses
    // the records and each record encloses its fields.
    const auto fields = [&](XCWebToolsResponseFormatterRecordsAbstract& f) {
        f.begin();
        f.beginRecordGroup(600);
        // Two equal records, so that whatever separates records and fields is exercised, and
        // anything carried over from the first would show in the second.
        for (int i = 0; i < 2; ++i) {
            f.beginRecord(record);
            f.writeField(id, 1.5);
            f.writeFieldMEKES(id, &charge);
            f.writeFieldEVQ(id, &dip);
            // A missing payload writes nothing at all: neither a fieldHAC element in the XML nor a
            // fourth entry in the JSON field list.
            f.writeFieldHAC(id, nullptr);
            f.endRecord();
        }
        return f.endRecordGroup(0);
    };
    const httptest::Answer xml = run("records.xml", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterRecordsXml f(&h);
        return fields(f);
    });
    ASSERT_TRUE(userXmlWellFormed(xml.body)) << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("<dateTime>05032024100000250</dateTime>")) << xml.body;
    // The id loses its \x02 and has its markup escaped. The value is written with six decimals, as
    // "%f" prints it.
    EXPECT_NE(std::string::npos,
              xml.body.find("<field><id>M&lt;1&gt;&amp;&quot;x&quot;.V</id><value>1.500000"))
        << xml.body;
    EXPECT_EQ(std::string::npos, xml.body.find("<serial>")) << xml.body;
    EXPECT_EQ(std::string::npos, xml.body.find("semicycleVoltage")) << xml.body;
    EXPECT_EQ(std::string::npos, xml.body.find("fieldHAC")) << xml.body;
    // A reference far longer than any fixed buffer is written whole.
    const std::string longName(3000, 'L');
    const httptest::Answer longXml = run("records.xml", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterRecordsXml f(&h);
        f.begin();
        f.beginRecordGroup(600);
        f.beginRecord(record);
        f.writeField(XCString((longName + ".V").c_str()), 2.0);
        f.endRecord();
        return f.endRecordGroup(0);
    });
    EXPECT_TRUE(userXmlWellFormed(longXml.body));
    EXPECT_NE(std::string::npos, longXml.body.find("<id>" + longName + ".V</id><value>2.000000</value>"));
    // Every field of an answer is made in one buffer: a short field after a
    // long one, the largest double ("%f", 316 characters) and the white
    // space XML keeps come out whole, field after field.
    char largest[400];
    // The negative value needs one more character for its sign, 317 and a terminator, which the
    // 400 characters hold.
    std::snprintf(largest, sizeof largest, "%f", -DBL_MAX);
    const httptest::Answer mixed = run("records.xml", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterRecordsXml f(&h);
        f.begin();
        f.beginRecordGroup(600);
        f.beginRecord(record);
        f.writeField(XCString((longName + ".V").c_str()), -DBL_MAX);
        f.writeField(XCString("A\tB\r\n.V"), 0.25);
        // An empty reference still gives an id element, and 1e-7 shows as 0.000000 because six
        // decimals cannot hold it.
        f.writeField(XCString(""), 1e-7);
        f.endRecord();
        return f.endRecordGroup(0);
    });
    EXPECT_TRUE(userXmlWellFormed(mixed.body)) << mixed.body;
    const size_t fieldsAt = mixed.body.find("</dateTime>");
    const size_t recordEnd = mixed.body.find("</record>");
    // The substring below is computed from both positions, so neither may be npos.
    ASSERT_TRUE(fieldsAt != std::string::npos && recordEnd != std::string::npos) << mixed.body;
    // The comparison covers everything between the end of dateTime, whose closing tag is the 11
    // characters skipped, and the end of the record. A leftover of the long field in the short
    // ones after it would show.
    EXPECT_EQ("<field><id>" + longName + ".V</id><value>" + largest +
                  "</value></field><field><id>A\tB\r\n.V</id><value>0.250000</value></field>"
                  "<field><id></id><value>0.000000</value></field>",
              mixed.body.substr(fieldsAt + 11, recordEnd - fieldsAt - 11));
    const httptest::Answer json = run("records.json", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterRecordsJson f(&h);
        return fields(f);
    });
    // A plain value carries no type, which jq shows as null. Three entries for four calls confirm
    // that the missing HAC payload left no gap.
    EXPECT_EQ("[[null,\"fieldMEKES\",\"fieldEVQ\"],[null,\"fieldMEKES\",\"fieldEVQ\"]]",
              userJq(json.body, "[.records[].field|map(.type)]"))
        << json.body;
    EXPECT_EQ("[\"socketName\",\"energy\",\"tag\",\"requestdate\",\"enddate\"]",
              userJq(json.body, ".records[0].field[1].element|keys_unsorted"))
        << json.body;
    // The "|not" turns the expected absence into true, since userJq reports a false result as
    // "FAIL".
    EXPECT_EQ("true", userJq(json.body, ".records[0].field[2]|has(\"semicycleVoltage\")|not")) << json.body;
}

// One edit field without limits, one list whose texts and values differ in number, and one whose
// numbers agree. Each goes through the XML and the JSON form, then again with the raw flag.
TEST_F(UserAnswers, VariableInformationLeavesOutTheNoLimitMarksAndUnevenOptions) {
    VariableInfo edit;
    // The answer writes the type in decimal: 0x1008 comes out as 4104.
    edit.type = 0x1008;
    edit.maximum = DBL_MAX;
    edit.minimum = -DBL_MAX;
    edit.flags.set(3);
    edit.flags.set(4);
    // The description is itself XML. The normal form takes the text out of it and escapes it again
    // as a title, while the raw form passes its structure on.
    edit.description = "<textStr>Flow &lt;in&gt;</textStr>";
    VariableInfo combo;
    combo.type = 0x1001;
    combo.enumTexts = {XCString("On"), XCString("Off <x>")};
    // Two texts but a single value: the options cannot be paired up, so the whole list is left out
    // instead of being written in part.
    combo.enumValues = {1};
    VariableInfo radioLike = combo;
    // Now both lists hold two entries and the options are written, which makes this the one
    // variable of the three that has them.
    radioLike.enumValues = {1, 0};
    const auto vars = [&](XCWebToolsResponseFormatterVarInfoAbstract& f, bool raw, bool shortMode) {
        f.begin();
        f.beginVarInfo();
        f.writeVar(XCWString(L"F"), XCWString(L"M.F"), edit, raw, shortMode);
        f.writeVar(XCWString(L"C"), XCWString(L"M.C"), combo, raw, shortMode);
        f.writeVar(XCWString(L"R"), XCWString(L"M.R"), radioLike, raw, shortMode);
        return f.endVarInfo(0);
    };
    const httptest::Answer xml = run("varInfo.xml", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterVarInfoXml f(&h);
        return vars(f, false, false);
    });
    ASSERT_TRUE(userXmlWellFormed(xml.body)) << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("<title>Flow &lt;in&gt;</title><hasValue>T</hasValue>"))
        << xml.body;
    // The element closes right after the type: in XML neither the minimum nor the maximum is
    // written when it holds the no-limit mark.
    EXPECT_NE(std::string::npos,
              xml.body.find("<valueInfo><ctrlType>EDIT</ctrlType><type>4104</type></valueInfo>"))
        << xml.body;
    EXPECT_EQ(1u, userCountOf(xml.body, "<options>")) << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("<xmlValue>Off &lt;x&gt;</xmlValue>")) << xml.body;

    const httptest::Answer json = run("varInfo.json", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterVarInfoJson f(&h);
        return vars(f, false, false);
    });
    // The most negative double is written in JSON; the largest is not.
    EXPECT_EQ("[true,false]", userJq(json.body, ".varInfo[0].valueInfo|[has(\"min\"),has(\"max\")]"))
        << json.body;
    // jq -e only looks at the last result, here an array, so false inside it does not count as a
    // failure.
    EXPECT_EQ("[false,false,true]", userJq(json.body, "[.varInfo[].valueInfo|has(\"options\")]"))
        << json.body;

    const httptest::Answer raw = run("varInfo.json", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterVarInfoJson f(&h);
        return vars(f, true, true);
    });
    // This run also asks for the short mode, which keeps three of the has... entries. The raw XML
    // below uses the full mode.
    EXPECT_EQ("[\"hasScada\",\"hasDiscriminable\",\"hasForced\"]",
              userJq(raw.body, ".varInfo[0]|keys_unsorted|map(select(startswith(\"has\")))"))
        << raw.body;
    // The raw JSON title is the description's tree, with textStr as a key and its text already
    // unescaped.
    EXPECT_EQ("\"Flow <in>\"", userJq(raw.body, ".varInfo[0].title.text.textStr.val")) << raw.body;
    const httptest::Answer rawXml = run("varInfo.xml", [&](XCProcessHttpRequestGetUser& h) {
        XCWebToolsResponseFormatterVarInfoXml f(&h);
        return vars(f, true, false);
    });
    ASSERT_TRUE(userXmlWellFormed(rawXml.body)) << rawXml.body;
    // In full mode each of the three variables writes 32 flag elements, 96 in all. Closing tags
    // begin with "</", so they are not counted twice.
    EXPECT_EQ(3u * 32u, userCountOf(rawXml.body, "<has")) << rawXml.body;
}

namespace {

// The mirrored variables of a RemoteMirroredBuilding that a text names.
std::set<std::string> userMirroredNames(const std::string& text) {
    // Reducing an answer to a set of names lets XML, JSON and different services be compared
    // without regard to order, values or repeats.
    std::set<std::string> out;
    for (const char* name : {"A1.VI1", "A1.VI2", "DEV2.VI1"})
        if (text.find(name) != std::string::npos)
            out.insert(name);
    return out;
}

} // namespace

// A central server's mirror of a building, its table rebuilt again and again
// by the remote engine as when the building's configuration changed, while
// the requests that walk a device's variable names (the variable
// information in both forms, the device information, the bulk-data variable
// information) ask for it: no walk meets a table being replaced (ASan and
// ThreadSanitizer would name it), and every answer lists what the mirror
// holds, as an answer between the rebuilds does.
TEST_F(UserAnswers, TheNameWalksListAMirrorWhileItIsRebuiltBesideThem) {
    RemoteMirroredBuilding building(300);
    // Built from the building's own folder, so it has to come after the building and is destroyed
    // before it.
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    ASSERT_TRUE(building.start()) << building.peer.log();
    // A generic lambda, because the two services have different handler classes and runAs needs a
    // function for each.
    const auto process = [](auto& h) { return h.process(); };
    const struct {
        const char* service;
        const char* path;
    } requests[] = {{"user", "varInfo.json?id=ENG1.A1"},
                    {"user", "varInfo.xml?id=ENG1.A1"},
                    {"user", "deviceInfo.xml?id=ENG1.A1"},
                    {"BD", "varInfo.xml?id=ENG1.A1"}};
    const auto ask = [&](const char* service, const char* path) {
        return std::string(service) == "BD" ? runAs<XCProcessHttpRequestGetBD>(service, path, process)
                                            : runAs<XCProcessHttpRequestGetUser>(service, path, process);
    };
    // The expected names are taken before the rebuilder starts, while nothing disturbs the mirror.
    // The key joins path and service, since varInfo.xml with the same id is asked of both user and
    // BD.
    std::map<std::string, std::set<std::string>> listed;
    for (const auto& r : requests) {
        const httptest::Answer answer = ask(r.service, r.path);
        EXPECT_EQ(200, userStatusOf(answer)) << r.service << "/" << r.path;
        listed[r.path + std::string(r.service)] = userMirroredNames(answer.body);
        // If a baseline were empty, the comparisons made during the rebuilds would pass without
        // proving anything.
        EXPECT_FALSE(listed[r.path + std::string(r.service)].empty())
            << r.service << "/" << r.path << answer.body;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> rebuilds{0};
    // Only a result of 2 is counted, so passes that end any other way do not bring the askers
    // closer to their goal.
    std::thread rebuilder([&] {
        while (!stop.load())
            if (building.driver.resynchronizeConfiguration() == 2)
                rebuilds.fetch_add(1);
    });
    // Each request asked from a thread of its own, as browsers ask, until
    // the mirror was rebuilt a few times beside them (a ceiling of requests
    // only a hang reaches).
    std::vector<std::thread> askers;
    // The threads capture r by reference. It refers to an element of requests, which outlives them
    // because they are joined below.
    for (const auto& r : requests)
        askers.emplace_back([&] {
            for (int pass = 0; rebuilds.load() < 5 && pass < 100000; ++pass) {
                const httptest::Answer answer = ask(r.service, r.path);
                EXPECT_EQ(200, userStatusOf(answer)) << r.service << "/" << r.path;
                // The map is shared by all askers, so it is read with at(), which never inserts.
                // The [] operator could add an entry and change it beneath the others.
                EXPECT_EQ(listed.at(r.path + std::string(r.service)), userMirroredNames(answer.body))
                    << r.service << "/" << r.path;
            }
        });
    // The askers are joined before the rebuilder is told to stop. They finish when enough rebuilds
    // are counted, so stopping it first could leave them asking until their ceiling.
    for (std::thread& asker : askers)
        asker.join();
    stop.store(true);
    rebuilder.join();
    // Catches the case where the askers gave up at the ceiling without having met enough rebuilds.
    EXPECT_GE(rebuilds.load(), 5);
}

// A device whose names cannot be had (every use of it held past the
// driver's wait, as by a rebuild that does not end) is answered 503 by
// every request that lists it, not as a device without variables; once the
// uses are back the same requests list it again.
TEST_F(UserAnswers, ADeviceWhoseNamesCannotBeHadIsAnswered503) {
    RemoteMirroredBuilding building;
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    ASSERT_TRUE(building.start()) << building.peer.log();
    const auto process = [](auto& h) { return h.process(); };
    const char* const userPaths[] = {"varInfo.json?id=ENG1.A1", "varInfo.xml?id=ENG1.A1",
                                     "deviceInfo.xml?id=ENG1.A1"};
    // With every use taken, no request can get at the device's names until releaseAllUses below.
    building.driver.acquireAllUses();
    // Each waits out the driver's wait for a use: they wait side by side.
    std::vector<httptest::Answer> answers(4);
    // The answers are sized beforehand and each thread writes only its own element, so no lock is
    // needed. They are read after all threads are joined.
    std::vector<std::thread> askers;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < 3; ++i)
        askers.emplace_back(
            [&, i] { answers[i] = runAs<XCProcessHttpRequestGetUser>("user", userPaths[i], process); });
    askers.emplace_back(
        [&] { answers[3] = runAs<XCProcessHttpRequestGetBD>("BD", "varInfo.xml?id=ENG1.A1", process); });
    for (std::thread& t : askers)
        t.join();
    // Given back only after every asker has finished. Earlier, a request still waiting could get a
    // use and answer 200.
    building.driver.releaseAllUses();
    for (const httptest::Answer& answer : answers) {
        EXPECT_EQ(503, userStatusOf(answer)) << answer.body;
        // The message names the device ENG1, without the A1 of the id that was asked for.
        EXPECT_EQ("The variables of device 'ENG1' cannot be listed now; ask again later\n", answer.body);
    }
    for (const char* path : userPaths) {
        const httptest::Answer answer = runAs<XCProcessHttpRequestGetUser>("user", path, process);
        EXPECT_EQ(200, userStatusOf(answer)) << path;
        EXPECT_FALSE(userMirroredNames(answer.body).empty()) << path << ": " << answer.body;
    }
}

// The values answer says 503 for a device whose values the engine could not
// list (the engine names it), not an empty list.
TEST_F(UserAnswers, TheValuesOfADeviceTheEngineCannotListAreAnswered503) {
    // Behaves like the usual hooks except that the values of a device cannot be collected.
    class UnlistingHooks : public UserAnswersHooks {
    public:
        // The list is empty either way, so the name written through unlisted is all that tells
        // "could not be listed" from "has no values". The pointer may be null, and without devices
        // the name is set to empty.
        std::vector<XCHttpValueEntry> collectDeviceValues(const std::vector<XCWString>& devices, bool,
                                                          XCWString* unlisted) const override {
            if (unlisted != nullptr)
                *unlisted = devices.empty() ? XCWString() : XCWString(L"REMOTE");
            return {};
        }
    };
    // Reset in two steps so that the old hooks are destroyed before the new ones are built.
    // reset(new ...) alone would construct the second while the first still existed.
    hooks.reset();
    hooks.reset(new UnlistingHooks());
    TestDriver device(L"REMOTE", L"DR");
    // Registered so that the id in the query belongs to a known device, which leaves the values
    // themselves as the only thing missing.
    device.registerName();
    const httptest::Answer answer =
        run("values.xml?id=REMOTE", [](XCProcessHttpRequestGetUser& h) { return h.process(); });
    EXPECT_EQ(503, userStatusOf(answer)) << answer.body;
    EXPECT_EQ("The variables of device 'REMOTE' cannot be listed now; ask again later\n", answer.body);
}
