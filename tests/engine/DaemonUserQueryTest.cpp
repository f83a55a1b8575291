// The user query service of the running daemon, asked with curl while it
// polls Generic Modbus devices behind the pymodbus slave.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The slave is started without a port and announces one itself in its first output line, so "PORT
// 40123" returns 40123. For another first line, ADD_FAILURE records the failure but does not stop
// the test, and -1 comes back. Callers must therefore follow with ASSERT_GT(port, 0). The process
// belongs to the caller's unique_ptr, which has to live as long as the daemon polls.
int startUserQuerySlave(std::unique_ptr<PeerProcess>& peer) {
    // Register 20 is preset to 1234. The value 1234.000000 expected throughout the tests, and the
    // event condition above 1000, both rest on it.
    peer.reset(new PeerProcess(
        {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers", "20=1234"}));
    const std::string line = peer->readLine(60000);
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// The name and the extra text go into the XML as they are, so a name with markup must arrive
// already escaped: q<x" is passed as q&lt;x&quot;. The description repeats the name and adds
// <meter>, an ampersand and quotes in escaped form, which lets the tests see whether answers
// escape them again. The one variable V reads register 20 with Modbus function 3 and is saved.
std::string userQueryDevice(const std::string& id, const std::string& name, const std::string& extra) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name + "</name><description>" +
           name +
           " &lt;meter&gt; &amp; &quot;co&quot;</description><stNum>1</stNum>"
           "<savePeriod>1</savePeriod>" +
           extra +
           "<variables><variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
           "<initAddress>20</initAddress><functionCode>3</functionCode><save>T</save><varCode>1</varCode>"
           "</variable></variables></childDevice>";
}

// Devices "b" (id Db), "C" (id DC), a hidden "h" and "q<x"" (a name with
// markup), all reading register 20.
void writeUserQueryApplication(const DaemonFixture& d, int port, const std::string& preferences) {
    // The port must be known before this is called, so the slave starts first; the daemon starts
    // after the file is in place. The four devices hang on one TCP line and share station 1, so
    // they deliver the same value. The preferences are inserted as raw XML: an empty string, or
    // the authentication switch for the tests that log in.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) + "</socket><socketCfg>30718</socketCfg><childDevices>" +
                       userQueryDevice("Db", "b", "") + userQueryDevice("DC", "C", "") +
                       userQueryDevice("Dh", "h", "<visible>F</visible>") +
                       userQueryDevice("Dq", "q&lt;x&quot;", "") +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences>" +
                       preferences + "</preferences></main>");
}

// "ana" may see the device "b" (id Db) only.
void writeUserQuerySecurity(const DaemonFixture& d) {
    // Comes first, so that a security.xcfg written by the shared helper cannot replace the
    // profiles written below.
    writeSecurityFiles(d.root(), "T");
    // The user whose id begins with 1111 is ana, tied to the profile that lists Db. The second
    // user has no profile at all.
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
                   "<profiles><profile><name>Operators</name><resources>"
                   "<resource><id>Db</id><type>Device</type></resource></resources></profile></profiles>"
                   "<users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
                   "</users></security></root>");
}

// The status stays 0 and the body empty when curl's output holds no newline to split at, so a
// comparison with an HTTP status fails as an ordinary expectation.
struct UserAnswer {
    int status = 0;
    std::string body;
};

// The request is appended to the URL unchanged, so callers must percent-encode special characters
// themselves. The extra arguments go in front of the URL and carry, for example, a login.
UserAnswer userGet(const DaemonFixture& d, const std::string& request,
                   const std::vector<std::string>& extra = {}) {
    // With --compressed, curl offers compression and unpacks the answer, so the body seen by the
    // tests is plain text. The -w format appends a newline and the status after the body: the
    // answer "<a/>" with status 200 becomes "<a/>", a newline, "200".
    std::vector<std::string> argv = {
        "/usr/bin/curl", "-s", "--compressed", "--max-time", "60", "-o", "-", "-w", "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    UserAnswer out;
    // The last newline is the one -w added. Newlines inside or at the end of the body come before
    // it and stay in the body, which is why the expected error messages below end in a newline.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// Checks well-formedness only, not a schema. An empty answer fails too, since a document needs a
// root element.
bool userWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

// With -e, jq also fails when there is no output or the last result is null or false. Without it,
// an empty answer would pass as valid JSON.
bool userValidJson(const std::string& json) {
    return runProgram({"/usr/bin/jq", "-e", "."}, json).exitCode == 0;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". Callers include the closing bracket of a tag, so that "<record>" does not count
// "<recordGroup>".
size_t userCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Today as a query date (DDMMYYYY), in the daemon's (UTC) calendar and by
// its clock.
std::string userToday(const DaemonFixture& d) {
    // The date comes from the fixture's clock and not the host's, so it also fits when the daemon
    // runs on a set clock. Day and month are padded with zeros: 5 March 2024 gives "05032024".
    const XCDateTime now = d.clockNow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", now.getDay(), now.getMonth(), now.getYear());
    return text;
}

} // namespace

// One daemon run serves the whole sequence. The first wait shows that polling works, the second
// that records are stored, and the date of a stored record then feeds the nearest-date request.
TEST(DaemonUserQuery, ValuesRecordsAndDescriptionsOfThePolledDevices) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startUserQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeUserQueryApplication(d, port, "");
    // Set before the daemon starts. The query dates are later taken from the same fixture clock,
    // so they match the days under which records are stored.
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The slave's current value, by device and by variable.
    UserAnswer values;
    // HTTP can answer before the first poll of the slave has finished, so the request is repeated.
    // The lambda writes to the outer variable, which leaves the last answer for the failure
    // message and the checks that follow.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The request names the device by its id Db, while the answer names the variable by
            // the device's name, b.V.
            values = userGet(d, "values.xml?id=Db");
            return values.body.find("<variable><id>b.V</id><value>1234.000000</value></variable>") !=
                   std::string::npos;
        },
        30000))
        << values.body;
    EXPECT_TRUE(userWellFormed(values.body)) << values.body;
    // In JSON mode (".json" in the request name) the same answer is JSON.
    const UserAnswer valuesJson = userGet(d, "values.xml.json?id=Db");
    EXPECT_TRUE(userValidJson(valuesJson.body)) << valuesJson.body;
    // The quotes belong to the expectation: in JSON the value is a string, not a number.
    EXPECT_NE(std::string::npos, valuesJson.body.find("\"1234.000000\"")) << valuesJson.body;
    // A variable without its device is read on every visible device.
    const UserAnswer bare = userGet(d, "values.xml?var=V");
    EXPECT_TRUE(userWellFormed(bare.body)) << bare.body;
    for (const char* device : {"<id>b.V</id>", "<id>C.V</id>", "<id>q&lt;x&quot;.V</id>"})
        EXPECT_NE(std::string::npos, bare.body.find(device)) << device << " in " << bare.body;
    EXPECT_EQ(std::string::npos, bare.body.find("<id>h.V</id>")) << bare.body;

    // Devices and their descriptions, names and texts with markup included.
    const UserAnswer devices = userGet(d, "devices.xml");
    EXPECT_TRUE(userWellFormed(devices.body)) << devices.body;
    EXPECT_NE(std::string::npos, devices.body.find("<id>q&lt;x&quot;</id>")) << devices.body;
    EXPECT_EQ(std::string::npos, devices.body.find("<id>h</id>")) << devices.body;
    const UserAnswer info = userGet(d, "deviceInfo.xml?id=Dq&id=Dh&id=Db&type=SCADA");
    EXPECT_TRUE(userWellFormed(info.body)) << info.body;
    // Three ids were asked for, but Dh is the hidden device, which leaves two.
    EXPECT_EQ(2u, userCount(info.body, "<device>")) << info.body;
    // The configuration holds the description escaped once, and the answer must show it escaped
    // once as well. Bare markup would break the XML, and a second escaping would give &amp;lt; in
    // place of &lt;.
    EXPECT_NE(std::string::npos,
              info.body.find("<description>q&lt;x&quot; &lt;meter&gt; &amp; &quot;co&quot;"))
        << info.body;
    const UserAnswer infoJson = userGet(d, "deviceInfo.xml.json?id=Dq&id=Db");
    EXPECT_TRUE(userValidJson(infoJson.body)) << infoJson.body;
    // The text looked for is q<x\".V: JSON needs a backslash before the quote but leaves the < as
    // it is.
    EXPECT_NE(std::string::npos, infoJson.body.find("q<x\\\".V")) << infoJson.body;
    // A type filter that matches nothing yields a device without variables.
    const UserAnswer noVars = userGet(d, "deviceInfo.xml?id=Db&type=NOSUCHWORD");
    EXPECT_EQ(0u, userCount(noVars.body, "<var>")) << noVars.body;
    const UserAnswer varInfo = userGet(d, "varInfo.xml?id=Dq&var=b.V&var=V&mode=raw&shortMode=t");
    EXPECT_TRUE(userWellFormed(varInfo.body)) << varInfo.body;
    EXPECT_NE(std::string::npos, varInfo.body.find("<id>b.V</id><idEx>b.V</idEx>")) << varInfo.body;
    EXPECT_EQ(std::string::npos, varInfo.body.find("<valueInfo>")) << varInfo.body;
    // The counterpart of the check before it: without mode and shortMode the valueInfo element is
    // present, so its absence above comes from the parameters.
    EXPECT_NE(std::string::npos, userGet(d, "varInfo.xml?var=b.V").body.find("<valueInfo>"));

    // Stored records once the device has saved, and the record dates
    // around the first of them.
    const std::string today = userToday(d);
    UserAnswer records;
    EXPECT_TRUE(waitUntil(
        [&] {
            // %3C and %22 stand for < and ", so the second variable is q<x".V. Begin and end name
            // the same date, which selects that one day.
            records = userGet(d, "records.xml?var=b.V&var=q%3Cx%22.V&begin=" + today + "&end=" + today);
            // Each device saves on its own schedule: wait for both.
            return records.body.find("<value>1234.000000</value>") != std::string::npos &&
                   records.body.find("<field><id>q&lt;x&quot;.V</id>") != std::string::npos;
        },
        90000))
        << records.body;
    EXPECT_EQ(200, records.status);
    EXPECT_TRUE(userWellFormed(records.body)) << records.body;
    EXPECT_NE(std::string::npos, records.body.find("<field><id>q&lt;x&quot;.V</id>")) << records.body;
    // A day is shorter than two: the records come as stored, not condensed.
    EXPECT_EQ(std::string::npos, records.body.find("<period>1800</period>")) << records.body;
    const UserAnswer recordsJson = userGet(d, "records.xml.json?var=b.V&begin=" + today + "&end=" + today);
    EXPECT_TRUE(userValidJson(recordsJson.body)) << recordsJson.body;
    const size_t dateAt = records.body.find("<dateTime>");
    // The test has to stop here if no date was found. npos + 10 would wrap round to 9, and the
    // next step would cut a meaningless text out of the answer.
    ASSERT_NE(std::string::npos, dateAt) << records.body;
    // Ten is the length of "<dateTime>" and fourteen that of DDMMYYYYhhmmss, the form the service
    // also takes as a target.
    const std::string first = records.body.substr(dateAt + 10, 14);
    // The Generic Modbus device keeps its records in VIRTUAL files: the
    // look-up finds the first of them there.
    const UserAnswer dates = userGet(d, "nearestRecordDates.xml?var=b.V&target=" + first);
    EXPECT_EQ(200, dates.status);
    EXPECT_TRUE(userWellFormed(dates.body)) << dates.body;
    // The closing tag is left out, so the match covers the 14 characters and allows for text after
    // them.
    EXPECT_NE(std::string::npos, dates.body.find("<recordDates><nearest>" + first)) << dates.body;
    const UserAnswer noTarget = userGet(d, "nearestRecordDates.xml?var=b.V");
    EXPECT_NE(std::string::npos, noTarget.body.find("<recordDates></recordDates>")) << noTarget.body;

    // Events: none configured, so empty lists; a bad period is not found.
    const UserAnswer extended = userGet(d, "eventsExtended.xml?begin=" + today + "&end=" + today);
    EXPECT_EQ(200, extended.status);
    EXPECT_NE(
        std::string::npos,
        extended.body.find("<recordEventsGroup><localEvents></localEvents><remoteEvents></remoteEvents>"))
        << extended.body;
    // A period without one of its dates is a bad request naming the date
    // missing, as is a date that cannot be read, naming the form.
    const struct {
        // Each request carries one readable date, so the other, absent one is the only thing to
        // complain about. The second column is the name put into the expected message.
        const char* request;
        const char* missing;
    } incomplete[] = {{"eventsExtended.xml?begin=01012024", "end"},
                      {"events.xml?begin=01012024", "end"},
                      {"recordsLog.xml?end=01012024", "begin"},
                      {"records.xml?var=b.V&begin=01012024", "end"}};
    for (const auto& c : incomplete) {
        SCOPED_TRACE(c.request);
        const UserAnswer a = userGet(d, c.request);
        EXPECT_EQ(400, a.status);
        EXPECT_EQ(std::string("The parameter '") + c.missing + "' is missing (a date DDMMYYYY[hhmmss])\n",
                  a.body);
    }
    // The end date is readable here, so the complaint must be about begin and must quote the text
    // received.
    const UserAnswer unreadable = userGet(d, "eventsExtended.xml?begin=x&end=01012024");
    EXPECT_EQ(400, unreadable.status);
    EXPECT_EQ("begin 'x' is not a date of the form DDMMYYYY[hhmmss]\n", unreadable.body);
    // An unknown event name, or a device without matching records, is answered with 200 and an
    // empty but well-formed document. The last two entries need the explicit std::string, because
    // a braced list in a range-for must hold a single type.
    for (const std::string& request :
         {"events.xml?id=Nope&begin=" + today + "&end=" + today,
          "recordsEve.xml?id=Db&begin=" + today + "&end=" + today,
          "recordsLog.xml.json?id=Db&begin=" + today + "&end=" + today, std::string("eventsInfo.xml"),
          std::string("eventsInfo.xml?info=GROUPS")}) {
        SCOPED_TRACE(request);
        const UserAnswer a = userGet(d, request);
        EXPECT_EQ(200, a.status);
        // The request name decides the parser: recordsLog.xml.json goes through jq, events.xml
        // through xmllint.
        EXPECT_TRUE(request.find(".json") != std::string::npos ? userValidJson(a.body)
                                                               : userWellFormed(a.body))
            << a.body;
    }
    // The help lists every request name.
    const UserAnswer help = userGet(d, "help");
    EXPECT_NE(std::string::npos, help.body.find("eventsExtended.xml")) << help.body;
    EXPECT_NE(std::string::npos, help.body.find("<request>nearestRecordDates.xml</request>")) << help.body;
    EXPECT_NE(std::string::npos, help.body.find("<request>eventsInfo.json</request>")) << help.body;

    EXPECT_EQ(0, d.stop(pid));
}

// Here rights act as a filter: what ana may not see is left out without an error, as long as
// something she may see is asked for too. The clock is left alone, since the record requests use a
// fixed date and need no stored data.
TEST(DaemonUserQuery, RightsHoldPerDeviceAndVariable) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startUserQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeUserQuerySecurity(d);
    // The first test leaves this preference out and is served without a login. With it, the bare
    // request at the end gets 401.
    writeUserQueryApplication(d, port, "<authentication>T</authentication>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> ana = {"--digest", "-u", "ana:pw"};

    UserAnswer bare;
    EXPECT_TRUE(waitUntil(
        [&] {
            bare = userGet(d, "values.xml?var=V", ana);
            return bare.body.find("<id>b.V</id><value>1234") != std::string::npos;
        },
        30000))
        << bare.body;
    // Three visible devices have a variable V, but ana's profile lists only Db, so exactly one
    // remains.
    EXPECT_EQ(1u, userCount(bare.body, "<variable>")) << bare.body;
    // C is asked for twice, by device id and by variable name, so neither way round the rights may
    // show it.
    const UserAnswer values = userGet(d, "values.xml?id=DC&var=C.V&id=Db", ana);
    EXPECT_EQ(std::string::npos, values.body.find("C.V")) << values.body;
    const UserAnswer devices = userGet(d, "devices.xml", ana);
    EXPECT_NE(std::string::npos, devices.body.find("<id>b</id>")) << devices.body;
    EXPECT_EQ(std::string::npos, devices.body.find("<id>C</id>")) << devices.body;
    const UserAnswer info = userGet(d, "deviceInfo.xml?id=DC&id=Db", ana);
    EXPECT_EQ(1u, userCount(info.body, "<device>")) << info.body;
    const UserAnswer varInfo = userGet(d, "varInfo.xml?id=DC&var=C.V&var=b.V", ana);
    EXPECT_EQ(std::string::npos, varInfo.body.find("C.V")) << varInfo.body;
    EXPECT_NE(std::string::npos, varInfo.body.find("b.V")) << varInfo.body;
    // Records of a variable of a device the user may not see alone: as of
    // a variable nobody knows; beside one the user sees: left out.
    const UserAnswer records = userGet(d, "records.xml?var=C.V&begin=01012024&end=01012024", ana);
    EXPECT_EQ(404, records.status);
    EXPECT_EQ("No variable has the id 'C.V'\n", records.body);
    const UserAnswer both = userGet(d, "records.xml?var=C.V&var=b.V&begin=01012024&end=01012024", ana);
    EXPECT_EQ(200, both.status);
    EXPECT_EQ(std::string::npos, both.body.find("C.V")) << both.body;
    // Without credentials nothing is answered.
    EXPECT_EQ(401, userGet(d, "values.xml?var=V").status);
    EXPECT_EQ(0, d.stop(pid));
}

// The user service reads the event server's events and their record files:
// an event over the polled value activates and its ON record is listed by
// events.xml, while a quiet event gives an empty group and an unknown name
// none.
TEST(DaemonUserQuery, EventRecordsOfTheEventServer) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startUserQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeUserQueryApplication(d, port, "");
    // The polled 1234 is over 1000 but not over 99999, so High activates and Quiet does not. The
    // comparison signs and the annotation are escaped for the XML file.
    d.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups/><events>"
                   "<event><id>5A5A5A5A-1111-2222-3333-444455556666</id><name>High</name>"
                   "<condition>[b.V]&gt;1000</condition><record>T</record>"
                   "<annotation>over &lt;1000&gt; &amp; up</annotation></event>"
                   "<event><id>6B6B6B6B-1111-2222-3333-444455556666</id><name>Quiet</name>"
                   "<condition>[b.V]&gt;99999</condition><record>T</record></event>"
                   "</events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Starts with & because it follows the id parameters in the request.
    const std::string period = "&begin=" + userToday(d) + "&end=" + userToday(d);
    UserAnswer events;
    EXPECT_TRUE(waitUntil(
        [&] {
            events = userGet(d, "events.xml?id=High&id=Quiet&id=Nobody" + period);
            return events.body.find("<value>ON</value>") != std::string::npos;
        },
        60000))
        << events.body << d.stderrText();
    EXPECT_EQ(200, events.status);
    EXPECT_TRUE(userWellFormed(events.body)) << events.body;
    // The record carries the GUID of the occurrence, then the escaped
    // annotation, the state and today's date.
    EXPECT_NE(std::string::npos, events.body.find("<recordGroup><id>High</id><record><eventId>"))
        << events.body;
    EXPECT_NE(std::string::npos,
              events.body.find("</eventId><annotation>over &lt;1000&gt; &amp; up</annotation>"
                               "<value>ON</value><date>" +
                               userToday(d)))
        << events.body;
    EXPECT_NE(std::string::npos, events.body.find("<recordGroup><id>Quiet</id></recordGroup>"))
        << events.body;
    EXPECT_EQ(std::string::npos, events.body.find("Nobody")) << events.body;
    // The register keeps its 1234, so High stays active after its single activation and no second
    // record arises.
    EXPECT_EQ(1u, userCount(events.body, "<record>")) << events.body;
    EXPECT_EQ(0, d.stop(pid));
}

namespace {

// A request as a signed-in user (curl's Digest login); the status and body.
UserAnswer userAsk(const DaemonFixture& d, const std::string& login, const std::string& method,
                   const std::string& path, const std::string& type = std::string(),
                   const std::string& body = std::string()) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u",
                                     login,           "-X", method,       "-o", "-",        "-w",
                                     "\n%{http_code}"};
    if (!type.empty()) {
        // The explicit header replaces the form type that curl sets with --data-binary. That
        // option sends the bytes unchanged, but reads a body beginning with @ as a file name; the
        // bodies here begin with < or {.
        argv.push_back("-H");
        argv.push_back("Content-Type: " + type);
        argv.push_back("--data-binary");
        argv.push_back(body);
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + path);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    UserAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// The waiting occurrence of "High" in notified.xml: its id, and whether it
// carries an acknowledgement date.
struct UserOccurrence {
    // Empty as long as notified.xml has no event called High, which is what the test waits on.
    std::string id;
    bool acknowledged = false;
    // The whole answer, kept for failure messages.
    std::string xml;
};

// Asks as ana, whoever's action is being checked. The event is found by its name and then cut out
// from its opening to its closing tag, so that the id or acknowledgement date of a neighbouring
// event is not picked up.
UserOccurrence userHighOccurrence(const DaemonFixture& d) {
    UserOccurrence out;
    out.xml = userAsk(d, "ana:pw", "GET", "events/notified.xml").body;
    const size_t at = out.xml.find("<name>High</name>");
    // A missing name must be handed on as npos. Given to rfind as a position, npos would mean the
    // end of the text, and the last event of the answer would be taken for High.
    const size_t begin = at == std::string::npos ? at : out.xml.rfind("<event>", at);
    if (begin == std::string::npos)
        return out;
    const std::string event = out.xml.substr(begin, out.xml.find("</event>", at) - begin);
    const size_t id = event.find("<id>");
    // Skips the four characters of "<id>". In "<id>AB</id>" the closing tag is at 6, so the length
    // is 6 - 0 - 4 = 2.
    if (id != std::string::npos)
        out.id = event.substr(id + 4, event.find("</id>", id) - id - 4);
    out.acknowledged = event.find("<ackDateTime>") != std::string::npos;
    return out;
}

} // namespace

// bob sees the events group's events active and waiting but holds neither
// its acknowledgement nor its records right; ana holds both. A right bob
// lacks is refused in its words (403: the login holds), never answered as
// done or as a period without records, and ana's requests are served.
TEST(DaemonUserQuery, EventRightsALoginLacksAreRefusedInWords) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startUserQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeSecurityFiles(d.root(), "T");
    writeUserQueryApplication(d, port, "<authentication>T</authentication>");
    const std::string group = "A1A1A1A1-0000-0000-0000-000000000002";
    // Rights are tied to the id of the events group, not to single events.
    const auto right = [&](const std::string& type) {
        return "<resource><id>" + group + "</id><type>" + type + "</type></resource>";
    };
    // Plant adds two rights to those of Viewer: EventAcknowledge for acknowledging and EventLogger
    // for reading records. The user id beginning with 1111 is ana, the one beginning with 3333 is
    // bob.
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
        "<profile><name>Plant</name><resources><resource><id>Db</id><type>Device</type></resource>" +
            right("EventActived") + right("EventNotified") + right("EventAcknowledge") +
            right("EventLogger") +
            "</resources></profile><profile><name>Viewer</name><resources>"
            "<resource><id>Db</id><type>Device</type></resource>" +
            right("EventActived") + right("EventNotified") +
            "</resources></profile></profiles><users>"
            "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Plant"
            "</name></profile></profiles></user>"
            "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>Viewer"
            "</name></profile></profiles></user></users></security></root>");
    // High refers to the group by its id, which is how the group's rights reach it. Unlike the
    // event of the previous test it is marked with notify, as this test looks for it in
    // notified.xml.
    d.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups><eventsGroup><id>" + group +
            "</id><name>Plant</name></eventsGroup></eventsGroups><events>"
            "<event><id>5A5A5A5A-1111-2222-3333-444455556666</id><name>High</name><notify>T</notify>"
            "<condition>[b.V]&gt;1000</condition><record>T</record><eventsGroups><id>" +
            group + "</id></eventsGroups></event></events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    UserOccurrence occurrence;
    // Must hold before going on, because the id of the occurrence is built into the request bodies
    // below.
    ASSERT_TRUE(waitUntil(
        [&] {
            occurrence = userHighOccurrence(d);
            return !occurrence.id.empty();
        },
        60000))
        << occurrence.xml << d.stderrText();
    // The starting state: only if nothing is acknowledged yet do the checks after bob's attempts
    // prove anything.
    ASSERT_FALSE(occurrence.acknowledged) << occurrence.xml;
    // bob's acknowledgement, in either form, is refused naming the event
    // and the right, and leaves the occurrence waiting; an id that names no
    // waiting event beside it is passed over.
    const struct {
        const char* path;
        const char* type;
        // A std::string and not a pointer like its neighbours, since the text is put together at
        // run time and the table has to own it.
        std::string body;
    } acknowledgements[] = {
        {"events/acknowledge.xml", "text/xml",
         "<eventsAck><id>" + occurrence.id +
             "</id><id>99999999-9999-9999-9999-999999999999</id></eventsAck>"},
        {"html5Api/eventsAcknowledge.json", "application/json",
         "{\"eventsAck\":{\"ids\":[\"" + occurrence.id + "\"]}}"},
    };
    for (const auto& ack : acknowledgements) {
        const UserAnswer refused = userAsk(d, "bob:pw2", "PUT", ack.path, ack.type, ack.body);
        EXPECT_EQ(403, refused.status) << ack.path << "\n" << refused.body;
        for (const char* word : {"EventAcknowledge", "'High'", "'bob'"})
            EXPECT_NE(std::string::npos, refused.body.find(word)) << ack.path << "\n" << refused.body;
        const UserOccurrence after = userHighOccurrence(d);
        // The same id shows that the original occurrence is still waiting and was not replaced by
        // a new one.
        EXPECT_EQ(occurrence.id, after.id) << after.xml;
        EXPECT_FALSE(after.acknowledged) << ack.path << "\n" << after.xml;
    }
    // The records: bob is refused the right by name, in the JSON and the
    // XML forms, while ana reads the occurrence's record.
    const std::string period = "?begin=" + userToday(d) + "&end=" + userToday(d);
    for (const std::string& path :
         std::vector<std::string>{"html5Api/eventsRecords.json" + period, "user/eventsExtended.json" + period,
                                  "user/eventsExtended.xml" + period}) {
        const UserAnswer refused = userAsk(d, "bob:pw2", "GET", path);
        EXPECT_EQ(403, refused.status) << path << "\n" << refused.body;
        EXPECT_NE(std::string::npos, refused.body.find("EventLogger")) << path << "\n" << refused.body;
        // The period already opened the query with ?, so the id can follow with &. Without an id
        // the refusal names the right, with one it names the event.
        const UserAnswer named = userAsk(d, "bob:pw2", "GET", path + "&id=High");
        EXPECT_EQ(403, named.status) << path << "\n" << named.body;
        EXPECT_NE(std::string::npos, named.body.find("'High'")) << path << "\n" << named.body;
    }
    UserAnswer records;
    // Repeated until the record is listed. It also shows that there was something to read while
    // bob was being refused.
    EXPECT_TRUE(waitUntil(
        [&] {
            records = userAsk(d, "ana:pw", "GET", "html5Api/eventsRecords.json" + period);
            return records.body.find("\"id\":\"High\"") != std::string::npos;
        },
        60000))
        << records.status << " " << records.body;
    EXPECT_EQ(200, records.status) << records.body;
    EXPECT_TRUE(userValidJson(records.body)) << records.body;
    // ana's acknowledgement is taken.
    const UserAnswer taken = userAsk(d, "ana:pw", "PUT", acknowledgements[1].path, acknowledgements[1].type,
                                     acknowledgements[1].body);
    EXPECT_EQ(204, taken.status) << taken.body;
    // The 204 carries no content, so the effect is read back from notified.xml, where the
    // occurrence must still be listed, now with its acknowledgement date.
    EXPECT_TRUE(waitUntil([&] { return userHighOccurrence(d).acknowledged; }, 60000))
        << userHighOccurrence(d).xml;
    EXPECT_EQ(0, d.stop(pid));
}
