// The daemon polls, sets up and stores a FINID relay-meter of its
// application on a serial line: a pymodbus RTU slave holding the relay's
// fixture on a socat pty pair, asked with curl, its documents checked with
// xmllint and its records read back by the independent STD reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/relays/FinidSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// stat follows symbolic links, so for the links that socat makes this holds only once the pty
// behind the link is there too, not merely its name.
bool finidDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Sends one request to the daemon of the fixture. The body picks the branch: an empty one adds the
// digest login, any other goes as text/xml without a login, so a PUT that needs no content still
// has to pass something. The port is asked for at each call because the start of the daemon may
// have moved to another one.
HttpAnswer finidDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "") {
    // curl gives up after 90 seconds, before the 120000 handed to curlAnswer below, so a silent
    // daemon ends as curl's own timeout.
    std::vector<std::string> options = {"--max-time", "90", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 120000);
}

// The last part of a multipart answer (the result).
std::string finidDaemonLastPart(const std::string& body) {
    // The search runs backwards from the closing delimiter. An opening delimiter ends in CR LF
    // where the closing one goes on with two dashes, so the second rfind cannot match the closing
    // one and lands on the start of the last part.
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    // Looking for the XML declaration skips the headers of the part. An answer without a closing
    // delimiter, an opening one or a declaration between them gives an empty string, which the
    // callers then see fail as not well-formed.
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

// The text goes to xmllint on its standard input ("-"). Only well-formedness is judged, no schema:
// what the elements hold is up to the XPath checks of the tests.
bool finidDaemonWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

// Gives the first .std file met, in whatever order the folder lists them, or an empty string. It
// is asked while the daemon may still be making its folders, so the error code stands in for
// exceptions: a folder that is not there yet ends the loop and the caller tries again.
std::string finidDaemonStdFile(const std::string& data) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            return it->path().string();
    return std::string();
}

// The day as the records request takes it, eight digits with day first: day 5, month 3, year 2024
// give 05032024.
std::string finidDaemonDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

// Brings up three processes that depend on each other in this order: socat makes the line, the
// slave opens one end of it, and the daemon polls the other. Each test gets its own set, so what
// one writes to the relay is not seen by the next.
class DaemonFinid : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown still
    // runs. pid is set only near the end, so until then it stays -1 and tells TearDown that there
    // is no daemon to stop.
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        // RTU frames are binary. Without raw and echo=0 the terminal layer could translate bytes
        // such as CR and LF or send a frame back to its sender. The links lie in the dev folder of
        // the fixture's root, where the daemon looks for its port.
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        // Both ends must exist before the next steps: the slave opens ttyS2 as soon as it starts.
        ASSERT_TRUE(waitUntil(
            [&] {
                return finidDaemonPathExists(d.at("dev/ttyS1")) && finidDaemonPathExists(d.at("dev/ttyS2"));
            },
            30000))
            << socat->errorOutput();
        FinidFixture fixture;
        // A negative total puts the power on the other side: the first test expects 6.0 in NAPI
        // and 0.0 in API from these -6000.
        fixture.totalPower = -6000;
        // The slave takes ttyS2, which leaves ttyS1 for the daemon, whose line is set up as port 2
        // below.
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : fixture.args(d.at("requests.log")))
            argv.push_back(a);
        slave.reset(new PeerProcess(argv));
        // The slave reports once it is ready to answer. Starting the daemon earlier would let its
        // first requests go unanswered.
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        // Takes the place of the application without devices that DaemonFixture wrote, and has to
        // be in place before the daemon starts. Driver, station number and port are repeated in
        // kFinidDaemonDevice, so a change here needs one there.
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                       "<baudRate>19200</baudRate><childDevices><childDevice><id>F1</id>"
                       "<driver>FINID</driver><name>F1</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                       "</childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"FINID\"]}");
        // Mid-month, so that the records of today are the ones stored.
        d.runOnClock(kMidMonthClock);
        // startServing returns when the pid file names the child, which may be before it answers
        // requests; the wait on the next line covers the rest.
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        // The guard matters: stop hands its argument to kill, and kill with -1 signals every
        // process the user may signal.
        if (pid > 0) {
            // A clean end is part of each test. A daemon ended by a signal gives 128 plus its
            // number, so a crash with SIGSEGV (11) shows as 139, and one that outlasts the time
            // limit gives -1.
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // Reads the whole log anew at each call. To look at one step alone, a test keeps the size of
    // the log before it and searches only from there, which works because the log just grows.
    std::string slaveLog() const { return d.root().read("requests.log"); }
    // Gives the value as the document spells it, so comparisons with it are exact: "1.000000" is
    // not "1". A variable that is not in the document gives an empty string, which the waiting
    // loops take as not yet there.
    std::string stateValue(const std::string& state, const std::string& variable) const {
        return xmlXpath(state,
                        "string(/deviceState/variable[id='F1." + variable + "']/text/textValue/value)");
    }
    HttpAnswer state() { return finidDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=F1"); }

    // Declared first and so destroyed last: the slave and socat go before the folder that holds
    // their links and log.
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

// Names the device by driver, station and parent port instead of by the id F1. It starts with "&",
// so it can only follow a first parameter.
const char kFinidDaemonDevice[] = "&driver=FINID&stnum=1&parentDriver=COM_RS&parentPort=2";

} // namespace

// The steps build on each other and their order counts: DO1 has to be read as 1 before the set-up
// is fetched, because the NC contact of that document turns it to 0 afterwards.
TEST_F(DaemonFinid, PolledSetUpAndStored) {
    // Identification cleared register 11142; the cycle's values.
    HttpAnswer live;
    // Status 200 alone is not enough, as a document without the polled values would pass; QUADRANT
    // shows that the values of a cycle have arrived.
    EXPECT_TRUE(waitUntil(
        [&] {
            live = state();
            return live.status == 200 && stateValue(live.body, "QUADRANT") == "1.000000";
        },
        90000))
        << live.body << d.stderrText() << slaveLog().substr(0, 2000);
    EXPECT_TRUE(finidDaemonWellFormed(live.body)) << live.body;
    // The log names the Modbus function first: 16 writes registers, 5 a single coil.
    EXPECT_NE(std::string::npos, slaveLog().find("set 16 addr 11142 values 0"));
    const struct {
        const char* variable;
        double value;
    } values[] = {{"VI1", 231.0}, {"NAPI", 6.0}, {"API", 0.0},
                  {"AE", 16.5},   {"DO1", 1.0},  {"ALARMSTATE1", 1.0}};
    for (const auto& v : values)
        EXPECT_NEAR(v.value, std::atof(stateValue(live.body, v.variable).c_str()), 1e-6) << v.variable << "\n"
                                                                                         << live.body;

    // The set-up document with the device's tables (built-in here); its
    // alarm 0 is NC, which inverts DO1 from the next cycle on.
    const HttpAnswer read = finidDaemonCall(
        d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kFinidDaemonDevice));
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = finidDaemonLastPart(read.body);
    ASSERT_TRUE(finidDaemonWellFormed(setup)) << read.body;
    EXPECT_EQ("FINID", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    // Five currents make the indexes 0 to 4 and, on the next line, nine delays the indexes 0 to 8.
    // ChannelSetupWrite relies on the latter when it has delay index 9 refused.
    EXPECT_EQ("5", xmlXpath(setup, "count(/deviceCfg/protection/thresholdCurrentTable/thresholdCurrent)"));
    EXPECT_EQ("9", xmlXpath(setup, "count(/deviceCfg/protection/delayTimeTable/delayTime)"));
    EXPECT_EQ("NC", xmlXpath(setup, "string(/deviceCfg/setup/alarms/alarm/contactState)")) << setup;
    EXPECT_TRUE(waitUntil(
        [&] {
            live = state();
            return stateValue(live.body, "DO1") == "0.000000";
        },
        60000))
        << live.body;

    // Written back with one element marked changed: only its register, then
    // coil 2000.
    std::string marked = setup;
    const size_t workHz = marked.find("<workHz>");
    ASSERT_NE(std::string::npos, workHz) << setup;
    // Replaces just the 8 characters of the opening tag, so the value and the closing tag stay and
    // the document remains well-formed.
    marked.replace(workHz, 8, "<workHz changed=\"T\">");
    // Taken before the request, so that writes logged earlier, such as those of the
    // identification, do not count for this one.
    const size_t before = slaveLog().size();
    const HttpAnswer written = finidDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kFinidDaemonDevice),
        marked);
    ASSERT_EQ(200, written.status) << written.body;
    std::string wire = slaveLog().substr(before);
    // The slice may also hold requests of the polling, so it is searched for single writes and not
    // compared as a whole.
    EXPECT_NE(std::string::npos, wire.find("set 16 addr 50016 values 60")) << wire;
    EXPECT_NE(std::string::npos, wire.find("set 5 addr 2000 values 1")) << wire;
    for (const char* untouched : {"addr 10060", "addr 10100", "addr 11000", "addr 11100", "addr 50017"})
        EXPECT_EQ(std::string::npos, wire.find(std::string("set 16 ") + untouched)) << untouched;

    // The maximum-demand reset.
    const size_t beforeReset = slaveLog().size();
    const HttpAnswer reset = finidDaemonCall(d, "PUT",
                                             "/services/devices/putCommand.xml?command=RESET_MAXDEMAND" +
                                                 std::string(kFinidDaemonDevice),
                                             "<cmd/>");
    ASSERT_EQ(200, reset.status) << reset.body;
    EXPECT_NE(std::string::npos, slaveLog().find("set 5 addr 2015 values 1", beforeReset)) << reset.body;

    // Records: the tracked demand (the last present value, 5 kW) and, after
    // each record, coils 2104 and 2111 before the next read.
    std::string dump;
    // The file can exist before it holds a record, and a dump taken during a write may fail. Both
    // leave no "record " in the text, and the loop tries again.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string file = finidDaemonStdFile(d.at("mnt/f1/Data"));
            if (file.empty())
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", file});
            dump = r.exitCode == 0 ? r.output : "";
            return dump.find("record ") != std::string::npos;
        },
        90000))
        << dump << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvFINID\n")) << dump.substr(0, 400);
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            // The second search starts at the first 2104 found, so a 2111 logged only before it
            // does not count. This is what checks the order of the two coils.
            const size_t first = log.find("set 5 addr 2104 values 1");
            return first != std::string::npos &&
                   log.find("set 5 addr 2111 values 1", first) != std::string::npos;
        },
        60000))
        << slaveLog().substr(slaveLog().size() > 3000 ? slaveLog().size() - 3000 : 0);

    // The voltage spectrum of phase 2 from the records: orders 2 to 31.
    const XCDateTime now = d.clockNow();
    HttpAnswer records;
    EXPECT_TRUE(waitUntil(
        [&] {
            records =
                finidDaemonCall(d, "GET",
                                "/services/user/records.xml?var=F1.ARMV2&var=F1.MDAPI&period=FILE&begin=" +
                                    finidDaemonDay(now) + "&end=" + finidDaemonDay(now));
            return records.body.find("<dateTime>") != std::string::npos;
        },
        60000))
        << records.body;
    ASSERT_TRUE(finidDaemonWellFormed(records.body)) << records.body;
    const std::string spectrum = "/recordGroup/record[1]/fieldARM[id='F1.ARMV2']";
    // Orders 2 to 31 are 31 - 2 + 1 = 30 elements, so element 1 is order 2 and element 30 is order
    // 31.
    EXPECT_EQ("30", xmlXpath(records.body, "count(" + spectrum + "/element)")) << records.body;
    EXPECT_EQ("2", xmlXpath(records.body, "string(" + spectrum + "/element[1]/harmonic)")) << records.body;
    EXPECT_EQ("31", xmlXpath(records.body, "string(" + spectrum + "/element[30]/harmonic)")) << records.body;
    EXPECT_EQ("5.000000", xmlXpath(records.body, "string(/recordGroup/record[1]/field[id='F1.MDAPI']/value)"))
        << records.body;
}

namespace {

// The writes of the relay's trip current and trip delay registers in a
// part of the slave's log.
size_t finidDaemonFiredWrites(const std::string& log) {
    // Accepts any function number, so a write counts whether it goes out as a single or a multiple
    // one. The class [78] leaves out 50016, the neighbouring register that the set-up write of the
    // first test uses.
    static const std::regex write("set [0-9]+ addr 5001[78] ");
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), write), std::sregex_iterator()));
}

// Ids and values go in as they are, without escaping, so they must be free of markup characters.
// Wrong numbers pass through untouched, which the refusal cases need.
std::string finidDaemonSetupBody(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><setup>";
    for (const auto& v : variables)
        body += "<variable><id>" + v.first + "</id><value>" + v.second + "</value></variable>";
    return body + "</setup>";
}

const char kFinidDaemonMetrics[] = "&cxDpi=76&cyDpi=76&fontHeight=10";

} // namespace

// Covers the pages and documents built from what the daemon has read; this test sends no set-up to
// the relay.
TEST_F(DaemonFinid, ChannelSetupPageSupportVariablesAndSelections) {
    // The protection channel as the relay holds it: trip current index 2,
    // delay index 7, reconnection on, latch polarity 1.
    HttpAnswer page;
    // The page depends on data of the relay, so it is asked for again until the daemon can serve
    // it.
    EXPECT_TRUE(waitUntil(
        [&] {
            page = finidDaemonCall(
                d, "GET", "/services/devices/readSetup.xml?id=F1&ch=1" + std::string(kFinidDaemonMetrics));
            return page.status == 200;
        },
        90000))
        << page.status << " " << page.body << d.stderrText();
    ASSERT_TRUE(finidDaemonWellFormed(page.body)) << page.body;
    EXPECT_EQ("2", xmlXpath(page.body, "count(/readSetup/requestMsg)"));
    EXPECT_EQ("IDS_00326", xmlXpath(page.body, "string(/readSetup/requestMsg[1]//textId)"));
    EXPECT_EQ("IDS_32897", xmlXpath(page.body, "string(/readSetup/requestMsg[2]//textId)"));
    EXPECT_EQ("2.000", xmlXpath(page.body,
                                "string(//comboBox[id='channel1:F1.threshold']/option[selected='T']/value)"))
        << page.body;
    EXPECT_EQ("7.000",
              xmlXpath(page.body, "string(//comboBox[id='channel1:F1.delay']/option[selected='T']/value)"));
    // string() of several nodes gives only the first one, so the check above would miss a second
    // selected option; the count rules it out.
    EXPECT_EQ("1", xmlXpath(page.body, "count(//comboBox[id='channel1:F1.delay']/option[selected='T'])"));
    // Reconnection on (714) with latch polarity 1 (32132); the sequence
    // indexes of the relay lie outside its lists (358).
    EXPECT_EQ("1",
              xmlXpath(page.body, "count(//label[text/textId[1]='IDS_32197'][text/textId[2]='IDS_00714'])"))
        << page.body;
    EXPECT_EQ("1",
              xmlXpath(page.body, "count(//label[text/textId[1]='IDS_32957'][text/textId[2]='IDS_32132'])"));
    EXPECT_EQ("6", xmlXpath(page.body, "count(//label[text/textId[2]='IDS_00358'])"));
    // The relay has one channel; without "ch=" there is no page.
    for (const char* query : {"&ch=2", "&ch=0", ""})
        EXPECT_EQ(
            501,
            finidDaemonCall(d, "GET", std::string("/services/devices/readSetup.xml?id=F1") + query).status)
            << query;

    // Support variables: the relay is on (ST 1), its reconnection counters
    // RCTD 7 and RCTM 8 once the cycle has read them.
    HttpAnswer all;
    // RCTM is waited for because the total below needs it: 7 from RCTD and 8 from RCTM make the
    // 15.
    EXPECT_TRUE(waitUntil(
        [&] {
            all = finidDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=F1&type=ALL");
            return all.status == 200 && xmlXpath(all.body, "string(/deviceState/variable[id='F1.RCTM']/text/"
                                                           "textValue/value)") != "";
        },
        60000));
    ASSERT_EQ(200, all.status);
    ASSERT_TRUE(finidDaemonWellFormed(all.body)) << all.body;
    EXPECT_EQ("0", stateValue(all.body, "ShowDetectedVar")) << all.body;
    EXPECT_EQ("15", stateValue(all.body, "ReconnectionTotalCounterVar")) << all.body;

    // Selections: EVENT holds the output DO1; MAXMIN, also beside another
    // kind, the maximum/minimum document.
    const HttpAnswer events = finidDaemonCall(
        d, "GET", "/services/devices/varsSelection.xml?id=F1&type=EVENT" + std::string(kFinidDaemonMetrics));
    ASSERT_EQ(200, events.status) << events.body;
    ASSERT_TRUE(finidDaemonWellFormed(events.body)) << events.body;
    EXPECT_EQ("1", xmlXpath(events.body, "count(//check[id='F1.DO1'])")) << events.body;
    // The second form repeats the type parameter, to show that MAXMIN decides the document even
    // when another kind comes first.
    for (const char* kinds : {"type=MAXMIN", "type=SCADA&type=MAXMIN"}) {
        const HttpAnswer maxMin = finidDaemonCall(d, "GET",
                                                  std::string("/services/devices/varsSelection.xml?id=F1&") +
                                                      kinds + kFinidDaemonMetrics);
        ASSERT_EQ(200, maxMin.status) << kinds;
        ASSERT_TRUE(finidDaemonWellFormed(maxMin.body)) << maxMin.body;
        EXPECT_EQ("0", xmlXpath(maxMin.body, "count(//tab)")) << kinds;
        EXPECT_EQ("1", xmlXpath(maxMin.body, "count(//check[id='F1.VMX1'])")) << kinds << maxMin.body;
        // VI1 is a present value. Its absence, with VMX1 there and no tabs, tells this document
        // from the ordinary selection.
        EXPECT_EQ("0", xmlXpath(maxMin.body, "count(//check[id='F1.VI1'])")) << kinds;
    }
}

TEST_F(DaemonFinid, ChannelSetupWrite) {
    HttpAnswer page;
    ASSERT_TRUE(waitUntil(
        [&] {
            page = finidDaemonCall(d, "GET", "/services/devices/readSetup.xml?id=F1&ch=1");
            return page.status == 200;
        },
        90000))
        << page.status << d.stderrText();
    // Refused before the relay is asked: another channel, an index outside
    // the relay's tables (current 0-8 and delay 0-12; the built-in lists are
    // shorter still), a value missing or not a number.
    const struct {
        const char* query;
        // The indexes sit just past a limit: 9 follows the last current 8 and 13 the last delay
        // 12. A delay of 9 is within 0 to 12 but past the nine built-in delays, whose last index
        // is 8.
        std::vector<std::pair<std::string, std::string>> variables;
    } refused[] = {
        {"&ch=2", {{"channel2:F1.threshold", "1"}, {"channel2:F1.delay", "1"}}},
        {"", {{"channel1:F1.threshold", "1"}, {"channel1:F1.delay", "1"}}},
        {"&ch=1", {{"channel1:F1.threshold", "9"}, {"channel1:F1.delay", "1"}}},
        {"&ch=1", {{"channel1:F1.threshold", "1"}, {"channel1:F1.delay", "13"}}},
        {"&ch=1", {{"channel1:F1.threshold", "1"}, {"channel1:F1.delay", "9"}}},
        {"&ch=1", {{"channel1:F1.threshold", "1"}}},
        {"&ch=1", {{"channel1:F1.threshold", "-1"}, {"channel1:F1.delay", "1"}}},
        {"&ch=1", {{"channel1:F1.threshold", "x"}, {"channel1:F1.delay", "1"}}},
    };
    const size_t before = slaveLog().size();
    for (const auto& r : refused) {
        const std::string query = std::string("/services/devices/writeSetup.xml?id=F1") + r.query;
        EXPECT_EQ(400, finidDaemonCall(d, "PUT", query, finidDaemonSetupBody(r.variables)).status) << query;
    }
    // The status alone would not show that the relay was left alone, so the log is checked for
    // writes of the two trip registers too.
    EXPECT_EQ(0u, finidDaemonFiredWrites(slaveLog().substr(before))) << slaveLog().substr(before);

    // Both indexes are in range and differ from the 2 and 7 that the relay holds, so the writes
    // cannot be mistaken for its old settings.
    const HttpAnswer written =
        finidDaemonCall(d, "PUT", "/services/devices/writeSetup.xml?id=F1&ch=1",
                        finidDaemonSetupBody({{"channel1:F1.threshold", "3"}, {"channel1:F1.delay", "4"}}));
    EXPECT_EQ(204, written.status) << written.body << d.stderrText();
    const std::string wire = slaveLog().substr(before);
    // The line end in the pattern keeps a longer number such as 30 from passing as 3. The current
    // index goes to 50017 and the delay index to 50018.
    EXPECT_TRUE(std::regex_search(wire, std::regex("set [0-9]+ addr 50017 values 3\n"))) << wire;
    EXPECT_TRUE(std::regex_search(wire, std::regex("set [0-9]+ addr 50018 values 4\n"))) << wire;
}

TEST_F(DaemonFinid, TextAndAnalogViews) {
    // Ends in "type=", so each request below only appends its value, the empty one included.
    const std::string query = "/services/devices/varsViewer.xml?id=F1&cxDpi=96&cyDpi=96&fontHeight=13&type=";
    HttpAnswer text;
    ASSERT_TRUE(waitUntil(
        [&] {
            text = finidDaemonCall(d, "GET", query + "TEXT");
            // An answer with status 200 may come before the protection page has its data, so the
            // loop also waits for the set-up dialog that the checks below read.
            return text.status == 200 && text.body.find("setupDialog") != std::string::npos;
        },
        90000))
        << text.status << " " << text.body << d.stderrText();
    ASSERT_TRUE(finidDaemonWellFormed(text.body)) << text.body;
    EXPECT_EQ("TEXT", xmlXpath(text.body, "string(/varsViewer/type)"));
    // Values three times, energy, two harmonics, protection.
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00181 IDS_00808 IDS_00809 IDS_33895",
              xmlXpath(text.body, "concat(//tab/sheet[1]/text/textId, ' ', //tab/sheet[2]/text/textId, ' ', "
                                  "//tab/sheet[3]/text/textId, ' ', //tab/sheet[4]/text/textId, ' ', "
                                  "//tab/sheet[5]/text/textId, ' ', //tab/sheet[6]/text/textId, ' ', "
                                  "//tab/sheet[7]/text/textId)"))
        << text.body;
    // The quadrant is the relay's QUADRANT; a measurement alarm state the
    // relay does not define (3 among them) reads "Unknown status".
    EXPECT_NE("0", xmlXpath(text.body, "count(//*[id='F1.QUADRANT'])")) << text.body;
    EXPECT_EQ("0", xmlXpath(text.body, "count(//*[id='F1.QUADRANT1'])"));
    // The condition without a variable is the fallback, shown when none of the listed states
    // applies.
    EXPECT_EQ("Unknown status",
              xmlXpath(text.body, "string(//valueCondition[condition/variable/id='F1.MEASUREALARM']"
                                  "/condition[not(variable)]/text/textStr)"))
        << text.body;
    // The protection page: the set-up dialog of channel 1, the second reset
    // command asks for confirmation.
    EXPECT_EQ("1", xmlXpath(text.body, "string(//setupDialog/parameter[id='ch']/value)"));
    EXPECT_EQ("1", xmlXpath(text.body, "count(//forceValues[requestMsg/text/textId='IDS_32206'])"))
        << text.body;
    // The relay's trip settings: index 2 of the built-in currents (300 mA)
    // and index 7 of the delays (750 ms).
    EXPECT_EQ("750 ms", xmlXpath(text.body, "concat(//label[text/textStr[1]='td: ']/text/textStr[2], "
                                            "//label[text/textStr[1]='td: ']/text/textStr[3])"))
        << text.body;
    // The current is shown in amperes, 300 mA as 0.3, while the delay above stays in milliseconds.
    EXPECT_EQ("0.3", xmlXpath(text.body, "string(//label[text/textStr[1]='Id: ']/text/textStr[2])"));
    expectViewGolden("FinidViewText.xml", text.body);

    const HttpAnswer analog = finidDaemonCall(d, "GET", query + "ANALOG");
    ASSERT_EQ(200, analog.status);
    ASSERT_TRUE(finidDaemonWellFormed(analog.body)) << analog.body;
    EXPECT_EQ("ANALOG", xmlXpath(analog.body, "string(/varsViewer/type)"));
    EXPECT_EQ("1", xmlXpath(analog.body, "count(//tab/sheet)"));
    expectViewGolden("FinidViewAnalog.xml", analog.body);

    // Without a view set-up, any other type is the text form.
    for (const char* type : {"", "analog", "Analog"}) {
        const HttpAnswer other = finidDaemonCall(d, "GET", query + type);
        EXPECT_EQ("TEXT", xmlXpath(other.body, "string(/varsViewer/type)")) << type;
    }
}
