// The grouped text view of Generic Modbus devices in the running daemon: a
// device polled from the pymodbus slave whose variables carry family, phase,
// type and order, a small families file, asked with curl over Digest and
// read with xmllint and jq; the choice of the ungrouped view; a families
// file that cannot be read fails the request and the daemon goes on; the
// demo's meter shows its tabs.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/PeerProcess.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

using GroupedAnswer = HttpAnswer;

GroupedAnswer groupedGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "ana:pw"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request);
}

std::string groupedXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

// Starts a peer script that prints "PORT n"; its port, or -1.
int groupedStartPeer(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& argv) {
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the peer did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

const char* const kGroupedDaemonFamilies = R"({"definitions": {
  "types": [
    {"type": "INSTANTANEOUS", "priority": 1, "text": {"textId": 101}},
    {"type": "MAXIMUM", "priority": 2, "text": {"textId": 102}},
    {"type": "MINIMUM", "priority": 3, "text": {"textId": 103}}
  ],
  "familyGroups": [
    {"type": "VOLTAGES", "priority": 1, "text": {"textId": 201}},
    {"type": "POWERS", "priority": 2, "text": {"textId": 202}},
    {"type": "ARMV", "priority": 3, "text": {"textId": 203}},
    {"type": "ALARMS", "priority": 4, "text": {"textId": 204}}
  ],
  "families": [
    {"family": "VPN", "familyGroup": "VOLTAGES", "units": "V", "text": {"textId": 301}},
    {"family": "PT", "familyGroup": "POWERS", "units": "W", "text": {"textId": 302}},
    {"family": "ARMV", "familyGroup": "ARMV", "text": {"textId": 303}},
    {"family": "ALM", "familyGroup": "ALARMS", "digital": true, "text": {"textId": 305}}
  ]
}})";

std::string groupedRegister(const std::string& id, int address, const std::string& family,
                            const std::string& phase, const std::string& type, int order,
                            const std::string& more = "") {
    return "<variable><id>" + id + "</id><name>" + id +
           "</name><type>NUMERIC</type><registers>1</registers>" + "<initAddress>" + std::to_string(address) +
           "</initAddress><functionCode>3</functionCode>" + more +
           (family.empty() ? std::string()
                           : "<metadataFamily>" + family + "</metadataFamily><metadataPhase>" + phase +
                                 "</metadataPhase><metadataType>" + type + "</metadataType><metadataOrder>" +
                                 std::to_string(order) + "</metadataOrder>") +
           "</variable>";
}

std::string groupedBit(const std::string& id, int address, const std::string& family) {
    return "<variable><id>" + id + "</id><name>" + id + "</name><type>BINARY</type><initAddress>" +
           std::to_string(address) + "</initAddress><functionCode>1</functionCode>" +
           (family.empty() ? std::string() : "<metadataFamily>" + family + "</metadataFamily>") +
           "</variable>";
}

// "Grouped" (station 1): voltages with phases, a maximum, a minimum without
// phase, a READ_WRITE set point, ARMV orders 1 and 2, 26 families missing
// from the file, a register and a bit without metadata and an alarm bit.
// "Plain" (station 2): the same kind of variables without metadata.
std::string groupedApplication(int port) {
    std::string grouped =
        groupedRegister("VL1", 0, "VPN", "L1", "INSTANTANEOUS", 1, "<units>#V</units>") +
        groupedRegister("VL2", 1, "VPN", "L2", "INSTANTANEOUS", 1, "<units>#V</units>") +
        groupedRegister("VL3", 2, "VPN", "L3", "INSTANTANEOUS", 1, "<units>#V</units>") +
        groupedRegister("VMAX", 3, "VPN", "III", "MAXIMUM", 1, "<units>#V</units>") +
        groupedRegister("PSET", 4, "PT", "NONE", "INSTANTANEOUS", 1, "<wr>READ_WRITE</wr>") +
        groupedRegister("PMIN", 5, "PT", "NONE", "MINIMUM", 1) +
        groupedRegister("H1", 6, "ARMV", "L1", "INSTANTANEOUS", 1, "<units>#V</units>") +
        groupedRegister("H2", 7, "ARMV", "L1", "INSTANTANEOUS", 2, "<units>#V</units>") +
        groupedRegister("RAW", 8, "", "", "", 1);
    for (int i = 0; i < 26; ++i)
        grouped += groupedRegister("F" + std::to_string(10 + i), 10 + i, "FAM" + std::to_string(10 + i),
                                   "NONE", "INSTANTANEOUS", 1);
    grouped += groupedBit("ALM", 3, "ALM") + groupedBit("LOOSE", 4, "");
    const std::string plain = groupedRegister("A", 0, "", "", "", 1) +
                              groupedRegister("B", 1, "", "", "", 1) + groupedBit("C", 3, "");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</address>"
           "<socket>" +
           std::to_string(port) +
           "</socket><socketCfg>30718</socketCfg><childDevices>"
           "<childDevice><id>GROUPED</id><driver>GMODBUS</driver><name>Grouped</name><stNum>1</stNum>"
           "<variables>" +
           grouped +
           "</variables></childDevice>"
           "<childDevice><id>PLAIN</id><driver>GMODBUS</driver><name>Plain</name><stNum>2</stNum>"
           "<variables>" +
           plain +
           "</variables></childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
           "<unitSetups/><preferences><authentication>T</authentication></preferences></main>";
}

void groupedSecurity(const DaemonFixture& d, const std::vector<std::string>& devices) {
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), devices);
}

const char* const kGroupedFamiliesPath = "usr/share/telvaro/driverJson/gmodbus_families.json";
const std::string kGroupedTop = "/varsViewer/horizontal/vertical/horizontal/vertical/horizontal/tab";

// The TEXT view once the device has been read (before, the status alone).
GroupedAnswer groupedWaitForTabs(const DaemonFixture& d, const std::string& request) {
    GroupedAnswer answer;
    waitUntil(
        [&] {
            answer = groupedGet(d, request);
            return answer.status == 200 && groupedXpath(answer.body, "count(//tab)") != "0";
        },
        30000);
    return answer;
}

TEST(DaemonGenericModbusGroupedView, PolledDeviceWithMetadata) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port =
        groupedStartPeer(slave, {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--station", "2"});
    ASSERT_GT(port, 0);
    groupedSecurity(d, {"GROUPED", "PLAIN"});
    d.root().write("mnt/f1/Cfg/default.xcfg", groupedApplication(port));
    d.root().write(kGroupedFamiliesPath, kGroupedDaemonFamilies);
    d.useTestDaemon("telvaroWithTestBuilders");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const GroupedAnswer text = groupedWaitForTabs(d, "varsViewer.xml?id=GROUPED&type=TEXT");
    ASSERT_EQ(text.status, 200) << text.body << d.stderrText();
    const std::string& xml = text.body;
    EXPECT_EQ(groupedXpath(xml, "string(/varsViewer/type)"), "TEXT");
    // Type tabs, the family-group tab, numeric variables, digital tabs.
    const char* const sheets[] = {"IDS_00101", "IDS_00102", "IDS_00103", "IDS_00203",
                                  "IDS_34206", "IDS_00204", "IDS_32260"};
    EXPECT_EQ(groupedXpath(xml, "count(" + kGroupedTop + "/sheet)"), "7") << xml;
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(
            groupedXpath(xml, "string(" + kGroupedTop + "/sheet[" + std::to_string(k + 1) + "]/text/textId)"),
            sheets[k]);
    // Rows of 36 % and four columns of 16 %.
    const std::string voltages = "(//box[text/textId='IDS_00201'])[1]/vertical/horizontal[label]";
    EXPECT_EQ(groupedXpath(xml, "string(" + voltages + "/label/size)"), "36");
    EXPECT_EQ(groupedXpath(xml, "count(" + voltages + "/value[size=16])"), "3");
    EXPECT_EQ(groupedXpath(xml, "string(" + voltages + "/value[1]/variable/id)"), "Grouped.VL1");
    // The force button of the READ_WRITE variable only.
    EXPECT_EQ(groupedXpath(xml, "count(//forceValues)"), "1");
    EXPECT_EQ(groupedXpath(xml, "string(//forceValues/variable/id)"), "Grouped.PSET");
    // ARMV order 1: the custom text and volts; order 2 the family's text.
    const std::string armv = kGroupedTop + "/sheet[4]//box[text/textId='IDS_00203']";
    EXPECT_EQ(groupedXpath(xml, "string((" + armv + "//label)[1]/text/textId)"), "IDS_00818");
    EXPECT_EQ(groupedXpath(xml, "string((" + armv + "//label)[1]/text/textStr)"), " (V)");
    EXPECT_EQ(groupedXpath(xml, "string((" + armv + "//label)[2]/text/textStr)"), " 2");
    // 26 families missing from the file: boxes of 25 and 1 rows.
    const std::string unknown = kGroupedTop + "/sheet[1]//box[text/textId='IDS_33896']";
    EXPECT_EQ(groupedXpath(xml, "count(" + unknown + ")"), "2");
    EXPECT_EQ(groupedXpath(xml, "count(" + unknown + "[count(vertical/horizontal[label])=25])"), "1");
    EXPECT_EQ(groupedXpath(xml, "count(" + unknown + "[count(vertical/horizontal[label])=1])"), "1");
    // The phase header where a row has phases, none over the minimum (no
    // phase in it).
    EXPECT_NE(groupedXpath(xml, "count(" + kGroupedTop + "/sheet[1]//box[hide='T'])"), "0");
    EXPECT_EQ(groupedXpath(xml, "count(" + kGroupedTop + "/sheet[3]//box[hide='T'])"), "0");
    EXPECT_EQ(groupedXpath(xml, "count(" + kGroupedTop + "/sheet[3]//label)"), "1");

    // The same view as JSON.
    const GroupedAnswer json = groupedGet(d, "varsViewer.xml.json?id=GROUPED&type=TEXT");
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(
        runProgram({"/usr/bin/jq", "-e", ".varsViewer.type == \"TEXT\" or .type == \"TEXT\""}, json.body)
            .exitCode,
        0)
        << json.body.substr(0, 400);

    // The ungrouped view: the analog form, and a device without metadata.
    const GroupedAnswer analog = groupedGet(d, "varsViewer.xml?id=GROUPED&type=ANALOG");
    EXPECT_EQ(analog.status, 200);
    EXPECT_EQ(groupedXpath(analog.body, "string(/varsViewer/type)"), "ANALOG");
    EXPECT_NE(groupedXpath(analog.body, "count(//bar)"), "0");
    const GroupedAnswer plain = groupedWaitForTabs(d, "varsViewer.xml?id=PLAIN&type=TEXT");
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(groupedXpath(plain.body, "count(//tab/sheet)"), "2") << plain.body;
    EXPECT_EQ(groupedXpath(plain.body, "string(//tab/sheet[1]/text/textId)"), "IDS_34206");

    // A families file that cannot be read: that request fails (the daemon
    // logs it; its log is off in these runs, the line is checked with the
    // registered view alone), the others are served, and the view comes
    // back with the file.
    d.root().write(kGroupedFamiliesPath, "{\"definitions\": {\"types\": []");
    const GroupedAnswer failed = groupedGet(d, "varsViewer.xml?id=GROUPED&type=TEXT");
    EXPECT_EQ(failed.status, 500) << failed.body;
    EXPECT_EQ(groupedGet(d, "varsViewer.xml?id=GROUPED&type=TEXT").status, 500);
    EXPECT_EQ(groupedGet(d, "varsViewer.xml?id=PLAIN&type=TEXT").status, 200);
    // Named once on the error output, with what goes without it.
    const std::string named =
        std::string("Generic Modbus families file /") + kGroupedFamiliesPath +
        " cannot be used (not a well-formed JSON document at line 1, column 29: the document ends too soon): "
        "the text view by families of "
        "a Generic Modbus device whose variables name families is refused; its other "
        "views are made without it\n";
    const std::string errors = d.stderrText();
    EXPECT_NE(errors.find(named), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Generic Modbus families file"), errors.rfind("Generic Modbus families file"))
        << errors;
    EXPECT_EQ(groupedGet(d, "varsViewer.xml?id=GROUPED&type=ANALOG").status, 200);
    d.root().write(kGroupedFamiliesPath, kGroupedDaemonFamilies);
    const GroupedAnswer again = groupedGet(d, "varsViewer.xml?id=GROUPED&type=TEXT");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(groupedXpath(again.body, "count(" + kGroupedTop + "/sheet)"), "7");
    EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
}

// A families file cut short, or holding a byte that is not UTF-8 text,
// while the application has a device whose variables name families: the
// start names it once with where it breaks, before any view is asked (it
// used to be named at the first text view only, and the byte was taken in
// silence), and that view adds no second line; a reload names it again,
// once. With only devices that name no families the file is not needed,
// and a start and a stop say nothing of it. Nothing answers on the line
// here.
TEST(DaemonGenericModbusGroupedView, ACutFamiliesFileTheDevicesNeedIsNamedAtTheStart) {
    const std::string whole = kGroupedDaemonFamilies;
    std::string latin = whole;
    latin.replace(latin.find("\"MAXIMUM\""), 9, "\"M\xc1XIMO\"");
    const struct {
        std::string text;
        const char* where;
    } edits[] = {
        {whole.substr(0, whole.size() / 2), "line 10, column 46: a string that is not closed"},
        {latin, "line 4, column 16: a byte that is not UTF-8 text"},
    };
    for (const auto& edit : edits)
        for (const bool needed : {true, false}) {
            SCOPED_TRACE(std::string(edit.where) +
                         (needed ? ", a device names families" : ", no device names families"));
            DaemonFixture d;
            groupedSecurity(d, {"GROUPED", "PLAIN"});
            std::string application = groupedApplication(DaemonFixture::freePort());
            if (!needed) {
                const size_t first = application.find("<childDevice><id>GROUPED</id>");
                const size_t second = application.find("<childDevice><id>PLAIN</id>");
                ASSERT_NE(std::string::npos, first);
                ASSERT_NE(std::string::npos, second);
                application.erase(first, second - first);
            }
            d.root().write("mnt/f1/Cfg/default.xcfg", application);
            d.root().write(kGroupedFamiliesPath, edit.text);
            const pid_t pid = d.startServing();
            ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
            const std::string named =
                std::string("Generic Modbus families file /") + kGroupedFamiliesPath +
                " cannot be used (not a well-formed JSON document at " + edit.where +
                "): the text view by families of "
                "a Generic Modbus device whose variables name families is refused; its other "
                "views are made without it\n";
            const std::string atStart = d.stderrText();
            EXPECT_EQ(needed ? 1u : 0u, occurrences(atStart, named)) << atStart;
            if (needed) {
                EXPECT_LT(atStart.find(named), atStart.find("Listening on "))
                    << "named before the server listens: " << atStart;
                EXPECT_EQ(500, groupedGet(d, "varsViewer.xml?id=GROUPED&type=TEXT").status);
                EXPECT_EQ(200, groupedGet(d, "varsViewer.xml?id=PLAIN&type=TEXT").status);
            }
            // A reload says it again, once, before its own line, as the start
            // did (it used to be said once for the process).
            const std::string said = daemonReload(d, pid);
            ASSERT_NE(std::string::npos, said.find("Configuration reloaded: ")) << d.stderrText();
            EXPECT_EQ(needed ? 1u : 0u, occurrences(said, named)) << said;
            if (needed) {
                EXPECT_EQ(500, groupedGet(d, "varsViewer.xml?id=GROUPED&type=TEXT").status);
            }
            EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
            EXPECT_EQ(needed ? 2u : 0u, occurrences(d.stderrText(), "Generic Modbus families file"))
                << d.stderrText();
        }
}

// The demo as shipped: its families file and its meter's metadata give the
// meter a view by type with one box per family group.
TEST(DaemonGenericModbusGroupedView, DemoMeterShowsItsTabs) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> meter;
    const int port = groupedStartPeer(
        meter, {"/usr/bin/python3", std::string(TELVARO_SOURCE_DIR) + "/tests/peers/demo_meter.py"});
    ASSERT_GT(port, 0);
    const std::string demo = std::string(TELVARO_SOURCE_DIR) + "/demo/";
    std::string application = runProgram({"/bin/cat", demo + "mnt/f1/Cfg/default.xcfg"}, "").output;
    const size_t at = application.find("<socket>15020</socket>");
    ASSERT_NE(at, std::string::npos);
    application.replace(at, 22, "<socket>" + std::to_string(port) + "</socket>");
    // The demo's application has authentication on: the test's own user asks.
    groupedSecurity(d, {"DemoMeter"});
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    d.root().write(kGroupedFamiliesPath, runProgram({"/bin/cat", demo + kGroupedFamiliesPath}, "").output);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const GroupedAnswer text = groupedWaitForTabs(d, "varsViewer.xml?id=DemoMeter&type=TEXT");
    ASSERT_EQ(text.status, 200) << d.stderrText();
    EXPECT_EQ(groupedXpath(text.body, "count(" + kGroupedTop + "/sheet)"), "1") << text.body;
    EXPECT_EQ(groupedXpath(text.body, "string(" + kGroupedTop + "/sheet/text/textId)"), "IDS_30101");
    EXPECT_EQ(groupedXpath(text.body, "count(" + kGroupedTop + "/sheet//box[not(hide)])"), "4");
    EXPECT_EQ(groupedXpath(text.body, "count(//value[variable])"), "8");
    EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
}

} // namespace
