// The variable selections of the analysers, asked with curl (Digest) from
// the running daemon while it polls them: a BABA and a FIJUK from pymodbus
// RTU slaves, each on a socat pty pair, and a MOROD from the analyser
// simulator. Every answer is checked by xmllint (and jq for the JSON form).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "../drivers/panel_analysers/FijukSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Both tests run a real daemon on its own root folder and read the varsSelection service over HTTP
// while the daemon polls analysers on pty serial lines. Each brings up the line and its peer
// first, then writes the engine file, the images and default.xcfg, and only then starts the
// daemon. A waitUntil loop repeats a request through analyserSelGet until variable ids of the
// polled device show up in the body. The remaining answers are fetched next, the daemon is
// stopped, and the kept copies are checked with XPath. These metrics end every request that
// analyserSelGet makes, so its answers are laid out for one screen and font.
const char kSelectionMetrics[] = "&cxDpi=96&cyDpi=96&fontHeight=13";

// The contents are plain words, not PNG data, so the tests can speak of the number of images and
// their ids but not of the pictures.
void analyserSelWriteImages(const DaemonFixture& d) {
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck");
}

// A status of 0 is no HTTP status, so an answer that was never fetched cannot pass a check for
// 200.
struct AnalyserSelAnswer {
    int status = 0;
    std::string body;
};

// The id and type go into the query as they are, so callers must pass values that need no URL
// escaping. PM1 and GSTD give /services/devices/varsSelection.xml?id=PM1&type=GSTD followed by the
// metrics; the last argument swaps in the JSON service.
AnalyserSelAnswer analyserSelGet(const DaemonFixture& d, const std::string& id, const std::string& type,
                                 const std::string& service = "devices/varsSelection.xml") {
    AnalyserSelAnswer a;
    a.body = daemonDigestGet(d, "/services/" + service + "?id=" + id + "&type=" + type + kSelectionMetrics,
                             a.status);
    return a;
}

} // namespace

TEST(DaemonAnalyserSelections, BabaAndFijukSelectionsOfThePolledDevices) {
    DaemonFixture d;
    // Ports 2 and 4 must agree in three places: the pty pair, the slave on it and the
    // daemonSerialLine entry in default.xcfg.
    std::unique_ptr<PeerProcess> babaLine = daemonPtyPairOnPort(d, 2);
    std::unique_ptr<PeerProcess> fijukLine = daemonPtyPairOnPort(d, 4);
    ASSERT_TRUE(babaLine && fijukLine);
    BabaFixture baba;
    // The wait below needs PM1.AII1, an analog input, so the slave is given the analog card before
    // its arguments are built.
    baba.analogCard = true;
    std::unique_ptr<PeerProcess> babaSlave = daemonRtuSlave(d, 2, baba.args(d.at("baba.log")));
    std::unique_ptr<PeerProcess> fijukSlave = daemonRtuSlave(d, 4, FijukFixture().args(d.at("fijuk.log")));
    ASSERT_TRUE(babaSlave && fijukSlave);
    daemonWriteEngineWithUser(d);
    analyserSelWriteImages(d);
    // Analog input 1 is named, with markup in its name.
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
            daemonSerialLine(2, "BABA", "PM1",
                             "<analogInputs><analogInput><input>0</input>"
                             "<varName>&lt;b&gt;Tank &amp; pump&lt;/b&gt;</varName><varUnit>m</varUnit>"
                             "</analogInput></analogInputs>") +
            daemonSerialLine(4, "FIJUK", "PM2", "") +
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Once both devices are read their general sheets offer their values,
    // and the BABA's maxima page its maxima (which may come a poll later).
    AnalyserSelAnswer first, fijuk, maxima;
    // The lambda fills variables declared outside it, so the last answers outlive the loop and
    // serve both the checks and the failure message.
    const bool read = waitUntil(
        [&] {
            first = analyserSelGet(d, "PM1", "GSTD");
            fijuk = analyserSelGet(d, "PM2", "GSTD");
            maxima = analyserSelGet(d, "PM1", "MAXMIN");
            return first.body.find("PM1.VI1") != std::string::npos &&
                   first.body.find("PM1.AII1") != std::string::npos &&
                   fijuk.body.find("PM2.VI1") != std::string::npos &&
                   maxima.body.find("PM1.VMX1") != std::string::npos;
        },
        120000);
    // Asked a second time with the same arguments, only to compare the image ids of two answers.
    const AnalyserSelAnswer second = analyserSelGet(d, "PM1", "GSTD");
    const AnalyserSelAnswer garm = analyserSelGet(d, "PM1", "GARM");
    const AnalyserSelAnswer maxmin = analyserSelGet(d, "PM1", "MAXMIN");
    const AnalyserSelAnswer json = analyserSelGet(d, "PM1", "GSTD", "html5Api/varsSelection.json");
    // The daemon is stopped before the first check that can leave the test, so its exit code is
    // checked even when the wait ran out.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << first.status << first.body << "\n"
                      << fijuk.body << "\n"
                      << maxima.body << d.stderrText();

    EXPECT_EQ(200, first.status);
    ASSERT_TRUE(daemonWellFormed(first.body)) << first.body;
    EXPECT_EQ("PM1", daemonXpath(first.body, "string(/varsSelection/device)"));
    // The id's value is not known beforehand, so only its form is compared: upper-case hexadecimal
    // groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(std::regex_match(daemonXpath(first.body, "string(/varsSelection/id)"),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ("2", daemonXpath(first.body, "count(/varsSelection/image)"));
    // General, harmonics and analog inputs sheets in that order (the
    // fixture's outputs are not stored: no digital sheet).
    EXPECT_EQ("3 IDS_03329 IDS_00562 IDS_00540",
              daemonXpath(first.body, "concat(count(//tab/sheet),' ',//tab/sheet[1]/text/textId,' ',"
                                      "//tab/sheet[2]/text/textId,' ',//tab/sheet[3]/text/textId)"));
    // The configured name, markup and all, as the input's label text.
    EXPECT_EQ("<b>Tank & pump</b>",
              daemonXpath(first.body, "string(//tab/sheet[3]//multiCheck[check='PM1.AII1']/text/textStr)"));
    // Image ids are new with every request.
    EXPECT_EQ(200, second.status);
    // Both answers come from one daemon run, so a differing id cannot be put down to a restart.
    EXPECT_NE(daemonXpath(first.body, "string(/varsSelection/image[1]/imageId)"),
              daemonXpath(second.body, "string(/varsSelection/image[1]/imageId)"));

    // The harmonic types have the spectrum sheet, its ARMA row; the
    // standard graph has none.
    EXPECT_EQ(200, garm.status);
    // The sheet is addressed with last() below, so the check does not depend on how many sheets
    // come before it.
    ASSERT_TRUE(daemonWellFormed(garm.body)) << garm.body;
    EXPECT_EQ("IDS_00809 PM1.ARMA1",
              daemonXpath(garm.body, "concat(//tab/sheet[last()]//multiCheck[text/textId='IDS_00809']/text/"
                                     "textId,' ',//tab/sheet[last()]//multiCheck[text/textStr='L1']/check)"));
    EXPECT_EQ("0", daemonXpath(first.body, "count(//multiCheck[text/textId='IDS_00809'])"));

    // MAXMIN: one page of three columns, no tab.
    EXPECT_EQ(200, maxmin.status);
    ASSERT_TRUE(daemonWellFormed(maxmin.body)) << maxmin.body;
    // The first number is the count of tabs; the three sizes after it add up to 100.
    EXPECT_EQ("0 34 33 33",
              daemonXpath(maxmin.body, "concat(count(//tab),' ',/varsSelection/horizontal/"
                                       "vertical[1]/size,' ',/varsSelection/horizontal/"
                                       "vertical[2]/size,' ',/varsSelection/horizontal/vertical[3]/size)"));
    EXPECT_NE("0", daemonXpath(maxmin.body, "count(//check[id='PM1.VMX1'])"));

    // The JSON form of the same request: one "tab" object per sheet.
    EXPECT_EQ(200, json.status);
    // The length of a missing tab would be 0, which jq also prints with exit code 0, so it is the
    // comparison with 3 that catches it. jq ends its output with a line end.
    const ProgramResult jq = runProgram({"/usr/bin/jq", "-e", ".varsSelection.tab | length"}, json.body);
    EXPECT_EQ(0, jq.exitCode) << json.body.substr(0, 400);
    EXPECT_EQ("3\n", jq.output) << json.body.substr(0, 400);

    // FIJUK: label and three value columns at 25 % each.
    EXPECT_EQ(200, fijuk.status);
    ASSERT_TRUE(daemonWellFormed(fijuk.body)) << fijuk.body;
    // Four columns of 25 fill the width of 100.
    EXPECT_EQ("4", daemonXpath(fijuk.body, "count(//tab/sheet[1]/horizontal/vertical[size=25])"));
}

// The MOROD: the instant section beside the tariff section; SCADA adds the
// present demand per tariff.
TEST(DaemonAnalyserSelections, MorodSectionsOfThePolledDevice) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> line = daemonPtyPairOnPort(d, 2);
    ASSERT_TRUE(line);
    // The simulator takes the far end of the pty pair and writes the requests it gets to
    // requests.log, which the wait below reads.
    PeerProcess analyser({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py",
                          d.at("dev/peer2"), "--analyser", "--log", d.at("requests.log"), "--registers",
                          "2=0,230,0,5000,0,1000", "--registers", "202=0,12345", "--registers", "84=0,31"});
    // The daemon is started only after this line, so its first polls already find a simulator that
    // answers.
    ASSERT_EQ("READY", analyser.readLine(30000)) << analyser.errorOutput();
    daemonWriteEngineWithUser(d);
    analyserSelWriteImages(d);
    // The child device has the id D1 and the name Panel; requests and variable ids use the name,
    // as in Panel.VI1.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>9600</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>MOROD</driver><name>Panel</name><stNum>1</stNum><savePeriod>60</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The list names MOROD, the driver of the child device configured above.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"MOROD\"]}");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    AnalyserSelAnswer graph;
    const bool read = waitUntil(
        [&] {
            // Until the simulator has logged this read no request is sent, and graph keeps its
            // status of 0 and its empty body. A failure message with status 0 therefore points at
            // the polling, not at the view.
            if (d.root().read("requests.log").find("read 82 14") == std::string::npos)
                return false;
            graph = analyserSelGet(d, "Panel", "GSTD");
            return graph.body.find("Panel.VI1") != std::string::npos &&
                   graph.body.find("Panel.AET1") != std::string::npos;
        },
        180000);
    const AnalyserSelAnswer scada = analyserSelGet(d, "Panel", "SCADA");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << graph.status << graph.body << d.stderrText();

    EXPECT_EQ(200, graph.status);
    ASSERT_TRUE(daemonWellFormed(graph.body)) << graph.body;
    // This path starts at the root and passes through no tab, so it matches only when the page
    // stands directly in the selection.
    const std::string page = "/varsSelection/horizontal/vertical/horizontal";
    // No tab, two sections, and each section takes half of the page.
    EXPECT_EQ("0 2 50 50",
              daemonXpath(graph.body, "concat(count(//tab),' ',count(" + page + "/horizontal),' '," + page +
                                          "/horizontal[1]/size,' '," + page + "/horizontal[2]/size)"));
    // A row can hold several checks, so the predicate picks one by its value. Without it in the L1
    // row the result is an empty string and the comparison fails.
    EXPECT_EQ("Panel.HZI", daemonXpath(graph.body, "string(" + page +
                                                       "/horizontal[1]//multiCheck[text/textStr='L1']/"
                                                       "check[.='Panel.HZI'])"));
    // The graph type must not offer what the SCADA type offers below, so this is the counterpart
    // of the last check.
    EXPECT_EQ("0", daemonXpath(graph.body, "count(//check[id='Panel.MDIT1'])"));

    EXPECT_EQ(200, scada.status);
    ASSERT_TRUE(daemonWellFormed(scada.body)) << scada.body;
    // The three checks are read by position in one row, so their order is tested as well as their
    // presence.
    EXPECT_EQ("Panel.MDIT1 Panel.MDIT2 Panel.MDIT3",
              daemonXpath(scada.body, "concat(//multiCheck[text/textId='IDS_00623']/check[1],' ',"
                                      "//multiCheck[text/textId='IDS_00623']/check[2],' ',"
                                      "//multiCheck[text/textId='IDS_00623']/check[3])"));
}
