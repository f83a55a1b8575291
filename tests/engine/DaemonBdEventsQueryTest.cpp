// The database and events query services of the running daemon, asked with
// curl while it polls Generic Modbus devices behind the pymodbus slave. The
// stored records are checked against the independent reader of the data
// file (tests/peers/virtual_file.py).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Longest wait, in milliseconds, for records or events to turn up in an answer.
const int kBdCeilingMs = 60000;

// Starts the slave and returns the TCP port it reports: "PORT 40211" gives 40211. Any other first
// line records a failure and returns -1, which the tests catch with their check on the port. The
// process belongs to the caller's pointer and must outlive the daemon's polling.
int startBdSlave(std::unique_ptr<PeerProcess>& peer) {
    // Register 20 holds 1234. The device's initAddress, the event's limit of 1000 and the expected
    // "1234.000000" all depend on this pair, so they have to change together.
    peer.reset(new PeerProcess(
        {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers", "20=1234"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// One device with a single numeric variable V, read from register 20 and saved. Both devices made
// with it use station 1 and so read the same value. Id and name differ on purpose in the calls
// ("Db" and "b"), as some requests select by id and others by name.
std::string bdDevice(const std::string& id, const std::string& name) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name +
           "</name><stNum>1</stNum><savePeriod>1</savePeriod><variables><variable><id>V</id>"
           "<type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
           "<functionCode>3</functionCode><save>T</save><varCode>1</varCode></variable></variables>"
           "</childDevice>";
}

// Devices "b" (Db) and "C" (DC) on one line; the event "Over" of the group
// "Plant" holds while b.V is above 1000 and is recorded.
void writeBdApplication(const DaemonFixture& d, int port, const std::string& preferences) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) + "</socket><socketCfg>30718</socketCfg><childDevices>" +
                       bdDevice("Db", "b") + bdDevice("DC", "C") +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences>" +
                       preferences + "</preferences></main>");
    // The slave's constant 1234 is above 1000, so the event holds from the first good reading on.
    // The greater-than sign is escaped because the condition is XML text. The group id in the
    // event must equal that of "Plant" to link the two.
    d.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups>"
        "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Plant</name></eventsGroup>"
        "</eventsGroups><events>"
        "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Over</name>"
        "<condition>[b.V]&gt;1000</condition><record>T</record>"
        "<eventsGroups><id>A1A1A1A1-0000-0000-0000-000000000001</id></eventsGroups></event>"
        "</events></main>");
    // A single day type and no weeks or calendars: getCalendars.xml must give this day back word
    // for word.
    d.root().write(
        "mnt/f1/Cfg/default.xtmt",
        "<main><days><day><id>D1</id><name>Workday</name></day></days><weeks/><calendars/></main>");
}

// An answer as bdGet splits it. The status stays 0 and the body empty when curl's output has no
// status line.
struct BdAnswer {
    int status = 0;
    std::string body;
};

// Asks a path below /services/ and splits curl's output at its last newline, where -w has put the
// HTTP code. Options in extra, such as credentials, go before the address; without them the
// request carries none.
BdAnswer bdGet(const DaemonFixture& d, const std::string& request,
               const std::vector<std::string>& extra = {}) {
    // The -g option turns off curl's own reading of brackets, so that "var=[b.V]" reaches the
    // daemon as written.
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-g", "--max-time", "60", "-o", "-", "-w",
                                     "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    BdAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// Counts the places where the text occurs. The search goes on one character after each hit, so
// overlapping ones count too: "aa" is found twice in "aaa".
size_t bdCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// DDMMYYYY without a time, so a period built from it is given in whole days: 5 March 2024 becomes
// "05032024".
std::string bdDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

// Compares the records of records.xml with what the reader reads in the raw
// data file: every record of the file up to the answer's last row, as the
// device reads it back (the date cut to a multiple of 5 seconds, less the
// period), with its value. Prints the difference; exit 0 when none.
const char* const kBdCompare = R"PY(
import re, subprocess, sys, time
answer = open(sys.argv[1]).read()
dump = subprocess.run(["/usr/bin/python3", sys.argv[2], "dump", sys.argv[3]],
                      capture_output=True, text=True, check=True).stdout
rows = re.findall(r"<record><date>(\d{14})</date>(?:<field><id>V</id><value>([^<]*)</value></field>)?</record>",
                  answer)
if not rows or answer.count("<record>") != len(rows):
    print("no rows or unexpected elements"); sys.exit(1)
key = lambda d: (d[4:8], d[2:4], d[0:2], d[8:])
last = max(key(d) for d, _ in rows)
period = 0
expected = []
for line in dump.splitlines():
    p = line.split()
    if p[0] == "period":
        period = int(p[1])
    if p[0] == "record":
        sec = int(float(p[3]))
        sec -= time.gmtime(sec).tm_sec % 5
        sec -= period
        date = time.strftime("%d%m%Y%H%M%S", time.gmtime(sec))
        values = [float(x.split("=")[1]) for x in p[4:]]
        value = "%f" % values[0] if values and values[0] > 1e-300 else ""
        if key(date) <= last:
            expected.append((date, value))
if sorted(rows, key=lambda r: key(r[0])) != sorted(expected, key=lambda r: key(r[0])):
    print("answer", rows); print("file", expected); sys.exit(1)
print(len(rows))
)PY";

} // namespace

// Walks through the query services with one daemon and one running history. The first wait secures
// stored values that the later checks count on, and the file comparison uses the answer from that
// same wait.
TEST(DaemonBdEventsQuery, RecordsDevicesVariablesAndEventsAsStored) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startBdSlave(slave);
    ASSERT_GT(port, 0);
    writeBdApplication(d, port, "");
    // The clock is chosen before the daemon starts, and the dates of the requests come from
    // clockNow, so both sides speak of the same day.
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const XCDateTime now = d.clockNow();
    // From the day before to the day after, so the range still holds the records if the day
    // changes while the test runs.
    const std::string from = bdDay(now - XCTimeSpan(1, 0, 0, 0, 0, 0));
    const std::string to = bdDay(now + XCTimeSpan(1, 0, 0, 0, 0, 0));
    const std::string period = "&begin=" + from + "&end=" + to;

    // The stored records, as the independent reader reads the raw file.
    BdAnswer records;
    // Three stored values are needed before going on, so that the comparison works on several
    // rows. The last answer stays in records for the checks that follow.
    EXPECT_TRUE(waitUntil(
        [&] {
            records = bdGet(d, "bd/records.xml?var=b.V" + period);
            return bdCount(records.body, "<value>1234.000000</value>") >= 3;
        },
        kBdCeilingMs))
        << records.body;
    EXPECT_EQ(200, records.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records.body).exitCode) << records.body;
    // The raw file is fetched after the records, so it may already hold newer ones. The comparison
    // leaves out those later than the answer's last row.
    const BdAnswer raw = bdGet(d, "devices/deviceFile?id=Db&type=STD&begin=" + from + "&end=" + to);
    ASSERT_EQ(200, raw.status);
    d.root().write("raw.tvf", raw.body);
    d.root().write("records.xml", records.body);
    // The script takes the answer, the reader and the raw file in this order. For each file record
    // it cuts the seconds to a multiple of 5 and takes off the period: with a period of 60,
    // 12:00:07 becomes 12:00:05 and then 11:59:05. Dates are reordered to year, month, day, time
    // before they are compared, as DDMMYYYY does not sort by age. A missing value counts as an
    // empty text on both sides.
    const ProgramResult compared = runProgram({"/usr/bin/python3", "-c", kBdCompare, d.at("records.xml"),
                                               TELVARO_PEERS_DIR "/virtual_file.py", d.at("raw.tvf")},
                                              std::string(), 90000);
    EXPECT_EQ(0, compared.exitCode) << compared.output;
    // A variable in brackets is the same column; an unknown one adds none.
    const BdAnswer bracketed = bdGet(d, "bd/records.xml?var=[b.V]&var=b.Nope&var=Nope.V" + period);
    EXPECT_NE(std::string::npos, bracketed.body.find("<field><id>V</id><value>1234.000000</value></field>"));
    // Neither the unknown variable of a known device nor the unknown device may leave a trace,
    // while the good column in the same request is still answered.
    EXPECT_EQ(0u, bdCount(bracketed.body, "Nope"));

    // Periods: a missing date is a bad request naming it; one day is asked
    // as begin = end.
    const struct {
        // The request, and the name of the parameter it lacks, which the error text must quote.
        const char* request;
        const char* missing;
    } incomplete[] = {{"bd/records.xml?var=b.V&begin=01012020", "end"},
                      {"bd/recordsEve.xml?var=b.TEVECODE&end=01012020", "begin"},
                      {"bd/events.xml?var=Over&begin=01012020", "end"},
                      {"events/logger.xml?begin=01012020", "end"}};
    for (const auto& c : incomplete) {
        // Adds the request to any failure message inside the loop, as the checks are the same for
        // each row.
        SCOPED_TRACE(c.request);
        const BdAnswer a = bdGet(d, c.request);
        // The whole body is compared, final newline included, so a change to the wording of this
        // message has to be made here too.
        EXPECT_EQ(400, a.status);
        EXPECT_EQ(std::string("The parameter '") + c.missing + "' is missing (a date DDMMYYYY[hhmmss])\n",
                  a.body);
    }
    // A date that cannot be read is a bad request.
    EXPECT_EQ(400, bdGet(d, "bd/records.xml?var=b.V&begin=01012020&end=x").status);
    const BdAnswer today = bdGet(d, "bd/records.xml?var=b.V&begin=" + bdDay(now) + "&end=" + bdDay(now));
    // With begin equal to end the period is that entire day and not an empty span: at least three
    // values must come back.
    EXPECT_GE(bdCount(today.body, "<value>1234.000000</value>"), 3u) << today.body;

    // Devices and variables.
    const BdAnswer devices = bdGet(d, "bd/deviceInfo.xml");
    EXPECT_EQ(200, devices.status);
    // Without an id the list covers the communication line as well as the devices on it.
    EXPECT_NE(std::string::npos,
              devices.body.find("<device><id>L1</id><name>Line</name><class>COM_MBTCP</class>"))
        << devices.body;
    // The daemon's own devices, whose class starts with "$SYS", must stay out of the list.
    EXPECT_EQ(std::string::npos, devices.body.find("<class>$SYS")) << devices.body;
    const BdAnswer asked = bdGet(d, "bd/deviceInfo.xml?id=DC&id=Nope&x=b");
    // The text includes the opening "<devices>", so it also checks that DC is the first device of
    // the answer.
    EXPECT_NE(std::string::npos,
              asked.body.find("<devices><device><id>DC</id><name>C</name><class>GMODBUS</class>"))
        << asked.body;
    // Three values are asked for and two devices come back: the unknown "Nope" adds no element.
    EXPECT_EQ(2u, bdCount(asked.body, "<device>")) << asked.body;
    const BdAnswer vars = bdGet(d, "bd/varInfo.xml?var=b.V&id=DC");
    EXPECT_EQ(200, vars.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, vars.body).exitCode) << vars.body;
    // One request may mix both ways of asking: DC comes in through its id and Db through the
    // variable name "b.V". Each answer gives the device's id, not its name.
    EXPECT_NE(std::string::npos, vars.body.find("<var><idDevice>DC</idDevice><id>V</id>")) << vars.body;
    EXPECT_NE(std::string::npos, vars.body.find("<var><idDevice>Db</idDevice><id>V</id>")) << vars.body;
    EXPECT_NE(std::string::npos, vars.body.find("<type>STD</type>")) << vars.body;

    // Device event codes: one group per usable var, none for a TEVE var.
    const BdAnswer eve = bdGet(d, "bd/recordsEve.xml?var=b.TEVECODE&var=b.TEVE&var=C.X.TEVECODE" + period);
    EXPECT_EQ(200, eve.status);
    // Of the three variables "b.TEVE" adds no group, while "C.X.TEVECODE" counts in spite of its
    // middle part, which makes two.
    EXPECT_EQ(2u, bdCount(eve.body, "<recordGroup>")) << eve.body;
    // The groups have to stand side by side: one opened directly inside another would show up as
    // this pair of tags.
    EXPECT_EQ(0u, bdCount(eve.body, "<recordGroup><recordGroup>"));

    // The event's recorded activation, by the event's own name and by its
    // variables' device name; an unknown event gives no group.
    BdAnswer events;
    // The same activation is asked for under two names, so two "ON" values are awaited, one for
    // each. The recording happens while the daemon runs, hence the wait.
    EXPECT_TRUE(waitUntil(
        [&] {
            events = bdGet(d, "bd/events.xml?var=$EVE_Over.STATE&var=Unknown&var=Over" + period);
            return bdCount(events.body, "<value>ON</value>") >= 2;
        },
        kBdCeilingMs))
        << events.body;
    // Three names are asked for, and "Unknown" must not add even an empty group.
    EXPECT_EQ(2u, bdCount(events.body, "<recordGroup>")) << events.body;

    // The events service: the records of today's local day, the live state,
    // and the stored configuration with its change stamps.
    const BdAnswer logger = bdGet(d, "events/logger.xml?begin=" + bdDay(now) + "&end=" + bdDay(now));
    EXPECT_EQ(200, logger.status);
    // The log names the event by the id from default.xeve, not by the position or name used in the
    // other requests.
    EXPECT_NE(std::string::npos, logger.body.find("<eventId>0F0F0F0F-1111-2222-3333-444455556666</eventId>"))
        << logger.body;
    const BdAnswer past = bdGet(d, "events/logger.xml?begin=01012020&end=02012020");
    // A period without events still gives the list element, only empty.
    EXPECT_NE(std::string::npos, past.body.find("<loggerEvents></loggerEvents>")) << past.body;
    const BdAnswer active = bdGet(d, "events/actived.xml");
    EXPECT_EQ(200, active.status);
    // The condition still holds because the slave's register never changes, so the event must be
    // in the live list.
    EXPECT_NE(std::string::npos, active.body.find("Over")) << active.body;
    EXPECT_EQ(200, bdGet(d, "events/notified.xml").status);
    const BdAnswer actions = bdGet(d, "system/eventsActions.xml");
    EXPECT_EQ(200, actions.status);
    EXPECT_NE(std::string::npos, actions.body.find("<eventsActions>")) << actions.body;
    EXPECT_TRUE(daemonWellFormed(actions.body)) << actions.body;
    const BdAnswer eventsTable = bdGet(d, "events/table.xml?event=ALL");
    EXPECT_EQ(200, eventsTable.status);
    EXPECT_NE(std::string::npos, eventsTable.body.find("<type>TEVENTS</type>")) << eventsTable.body;

    const BdAnswer groups = bdGet(d, "events/get.xml?info=GROUPS");
    EXPECT_EQ(200, groups.status);
    // The two stamps are 36 characters of hexadecimal digits and hyphens. The closing tag right
    // after the groups shows that info=GROUPS leaves out the events.
    const std::regex stamped("<systemEvents><id>([0-9A-F-]{36})</id><idEngine>([0-9A-F-]{36})</idEngine>"
                             "<eventsGroups><eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id>"
                             "<name>Plant</name></eventsGroup></eventsGroups></systemEvents>");
    std::smatch match;
    EXPECT_TRUE(std::regex_search(groups.body, match, stamped)) << groups.body;
    // A failed search leaves match empty. The check above has then already reported it, and there
    // are no stamps to compare.
    if (!match.empty()) {
        EXPECT_EQ(match[1].str(), match[2].str());
    }
    const BdAnswer none = bdGet(d, "events/get.xml?info=NONE");
    // With info=NONE only the two stamps remain, neither groups nor events.
    EXPECT_TRUE(
        std::regex_search(none.body, std::regex("<systemEvents><id>[^<]+</id><idEngine>[^<]+</idEngine>"
                                                "</systemEvents>")))
        << none.body;
    const BdAnswer all = bdGet(d, "events/get.xml");
    // Without the info parameter both parts are given, the groups first and the events directly
    // after them.
    EXPECT_NE(std::string::npos, all.body.find("</eventsGroups><events><event>")) << all.body;
    const BdAnswer calendars = bdGet(d, "events/getCalendars.xml");
    EXPECT_EQ(200, calendars.status);
    EXPECT_NE(std::string::npos,
              calendars.body.find("<days><day><id>D1</id><name>Workday</name></day></days>"))
        << calendars.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, calendars.body).exitCode);
    // The device's graph is drawn, and its table.
    const BdAnswer graph = bdGet(d, "logger/graph.xml?var=b.V&groupBy=DAY");
    EXPECT_EQ(200, graph.status);
    EXPECT_NE(std::string::npos, graph.body.find("<graph><type>GSTD</type>")) << graph.body;
    const BdAnswer table = bdGet(d, "logger/table.xml?var=b.V&filter=5");
    EXPECT_EQ(200, table.status);
    EXPECT_NE(std::string::npos, table.body.find("<table><type>TSTD</type>")) << table.body;
    const BdAnswer help = bdGet(d, "events/help");
    EXPECT_NE(std::string::npos, help.body.find("notified.xml")) << help.body;

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// "ana" may see the device "b" (id Db) only.
void writeBdSecurity(const DaemonFixture& d) {
    // The profile file is written after the helper has run, so its content here is the one that
    // counts. The right is given on the device id "Db", though the requests name the device "b".
    writeSecurityFiles(d.root(), "T");
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
        "<profiles><profile><name>Operators</name><resources>"
        "<resource><id>Db</id><type>Device</type></resource></resources></profile></profiles>"
        "<users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
        "</profile></profiles></user>"
        "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
        "</users></security></root>");
}

} // namespace

// Every request asks for something granted together with something that is not, or for the event
// alone. What is not granted is left out of a normal answer, and only a request without
// credentials is refused as a whole.
TEST(DaemonBdEventsQuery, EachDeviceAndEventNeedsItsOwnRight) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startBdSlave(slave);
    ASSERT_GT(port, 0);
    writeBdSecurity(d);
    // Switches authentication on for this application; the first test passes empty preferences and
    // asks without credentials.
    writeBdApplication(d, port, "<authentication>T</authentication>");
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> ana = {"--digest", "-u", "ana:pw"};
    const XCDateTime now = d.clockNow();
    const std::string period = "&begin=" + bdDay(now) + "&end=" + bdDay(now);

    BdAnswer records;
    // C.V comes first in the request, so the wait also shows that a column without the right does
    // not hold back the one after it.
    EXPECT_TRUE(waitUntil(
        [&] {
            records = bdGet(d, "bd/records.xml?var=C.V&var=b.V" + period, ana);
            return bdCount(records.body, "<value>1234.000000</value>") >= 2;
        },
        kBdCeilingMs))
        << records.body;
    // Only b's column: C's device is not granted.
    EXPECT_EQ(bdCount(records.body, "<record>"), bdCount(records.body, "<field>")) << records.body;
    const BdAnswer devices = bdGet(d, "bd/deviceInfo.xml?id=DC&id=Db", ana);
    EXPECT_NE(std::string::npos, devices.body.find("<id>Db</id>")) << devices.body;
    EXPECT_EQ(std::string::npos, devices.body.find("<id>DC</id>")) << devices.body;
    const BdAnswer vars = bdGet(d, "bd/varInfo.xml?var=C.V&id=DC&var=b.V", ana);
    // The variable of C is asked for twice, by name and through the id DC, and neither way may
    // bring it in. Only b.V is left.
    EXPECT_EQ(1u, bdCount(vars.body, "<var>")) << vars.body;
    const BdAnswer eve = bdGet(d, "bd/recordsEve.xml?var=C.TEVECODE&var=b.TEVECODE" + period, ana);
    // Each granted variable makes one group, so a single group means that only b was answered.
    EXPECT_EQ(1u, bdCount(eve.body, "<recordGroup>")) << eve.body;
    // The event's group is not granted.
    const BdAnswer events = bdGet(d, "bd/events.xml?var=Over" + period, ana);
    // A missing right on the event is no error: the answer is a normal 200 without any group.
    EXPECT_EQ(200, events.status);
    EXPECT_EQ(0u, bdCount(events.body, "<recordGroup>")) << events.body;
    // The same kind of request without the digest options, for a variable that ana may read, is
    // turned away for lack of a login.
    EXPECT_EQ(401, bdGet(d, "bd/records.xml?var=b.V" + period).status);

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
