// The daemon answers the views of polled wireless sensors (a VULIN and a
// DETI behind a LoRa bridge) and of a polled GASOL regulator to curl with
// Digest authentication: pymodbus RTU slaves on socat pty pairs, fixture
// images in the resources folder; the documents are read back by xmllint
// and compared with their golden files (the VULIN's with the documents its
// creator writes in-process).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/regulators/RopodSlaveFixture.h"
#include "../drivers/regulators/VeboxSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

std::string sensorViewsSetting(int station, int first, const std::vector<int>& values) {
    std::string text = std::to_string(station) + ":" + std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The pty pair behind "COM_RS" port 2; the slave is started by the caller
// on dev/ttyS2.
std::unique_ptr<PeerProcess> startSensorViewsPty(DaemonFixture& d) {
    return daemonStartPtyPair(d);
}

// The engine with its Digest user, the application with the devices on one
// line, and every image the three views name (each file holds its name).
void writeSensorViewsFiles(DaemonFixture& d, const std::string& devices) {
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>" +
                       devices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences/></main>");
    for (const char* file :
         {"VULIN-alarm_off.png",         "VULIN-alarm_on.png",         "SYSTEM-relay_open.png",
          "SYSTEM-relay_close.png",      "VULIN-battery_20.png",       "VULIN-battery_40.png",
          "VULIN-battery_60.png",        "VULIN-battery_80.png",       "VULIN-battery_100.png",
          "VULIN-coverage_0.png",        "VULIN-coverage_20.png",      "VULIN-coverage_40.png",
          "VULIN-coverage_60.png",       "VULIN-coverage_80.png",      "VULIN-coverage_100.png",
          "GASOL-status_grayed.png",     "GASOL-status_on.png",        "GASOL-status_disabled.png",
          "GASOL-energy_capacitive.png", "GASOL-energy_inductive.png", "GASOL-energy_none.png",
          "VEBOX-status_grayed.png",     "VEBOX-status_red.png",       "VEBOX-status_green.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + file, file);
}

struct SensorViewAnswer {
    int status = 0;
    std::string body;
};

SensorViewAnswer sensorViewGet(const DaemonFixture& d, const std::string& id, const std::string& type) {
    SensorViewAnswer out;
    out.body = daemonDigestGet(
        d, "/services/devices/varsViewer.xml?id=" + id + "&type=" + type + "&cxDpi=76&cyDpi=76&fontHeight=10",
        out.status);
    return out;
}

// True once the device has been read: its view is more than the status.
bool sensorViewRead(const DaemonFixture& d, const std::string& id) {
    const SensorViewAnswer a = sensorViewGet(d, id, "TEXT");
    return a.status == 200 && xmlXpath(a.body, "count(//box)") != "0";
}

// The answer is the document the creator writes in-process: the same as
// that golden file once both are in canonical form.
void expectSameAsInProcess(const std::string& golden, const std::string& body) {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/views/golden/" + golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_SAME_TEXT(viewCanonical(expected.str()), viewCanonical(viewGoldenForm(body))) << golden;
}

} // namespace

// A VULIN and a DETI read through the bridge: both forms of both views, the
// lower-case "analog" falling through to TEXT; 13 and 15 images.
TEST(DaemonSensorViews, VulinAndDetiViewsOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = startSensorViewsPty(d);
    if (HasFailure())
        return;
    // Station 1 the bridge (552, firmware 2.14, master, mode 9), 3 VULIN,
    // 4 DETI.
    std::vector<int> block(108, 0);
    block[5] = 0x020E;
    block[6] = 552;
    block[15] = 1;
    block[19] = 1;
    block[81] = 9;
    PeerProcess slave({"/usr/bin/python3",
                       modbusSlaveScript(),
                       "--rtu",
                       d.at("dev/ttyS2"),
                       "--station",
                       "3",
                       "--station",
                       "4",
                       "--log-stations",
                       "--registers",
                       sensorViewsSetting(1, 0, block),
                       "--inputs",
                       sensorViewsSetting(3, 0, {1, 250, 0, 70, 3600, 12, 65511, 300, 55}),
                       "--inputs",
                       sensorViewsSetting(4, 0, {19, 101, 0, 40, 3000, 0, 65436, 215, 1, 2, 10, 0}),
                       "--bits",
                       "3:64=1",
                       "--bits",
                       "4:64=1",
                       "--log",
                       d.at("requests.log")});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeSensorViewsFiles(
        d, "<childDevice><id>B1</id><driver>ZUJUS+</driver><name>Bridge</name><stNum>1</stNum>"
           "<modeOP>Slave</modeOP></childDevice>"
           "<childDevice><id>V1</id><driver>VULIN</driver><name>Near</name><stNum>3</stNum></childDevice>"
           "<childDevice><id>D1</id><driver>DETI</driver><name>Pulses</name><stNum>4</stNum></childDevice>");
    const pid_t pid = d.startServing();
    const bool read = waitUntil([&] { return sensorViewRead(d, "V1") && sensorViewRead(d, "D1"); }, 180000);
    const SensorViewAnswer vulinText = sensorViewGet(d, "V1", "analog");
    const SensorViewAnswer vulinAnalog = sensorViewGet(d, "V1", "ANALOG");
    const SensorViewAnswer detiText = sensorViewGet(d, "D1", "TEXT");
    const SensorViewAnswer detiAnalog = sensorViewGet(d, "D1", "ANALOG");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");

    for (const SensorViewAnswer* a : {&vulinText, &vulinAnalog, &detiText, &detiAnalog}) {
        ASSERT_EQ(200, a->status) << a->body;
        ASSERT_TRUE(daemonWellFormed(a->body)) << a->body;
    }
    EXPECT_EQ("TEXT", xmlXpath(vulinText.body, "string(/varsViewer/type)"));
    EXPECT_EQ("13", xmlXpath(vulinText.body, "count(/varsViewer/image)"));
    EXPECT_EQ("15", xmlXpath(detiText.body, "count(/varsViewer/image)"));
    EXPECT_EQ(
        "Pulses.RST_C2",
        xmlXpath(detiText.body, "string((//box[text/textId='IDS_00487']//forceValues)[2]//variable/id)"))
        << detiText.body;
    expectSameAsInProcess("VulinText.xml", vulinText.body);
    expectSameAsInProcess("VulinAnalog.xml", vulinAnalog.body);
    // The polled DETI names its counters as its set-up says: its own files.
    expectViewGolden("DaemonDetiText.xml", detiText.body);
    expectViewGolden("DaemonDetiAnalog.xml", detiAnalog.body);
}

// A GASOL with eight steps (DO9 to DO14 out of use), QUADRANT 3 and ALARM 7:
// the steps 9 to 14 disabled, the quadrant's and the alarm's default texts.
TEST(DaemonSensorViews, GasolViewOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = startSensorViewsPty(d);
    if (HasFailure())
        return;
    std::vector<int> registers(114, 0);
    registers[1] = 95;
    registers[2] = 1234;
    registers[3] = 17;
    registers[4] = 3;
    registers[5] = 312;
    registers[7] = 7;
    registers[101] = 50;
    registers[110] = 8;
    registers[113] = 0x8005;
    PeerProcess slave({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--registers",
                       sensorViewsSetting(1, 0, registers), "--log", d.at("requests.log")});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeSensorViewsFiles(
        d, "<childDevice><id>G1</id><driver>GASOL</driver><name>Bank</name><stNum>1</stNum></childDevice>");
    const pid_t pid = d.startServing();
    const bool read = waitUntil([&] { return sensorViewRead(d, "G1"); }, 120000);
    const SensorViewAnswer text = sensorViewGet(d, "G1", "TEXT");
    const SensorViewAnswer analog = sensorViewGet(d, "G1", "ANALOG");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");

    for (const SensorViewAnswer* a : {&text, &analog}) {
        ASSERT_EQ(200, a->status) << a->body;
        ASSERT_TRUE(daemonWellFormed(a->body)) << a->body;
        EXPECT_EQ("6", xmlXpath(a->body, "count(/varsViewer/image)"));
        EXPECT_EQ("6", xmlXpath(a->body, "count(//box[text/textId='IDS_00571']//label[enabled='F'])"))
            << a->body;
    }
    EXPECT_EQ("1", xmlXpath(analog.body, "count(//bar[variable/id='Bank.COSI'])")) << analog.body;
    expectViewGolden("DaemonGasolText.xml", text.body);
    expectViewGolden("DaemonGasolAnalog.xml", analog.body);
}

// Two VEBOX regulators, one of twelve steps and one of six (bits 0x18 of
// register 1309): twelve relay rows 8 apart and six 18 apart, sixteen
// alarms each, in both forms a well-formed document with the three status
// images.
TEST(DaemonSensorViews, VeboxRelaysByTheStepsFlagOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = startSensorViewsPty(d);
    if (HasFailure())
        return;
    std::vector<VeboxFixture> stations(2);
    stations[0].registers[1309] = 0x0E;
    stations[1].registers[1309] = 0x06;
    PeerProcess slave({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--station", "2",
                       "--registers", stations[0].registerSetting(1), "--registers",
                       stations[1].registerSetting(2), "--log", d.at("requests.log")});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeSensorViewsFiles(
        d, "<childDevice><id>R1</id><driver>VEBOX</driver><name>Twelve</name><stNum>1</stNum></childDevice>"
           "<childDevice><id>R2</id><driver>VEBOX</driver><name>Six</name><stNum>2</stNum></childDevice>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"VEBOX\"]}");
    const pid_t pid = d.startServing();
    const bool read = waitUntil([&] { return sensorViewRead(d, "R1") && sensorViewRead(d, "R2"); }, 120000);
    const SensorViewAnswer twelve = sensorViewGet(d, "R1", "TEXT");
    const SensorViewAnswer six = sensorViewGet(d, "R2", "TEXT");
    const SensorViewAnswer analog = sensorViewGet(d, "R1", "ANALOG");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");

    const struct {
        const SensorViewAnswer* answer;
        const char* relays;
        const char* gap;
    } cases[] = {{&twelve, "12", "8"}, {&six, "6", "18"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relays);
        ASSERT_EQ(200, c.answer->status) << c.answer->body;
        ASSERT_TRUE(daemonWellFormed(c.answer->body)) << c.answer->body;
        EXPECT_EQ("3", xmlXpath(c.answer->body, "count(/varsViewer/image)"));
        const std::string relays = "(//tab/sheet[text/textId='IDS_36754']//box)[1]/vertical";
        EXPECT_EQ(c.relays, xmlXpath(c.answer->body, "count(" + relays + "/horizontal)")) << c.answer->body;
        EXPECT_EQ(c.gap, xmlXpath(c.answer->body, "string(" + relays + "/gap[2]/size)"));
        EXPECT_EQ("16",
                  xmlXpath(c.answer->body,
                           "count((//tab/sheet[text/textId='IDS_36754']//box)[2]/vertical/horizontal)"));
    }
    ASSERT_EQ(200, analog.status) << analog.body;
    ASSERT_TRUE(daemonWellFormed(analog.body)) << analog.body;
    EXPECT_EQ("ANALOG", xmlXpath(analog.body, "string(/varsViewer/type)"));
    EXPECT_EQ("2", xmlXpath(analog.body, "count(//box[text/textId='IDS_00808' or text/textId='IDS_00809'])"));
}

// A ROPOD of six steps (bit 0x200 of register 4144) measuring without
// phase voltages (register 4352 = 2): the voltage box starts with the
// phase-to-phase row, the power rows hold the total alone, six step columns
// of 14 %; the ANALOG form a well-formed column.
TEST(DaemonSensorViews, RopodMeasureModeAndStepsOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = startSensorViewsPty(d);
    if (HasFailure())
        return;
    RopodFixture fixture;
    fixture.model = 0x200;
    fixture.connectionType = 2;
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeSensorViewsFiles(
        d, "<childDevice><id>P1</id><driver>ROPOD</driver><name>Ropod</name><stNum>1</stNum></childDevice>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"ROPOD\"]}");
    const pid_t pid = d.startServing();
    const bool read = waitUntil([&] { return sensorViewRead(d, "P1"); }, 120000);
    const SensorViewAnswer text = sensorViewGet(d, "P1", "TEXT");
    const SensorViewAnswer analog = sensorViewGet(d, "P1", "ANALOG");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");

    ASSERT_EQ(200, text.status) << text.body;
    ASSERT_TRUE(daemonWellFormed(text.body)) << text.body;
    const std::string instant = "/varsViewer/horizontal/vertical/tab/sheet[1]";
    EXPECT_EQ(
        "IDS_00124",
        xmlXpath(text.body, "string((" + instant +
                                "//box[text/textId='IDS_24560']/vertical/horizontal)[1]/label//textId)"))
        << text.body;
    const std::string power = instant + "//box[text/textId='IDS_32269']/vertical/horizontal";
    EXPECT_NE("0", xmlXpath(text.body, "count(" + power + ")"));
    EXPECT_EQ("0", xmlXpath(text.body, "count(" + power + "[count(value)!=1])"));
    const std::string steps = "//box[text/textId='IDS_35481']/horizontal/vertical";
    EXPECT_EQ("6", xmlXpath(text.body, "count(" + steps + "[size='14'])"));
    ASSERT_EQ(200, analog.status) << analog.body;
    ASSERT_TRUE(daemonWellFormed(analog.body)) << analog.body;
    EXPECT_EQ("1", xmlXpath(analog.body, "count(/varsViewer/vertical)"));
}
