// The daemon polls a ZADIX analyser of its application: a pymodbus slave
// holding the analyser's fixture, on a socat pty pair behind a "COM_RS"
// line, or on 127.0.0.1 behind a "ZADIXTCP" container. Its values are asked
// of the devices service with curl, its records read by the independent
// STD reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/ascii_analysers/ZadixSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Uses stat, which follows symbolic links, so a link left by socat counts as present only while
// the pty it points to exists. A failure of any kind reads as "not there", which suits the polling
// callers.
bool zadixDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The engine file with the HTTP user "admin" ("secret" in base64).
void writeZadixEngine(const DaemonFixture& d) {
    // The file carries the fixture's own port, which the curl calls below use as well. The folder
    // paths start at "/" as the daemon sees them, while the tests reach the same places through
    // d.at("mnt/f1/..."), below the fixture's root. The user and password must match the
    // "admin:secret" of those curl calls.
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

// The devices text goes into <commSystem> as it stands, without escaping, so callers must pass
// complete, well-formed <device> elements. The tests call this before startServing.
void writeZadixApplication(const DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Fetches a path below /services/devices/ with digest authentication. The request is joined to the
// URL unchanged, so its query must already be URL-encoded. Curl's limit of 60 s lies below the
// 90000 given to runProgram, so a hanging request ends with curl's own exit code.
std::string zadixDevices(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request},
                   std::string(), 90000);
    // Curl runs without its fail option, so an HTTP error status still exits with 0 and its page
    // is returned. An empty string therefore means that curl itself failed or that the body was
    // empty.
    return r.exitCode == 0 ? r.output : std::string();
}

// Collects the .std files at any depth, in the unspecified order of the directory iterator.
// Callers that need one file have to check the size before taking files[0].
std::vector<std::string> zadixStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overloads keep a data folder that does not exist yet from throwing: the loop
    // is then skipped and the list stays empty, so a polling caller simply tries again.
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

// A reader that fails, for instance on a file it cannot parse yet, gives an empty dump. Searches
// for "record " then miss, and the waiting loops take another turn.
std::string zadixDump(const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// The value element of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string zadixStateValue(const std::string& state, const std::string& id) {
    // The closing tag is part of the search text, so that "Analyser.VI1" cannot match a longer id
    // such as "Analyser.VI12".
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    // Returns the raw markup between the id and the end of the variable, not a bare number.
    // Callers therefore search in it, with ">1.000000<" for an exact value or "230.12" for leading
    // digits. Without a closing tag the rest of the text is returned.
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

} // namespace

// The order of the set-up matters: socat creates the line, the slave opens its end and reports
// READY, the configuration is written, and then the daemon starts. The state is asked while the
// daemon serves; the logs and the dump are judged after it has stopped.
TEST(DaemonZadix, IdentifiesPollsAndStoresOnASerialLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    // Bytes written to one pty come out of the other. Raw mode without echo is needed because
    // Modbus RTU is binary: a terminal in its default mode would translate some bytes and send
    // others back to their writer.
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    // Socat makes its links some time after it starts, so the slave must not be launched until
    // both exist.
    ASSERT_TRUE(waitUntil(
        [&] { return zadixDaemonPathExists(d.at("dev/ttyS1")) && zadixDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : ZadixFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    // Blocks until the slave reports that it is up. Starting the daemon earlier could send the
    // identification requests to a line that nobody answers.
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    writeZadixEngine(d);
    // The slave sits on ttyS2, so the daemon has to open ttyS1, the other end of the pair. That is
    // serial port 2 here, as the ports count from 1 and the ttyS names from 0.
    writeZadixApplication(d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                             "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                             "<driver>ZADIX</driver><name>Analyser</name><stNum>1</stNum>"
                             "<savePeriod>10</savePeriod></childDevice></childDevices></device>");
    const pid_t pid = d.startServing();

    // A stored period, then the maxima/minima reset that follows it.
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            // The request log is checked first because it is cheap to read; the directory walk and
            // the Python reader run only once the reset of coil 2104 has been logged.
            if (d.root().read("requests.log").find("set 5 addr 2104 values 1") == std::string::npos)
                return false;
            const std::vector<std::string> files = zadixStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            dump = zadixDump(files[0]);
            return dump.find("record ") != std::string::npos;
        },
        120000);
    // Asked before the daemon is stopped, since its HTTP service ends with it. When nothing was
    // stored the request is skipped, as the test fails below anyway.
    const std::string state = stored ? zadixDevices(d, "deviceState.xml?id=D1") : std::string();
    // Runs curl directly because zadixDevices is tied to /services/devices/, and this variable
    // description comes from /services/user/.
    const ProgramResult info = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/user/varInfo.xml?var=Analyser.TI"},
        std::string(), 90000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    // An ASSERT leaves the test at once, so it stands after the stop: a wait that timed out still
    // shuts the daemon down first, and the log printed here is the final one.
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << requests;

    // Identification wrote register 12161 and the clock before the cycle.
    const size_t identified = requests.find("set 16 addr 12161 values 1");
    const size_t clock = requests.find("set 16 addr 10060 values ");
    const size_t firstBlock = requests.find("fc 4 addr 0 count 48");
    ASSERT_NE(std::string::npos, identified) << requests;
    ASSERT_NE(std::string::npos, clock) << requests;
    // Each find gives the first occurrence, and the log grows in the order of the requests, so a
    // smaller offset means an earlier request.
    EXPECT_LT(identified, clock);
    EXPECT_LT(clock, firstBlock);
    EXPECT_NE(std::string::npos, requests.find("set 5 addr 2103 values 1")) << requests;
    EXPECT_EQ(std::string::npos, requests.find("set 5 addr 2111")) << requests; // fixed window

    // A well-formedness check of the whole answer; the searches below look at fragments and would
    // not notice broken markup elsewhere. An empty answer fails here too.
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    // The brackets make the match exact: 11.000000 contains the digits but not ">1.000000<".
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.VI1").find("230.12")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NAPI2").find("0.5")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NPFI2").find("0.95")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.API2").find(">0")) << state;
    EXPECT_NE(std::string::npos, info.output.find("<measureUnits>\u00B0C</measureUnits>")) << info.output;
    // Only tariffs 1-3 and no event table are in use.
    EXPECT_NE("", zadixStateValue(state, "Analyser.AET3"));
    // These must be missing from the list, not shown as zero: a listed variable would give its
    // value markup instead of an empty string.
    for (const char* off : {"AET4", "AET5", "AET6", "AET7", "AET8", "AET9", "TEVE"})
        EXPECT_EQ("", zadixStateValue(state, std::string("Analyser.") + off)) << off;

    // The line end in the search text rules out a longer name that merely begins with DrvZADIX;
    // the version and header checks do the same.
    EXPECT_NE(std::string::npos, dump.find("name DrvZADIX\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("version Alpha\n")) << dump;
    // The 10 matches the savePeriod given to the device in the application above.
    EXPECT_NE(std::string::npos, dump.find("header 5136 10\n")) << dump;
    // The spaces make these three whole, neighbouring columns of one record. The 230.12 of VI1 in
    // the state is 2301 here, since the record holds whole tenths (230.12 * 10 = 2301.2).
    EXPECT_NE(std::string::npos, dump.find(" 2301 2311 2321 ")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 12345.5 ")) << dump;
}

// Here the container itself stands as the analyser: the state is asked with the container's id C1,
// and there is no child device as on the serial line.
TEST(DaemonZadix, AZadixTcpContainerPollsTheSameAnalyserOverModbusTcp) {
    DaemonFixture d;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : ZadixFixture().args(d.at("requests.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> slave;
    // The slave's port is known only once it runs, so it has to be started before the application
    // that names the port is written. The unique_ptr keeps the process alive until the test ends.
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);
    writeZadixEngine(d);
    writeZadixApplication(d,
                          "<device><id>C1</id><driver>ZADIXTCP</driver><name>Analyser</name><stNum>1</stNum>"
                          "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                              std::to_string(port) +
                              "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>"
                              "<savePeriod>10</savePeriod></device>");
    const pid_t pid = d.startServing();
    std::string state;
    const bool polled = waitUntil(
        [&] {
            // Asks for the state only after the block at 2048 has been read, which spares a curl
            // run on the early turns. The last state fetched stays in the outer variable and is
            // what the checks after the stop examine.
            if (d.root().read("requests.log").find("fc 4 addr 2048 count 108") == std::string::npos)
                return false;
            state = zadixDevices(d, "deviceState.xml?id=C1");
            return zadixStateValue(state, "Analyser.VI1").find("230.12") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.NAPI2").find("0.5")) << state;
    // The container has to go through the same identification write as the analyser on the serial
    // line.
    EXPECT_NE(std::string::npos, d.root().read("requests.log").find("set 16 addr 12161 values 1"));
}

namespace {

// The status stays 0 when no answer could be taken apart; curl also reports 000 when it got no
// HTTP response, which reads as 0 too.
struct ZadixCommandAnswer {
    int status = 0;
    std::string body;
};

// A command of the devices service as the engine's HTTP user: its answer
// streams the progress, then the result as its last part.
ZadixCommandAnswer zadixCommand(const DaemonFixture& d, const char* method, const std::string& request,
                                const std::string& body) {
    // The body goes to standard output, and the -w format appends a line break and the HTTP status
    // after it. One output thus carries both, for example a body followed by "\n200", and the code
    // below splits them.
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "90", "--digest",       "-u",
                                     "admin:secret",  "-o", "-",          "-w", "\n%{http_code}", "-X",
                                     method};
    // Commands without a document are sent with neither a body nor a content type. --data-binary
    // passes the document with its line breaks intact, which matters when a set-up is written back
    // unchanged.
    if (!body.empty())
        for (const std::string& a :
             {std::string("-H"), std::string("Content-Type: text/xml"), std::string("--data-binary"), body})
            argv.push_back(a);
    // The parameters are joined with "&", so the request must already contain a "?". Driver,
    // station number, parent driver and port have to name the device of the application: station 1
    // on the COM_RS line with port 2. A ZADIXTCP container would not fit them.
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request +
                   "&driver=ZADIX&stnum=1&parentDriver=COM_RS&parentPort=2");
    const ProgramResult r = runProgram(argv, std::string(), 120000);
    ZadixCommandAnswer out;
    // Searches from the end because the body may hold line breaks of its own; the last one is the
    // one that -w added.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.status = std::atoi(r.output.c_str() + cut + 1);
    const std::string all = r.output.substr(0, cut);
    // Works backwards from the closing boundary to the last part's opening one. The line end in
    // the second search text keeps it from matching the closing boundary, where "--" follows
    // instead. The XML declaration then skips the headers of the part, so the progress parts
    // before it are dropped.
    const size_t end = all.rfind("--simple boundary--");
    const size_t start = end == std::string::npos ? end : all.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? start : all.find("<?xml", start);
    // A step that found nothing passes npos on to the next, so an answer that is not multipart,
    // such as an error page, comes back whole and can be seen in the failure text.
    out.body = xml == std::string::npos || xml > end ? all : all.substr(xml, end - xml);
    return out;
}

// The register and coil writes the slave logged after `from`, without the
// maxima/minima resets of the poll.
std::vector<std::string> zadixWritesSince(const std::string& log, size_t from) {
    // `from` must not exceed the length of the log, or substr throws. Callers take it as the size
    // of the same log at an earlier moment, and the log only grows.
    std::vector<std::string> out;
    std::istringstream in(log.substr(from));
    // The poll goes on while commands run and its resets of 2103 and 2104 can fall anywhere, which
    // would upset the exact comparisons of the callers. The space after each address keeps longer
    // numbers, such as 21030, from being dropped as well.
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, 4, "set ") == 0 && l.find("addr 2103 ") == std::string::npos &&
            l.find("addr 2104 ") == std::string::npos)
            out.push_back(l);
    return out;
}

} // namespace

// A ZADIX with a kind-1 card, a kind-2 card and a memory card: its channels
// through the devices and variable services, its set-up document through
// getCommand.xml and putCommand.xml, and its commands.
TEST(DaemonZadix, CardsSetUpDocumentAndCommandsThroughTheServices) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return zadixDaemonPathExists(d.at("dev/ttyS1")) && zadixDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : ZadixFixture::withSetup().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeZadixEngine(d);
    writeZadixApplication(d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                             "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                             "<driver>ZADIX</driver><name>Analyser</name><stNum>1</stNum>"
                             "<savePeriod>10</savePeriod></childDevice></childDevices></device>");
    // The list of allowed drivers names ZADIX. Among the tests here, this is the one that sends
    // device commands and the one that writes this list.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"ZADIX\"]}");
    const pid_t pid = d.startServing();

    // A cycle with the cards' channels read.
    std::string state;
    const bool polled = waitUntil(
        [&] {
            if (d.root().read("requests.log").find("fc 4 addr 3250 count 48") == std::string::npos)
                return false;
            // C2 is a channel of a card, so its value shows that the card's readings have reached
            // the state and not just the log.
            state = zadixDevices(d, "deviceState.xml?id=D1");
            return zadixStateValue(state, "Analyser.C2").find("12.34") != std::string::npos;
        },
        120000);
    std::string info;
    // Declared outside the block below so that the answers outlive it and can be judged after the
    // daemon has stopped.
    ZadixCommandAnswer read, written, commands[4];
    size_t beforeWrite = 0, beforeCommands = 0;
    // Without a completed poll the commands are skipped: each could wait up to 90 s, and the
    // ASSERT after the stop reports the failure anyway.
    if (polled) {
        for (const char* var : {"AII9"}) {
            const std::string one =
                runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                            "http://127.0.0.1:" + std::to_string(d.port()) +
                                "/services/bd/varInfo.xml?var=Analyser." + var},
                           std::string(), 90000)
                    .output;
            // Each document is checked by itself, because info joins the answers and two XML
            // documents in a row are not well formed.
            EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, one).exitCode) << one;
            info += one;
        }
        read = zadixCommand(d, "GET", "getCommand.xml?command=READ_CFG", "");
        // The log size marks where a command's writes begin. It is taken between calls, each of
        // which returns after curl has received the full answer, so the writes of one step are not
        // counted with the next.
        beforeWrite = d.root().read("requests.log").size();
        written = zadixCommand(d, "PUT", "putCommand.xml?command=WRITE_CFG", read.body);
        beforeCommands = d.root().read("requests.log").size();
        // The order here fixes the order of the writes expected at the end: clock registers at
        // 10060, then coils 18002, 2100 and 2110.
        const char* names[4] = {"SEND_CLOCK", "FORMAT_MEMORY", "RESET_COUNTER", "RESET_MAXDEMAND"};
        for (int i = 0; i < 4; ++i)
            commands[i] = zadixCommand(d, "PUT", std::string("putCommand.xml?command=") + names[i], "");
    }
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << requests;

    // Channels 1-3 by their mode; the outputs after the second are not there.
    for (const char* on : {"DI1", "C2", "DI3", "DO1", "DO2", "AII9"})
        EXPECT_NE("", zadixStateValue(state, std::string("Analyser.") + on)) << on;
    // A channel is listed under one kind only: DI1 is there and C1 is not, C2 is there and DI2 is
    // not, DI3 is there and C3 is not.
    for (const char* off : {"C1", "DI2", "C3", "DO3", "DO8", "DI4"})
        EXPECT_EQ("", zadixStateValue(state, std::string("Analyser.") + off)) << off;
    EXPECT_NE(std::string::npos, zadixStateValue(state, "Analyser.AII9").find("25")) << state;
    // The analog input's name from the device, as a literal text.
    EXPECT_NE(std::string::npos, info.find("<description>&lt;b&gt;&amp;x</description>")) << info;

    // The set-up document.
    EXPECT_EQ(200, read.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, read.body).exitCode) << read.body;
    EXPECT_NE(std::string::npos, read.body.find("<deviceCfg>")) << read.body;
    const size_t calendar = read.body.find("<calendar>");
    ASSERT_NE(std::string::npos, calendar) << read.body;
    // "<calendar>" is 10 characters long, so the closing tag must follow exactly 366 characters of
    // content: one for each day of a leap year.
    EXPECT_EQ(calendar + 10 + 366, read.body.find("</calendar>", calendar));
    size_t days = 0;
    // Moving on by one character after each hit is enough, as the search text cannot overlap
    // itself.
    for (size_t at = read.body.find("<day><num>"); at != std::string::npos;
         at = read.body.find("<day><num>", at + 1))
        ++days;
    EXPECT_EQ(10u, days);
    for (const char* part : {"<equation>01+02*00*00*00*00*00*00*</equation>", "<name>Pulses</name>",
                             "<variable>PST2</variable>", "<cardSD>", "<qa>"})
        EXPECT_NE(std::string::npos, read.body.find(part)) << part;

    // Written back unchanged: only the coil that ends a set-up change, twice.
    EXPECT_EQ(200, written.status);
    // Cutting the log at beforeCommands bounds the window on both sides: what is left are the
    // writes between the start of WRITE_CFG and the first of the four commands.
    const std::vector<std::string> setupWrites =
        zadixWritesSince(requests.substr(0, beforeCommands), beforeWrite);
    const std::vector<std::string> commandWrites = zadixWritesSince(requests, beforeCommands);
    EXPECT_EQ(std::vector<std::string>({"set 5 addr 2000 values 1", "set 5 addr 2000 values 1"}), setupWrites)
        << requests.substr(beforeWrite);

    // The commands: the clock, then coils 18002, 2100 and 2110.
    for (const ZadixCommandAnswer& c : commands) {
        EXPECT_EQ(200, c.status);
        EXPECT_NE(std::string::npos, c.body.find("<isValid>T</isValid>")) << c.body;
    }
    // The count must be an ASSERT: the lines below index the vector, and a shorter one would be
    // read past its end.
    ASSERT_EQ(4u, commandWrites.size()) << requests.substr(beforeCommands);
    // Only the start of the line is compared, since the clock values that follow depend on when
    // the test runs.
    EXPECT_EQ(0u, commandWrites[0].find("set 16 addr 10060 values ")) << commandWrites[0];
    EXPECT_EQ("set 5 addr 18002 values 1", commandWrites[1]);
    EXPECT_EQ("set 5 addr 2100 values 1", commandWrites[2]);
    EXPECT_EQ("set 5 addr 2110 values 1", commandWrites[3]);
}

namespace {

// An STD file written by the independent STD writer: name, version,
// header items and record codes (the date first) with their rows.
void writeZadixStdFile(const std::string& path, const std::string& name, const std::string& version,
                       const std::string& header, const std::vector<unsigned>& codes,
                       const std::vector<std::vector<long long>>& rows) {
    // The JSON is put together by hand without escaping: name and version must not contain quotes
    // or backslashes, and header must already be a JSON array. Code 4409, the date, is always put
    // first, so each row needs one number more than codes has entries, starting with the packed
    // time. Codes {4438, 4441} become [4409,4438,4441].
    std::string json = "{\"name\":\"" + name + "\",\"version\":\"" + version + "\",\"header\":" + header +
                       ",\"records\":{\"codes\":[4409";
    for (unsigned code : codes)
        json += "," + std::to_string(code);
    json += "],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        json += i ? ",[" : "[";
        for (size_t k = 0; k < rows[i].size(); ++k)
            json += (k ? "," : "") + std::to_string(rows[i][k]);
        json += "]";
    }
    json += "]}}";
    // The JSON is handed to the writer on standard input; the path is its last argument.
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    // An ASSERT in a helper returns from the helper alone. The test is marked as failed but runs
    // on without the file.
    ASSERT_EQ(0, r.exitCode) << r.output;
}

// A month file of the analyser "Analyser" below the data folder.
void writeZadixMonthFile(const DaemonFixture& d, const std::string& relative, const std::string& header,
                         const std::vector<unsigned>& codes,
                         const std::vector<std::vector<long long>>& rows) {
    // The part before the last "/" is created as a folder, so relative must contain one: without
    // it, a folder with the file's own name would be made. Months that share a folder are no
    // problem, as an existing one is accepted.
    std::filesystem::create_directories(d.at("mnt/f1/Data/" + relative.substr(0, relative.rfind('/'))));
    writeZadixStdFile(d.at("mnt/f1/Data/" + relative), "DrvZADIX", "Alpha", header, codes, rows);
}

// Packs a time in 2024 relative to the base year 2000. The same base is written in the header item
// [20780,2000] of the files, and the two must agree for the dates to be read back correctly.
long long zadixPacked(int month, int day, int hour, int minute) {
    return static_cast<long long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

} // namespace

// The analyser's history through the records service: the ARMA1 spectrum
// from the stored current orders, PLT1 with its flag word (1 while the
// window is short, 5 after a missing record), AE across the counter's top
// from the previous month's last record, and the quality event in the
// column of its phase only.
TEST(DaemonZadix, HistoryThroughTheRecordsService) {
    // No slave is started in this test: the values come from the files written below, which must
    // be in place before the daemon is asked.
    DaemonFixture d;
    writeZadixEngine(d);
    writeZadixApplication(d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                             "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                             "<driver>ZADIX</driver><name>Analyser</name><stNum>1</stNum>"
                             "<savePeriod>600</savePeriod></childDevice></childDevices></device>");
    // Record codes: AE (0x8000 | 2072), ARM2A1 and ARM3A1 (0x1000 | 651,
    // 652), PST1 (0x1000 | 63).
    const std::vector<unsigned> codes = {0x8000 + 2072, 0x1000 + 651, 0x1000 + 652, 0x1000 + 63};
    // The last April record holds AE 999998000 and the first of May 500. With a counter that wraps
    // at 1000000000, the difference is 2000 up to the top plus 500 after it, the 2500 expected
    // below.
    writeZadixMonthFile(d, "2024/04/Analyser 04-2024.std", "[[20780,2000],[310,600]]", codes,
                        {{zadixPacked(4, 30, 23, 50), 999998000, 0, 0, 0}});
    // With a period of 600 s, 12:10 and 12:20 follow each other and 12:30 is missing before 12:40;
    // that gap leads to flag word 5. The current orders are in tenths: 21 and 31 in the first
    // record appear as 2.1 and 3.1 in the spectrum.
    writeZadixMonthFile(d, "2024/05/Analyser 05-2024.std", "[[20780,2000],[310,600]]", codes,
                        {{zadixPacked(5, 1, 12, 10), 500, 21, 31, 10},
                         {zadixPacked(5, 1, 12, 20), 600, 22, 32, 20},
                         {zadixPacked(5, 1, 12, 40), 700, 23, 33, 30}});
    // A quality event of type 3 on L2 (phase bits 1).
    writeZadixMonthFile(
        d, "2024/05/Analyser 05-2024.evq", "[[20780,2000],[4459,100],[4460,400],[4461,100]]",
        {0x1000 + 342, 0x1000 + 343, 0x1000 + 344, 0x1000 + 345, 0x1000 + 346, 0x1000 + 347, 0x1000 + 348},
        {{zadixPacked(5, 1, 12, 15), 3 + (1 << 12), 50, 30, 100, 1, 64, 36}});
    const pid_t pid = d.startServing();
    // The range is written as day, month and year, from 1 to 2 May 2024. It leaves out the April
    // record, yet AE of the first May record still depends on it.
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) +
                        "/services/bd/records.xml?var=Analyser.ARMA1&var=Analyser.PLT1&var=Analyser.AE"
                        "&var=Analyser.HEVQ1&var=Analyser.HEVQ2&begin=01052024&end=02052024"},
                   std::string(), 90000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string& records = r.output;
    ASSERT_EQ(0, r.exitCode) << d.stderrText();
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    // AE gives 100 for 600 - 500 and again for 700 - 600. The event's first word is 3 + (1 << 12)
    // = 4099: type 3 in the low bits and 1 in the phase bits, which is phase 2 when counted from
    // 1, hence the column HEVQ2 and its value 50.
    for (const char* part :
         {"<fieldARM><id>ARMA1</id><element><harmonic>2</harmonic><value>2.100000</value></element>"
          "<element><harmonic>3</harmonic><value>3.100000</value></element></fieldARM>",
          "<flags>1</flags></fieldComplex>", "<flags>5</flags></fieldComplex>",
          "<field><id>AE</id><value>2500.000000</value></field>",
          "<field><id>AE</id><value>100.000000</value></field>",
          "<fieldEVQ><id>HEVQ2</id><value>50.000000</value>"
          "<phase>2</phase>"})
        EXPECT_NE(std::string::npos, records.find(part)) << part << "\n" << records;
    // The event belongs to L2, so the column of the first phase must not carry it, even though
    // HEVQ1 was asked for in the same request.
    EXPECT_EQ(std::string::npos, records.find("<fieldEVQ><id>HEVQ1</id>")) << records;
}

// A historic ZADIX with a memory card: its daily files and its quality-event
// file, served by the slave's file-record store, land in the month's std and
// evq files, with status 129 while a download runs.
TEST(DaemonZadix, DownloadsTheCardsDailyFilesAndTheQualityEvents) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    ::mkdir(d.at("device").c_str(), 0755);
    // The daemon's month, mid-month, holds the card's two days.
    d.runOnClock(kMidMonthClock);
    // Dates are taken from the daemon's clock and not from the host's, since the paths and day
    // requests checked below follow the daemon's month.
    const XCDateTime now = d.clockNow();
    const XCDateTime day1(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0);
    const XCDateTime day2 = day1 + XCTimeSpan(1, 0, 0, 0, 0, 0);
    auto packed = [](const XCDateTime& t) {
        return static_cast<long long>(packTimestamp(t.toUnixTime(), 2000));
    };
    // 400 events keep the quality-event download busy for a while.
    std::vector<std::vector<long long>> events;
    // The events lie one second apart, from 01:00:00 to 01:06:39 on day1, so each has a time of
    // its own and all 400 can be counted afterwards. 0x1003 is type 3 with phase bits 1.
    for (int i = 0; i < 400; ++i)
        events.push_back({packed(day1 + XCTimeSpan(0, 1, 0, i, 0, 0)), 0x1003, 5000});
    writeZadixStdFile(d.at("device/events.evq"), "DrvEVQ", "A1", "[[20780,2000],[4459,230]]", {4438, 4441},
                      events);
    // One record for each day, at 00:15. The 900 in the header matches the savePeriod of the
    // device, 15 minutes.
    writeZadixStdFile(d.at("device/daily.std"), "DrvZADIX", "A1", "[[20780,2000],[310,900]]", {4100},
                      {{packed(day1 + XCTimeSpan(0, 0, 15, 0, 0, 0)), 23000},
                       {packed(day2 + XCTimeSpan(0, 0, 15, 0, 0, 0)), 23100}});

    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return zadixDaemonPathExists(d.at("dev/ttyS1")) && zadixDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : ZadixFixture::withCards().args(d.at("requests.log")))
        argv.push_back(a);
    // Gives a date as three register values, for example "1,5,2024" for 1 May 2024.
    auto dayText = [](const XCDateTime& t) {
        return std::to_string(t.getDay()) + "," + std::to_string(t.getMonth()) + "," +
               std::to_string(t.getYear());
    };
    // Day1 fills registers 18500 to 18502 and day2 18503 to 18505; zeros follow from 18506, where
    // the daemon writes the span of days it wants. The slave serves the daily file as file 3 and
    // the events as file 5. These arguments come after those of the fixture.
    for (const std::string& a :
         {std::string("--registers"),
          "18500=" + dayText(day1) + "," + dayText(day2) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
          std::string("--registers"), std::string("18524=0"), std::string("--file-record"),
          "3=" + d.at("device/daily.std") + "@18512", std::string("--file-record"),
          "5=" + d.at("device/events.evq") + "@18521"})
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeZadixEngine(d);
    writeZadixApplication(d, "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                             "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                             "<driver>ZADIX</driver><name>Analyser</name><stNum>1</stNum>"
                             "<savePeriod>900</savePeriod></childDevice></childDevices></device>");
    const pid_t pid = d.startServing();

    char month[32];
    // Builds the path of the month without its extension, for example "2024/05/Analyser 05-2024".
    // That is 24 characters and the terminator, which fits the buffer as long as the year has four
    // digits.
    std::snprintf(month, sizeof month, "%04d/%02d/Analyser %02d-%04d", now.getYear(), now.getMonth(),
                  now.getMonth(), now.getYear());
    const std::string stdPath = d.at("mnt/f1/Data/") + month + ".std";
    const std::string evqPath = d.at("mnt/f1/Data/") + month + ".evq";
    bool downloading = false;
    std::string stdDump, evqDump;
    const bool done = waitUntil(
        [&] {
            // The state is read on every turn and the files are read only
            // while the download is not running, so a short download is
            // still seen between two looks.
            const std::string state = zadixDevices(d, "deviceState.xml?id=D1");
            // The status is printed with decimals, so the search ends at the point: ">129."
            // matches 129.000000 and neither 1129 nor 1290.
            if (zadixStateValue(state, "Analyser.STATUS").find(">129.") != std::string::npos) {
                downloading = true;
                return false;
            }
            stdDump = zadixDaemonPathExists(stdPath) ? zadixDump(stdPath) : std::string();
            evqDump = zadixDaemonPathExists(evqPath) ? zadixDump(evqPath) : std::string();
            // Both counts must be exact, so a file that is still partly filled keeps the wait
            // going, and so does one with too many records.
            return dumpedRecordCount(stdDump) == 2 && dumpedRecordCount(evqDump) == 400;
        },
        240000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(done) << stdDump.substr(0, 400) << "\n" << evqDump.substr(0, 400) << "\n" << d.stderrText();
    // The wait could also succeed without status 129 ever having been seen, so that the download
    // was visible is checked separately.
    EXPECT_TRUE(downloading);
    EXPECT_NE(std::string::npos, stdDump.find("name DrvZADIX\n")) << stdDump.substr(0, 400);
    EXPECT_NE(std::string::npos, evqDump.find("name DrvEVQ\n")) << evqDump.substr(0, 400);
    // First and last day of the span are the same: the card's days are asked for one at a time,
    // not as a single range.
    EXPECT_NE(std::string::npos,
              requests.find("set 16 addr 18506 values " + dayText(day1) + "," + dayText(day1)));
    // Function 20 is the Modbus "read file record"; file 5 is the event file handed to the slave
    // above, read from its beginning.
    EXPECT_NE(std::string::npos, requests.find("fc 20 file 5 record 0 count 100"));
    // No private copy is left behind.
    std::error_code ec;
    // rfind with position 0 can match only at the very start of the name, so this tests for the
    // prefix without searching the rest.
    for (auto it = std::filesystem::directory_iterator(d.at("tmp"), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        EXPECT_NE(0u, it->path().filename().string().rfind("zadix-", 0)) << it->path();
}

namespace {

// The view of the device with its name and the document's id replaced.
std::string zadixNormalisedView(const DaemonFixture& d, const std::string& id, const std::string& name,
                                const char* type) {
    // Makes views of two devices comparable as plain text: what differs by identity is replaced,
    // and any other difference remains visible.
    std::string view =
        zadixDevices(d, "varsViewer.xml?id=" + id + "&type=" + type + "&cxDpi=76&cyDpi=76&fontHeight=10");
    // The first <id> is that of the document itself, which names the device (D1 or C1). The ids of
    // the variables carry the device name and are handled by the loop below.
    const size_t open = view.find("<id>");
    const size_t close = view.find("</id>");
    if (open != std::string::npos && close != std::string::npos && open < close)
        view.replace(open + 4, close - open - 4, "ID");
    // The search resumes at the place just replaced, so the loop ends only because "ZADIX" does
    // not contain the name. "Serial" and "Network" meet this; a name such as "ZADIX" or "A" would
    // loop for ever.
    for (size_t at = view.find(name); at != std::string::npos; at = view.find(name, at))
        view.replace(at, name.size(), "ZADIX");
    return view;
}

} // namespace

// The same analyser on a serial line and behind a ZADIXTCP container over
// Modbus/TCP: both give the same view, TEXT and ANALOG; the container
// answers the variable selection and the maximum/minimum one of its
// analyser.
TEST(DaemonZadix, SerialAndTcpAnalysersGiveTheSameView) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return zadixDaemonPathExists(d.at("dev/ttyS1")) && zadixDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    // Both slaves get the same fixture, with separate logs, so a difference between the views can
    // come only from the way the analyser is connected.
    for (const std::string& a : ZadixFixture().args(d.at("serial.log")))
        argv.push_back(a);
    PeerProcess serialSlave(argv);
    ASSERT_EQ("READY", serialSlave.readLine(60000)) << serialSlave.errorOutput();
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : ZadixFixture().args(d.at("tcp.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> tcpSlave;
    const int port = startSlave(tcpSlave, args);
    ASSERT_GT(port, 0);

    writeZadixEngine(d);
    writeZadixApplication(d,
                          "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                          "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                          "<driver>ZADIX</driver><name>Serial</name><stNum>1</stNum>"
                          "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                          "<device><id>C1</id><driver>ZADIXTCP</driver><name>Network</name><stNum>1</stNum>"
                          "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                              std::to_string(port) +
                              "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>"
                              "<savePeriod>10</savePeriod></device>");
    const pid_t pid = d.startServing();
    const bool polled = waitUntil(
        [&] {
            // Both devices must show a value read from their slave before the views are taken; a
            // view taken earlier could differ merely because one device had been polled and the
            // other had not.
            return zadixStateValue(zadixDevices(d, "deviceState.xml?id=D1"), "Serial.VI1").find("230.12") !=
                       std::string::npos &&
                   zadixStateValue(zadixDevices(d, "deviceState.xml?id=C1"), "Network.VI1").find("230.12") !=
                       std::string::npos;
        },
        120000);
    std::vector<std::string> serial, network;
    // Both lists are filled in the same order, so index 0 is TEXT and index 1 is ANALOG in each.
    for (const char* type : {"TEXT", "ANALOG"}) {
        serial.push_back(zadixNormalisedView(d, "D1", "Serial", type));
        network.push_back(zadixNormalisedView(d, "C1", "Network", type));
    }
    const std::string maxMin =
        zadixDevices(d, "varsSelection.xml?id=C1&type=MAXMIN&cxDpi=76&cyDpi=76&fontHeight=10");
    const std::string selection =
        zadixDevices(d, "varsSelection.xml?id=C1&type=GSTD&cxDpi=76&cyDpi=76&fontHeight=10");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << d.stderrText();
    // Two empty answers would also be equal, so each serial view must first prove to be
    // well-formed XML that lists VI1. The name there is already the replaced one.
    for (size_t i = 0; i < serial.size(); ++i) {
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, serial[i]).exitCode) << serial[i];
        EXPECT_NE(std::string::npos, serial[i].find("<id>ZADIX.VI1</id>")) << serial[i];
        EXPECT_EQ(serial[i], network[i]);
    }
    EXPECT_NE(std::string::npos, serial[0].find("<type>TEXT</type>"));
    EXPECT_NE(std::string::npos, serial[1].find("<type>ANALOG</type>"));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, selection).exitCode) << selection;
    // One XPath string joins the titles of the first two sheets and the number of checks for VI1,
    // which must be 1: neither missing nor listed twice. The line break in the expected text is
    // added by xmllint when it prints the result.
    const ProgramResult firstSheets =
        runProgram({"/usr/bin/xmllint", "--xpath",
                    "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' "
                    "',count(//check[id='Network.VI1']))",
                    "-"},
                   selection);
    EXPECT_EQ("IDS_00825 IDS_24534 1\n", firstSheets.output) << selection;
    EXPECT_NE(std::string::npos, maxMin.find("<check>Network.VMX1</check>")) << maxMin;
}
