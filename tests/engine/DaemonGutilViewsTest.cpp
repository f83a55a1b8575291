// The GUTIL views of the running daemon: a LIZO on a "COM_RS" line (a
// pymodbus RTU slave on a socat pty pair) and a LIZOTCP on Modbus/TCP (a
// pymodbus TCP slave), both holding the analyser's fixture, asked with curl
// (Digest) once read; answers checked by xmllint, jq and base64.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/compact/GutilSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The order is part of the check: the test writes one resource file per name and later compares
// the document's image i + 1 with entry i.
const char* const kGutilDaemonImages[] = {"SYSTEM-status_green.png", "SYSTEM-status_red.png",
                                          "SYSTEM-status_grey.png"};

// Feeds the document to xmllint on standard input and returns what the expression yields. A
// nonzero exit gives "<no result>", so a malformed document or a path that matches nothing can't
// pass for an expected value, not even an empty one.
std::string gutilDaemonXpath(const std::string& xml, const std::string& expression) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, "-"}, xml);
    std::string out = r.exitCode == 0 ? r.output : "<no result>";
    // xmllint ends its output with a newline; without this the comparisons with plain literals
    // would fail.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The format becomes the extension of the requested path, so one helper asks for both the XML and
// the JSON form. The name and type go into the query unescaped and must therefore be URL-safe. The
// HTTP status comes back through the reference.
std::string gutilDaemonView(const DaemonFixture& d, const std::string& name, const std::string& type,
                            int& status, const char* format = "xml") {
    return daemonDigestGet(d,
                           std::string("/services/devices/varsViewer.") + format + "?id=" + name +
                               "&cxDpi=76&cyDpi=76&fontHeight=10&type=" + type,
                           status);
}

} // namespace

// Runs in three phases: both slaves and the configuration are set up, the daemon is asked for
// every document while it runs, and the saved answers are checked after it has stopped. A new
// request belongs before the stop.
TEST(DaemonGutilViews, SerialAndTcpAnalysersGiveOneDocumentButForTheWifiReset) {
    // Declared first so that it is destroyed last, after the peers that use paths it gives.
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    // Joins two ptys back to back. The slave opens ttyS2, which leaves ttyS1 for the daemon's
    // line.
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    // socat creates the links some time after it starts, and the serial slave can't open its end
    // before then.
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    // One fixture builds both argument lists, which differ only in log path and transport. This is
    // what lets the same expectations hold for both documents.
    GutilFixture fixture;
    std::vector<std::string> rtu = fixture.args(d.at("rtu.log"));
    rtu.insert(rtu.begin(), {"--rtu", d.at("dev/ttyS2")});
    std::vector<std::string> tcp = fixture.args(d.at("tcp.log"));
    tcp.insert(tcp.begin(), "--tcp");
    std::unique_ptr<PeerProcess> serialSlave, tcpSlave;
    ASSERT_EQ(0, startSlave(serialSlave, rtu));
    // The port is known only once the slave runs, so the configuration, which carries it in the
    // socket element, has to be written after this.
    const int tcpPortNumber = startSlave(tcpSlave, tcp);
    ASSERT_GT(tcpPortNumber, 0);
    const std::string tcpPort = std::to_string(tcpPortNumber);

    // The contents are plain text naming the file, so no two are alike and a swapped image fails
    // the byte comparison.
    for (const char* image : kGutilDaemonImages)
        d.root().write(std::string("usr/share/telvaro/resources/") + image, std::string("image ") + image);
    daemonWriteEngineWithUser(d);
    // Both analysers can use station number 1 because they sit on separate connections: D1 is a
    // child of the serial line, D2 a device of its own with address and socket.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>LIZO</driver><name>Lizo</name><stNum>1</stNum>"
                   "<savePeriod>60</savePeriod></childDevice></childDevices></device>"
                   "<device><id>D2</id><driver>LIZOTCP</driver><name>LizoTcp</name><stNum>1</stNum>"
                   "<address>127.0.0.1</address><socket>" +
                       tcpPort +
                       "</socket><savePeriod>60</savePeriod></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // Both read: their TEXT forms have the tab.
    std::string serial, remote;
    int status = 0;
    // Both documents must have the tab in the same pass. The strings keep the last answers, for
    // the checks below and for the failure message; the status is not looked at here, since an
    // answer without a tab just leads to another try.
    const bool read = waitUntil(
        [&] {
            serial = gutilDaemonView(d, "Lizo", "TEXT", status);
            remote = gutilDaemonView(d, "LizoTcp", "TEXT", status);
            return serial.find("<tab>") != std::string::npos && remote.find("<tab>") != std::string::npos;
        },
        120000);
    int analogStatus = 0, jsonStatus = 0, selectionStatus = 0, tcpSelectionStatus = 0, maxMinStatus = 0;
    const std::string analog = gutilDaemonView(d, "LizoTcp", "ANALOG", analogStatus);
    const std::string json = gutilDaemonView(d, "Lizo", "TEXT", jsonStatus, "json");
    const std::string selectionQuery = "&cxDpi=76&cyDpi=76&fontHeight=10";
    const std::string selection = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?id=Lizo&type=GSTD" + selectionQuery, selectionStatus);
    const std::string tcpSelection = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?id=LizoTcp&type=GSTD" + selectionQuery, tcpSelectionStatus);
    const std::string maxMin = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?id=LizoTcp&type=MAXMIN" + selectionQuery, maxMinStatus);
    // Stopped before the assertion on the wait, which would otherwise leave the test with the
    // daemon still running.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << serial << "\n" << remote << "\n" << d.stderrText();

    for (const std::string* text : {&serial, &remote}) {
        EXPECT_TRUE(daemonWellFormed(*text)) << *text;
        // A missing sheet would contribute an empty string between two spaces, so this one
        // comparison covers both the presence and the order of the seven.
        EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00181 IDS_25010 IDS_00808 IDS_00809",
                  gutilDaemonXpath(*text,
                                   "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                                   "//tab/sheet[3]/text/textId,' ',//tab/sheet[4]/text/textId,' ',"
                                   "//tab/sheet[5]/text/textId,' ',//tab/sheet[6]/text/textId,' ',"
                                   "//tab/sheet[7]/text/textId)"));
        // Each image decodes to its file, in the order green, red, grey.
        EXPECT_EQ("3", gutilDaemonXpath(*text, "count(/varsViewer/image)"));
        for (int i = 0; i < 3; ++i) {
            // XPath positions start at 1, the array's at 0.
            const std::string encoded =
                gutilDaemonXpath(*text, "string(/varsViewer/image[" + std::to_string(i + 1) + "]/image64)");
            d.root().write("decoded.b64", encoded);
            // With "sh -c" the first operand becomes $0 and the second $1, so the paths need no
            // quoting in the script. The pipeline's exit code is that of cmp: 0 only when the
            // decoded bytes equal the file.
            const ProgramResult same =
                runProgram({"/bin/sh", "-c", "base64 -d \"$0\" | cmp - \"$1\"", d.at("decoded.b64"),
                            d.at(std::string("usr/share/telvaro/resources/") + kGutilDaemonImages[i])});
            EXPECT_EQ(0, same.exitCode) << kGutilDaemonImages[i] << " " << same.output;
        }
    }
    EXPECT_EQ("Lizo", gutilDaemonXpath(serial, "string(/varsViewer/device)"));
    EXPECT_EQ("LizoTcp", gutilDaemonXpath(remote, "string(/varsViewer/device)"));
    // On the serial analyser RSTWIFI is absent while the maxima and minima reset is there once.
    EXPECT_EQ("0 1", gutilDaemonXpath(serial, "concat(count(//forceValues[variable/id='Lizo.RSTWIFI']),' ',"
                                              "count(//resetMaxMin))"));
    EXPECT_EQ("1 DIRECT",
              gutilDaemonXpath(remote, "concat(count(//forceValues[variable/id='LizoTcp.RSTWIFI']),"
                                       "' ',//forceValues[variable/id='LizoTcp.RSTWIFI']/variable/type)"));
    // The polled values are in the document: the voltage of L1.
    EXPECT_NE("0", gutilDaemonXpath(serial, "count(//value[variable/id='Lizo.VI1'])"));

    ASSERT_EQ(200, analogStatus);
    EXPECT_TRUE(daemonWellFormed(analog)) << analog;
    // The ANALOG form leaves RSTWIFI out even for the TCP analyser, whose TEXT form has it.
    EXPECT_EQ("ANALOG 0", gutilDaemonXpath(analog, "concat(/varsViewer/type,' ',count(//forceValues[variable/"
                                                   "id='LizoTcp.RSTWIFI']))"));
    EXPECT_EQ("1", gutilDaemonXpath(analog, "count(//tab/sheet[text/textId='IDS_25010'])"));

    ASSERT_EQ(200, jsonStatus);
    const ProgramResult device = runProgram({"/usr/bin/jq", "-r", ".varsViewer.device"}, json);
    EXPECT_EQ(0, device.exitCode) << json.substr(0, 400);
    // jq's output is compared untrimmed, hence the newline.
    EXPECT_EQ("Lizo\n", device.output);

    // The selections: the general, power and energy sheets (and the
    // harmonics the fixture has), the container's answer naming itself.
    ASSERT_EQ(200, selectionStatus) << selection;
    ASSERT_EQ(200, tcpSelectionStatus) << tcpSelection;
    for (const std::string* xml : {&selection, &tcpSelection}) {
        EXPECT_TRUE(daemonWellFormed(*xml)) << *xml;
        EXPECT_EQ("IDS_00825 IDS_24534 IDS_00181",
                  gutilDaemonXpath(*xml,
                                   "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                                   "//tab/sheet[3]/text/textId)"));
    }
    EXPECT_EQ("Lizo 1", gutilDaemonXpath(selection, "concat(/varsSelection/device,' ',"
                                                    "count(//check[id='Lizo.VI1']))"));
    EXPECT_EQ("LizoTcp 1", gutilDaemonXpath(tcpSelection, "concat(/varsSelection/device,' ',"
                                                          "count(//check[id='LizoTcp.VI1']))"));
    ASSERT_EQ(200, maxMinStatus) << maxMin;
    // No tabs here, but three columns side by side whose sizes add up to 100.
    EXPECT_EQ("0 34 33 33",
              gutilDaemonXpath(maxMin, "concat(count(//tab),' ',/varsSelection/horizontal/vertical[1]/size,"
                                       "' ',/varsSelection/horizontal/vertical[2]/size,' ',"
                                       "/varsSelection/horizontal/vertical[3]/size)"));
    EXPECT_EQ("1", gutilDaemonXpath(maxMin, "count(//check[id='LizoTcp.VMX1'])"));
}
