// The daemon polls a MAMON (station 1) and a JOFOR (station 2) filter of its
// application: one pymodbus RTU slave holding both fixtures on a socat pty
// pair behind a "COM_RS" line; and a JOFOR behind its "JOFORTCP" container
// over Modbus/TCP. Values, set-up and records are asked of the services
// with curl (Digest).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/filters/FilterSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Both filters in one slave: their registers hardly overlap, and each
// driver reads only its own.
FilterFixture filtersBothFixture() {
    // Starts from the MAMON fixture and lays the JOFOR's registers over it, so at an address found
    // in both maps the JOFOR's word wins. A register added to the JOFOR's fixture can therefore
    // change what the MAMON's driver reads.
    FilterFixture both = FilterFixture::mamon();
    for (const auto& kv : FilterFixture::jofor().registers)
        both.registers[kv.first] = kv.second;
    return both;
}

// The port is the fixture's own, so this has to run before the daemon starts. The folders are
// written as seen from the daemon's root; the tests find the same data at d.at("mnt/f1/Data").
void writeFiltersEngine(DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"MAMON\", \"JOFOR\"]}");
}

// The devices text goes in as it stands, with no escaping, so the caller passes complete and
// well-formed device elements.
void writeFiltersApplication(DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// The value part of a variable in a deviceState answer.
std::string filtersStateValue(const std::string& state, const std::string& id) {
    // The tags around the id make the match exact: a longer name that merely starts or ends with
    // the id is not found.
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    // An id that is not there yet gives an empty string, in which no expected value can be found,
    // so the polling loops simply try again.
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    // Keeps everything from the end of the id to the end of its variable, markup included, which
    // lets callers match a whole value between its angle brackets. Without a closing tag the rest
    // of the answer is returned.
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

// Day, month and year as eight digits, the form the records request takes for begin and end: 5
// March 2024 becomes 05032024.
std::string filtersDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

} // namespace

// Start-up order matters: the pty pair must exist before the slave opens its end, the slave must
// be ready and both configuration files written before the daemon starts. The values are checked
// first, then the set-up document, the STD files and last the records service, which needs records
// already stored.
TEST(DaemonFilters, PollsSetsUpAndStoresBothFiltersOnASerialLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    // socat creates its two links some time after it is launched, so both paths are awaited before
    // anything opens them.
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/ttyS2"),  "--station",         "2"};
    for (const std::string& a : filtersBothFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    // READY is the slave's sign that it is up; going on without it would let the daemon's first
    // requests go unanswered.
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeFiltersEngine(d);
    writeFiltersApplication(d,
                            "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                            "<baudRate>19200</baudRate><childDevices>"
                            "<childDevice><id>M1</id><driver>MAMON</driver><name>Mamon</name><stNum>1</stNum>"
                            "<savePeriod>10</savePeriod></childDevice>"
                            "<childDevice><id>J1</id><driver>JOFOR</driver><name>Jofor</name><stNum>2</stNum>"
                            "<savePeriod>10</savePeriod></childDevice>"
                            "</childDevices></device>");
    // Must precede startServing. The records request further down takes its days from
    // d.clockNow(), so that its range follows the daemon's clock and not the host's.
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();

    // Both identified and polled: their values through the devices service.
    std::string mamon, jofor;
    int status = 0;
    // Both values have to show in the same pass. The answers live outside the lambda so that the
    // last ones can be printed if the wait runs out.
    const bool polled = waitUntil(
        [&] {
            mamon = daemonDigestGet(d, "/services/devices/deviceState.xml?id=M1", status);
            jofor = daemonDigestGet(d, "/services/devices/deviceState.xml?id=J1", status);
            return filtersStateValue(mamon, "Mamon.HZIN").find("49.9") != std::string::npos &&
                   filtersStateValue(jofor, "Jofor.AI1N").find("6553.8") != std::string::npos;
        },
        120000);
    ASSERT_TRUE(polled) << mamon << "\n" << jofor << "\n" << d.stderrText();
    // The brackets tie the match to the whole text of an element; a bare 1.000000 would also be
    // found inside 11.000000.
    EXPECT_NE(std::string::npos, filtersStateValue(mamon, "Mamon.STATUS").find(">1.000000<")) << mamon;
    EXPECT_NE(std::string::npos, filtersStateValue(jofor, "Jofor.STATUS").find(">1.000000<")) << jofor;
    EXPECT_NE(std::string::npos, filtersStateValue(jofor, "Jofor.API1N").find("-0.01")) << jofor;

    // The JOFOR's set-up document.
    const std::string setup = daemonLastPart(daemonDigestGet(
        d,
        "/services/devices/"
        "getCommand.xml?command=READ_CFG&driver=JOFOR&stnum=2&parentDriver=COM_RS&parentPort=2",
        status));
    // This request names the filter by driver, station and parent line instead of by its device
    // id. The shared status variable holds the code of the latest request, so it is checked before
    // the next one is made.
    EXPECT_EQ(200, status) << setup;
    EXPECT_TRUE(daemonWellFormed(setup)) << setup;
    // XPath's string() gives an empty text for an element that is missing, so an absent node fails
    // here as a plain mismatch.
    EXPECT_EQ("192.168.1.2", xmlXpath(setup, "string(/deviceCfg/information/ipAddress)")) << setup;
    EXPECT_EQ("Enable", xmlXpath(setup, "string(/deviceCfg/information/dhcp)")) << setup;

    // A few records of each, read back by the records service in rows at
    // their period's start; the information words are never stored.
    std::vector<std::string> files;
    // Waits for exactly two STD files, one per filter, with at least two records in each. The list
    // is rebuilt on every pass, and a third file would keep the condition false until the time
    // runs out.
    EXPECT_TRUE(waitUntil(
        [&] {
            files = daemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 2)
                return false;
            for (const std::string& f : files) {
                const ProgramResult r =
                    runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", f});
                if (dumpedRecordCount(r.output) < 2)
                    return false;
            }
            return true;
        },
        120000))
        << d.stderrText();
    for (const std::string& f : files) {
        const std::string dump =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", f}).output;
        // The order of the files says nothing about whose they are, so the driver name in the dump
        // decides which expectations apply.
        const bool isMamon = dump.find("name DrvMAMON\n") != std::string::npos;
        EXPECT_TRUE(isMamon || dump.find("name DrvJOFOR\n") != std::string::npos) << dump;
        // The first item is the store period, 10 s as set by savePeriod in the application.
        for (const char* item :
             {"header 5136 10\n", "header 2140 -1\n", "header 21a2 -1\n", "header 21ef -2\n"})
            EXPECT_NE(std::string::npos, dump.find(item)) << item << dump;
        // The date and the enabled measurements: MAMON's 120, JOFOR's 141
        // less the 9 it never reads; no information word.
        const size_t codes = dump.find("codes ");
        ASSERT_NE(std::string::npos, codes) << dump;
        // Cuts out the single line of codes, so that blanks in the rest of the dump don't enter
        // the count below.
        const std::string line = dump.substr(codes, dump.find('\n', codes) - codes);
        size_t count = 0;
        for (char c : line)
            count += c == ' ' ? 1 : 0;
        // One blank precedes each code, so the blanks number the codes: 120 + 1 for the date is
        // 121, and 141 - 9 + 1 is 133. Enabling or dropping a measurement in a driver changes
        // these totals.
        EXPECT_EQ(isMamon ? 121u : 133u, count) << line;
        EXPECT_NE(std::string::npos, line.find(" 1004")) << line;
    }
    const XCDateTime now = d.clockNow();
    // A day on either side of now keeps the stored records in range even if the run passes
    // midnight.
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    const std::string records = daemonDigestGet(d,
                                                "/services/user/records.xml?var=Mamon.HZIN&var=Jofor.VI1N"
                                                "&var=Jofor.SERIAL&period=FILE&begin=" +
                                                    filtersDay(now - day) + "&end=" + filtersDay(now + day),
                                                status);
    // Stopped once the last answer is in and ahead of the ASSERTs, which leave the test on failure
    // and would skip this check of the exit code.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, status) << records;
    ASSERT_TRUE(daemonWellFormed(records)) << records;
    // The parentheses make [1] pick the first such field of the whole document; without them it
    // would pick the first one within each record.
    EXPECT_EQ("49.900000", xmlXpath(records, "string((//field[id='Mamon.HZIN'])[1]/value)")) << records;
    EXPECT_EQ("230.500000", xmlXpath(records, "string((//field[id='Jofor.VI1N'])[1]/value)")) << records;
    // The serial number was asked for along with the other two, yet no field may come back for it.
    EXPECT_EQ("0", xmlXpath(records, "count(//field[id='Jofor.SERIAL'])")) << records;
    const std::string row = xmlXpath(records, "string(/recordGroup/record[1]/dateTime)");
    // Guards the substr below, which throws when its start lies beyond the end of the string.
    ASSERT_EQ(17u, row.size()) << records;
    // The 17 digits are eight of date, six of time and three of milliseconds. Position 13 is the
    // units digit of the seconds, so 0000 means a multiple of ten seconds: 101530000 passes,
    // 101534000 does not.
    EXPECT_EQ("0000", row.substr(13, 4)) << row;
}

// Here the container is the only configured device. Its state and view are asked under its own id,
// C1, while the variables in the answers carry the prefix Jofor.
TEST(DaemonFilters, AJoforTcpContainerPollsTheFilterOverModbusTcp) {
    DaemonFixture d;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : FilterFixture::jofor().args(d.at("requests.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> slave;
    // The slave's port is known only once it runs, so it has to start before the application is
    // written with that number as its socket.
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);
    writeFiltersEngine(d);
    writeFiltersApplication(d,
                            "<device><id>C1</id><driver>JOFORTCP</driver><name>Jofor</name><stNum>1</stNum>"
                            "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                                std::to_string(port) +
                                "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>"
                                "<savePeriod>10</savePeriod></device>");
    const pid_t pid = d.startServing();
    std::string state;
    int status = 0;
    const bool polled = waitUntil(
        [&] {
            // The log is looked at first, so no HTTP request is made until the slave has seen this
            // read; state is still empty if it never comes.
            if (d.root().read("requests.log").find("fc 3 addr 390 count 3") == std::string::npos)
                return false;
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=C1", status);
            return filtersStateValue(state, "Jofor.AI1N").find("6553.8") != std::string::npos;
        },
        120000);
    // The container's view is its inner JOFOR's.
    int viewStatus = 0;
    // Fetched even when the wait above failed, because the daemon has to be still running for it;
    // the result of the wait is asserted after the stop.
    const std::string view = daemonDigestGet(
        d, "/services/devices/varsViewer.xml?id=C1&type=TEXT&cxDpi=76&cyDpi=76&fontHeight=10", viewStatus);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_NE(std::string::npos, filtersStateValue(state, "Jofor.STATUS").find(">1.000000<")) << state;
    ASSERT_EQ(200, viewStatus) << view;
    EXPECT_EQ("Jofor", xmlXpath(view, "string(/varsViewer/device)"));
    EXPECT_EQ("3", xmlXpath(view, "count(/varsViewer/horizontal/vertical/tab/sheet)"));
    EXPECT_NE("0", xmlXpath(view, "count(//value[variable/id='Jofor.AI1N'])")) << view;
}

namespace {

// The document with its "id" (the device's change stamp) replaced, one
// element a line.
std::string filtersNormalisedView(const std::string& xml) {
    std::string body = xml;
    const size_t open = body.find("<id>");
    const size_t close = body.find("</id>");
    // Only the first id in the document is replaced, and just the text between its tags: the 4 is
    // the length of the opening tag. Later ids, those of the variables, stay and are compared.
    if (open != std::string::npos && close != std::string::npos && open < close)
        body.replace(open + 4, close - open - 4, "ID");
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--format", "-"}, body);
    // The fallback text can't equal a formatted document, so a malformed answer shows up as a
    // difference from the golden file.
    return r.exitCode == 0 ? r.output : "<not well-formed>";
}

void expectFiltersGolden(const std::string& name, const std::string& xml) {
    const std::string actual = filtersNormalisedView(xml);
    // A golden file that can't be opened reads as empty and is reported as a difference, not
    // skipped.
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/views/golden/" + name);
    std::stringstream golden;
    golden << in.rdbuf();
    if (actual != golden.str()) {
        // The answer is kept in its normalised form, the same one that is compared, so after an
        // intended change it can replace the golden file directly.
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        // A non-fatal failure, so the second view is still compared when the first one differs.
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

} // namespace

// The views of both polled filters over Digest: TEXT whatever is asked,
// the MAMON with four sheets, the JOFOR with three; each matches its golden
// file. MAXMIN and FORCED alone get no selection.
TEST(DaemonFilters, ViewsOfBothFiltersOverDigest) {
    // The ids F1 and F2 are used in the requests, while the variables go by the device names Mamon
    // and Jofor. Every answer is gathered while the daemon runs, and the checks follow its stop.
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/ttyS2"),  "--station",         "2"};
    for (const std::string& a : filtersBothFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeFiltersEngine(d);
    writeFiltersApplication(d,
                            "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                            "<baudRate>19200</baudRate><childDevices>"
                            "<childDevice><id>F1</id><driver>MAMON</driver><name>Mamon</name><stNum>1</stNum>"
                            "<savePeriod>10</savePeriod></childDevice>"
                            "<childDevice><id>F2</id><driver>JOFOR</driver><name>Jofor</name><stNum>2</stNum>"
                            "<savePeriod>10</savePeriod></childDevice>"
                            "</childDevices></device>");
    const pid_t pid = d.startServing();
    int status = 0;
    const bool polled = waitUntil(
        [&] {
            // The second filter is asked only once the first shows its value, as && stops at the
            // first false operand.
            return filtersStateValue(daemonDigestGet(d, "/services/devices/deviceState.xml?id=F1", status),
                                     "Mamon.HZIN")
                           .find("49.9") != std::string::npos &&
                   filtersStateValue(daemonDigestGet(d, "/services/devices/deviceState.xml?id=F2", status),
                                     "Jofor.AI1N")
                           .find("6553.8") != std::string::npos;
        },
        120000);
    const std::string metrics = "&cxDpi=76&cyDpi=76&fontHeight=10";
    // One status for each request, since they are all checked only after the last one.
    int mamonStatus = 0, joforStatus = 0, maxMinStatus = 0, forcedStatus = 0;
    // ANALOG is asked on purpose: the type in the answer is expected to be TEXT all the same.
    const std::string mamon =
        daemonDigestGet(d, "/services/devices/varsViewer.xml?id=F1&type=ANALOG" + metrics, mamonStatus);
    const std::string jofor =
        daemonDigestGet(d, "/services/devices/varsViewer.xml?id=F2&type=TEXT" + metrics, joforStatus);
    daemonDigestGet(d, "/services/devices/varsSelection.xml?id=F1&type=MAXMIN" + metrics, maxMinStatus);
    daemonDigestGet(d, "/services/devices/varsSelection.xml?id=F2&type=FORCED" + metrics, forcedStatus);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << d.stderrText();

    ASSERT_EQ(200, mamonStatus) << mamon;
    ASSERT_EQ(200, joforStatus) << jofor;
    EXPECT_EQ("TEXT", xmlXpath(mamon, "string(/varsViewer/type)"));
    const std::string sheets = "/varsViewer/horizontal/vertical/tab/sheet";
    // Joining the titles checks their order in one comparison. A missing sheet leaves an empty
    // place in the text; an extra one at the end shows only in the golden comparison.
    EXPECT_EQ("IDS_00825 IDS_00809 IDS_34518 IDS_32324",
              xmlXpath(mamon, "concat(" + sheets + "[1]/text/textId,' '," + sheets + "[2]/text/textId,' '," +
                                  sheets + "[3]/text/textId,' '," + sheets + "[4]/text/textId)"))
        << mamon;
    EXPECT_EQ("IDS_00825 IDS_00138 IDS_00809",
              xmlXpath(jofor, "concat(" + sheets + "[1]/text/textId,' '," + sheets + "[2]/text/textId,' '," +
                                  sheets + "[3]/text/textId)"))
        << jofor;
    expectFiltersGolden("MamonText.xml", mamon);
    expectFiltersGolden("JoforText.xml", jofor);
    EXPECT_EQ(404, maxMinStatus);
    EXPECT_EQ(404, forcedStatus);
}
