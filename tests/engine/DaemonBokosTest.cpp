// The daemon polls a BOKOS regulator of its application: a pymodbus RTU
// slave holding the regulator's fixture on a socat pty pair behind a
// "COM_RS" line. Its values are asked of the devices service with curl
// (Digest) while it runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/regulators/BokosSlaveFixture.h"
#include "../views/ViewTestSupport.h"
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

bool bokosPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The value part of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string bokosStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

// The regulator as the command services name it.
const char* const kBokosDevice = "&driver=BOKOS&stnum=1&parentDriver=COM_RS&parentPort=2";

// The rig: a socat pty pair at dev/ttyS1 and dev/ttyS2 below the root, the
// slave holding the fixture on ttyS2, the engine file with the HTTP user
// "admin" ("secret" in base64) and an application whose line "COM_RS" on
// port 2 polls the regulator D1 at station 1.
struct BokosRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

void startBokosRig(DaemonFixture& d, const BokosFixture& fixture, BokosRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return bokosPathExists(d.at("dev/ttyS1")) && bokosPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    rig.slave.reset(new PeerProcess(argv));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();

    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>BOKOS</driver><name>Regulator</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The line may hold the regulator (the command services check it).
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"BOKOS\"]}");
}

// A request with Digest credentials (the engine file's user), with a body
// for a PUT.
HttpAnswer bokosCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// The last part of a multipart answer (the result).
std::string bokosLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

} // namespace

TEST(DaemonBokos, IdentifiesAndPollsTheRegulatorOnASerialLine) {
    DaemonFixture d;
    BokosFixture fixture;
    fixture.clockLagSeconds = 600;
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();

    // A complete cycle (its last step read), a store tick's reset and the
    // next cycle's first read after it.
    std::string state;
    const bool polled = waitUntil(
        [&] {
            const std::string requests = d.root().read("requests.log");
            const size_t reset = requests.find("fc 15 addr 12304 count 1");
            if (reset == std::string::npos || requests.find("fc 4 addr 6624 count 4") == std::string::npos ||
                requests.find("fc 4 addr 0 count 54", reset) == std::string::npos)
                return false;
            const ProgramResult r = runProgram(
                {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                 "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/deviceState.xml?id=D1"},
                std::string(), 90000);
            state = r.exitCode == 0 ? r.output : std::string();
            return bokosStateValue(state, "Regulator.VI1").find("230.12") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << requests;

    // Identification set the clock (10 minutes behind) before the cycle.
    const size_t clock = requests.find("set 16 addr 58112 values ");
    ASSERT_NE(std::string::npos, clock) << requests;
    EXPECT_LT(clock, requests.find("fc 4 addr 0 count 54"));

    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.STATUS").find(">1.000000<")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.NAPI2").find("0.5")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.API2").find(">0")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.DAI2").find(">0")) << state;
    EXPECT_NE(std::string::npos, bokosStateValue(state, "Regulator.DAI1").find("12.3")) << state;
}

TEST(DaemonBokos, SetupDocumentAndCommandsThroughTheCommandServices) {
    DaemonFixture d;
    BokosFixture fixture;
    fixture.registers[12400] = 0xB2D0; // primary voltage 3000000000
    fixture.registers[12401] = 0x5E00;
    fixture.registers[12816] = 0xFFFF; // alarm 1 max 4294967295
    fixture.registers[12817] = 0xFFFF;
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    // Identified: its first cycle read.
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("fc 4 addr 0 count 54") != std::string::npos; },
        120000))
        << d.stderrText();

    const HttpAnswer read =
        bokosCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kBokosDevice));
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = bokosLastPart(read.body);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, setup).exitCode) << read.body;
    EXPECT_EQ("16", xmlXpath(setup, "count(/deviceCfg/capacitors/capacitor)")) << setup;
    EXPECT_EQ("11", xmlXpath(setup, "count(/deviceCfg/alarms/alarm)")) << setup;
    EXPECT_EQ("1", xmlXpath(setup, "count(/deviceCfg/transformationRelation/primaryCurrentCapacitor)"));
    EXPECT_EQ("MESO-VOND-TAL", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("3000000000", xmlXpath(setup, "string(/deviceCfg/transformationRelation/primaryVoltage)"));
    EXPECT_EQ("4294967295", xmlXpath(setup, "string(/deviceCfg/alarms/alarm[num='1']/max)")) << setup;

    // The alarms written back: one 10-register block per alarm.
    const HttpAnswer written = bokosCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kBokosDevice),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><deviceCfg><alarms><alarm><num>2</num><max>12</max>"
        "<min>3</min><delay>4</delay><output>NO</output><relay>ON</relay></alarm></alarms></deviceCfg>");
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, bokosLastPart(written.body).find("<errors>")) << written.body;
    EXPECT_NE(std::string::npos,
              d.root().read("requests.log").find("set 16 addr 12832 values 0,12,0,3,0,4,0,1,0,1"));

    for (const char* command : {"SEND_CLOCK", "RESET_COUNTER"}) {
        const HttpAnswer answer = bokosCall(
            d, "PUT", std::string("/services/devices/putCommand.xml?command=") + command + kBokosDevice,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command/>");
        EXPECT_EQ(200, answer.status) << command << answer.body;
        EXPECT_EQ(std::string::npos, bokosLastPart(answer.body).find("<errors>")) << command << answer.body;
    }
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    EXPECT_NE(std::string::npos, requests.find("set 16 addr 58112 values ")) << requests;
    EXPECT_NE(std::string::npos, requests.find("set 15 addr 12320 values 1")) << requests;
}

// The daemon stores a record every 10 s in the month's "DrvBOKOS" file,
// which an independent reader reads, and the records service reads it back
// in rows at their period's start: energies as the period's consumption
// (none for the first row, which has no record before it), the counter's
// end reading, step times in hours and the voltage spectrum of orders 2 to
// 31.
TEST(DaemonBokos, StoresItsRecordsAndReadsThemBack) {
    DaemonFixture d;
    BokosFixture fixture;
    fixture.registers[1536] = 999999990u >> 16; // AE
    fixture.registers[1537] = 999999990u & 0xFFFF;
    fixture.registers[2563] = 45; // ARM3V1 in tenths
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();

    std::string dump;
    const bool stored = waitUntil(
        [&] {
            const std::vector<std::string> files = daemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", files[0]});
            dump = r.exitCode == 0 ? r.output : "";
            return dumpedRecordCount(dump) >= 3;
        },
        180000);
    ASSERT_TRUE(stored) << dump << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvBOKOS\nversion Alpha\n")) << dump;
    for (const char* item :
         {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2188 1\n", "header 2189 -3\n"})
        EXPECT_NE(std::string::npos, dump.find(item)) << item << "\n" << dump;
    // AE (2072) and C1TM (982) among the record variables; ARMV1 is never
    // stored.
    const size_t codes = dump.find("codes ");
    ASSERT_NE(std::string::npos, codes) << dump;
    const std::string codeLine = dump.substr(codes, dump.find('\n', codes) - codes);
    EXPECT_NE(std::string::npos, codeLine.find(" 1818")) << codeLine;
    EXPECT_NE(std::string::npos, codeLine.find(" 13d6")) << codeLine;

    const XCDateTime now = d.clockNow();
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    auto dayText = [](const XCDateTime& t) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
        return std::string(text);
    };
    int status = 0;
    const std::string records = daemonDigestGet(
        d,
        "/services/user/records.xml?var=Regulator.AE&var=Regulator.AEE&var=Regulator.C1TM&var=Regulator.ARMV1"
        "&period=FILE&begin=" +
            dayText(now - day) + "&end=" + dayText(now + day),
        status);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, status) << records;
    ASSERT_TRUE(daemonWellFormed(records)) << records;
    const int rows = std::atoi(xmlXpath(records, "count(/recordGroup/record)").c_str());
    ASSERT_GE(rows, 3) << records;
    for (int i = 1; i <= rows; ++i) {
        const std::string at = "/recordGroup/record[" + std::to_string(i) + "]";
        // "ddmmyyyyhhmmssmmm": the start of a 10-second period.
        const std::string row = xmlXpath(records, "string(" + at + "/dateTime)");
        ASSERT_EQ(17u, row.size()) << records;
        EXPECT_EQ("0000", row.substr(13, 4)) << row;
        EXPECT_EQ("999999990.000000", xmlXpath(records, "string(" + at + "/field[id='Regulator.AEE']/value)"))
            << records;
        EXPECT_EQ(i == 1 ? "" : "0.000000",
                  xmlXpath(records, "string(" + at + "/field[id='Regulator.AE']/value)"))
            << records;
        EXPECT_EQ("5.000000", xmlXpath(records, "string(" + at + "/field[id='Regulator.C1TM']/value)"))
            << records;
        const std::string spectrum = at + "/fieldARM[id='Regulator.ARMV1']";
        EXPECT_EQ("30", xmlXpath(records, "count(" + spectrum + "/element)")) << records;
        EXPECT_EQ("2", xmlXpath(records, "string(" + spectrum + "/element[1]/harmonic)")) << records;
        EXPECT_EQ("31", xmlXpath(records, "string(" + spectrum + "/element[30]/harmonic)")) << records;
        EXPECT_EQ("4.5", xmlXpath(records, "substring(" + spectrum + "/element[harmonic=3]/value, 1, 3)"))
            << records;
    }
}

// The selections and the capacitor steps page of a polled regulator, over
// Digest: graphs get up to seven sheets, harmonic sets their one sheet,
// quality kinds (not the regulator's) 404; the page's lists show the steps'
// states as the regulator reports them.
TEST(DaemonBokos, SelectionsAndTheStepsPageOverDigest) {
    DaemonFixture d;
    BokosFixture fixture;
    fixture.registers[12720] = 0x0011; // steps 1 and 5 ON
    fixture.registers[12721] = 0xFFEF; // step 5 OFF
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
    const pid_t pid = d.startServing();
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("fc 4 addr 0 count 54") != std::string::npos; },
        120000))
        << d.stderrText();
    const std::string metrics = "&cxDpi=76&cyDpi=76&fontHeight=10";
    const HttpAnswer graphs =
        bokosCall(d, "GET", "/services/devices/varsSelection.xml?id=D1&type=GSTD" + metrics);
    const HttpAnswer sets =
        bokosCall(d, "GET", "/services/devices/varsSelection.xml?id=D1&type=GARM" + metrics);
    const HttpAnswer quality =
        bokosCall(d, "GET", "/services/devices/varsSelection.xml?id=D1&type=GDEVQ" + metrics);
    const HttpAnswer page = bokosCall(d, "GET", "/services/devices/readSetup.xml?id=D1" + metrics);
    EXPECT_EQ(0, d.stop(pid));

    ASSERT_EQ(200, graphs.status) << graphs.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, graphs.body).exitCode) << graphs.body;
    EXPECT_EQ("2", xmlXpath(graphs.body, "count(/varsSelection/image)"));
    const int sheets = std::atoi(xmlXpath(graphs.body, "count(//tab/sheet)").c_str());
    EXPECT_GE(sheets, 3) << graphs.body;
    EXPECT_LE(sheets, 7);
    EXPECT_EQ("0", xmlXpath(graphs.body, "count(//tab/sheet[text/textId='IDS_00562'])"));
    EXPECT_EQ("1", xmlXpath(graphs.body, "count(//check[id='Regulator.VI1'])")) << graphs.body;
    ASSERT_EQ(200, sets.status) << sets.body;
    EXPECT_EQ("1", xmlXpath(sets.body, "count(//tab/sheet)")) << sets.body;
    EXPECT_EQ("IDS_00562", xmlXpath(sets.body, "string(//tab/sheet/text/textId)"));
    // Quality kinds are not among the regulator's own.
    EXPECT_EQ(404, quality.status) << quality.body;

    ASSERT_EQ(200, page.status) << page.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, page.body).exitCode) << page.body;
    EXPECT_EQ("2", xmlXpath(page.body, "count(/readSetup/requestMsg)"));
    EXPECT_EQ("14", xmlXpath(page.body, "count(//comboBox)"));
    EXPECT_EQ("ON",
              xmlXpath(page.body,
                       "string(//comboBox[id='capacitor0:Regulator.status']/option[selected='T']//textStr)"));
    EXPECT_EQ("OFF",
              xmlXpath(page.body,
                       "string(//comboBox[id='capacitor4:Regulator.status']/option[selected='T']//textStr)"));
    EXPECT_EQ(
        "AUTO",
        xmlXpath(page.body,
                 "string(//comboBox[id='capacitor13:Regulator.status']/option[selected='T']//textStr)"));
}

namespace {

// The view's images in the resources folder: the relay pictures and the
// regulator's three status pictures.
void writeBokosImages(DaemonFixture& d) {
    for (const char* name : {"BOKOS-relay_on.png", "BOKOS-relay_off.png", "BOKOS-status_grayed.png",
                             "BOKOS-status_red.png", "BOKOS-status_green.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + name, std::string(name) + "-bytes");
}

// Alarm i's set-up block (registers 12800 + 16 i; the special alarms at
// 12944 and 12960): max, min, delay, output, relay, two registers each.
void setBokosAlarm(BokosFixture& fixture, int first, unsigned max, unsigned min, unsigned output,
                   unsigned relay) {
    const unsigned values[5] = {max, min, 0, output, relay};
    for (int k = 0; k < 5; ++k) {
        fixture.registers[first + 2 * k] = values[k] >> 16;
        fixture.registers[first + 2 * k + 1] = values[k] & 0xFFFF;
    }
}

// How many requests of the slave's log touched the step registers.
size_t bokosStepRequests(const std::string& log) {
    size_t count = 0;
    for (size_t at = log.find("addr 12720 "); at != std::string::npos; at = log.find("addr 12720 ", at + 1))
        ++count;
    return count;
}

const char* const kBokosMetrics = "&cxDpi=76&cyDpi=76&fontHeight=10";

// A set-up PUT. The rig's application has no users, so the devices services
// need no credentials; curl's Digest would send its first request without
// the body and take the answer to that as final.
HttpAnswer bokosWriteSetup(const DaemonFixture& d, const std::string& body) {
    return curlAnswer(
        {"--max-time", "60", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary", body},
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/writeSetup.xml?id=D1", 90000);
}

} // namespace

// The view of a polled regulator in both forms, over Digest: the TEXT form
// with its eight sheets (the regulator measures step currents and has a
// regulator and a special alarm configured), the alarm boxes from the
// device's set-up, the images once each; the ANALOG form one vertical page.
TEST(DaemonBokos, ViewsOfThePolledRegulator) {
    DaemonFixture d;
    BokosFixture fixture;
    setBokosAlarm(fixture, 12800 + 16 * 7, 95, 80, 1, 1);   // cos phi: output NO, relay on
    setBokosAlarm(fixture, 12800 + 16 * 1, 250, 200, 0, 0); // voltage: output off
    setBokosAlarm(fixture, 12960, 30, 10, 2, 0);            // lost step current: NC
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    writeBokosImages(d);
    const pid_t pid = d.startServing();
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("fc 4 addr 0 count 54") != std::string::npos; },
        120000))
        << d.stderrText();
    const HttpAnswer text =
        bokosCall(d, "GET", "/services/devices/varsViewer.xml?id=D1&type=TEXT" + std::string(kBokosMetrics));
    const HttpAnswer analog = bokosCall(
        d, "GET", "/services/devices/varsViewer.xml?id=D1&type=ANALOG" + std::string(kBokosMetrics));
    EXPECT_EQ(0, d.stop(pid));

    ASSERT_EQ(200, text.status) << text.body;
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, text.body).exitCode) << text.body;
    EXPECT_EQ("TEXT", xmlXpath(text.body, "string(/varsViewer/type)"));
    EXPECT_EQ("5", xmlXpath(text.body, "count(/varsViewer/image)"));
    EXPECT_EQ("8", xmlXpath(text.body, "count(/varsViewer/horizontal/vertical/tab/sheet)")) << text.body;
    // The cos phi alarm's bar: 0.80 to 0.95 in the middle.
    EXPECT_EQ("0.650", xmlXpath(text.body, "string((//bar[orientation='VERTICAL']/zone)[1]/begin)"))
        << text.body;
    EXPECT_EQ("1.100", xmlXpath(text.body, "string((//bar[orientation='VERTICAL']/zone)[3]/end)"));
    EXPECT_EQ("1", xmlXpath(text.body, "count(//value[variable/id='Regulator.ALARM_COS_VALUE'])"));
    // The alarms read with their output off are notices (all but cos phi
    // and the lost current); the lost-current alarm has its 14
    // channels, "NC".
    EXPECT_EQ("9", xmlXpath(text.body, "count(//valueCondition[condition//textId='IDS_32053'])"));
    EXPECT_EQ("14", xmlXpath(text.body, "count(//valueCondition[condition/variable/id[contains(., "
                                        "'ALARM_LOSTIC_C') and contains(., '_VALUE')]])"));
    EXPECT_EQ("1", xmlXpath(text.body, "count(//label[text/textStr='NC'])"));
    EXPECT_EQ("Regulator", xmlXpath(text.body, "string(//setupDialog/id)"));
    expectViewGolden("BokosText.xml", text.body);

    ASSERT_EQ(200, analog.status) << analog.body;
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, analog.body).exitCode) << analog.body;
    EXPECT_EQ("ANALOG", xmlXpath(analog.body, "string(/varsViewer/type)"));
    EXPECT_EQ("1", xmlXpath(analog.body, "count(/varsViewer/vertical)"));
    EXPECT_EQ("IDS_32252", xmlXpath(analog.body, "string(//resetMaxMin/text/textId)"));
    expectViewGolden("BokosAnalog.xml", analog.body);
}

// The capacitor steps' modes written through writeSetup: the step named
// changes, the others keep what the regulator holds; bodies that name no
// step of the device or carry no mode are refused before anything reaches
// the bus; a regulator that stopped answering gets an error, not a hang.
TEST(DaemonBokos, StepModesWrittenThroughWriteSetup) {
    DaemonFixture d;
    BokosFixture fixture;
    fixture.registers[12720] = 0x0001; // step 0 ON
    fixture.registers[12721] = 0xFFEF; // step 4 OFF
    BokosRig rig;
    startBokosRig(d, fixture, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("fc 4 addr 0 count 54") != std::string::npos; },
        120000))
        << d.stderrText();
    auto body = [](const std::string& id, const std::string& value) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><setup><variable><id>" + id + "</id><value>" +
               value + "</value></variable></setup>";
    };
    const std::string view = "/services/devices/varsViewer.xml?id=D1" + std::string(kBokosMetrics);
    const HttpAnswer before = bokosCall(d, "GET", view);
    const HttpAnswer written = bokosWriteSetup(d, body("capacitor3:Regulator.status", "1"));
    const HttpAnswer after = bokosCall(d, "GET", view);
    const std::string log = d.root().read("requests.log");
    const size_t stepRequests = bokosStepRequests(log);

    const struct {
        const char* id;
        const char* value;
    } refused[] = {
        {"capacitor3:Other.status", "1"},     // another device
        {"capacitor3:Regulator.status", "3"}, // not a mode
        {"capacitor3:Regulator.status", "inf"}, {"capacitor3:Regulator.status", "on"},
        {"Capacitor3:Regulator.status", "1"}, // no step of the device
    };
    std::vector<int> refusedStatus;
    for (const auto& r : refused)
        refusedStatus.push_back(bokosWriteSetup(d, body(r.id, r.value)).status);
    const size_t stepRequestsAfterRefused = bokosStepRequests(d.root().read("requests.log"));

    // The regulator stops answering: the write fails within the driver's
    // bound (the call's own limit is far above it).
    rig.slave.reset();
    const HttpAnswer unanswered = bokosWriteSetup(d, body("capacitor3:Regulator.status", "2"));
    EXPECT_EQ(0, d.stop(pid));

    EXPECT_EQ(204, written.status) << written.body << d.stderrText();
    // Read first, then ON for steps 0 and 3 and OFF kept for step 4.
    const size_t read = log.find("fc 4 addr 12720 count 2");
    const size_t write = log.find("set 16 addr 12720 values 9,65519");
    ASSERT_NE(std::string::npos, read) << log;
    ASSERT_NE(std::string::npos, write) << log;
    EXPECT_LT(read, write);
    // The driver was marked changed.
    ASSERT_EQ(200, before.status);
    ASSERT_EQ(200, after.status);
    EXPECT_NE(xmlXpath(before.body, "string(/varsViewer/id)"),
              xmlXpath(after.body, "string(/varsViewer/id)"));

    for (size_t k = 0; k < refusedStatus.size(); ++k)
        EXPECT_EQ(400, refusedStatus[k]) << refused[k].id << " " << refused[k].value;
    EXPECT_EQ(stepRequests, stepRequestsAfterRefused);
    EXPECT_EQ(400, unanswered.status) << unanswered.body;
}
