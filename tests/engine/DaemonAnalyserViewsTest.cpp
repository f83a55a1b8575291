// The FIJUK and FUDEX views of the running daemon, asked with curl while it
// polls each analyser on Modbus/TCP: a pymodbus slave holds the analyser's
// fixture. Each form is checked by xmllint and against its golden file.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/FijukSlaveFixture.h"
#include "../drivers/panel_analysers/FudexSlaveFixture.h"
#include "../drivers/panel_analysers/MuninSlaveFixture.h"
#include "../drivers/panel_analysers/TujekSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// The tests start a pymodbus slave, configure the daemon for it, and compare the varsViewer and
// varsSelection answers with XPath results and golden files. The slave comes first, because a TCP
// slave reports its port only once it runs and that port goes into the configuration written here;
// the serial tests need their pty pair before either side. The daemon answers before it has read a
// device, so each test repeats the TEXT request until the body has content and then asks for the
// other forms once. analyserViewGet returns status and body, while muninDaemonRawGet keeps the
// headers and undoes the chunking itself.
void writeAnalyserViewApplication(const DaemonFixture& d, int port, const std::string& driver) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>" +
                       driver +
                       "</driver><name>PM1</name><stNum>1</stNum><savePeriod>60</savePeriod>"
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences/></main>");
}

// An answer that could not be split keeps status 0 and an empty body, so it fails a check for 200.
struct AnalyserViewAnswer {
    int status = 0;
    std::string body;
};

AnalyserViewAnswer analyserViewGet(const DaemonFixture& d, const std::string& type) {
    // curl writes the body to its output and then, through -w, a line end and the status code, so
    // one output carries both.
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "--digest", "--max-time", "60", "-o", "-", "-w", "\n%{http_code}",
         "http://127.0.0.1:" + std::to_string(d.port()) +
             "/services/devices/varsViewer.xml?id=PM1&cxDpi=76&cyDpi=76&fontHeight=10&type=" + type},
        std::string(), 90000);
    AnalyserViewAnswer out;
    // The body has line ends of its own, so the last one is the cut. For a body of "<a/>" with a
    // line end, the output ends in two line ends and 200; the body keeps its own line end and the
    // status becomes 200.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// The XML goes in on standard input, which is what the dash stands for, and xmllint exits with 0
// only when it could parse it.
bool analyserViewWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

// Trailing line ends are removed so that expected values can be written plainly. A query that
// fails gives "<no result>", which cannot be mistaken for an expression that yields an empty
// string.
std::string analyserViewXpath(const std::string& xml, const std::string& expression) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, "-"}, xml);
    std::string out = r.exitCode == 0 ? r.output : "<no result>";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The document with its "id" (the device's change stamp) replaced, one
// element a line as xmllint formats it, compared with the golden file; a
// difference leaves the answer in the test's scratch folder.
void expectAnalyserViewGolden(const std::string& name, const std::string& xml) {
    std::string body = xml;
    // Only the first id element is masked; ids further down, such as those of variables, stay in
    // the comparison.
    const size_t open = body.find("<id>");
    const size_t close = body.find("</id>");
    // The checks keep the unsigned length from wrapping when a tag is missing or out of order. In
    // "<id>17</id>" open is 0 and close is 6, so two characters from position 4 are replaced and
    // "<id>ID</id>" results.
    if (open != std::string::npos && close != std::string::npos && open < close)
        body.replace(open + 4, close - open - 4, "ID");
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--format", "-"}, body);
    const std::string actual = r.exitCode == 0 ? r.output : "<not well-formed>";
    // A golden file that cannot be opened leaves an empty text, so the comparison fails and the
    // answer is still kept for a look.
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/engine/" + name);
    std::stringstream golden;
    golden << in.rdbuf();
    if (actual != golden.str()) {
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        // ADD_FAILURE does not end the test, so the later forms are checked too and one run can
        // report several differing files.
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

// The slave is handed back through peer and must stay alive in the caller for as long as the
// daemon polls it. The result is the TCP port, or -1 after a failure has been recorded.
int startAnalyserViewSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& fixture) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    argv.insert(argv.end(), fixture.begin(), fixture.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    // With a start position of 0, rfind tests for a prefix only. "PORT 5020" passes, and the text
    // from position 5 on gives 5020.
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// Waits for the TEXT form of a read device (it has a tab).
AnalyserViewAnswer analyserViewOnceRead(const DaemonFixture& d) {
    // The result of the wait is ignored on purpose of the return value: when the time runs out,
    // the caller gets the last answer and its own checks show it.
    AnalyserViewAnswer text;
    waitUntil(
        [&] {
            text = analyserViewGet(d, "TEXT");
            return text.body.find("<tab>") != std::string::npos;
        },
        120000);
    return text;
}

// The serial line of the daemon: a socat pty pair, the daemon's end at
// dev/ttyS1 under its root, the slave's at dev/ttyS2. Null when it did not
// come up.
std::unique_ptr<PeerProcess> startAnalyserViewPtyPair(const DaemonFixture& d) {
    ::mkdir(d.at("dev").c_str(), 0755);
    // The object is created before the wait so that a failure can still report socat's error
    // output; returning null then destroys it.
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                         "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    struct stat st;
    // socat makes its links some time after it starts. stat follows a link, so success means that
    // the pty behind it exists too, and both ends are needed before the slave or the daemon opens
    // one.
    if (!waitUntil(
            [&] {
                return ::stat(d.at("dev/ttyS1").c_str(), &st) == 0 &&
                       ::stat(d.at("dev/ttyS2").c_str(), &st) == 0;
            },
            30000)) {
        ADD_FAILURE() << socat->errorOutput();
        return nullptr;
    }
    return socat;
}

// The fixture's "--registers" settings for one station of the slave.
std::vector<std::string> muninDaemonStationArgs(std::vector<std::string> args, int station) {
    // The test i + 1 < size keeps args[i + 1] inside the list and holds for an empty one. For
    // station 2 the value "100=5" becomes "2:100=5". The list was passed by value, so the caller's
    // copy keeps its form.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--registers")
            args[i + 1] = std::to_string(station) + ":" + args[i + 1];
    return args;
}

// A view answer as it came over the wire: the head of the final answer and
// the body as sent (chunked bodies joined; "<bad chunks>" when the framing
// is broken).
struct MuninDaemonAnswer {
    // Both stay empty when the output holds no complete head.
    std::string head;
    std::string body;
};

// With --raw curl leaves the transfer coding in place, so the chunk sizes arrive as sent, and -D -
// puts the heads in front of the body in the same output. The request offers deflate, which lets a
// test see whether the daemon made use of it.
MuninDaemonAnswer muninDaemonRawGet(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--digest", "--raw", "-H",
                                        "Accept-Encoding: deflate", "--max-time", "60", "-D", "-", "-o", "-",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + request},
                                       std::string(), 90000);
    MuninDaemonAnswer out;
    // Digest login can take two rounds, the first answered with a challenge, so the output may
    // hold more than one head. The last status line begins the final one.
    const size_t start = r.output.rfind("HTTP/1.1 ");
    const size_t split = start == std::string::npos ? start : r.output.find("\r\n\r\n", start);
    if (split == std::string::npos)
        return out;
    // The head keeps the line end of its last header but not the empty line; the body begins four
    // characters after split, behind both line ends.
    out.head = r.output.substr(start, split + 2 - start);
    const std::string raw = r.output.substr(split + 4);
    if (out.head.find("Transfer-Encoding: chunked") == std::string::npos) {
        // Without chunks the body is returned as sent, which for a deflated answer means
        // compressed bytes.
        out.body = raw;
        return out;
    }
    // Traced for a body of one chunk, "5", line end, "hello", line end, "0": the size line ends at
    // 1, the data starts at 3, five characters are taken, and at moves to 10, where the size 0
    // ends the loop.
    size_t at = 0;
    while (true) {
        const size_t eol = raw.find("\r\n", at);
        // A body cut off before its closing chunk ends up here, and the marker text then fails the
        // checks on the body.
        if (eol == std::string::npos) {
            out.body = "<bad chunks>";
            return out;
        }
        const unsigned long size = std::strtoul(raw.substr(at, eol - at).c_str(), nullptr, 16);
        at = eol + 2;
        if (size == 0)
            return out;
        // append takes no more than what is left in raw, so a chunk shorter than its size does not
        // read past the end; the next search for a size line then finds nothing.
        out.body.append(raw, at, size);
        // The 2 steps over the line end that follows the data of each chunk.
        at += size + 2;
    }
}

} // namespace

// All 31 harmonic orders: the harmonics page takes two columns of 16 and
// 15 rows, the ANALOG harmonic box 31 rows.
TEST(DaemonAnalyserViews, FijukFormsFollowThePolledDevice) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startAnalyserViewSlave(slave, FijukFixture().args(d.at("requests.log")));
    // Without a port there is nothing to configure, so the test ends before a daemon is started.
    ASSERT_GT(port, 0);
    writeAnalyserViewApplication(d, port, "FIJUK");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const AnalyserViewAnswer text = analyserViewOnceRead(d);
    EXPECT_EQ(200, text.status) << text.body << d.stderrText();
    ASSERT_TRUE(analyserViewWellFormed(text.body)) << text.body;
    EXPECT_EQ("PM1", analyserViewXpath(text.body, "string(/varsViewer/device)"));
    // Hidden boxes are left out of the path, so only the box on show is counted.
    const std::string columns = "//tab/sheet[4]/horizontal/vertical/box[not(hide='T')]/horizontal";
    // The 31 orders are split over two columns, 16 in the first and 15 in the second.
    EXPECT_EQ("16 15",
              analyserViewXpath(text.body, "concat(count(" + columns + "/vertical[1]/horizontal),' ',count(" +
                                               columns + "/vertical[2]/horizontal))"));
    expectAnalyserViewGolden("FijukViewText.golden.xml", text.body);

    // One request is enough here, since the TEXT form has already shown that the device was read.
    const AnalyserViewAnswer analog = analyserViewGet(d, "ANALOG");
    EXPECT_EQ(200, analog.status);
    ASSERT_TRUE(analyserViewWellFormed(analog.body)) << analog.body;
    // Only rows with a bar are counted, so a heading row in the box would not disturb the number.
    EXPECT_EQ("31", analyserViewXpath(analog.body,
                                      "count(//box[text/textId='IDS_00569']/vertical/horizontal[bar])"));
    expectAnalyserViewGolden("FijukViewAnalog.golden.xml", analog.body);
    EXPECT_EQ(0, d.stop(pid));
}

// A FUDEX with harmonics: the voltage and current harmonics sheet, and the
// ANALOG form's four energy boxes.
TEST(DaemonAnalyserViews, FudexFormsFollowThePolledDevice) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    FudexFixture fixture;
    // The fourth sheet of the TEXT form and the last sheet of the GARM selection, both checked
    // below, are the harmonics sheets.
    fixture.harmonics = true;
    const int port = startAnalyserViewSlave(slave, fixture.args(d.at("requests.log")));
    ASSERT_GT(port, 0);
    writeAnalyserViewApplication(d, port, "FUDEX");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const AnalyserViewAnswer text = analyserViewOnceRead(d);
    EXPECT_EQ(200, text.status) << text.body << d.stderrText();
    ASSERT_TRUE(analyserViewWellFormed(text.body)) << text.body;
    EXPECT_EQ("IDS_00562", analyserViewXpath(text.body, "string(//tab/sheet[4]/text/textId)"));
    expectAnalyserViewGolden("FudexViewText.golden.xml", text.body);

    const AnalyserViewAnswer analog = analyserViewGet(d, "ANALOG");
    EXPECT_EQ(200, analog.status);
    ASSERT_TRUE(analyserViewWellFormed(analog.body)) << analog.body;
    // The condition joins the four titles with "or", so one count covers all four boxes wherever
    // they stand in the form.
    EXPECT_EQ("4", analyserViewXpath(analog.body,
                                     "count(//box[text/textId='IDS_24502' or text/textId='IDS_00520' or "
                                     "text/textId='IDS_00521' or text/textId='IDS_32235'])"));
    expectAnalyserViewGolden("FudexViewAnalog.golden.xml", analog.body);

    // Its variable selections: the DOJAK sheets of a graph request, the
    // harmonic totals for harmonic graphs only, and the maximum/minimum
    // columns.
    const std::string selection =
        "/services/devices/varsSelection.xml?id=PM1&cxDpi=96&cyDpi=96&fontHeight=13";
    // The three selection requests below share this variable; each call sets it anew and it is
    // checked before the next call.
    int status = 0;
    const std::string graph = daemonDigestGet(d, selection + "&type=GSTD", status);
    EXPECT_EQ(200, status) << graph;
    ASSERT_TRUE(analyserViewWellFormed(graph)) << graph;
    // The parts are the title of the first sheet, the number of harmonics sheets and the number of
    // PM1.ARM16V1 checks; a plain graph must have neither of the last two.
    EXPECT_EQ("IDS_00825 0 0",
              analyserViewXpath(graph, "concat(//tab/sheet[1]/text/textId,' ',count(//tab/sheet[text/textId="
                                       "'IDS_00562']),' ',count(//check[id='PM1.ARM16V1']))"))
        << graph;
    const std::string harmonic = daemonDigestGet(d, selection + "&type=GARM", status);
    EXPECT_EQ(200, status) << harmonic;
    ASSERT_TRUE(analyserViewWellFormed(harmonic)) << harmonic;
    EXPECT_EQ("IDS_00562", analyserViewXpath(harmonic, "string(//tab/sheet[last()]/text/textId)"))
        << harmonic;
    const std::string extremes = daemonDigestGet(d, selection + "&type=MAXMIN", status);
    EXPECT_EQ(200, status) << extremes;
    ASSERT_TRUE(analyserViewWellFormed(extremes)) << extremes;
    // Each of the two titles must appear on exactly one box.
    EXPECT_EQ("1 1", analyserViewXpath(extremes, "concat(count(//box[text/textId='IDS_00184']),' ',"
                                                 "count(//box[text/textId='IDS_00185']))"));
    EXPECT_EQ(0, d.stop(pid));
}

// A REZI at station 1 of a serial line, polled from a pymodbus RTU slave on
// a socat pty pair, channel 2 wired as three single-phase sub-channels: each
// page's circuit tab holds circuit 1, the three sub-circuits of circuit 2
// and circuits 3 and 4; the current harmonics of all four circuits give
// their sheet; a sub-channel name with markup comes out escaped.
TEST(DaemonAnalyserViews, ReziCircuitSheetsFollowThePolledChannelModes) {
    DaemonFixture d;
    // Both the slave and the daemon open an end of this pair, so it has to exist before either of
    // them starts.
    std::unique_ptr<PeerProcess> socat = startAnalyserViewPtyPair(d);
    ASSERT_NE(nullptr, socat);
    TujekFixture fixture = TujekFixture::rezi();
    fixture.modes3010 = 0x2000; // channel 2 single-phase
    // The slave gets dev/ttyS2, the daemon dev/ttyS1. The configuration below says port 2 for the
    // daemon's end, as ports count from 1 and the device names from 0.
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    // The sub-channel name is escaped once for this file, so its value is "<b>Lights & pumps</b>",
    // and that value is what the checks below expect back.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>REZI</driver><name>PM1</name><stNum>1</stNum><savePeriod>60</savePeriod>"
                   "<channelNames><channel><num>1</num><subChannel><num>1</num>"
                   "<name>&lt;b&gt;Lights &amp; pumps&lt;/b&gt;</name></subChannel></channel></channelNames>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const AnalyserViewAnswer text = analyserViewOnceRead(d);
    EXPECT_EQ(200, text.status) << text.body << d.stderrText();
    ASSERT_TRUE(analyserViewWellFormed(text.body)) << text.body;
    // The first three sheets each hold an inner tab of the same build, so one expression serves
    // them all and the page number goes into the failure message.
    for (int page = 1; page <= 3; ++page) {
        const std::string tab =
            "/varsViewer/horizontal/vertical/tab/sheet[" + std::to_string(page) + "]/vertical/tab";
        // Six sheets are expected: circuits 1, 3 and 4, and three for circuit 2. A whole circuit
        // carries its number as a parameter of its title, a sub-circuit its label as plain text,
        // hence the two kinds of path.
        EXPECT_EQ("1 2/1S1 2/2S1 2/3S1 3 4",
                  analyserViewXpath(text.body,
                                    "concat(" + tab + "/sheet[1]/text/textParams/paramInteger,' '," + tab +
                                        "/sheet[2]/text/textStr,' '," + tab + "/sheet[3]/text/textStr,' '," +
                                        tab + "/sheet[4]/text/textStr,' '," + tab +
                                        "/sheet[5]/text/textParams/paramInteger,' '," + tab +
                                        "/sheet[6]/text/textParams/paramInteger)"))
            << page;
    }
    EXPECT_EQ("IDS_00808 IDS_00809",
              analyserViewXpath(text.body,
                                "concat(/varsViewer/horizontal/vertical/tab/sheet[4]/text/textId,' ',"
                                "/varsViewer/horizontal/vertical/tab/sheet[5]/text/textId)"));
    // Had the name gone out unescaped, b would be an element and its tags would be missing from
    // this string. The brackets around the path make [1] mean the first match in the whole
    // document.
    EXPECT_EQ("<b>Lights & pumps</b>",
              analyserViewXpath(text.body,
                                "string((//tab/sheet[1]/vertical/horizontal[1]/label/text/textStr)[1])"));
    expectAnalyserViewGolden("ReziViewText.golden.xml", text.body);

    const AnalyserViewAnswer analog = analyserViewGet(d, "ANALOG");
    EXPECT_EQ(200, analog.status);
    ASSERT_TRUE(analyserViewWellFormed(analog.body)) << analog.body;
    // These are the same six circuits as in the inner tabs of the TEXT form.
    EXPECT_EQ("6", analyserViewXpath(analog.body, "count(/varsViewer/vertical/horizontal/tab/sheet)"));
    expectAnalyserViewGolden("ReziViewAnalog.golden.xml", analog.body);

    // The selection: a page per circuit in the power tab, circuit 2 with
    // the columns of its three single-phase circuits, circuit 1 under its
    // name, escaped.
    const ProgramResult selection = runProgram(
        {"/usr/bin/curl", "-s", "--digest", "--max-time", "60",
         "http://127.0.0.1:" + std::to_string(d.port()) +
             "/services/devices/varsSelection.xml?id=PM1&cxDpi=76&cyDpi=76&fontHeight=10&type=GSTD"},
        std::string(), 90000);
    // The status was not asked for here, so an error page or an empty output has to be caught by
    // this check.
    ASSERT_TRUE(analyserViewWellFormed(selection.output)) << selection.output;
    const std::string power = "/varsSelection/horizontal/vertical/tab/sheet[2]//tab";
    // The title is followed by 4 sheets, one per circuit, where the view has 6. The second sheet
    // bears the number 2 and has three rows named 1S1, one for each single-phase circuit, while
    // the sheet of circuit 1 has none.
    EXPECT_EQ("IDS_24534 4 2 3 0",
              analyserViewXpath(
                  selection.output,
                  "concat(/varsSelection/horizontal/vertical/tab/sheet[2]/text/textId,' ',count(" + power +
                      "/sheet),' '," + power + "/sheet[2]/text/textParams/paramInteger,' ',count(" + power +
                      "/sheet[2]//multiCheck[text/textStr='1S1']),' ',count(" + power +
                      "/sheet[1]//multiCheck[text/textStr='1S1']))"))
        << selection.output;
    EXPECT_EQ("<b>Lights & pumps</b>",
              analyserViewXpath(selection.output,
                                "string(" + power + "/sheet[1]/vertical/horizontal[1]/label/text/textStr)"));
    EXPECT_EQ(0, d.stop(pid));
}

// A TUJEK at station 1 and a Munin named "A&B" at station 2 of one serial
// line, both polled from one pymodbus RTU slave on a socat pty pair. The
// Munin view is streamed chunked and never deflated, even to a client that
// accepts deflate (the TUJEK's document is deflated); its JSON request gets
// the same XML; the name comes out escaped; the forms match their golden
// files.
TEST(DaemonAnalyserViews, MuninStreamsItsViewBesideATujekOnOneLine) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = startAnalyserViewPtyPair(d);
    ASSERT_NE(nullptr, socat);
    // One slave process answers for both stations: the station option adds the second one, and the
    // register settings of each fixture get their station number in front.
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/ttyS2"),  "--station",         "2"};
    for (const std::string& a : muninDaemonStationArgs(TujekFixture().args(d.at("requests.log")), 1))
        argv.push_back(a);
    std::vector<std::string> munin = muninDaemonStationArgs(MuninFixture().args(d.at("requests.log")), 2);
    // The first two arguments are dropped, so MuninFixture must keep its log option and the file
    // name at the front of its list.
    argv.insert(argv.end(), munin.begin() + 2, munin.end()); // one request log
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    // The device at station 2 uses the driver name HURUD. Its name A&B is escaped here for the XML
    // of the configuration.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>"
                   "<childDevice><id>D1</id><driver>TUJEK</driver><name>PM1</name><stNum>1</stNum>"
                   "<savePeriod>60</savePeriod></childDevice>"
                   "<childDevice><id>D2</id><driver>HURUD</driver><name>A&amp;B</name><stNum>2</stNum>"
                   "<savePeriod>60</savePeriod></childDevice>"
                   "</childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // Two of the button texts translated, the tooltip's not.
    const ProgramResult stc = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                          d.at("usr/share/telvaro/lng/telvaro.en.stc"),
                                          "{\"entries\":[{\"id\":34608,\"text\":\"Partial energy\"},"
                                          "{\"id\":33881,\"text\":\"Reset the partial energy?\"}]}"});
    // The texts have to be in place before the daemon starts, so the test stops here when the file
    // could not be made.
    ASSERT_EQ(0, stc.exitCode) << stc.output;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The & of the name is written as %26, since a bare one would end the id parameter after A.
    // The type is left open for the caller to add.
    const std::string request =
        "/services/devices/varsViewer.xml?id=A%26B&cxDpi=76&cyDpi=76&fontHeight=10&type=";
    MuninDaemonAnswer text;
    // The view is taken as ready once it has a box, where the other tests wait for a tab.
    ASSERT_TRUE(waitUntil(
        [&] {
            text = muninDaemonRawGet(d, request + "TEXT");
            return text.body.find("<box>") != std::string::npos;
        },
        120000))
        << text.head << text.body << d.stderrText();
    // A position of 0 means that the final answer begins with this status line.
    EXPECT_EQ(0u, text.head.find("HTTP/1.1 200 "));
    EXPECT_NE(std::string::npos, text.head.find("Transfer-Encoding: chunked")) << text.head;
    // The client did offer deflate, so the missing header shows that the daemon chose not to
    // compress.
    EXPECT_EQ(std::string::npos, text.head.find("Content-Encoding")) << text.head;
    ASSERT_TRUE(analyserViewWellFormed(text.body)) << text.body;
    // The text as sent must hold the escaped name, and the next check reads the same element
    // through a parser, which must give back A&B.
    EXPECT_NE(std::string::npos, text.body.find("<device>A&amp;B</device>"));
    EXPECT_EQ("A&B", analyserViewXpath(text.body, "string(/varsViewer/device)"));
    EXPECT_EQ("A&B.API",
              analyserViewXpath(text.body, "string((//box[text/textId='IDS_32269']//value)[1]/variable/id)"));
    // Entries 34608 and 33881 are in the text file made above, so they come out as text. 34609 is
    // not, so the tooltip keeps its text id, and joining textId and textStr gives "IDS_34609 (-)".
    EXPECT_EQ("Partial energy (-)|IDS_34609 (-)|Reset the partial energy?|A&B.RPE=4.00",
              analyserViewXpath(text.body,
                                "concat(//forceValues[2]/text/textStr,'|',"
                                "//forceValues[2]/tooltip/text/textId,//forceValues[2]/tooltip/text/textStr,"
                                "'|',//forceValues[2]/requestMsg/text/textStr,'|',"
                                "//forceValues[2]/variable/id,'=',//forceValues[2]/variable/value)"));
    expectAnalyserViewGolden("MuninViewText.golden.xml", text.body);

    // The JSON request name gets the same XML text, under the JSON type.
    const MuninDaemonAnswer json = muninDaemonRawGet(
        d, "/services/devices/varsViewer.json?id=A%26B&cxDpi=76&cyDpi=76&fontHeight=10&type=TEXT");
    EXPECT_NE(std::string::npos, json.head.find("Transfer-Encoding: chunked")) << json.head;
    EXPECT_NE(std::string::npos, json.head.find("Content-type: application/json")) << json.head;
    EXPECT_EQ(std::string::npos, json.head.find("Content-Encoding")) << json.head;
    // The comparison is with the last TEXT answer of the wait, and nothing is masked, unlike in
    // the golden comparison.
    EXPECT_SAME_TEXT(text.body, json.body);

    const MuninDaemonAnswer analog = muninDaemonRawGet(d, request + "ANALOG");
    EXPECT_NE(std::string::npos, analog.head.find("Transfer-Encoding: chunked")) << analog.head;
    ASSERT_TRUE(analyserViewWellFormed(analog.body)) << analog.body;
    EXPECT_EQ("ANALOG", analyserViewXpath(analog.body, "string(/varsViewer/type)"));
    expectAnalyserViewGolden("MuninViewAnalog.golden.xml", analog.body);

    // The TUJEK on the same line answers its document, deflated.
    const MuninDaemonAnswer tujek = muninDaemonRawGet(
        d, "/services/devices/varsViewer.xml?id=PM1&cxDpi=76&cyDpi=76&fontHeight=10&type=TEXT");
    EXPECT_EQ(0u, tujek.head.find("HTTP/1.1 200 ")) << tujek.head;
    // Client header and line are the same as for the Munin, so the difference lies in the view.
    // The body is compressed here, so only the head is examined.
    EXPECT_NE(std::string::npos, tujek.head.find("Content-Encoding: deflate")) << tujek.head;
    // Its JSON request gets the document converted.
    const ProgramResult tujekJson =
        runProgram({"/usr/bin/curl", "-s", "--digest", "--max-time", "60",
                    "http://127.0.0.1:" + std::to_string(d.port()) +
                        "/services/devices/varsViewer.json?id=PM1&cxDpi=76&cyDpi=76&fontHeight=10&type=TEXT"},
                   std::string(), 90000);
    // This request offers no compression, so its body can go to jq as it is. With -r jq prints the
    // name without quotes and adds a line end.
    EXPECT_EQ("PM1\n", runProgram({"/usr/bin/jq", "-r", ".varsViewer.device"}, tujekJson.output).output)
        << tujekJson.output.substr(0, 300);
    EXPECT_EQ(0, d.stop(pid));
}
