// The daemon answers the views of a radio sensor manager fed by a polled
// radio gateway, of a polled PEKUN radio current module (both pymodbus RTU
// slaves on a socat pty pair) and of a SOSUALARM alarm module (a pymodbus
// Modbus/TCP slave) to curl with Digest authentication; every document
// passes xmllint and matches its golden file.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/LinePeers.h"
#include "../views/ViewTestSupport.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::vector<int> radioViewsFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFF)};
}

// The station text goes in front as it stands, colon included: "5:", 13800 and the values 0 and
// 551 give "5:13800=0,551".
std::string radioViewsSetting(const std::string& station, int first, const std::vector<int>& values) {
    std::string text = station + std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

struct RadioViewAnswer {
    int status = 0;
    std::string body;
};

// Resolution and font height are fixed in the request, so that the answers can be compared with
// golden files; only the device and the view type vary.
RadioViewAnswer radioViewGet(const DaemonFixture& d, const std::string& id, const std::string& type) {
    RadioViewAnswer out;
    out.body = daemonDigestGet(
        d, "/services/devices/varsViewer.xml?id=" + id + "&type=" + type + "&cxDpi=96&cyDpi=96&fontHeight=13",
        out.status);
    return out;
}

// True once the view shows more than the status of a device not read yet.
bool radioViewShows(const DaemonFixture& d, const std::string& id, const std::string& path) {
    // The path is placed inside count(), so it must select nodes. An answer other than 200 counts
    // as not ready and its body is not examined.
    const RadioViewAnswer a = radioViewGet(d, id, "TEXT");
    return a.status == 200 && xmlXpath(a.body, "count(" + path + ")") != "0";
}

} // namespace

TEST(DaemonRadioViews, ManagerPekunAndAlarmViewsOverDigest) {
    DaemonFixture d;
    // The helper takes the fixture and starts the pty pair, whose ttyS2 end the slave below opens.
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    // A failure recorded inside the helper does not end this test by itself, so it is checked here
    // before anything uses the line.
    if (HasFailure())
        return;

    // Station 1 the gateway with one reading of serial 0x1A in its area
    // (21.5 °C); station 5 the PEKUN (551 at input register 13800).
    std::vector<int> area = {0, 18, 0, 18, 0, 1, 0, 0x1A};
    // The reading's four floats fill words 8 to 15 of the area; its temperature is in registers
    // 4104 and 4105.
    for (float f : {21.5f, 40.0f, 90.0f, -60.0f})
        for (int w : radioViewsFloat(f))
            area.push_back(w);
    area.insert(area.end(), {0, 0, 0, 7});
    // The 20 words so far grow to 140, so the gateway's area covers registers 4096 to 4235.
    area.resize(area.size() + 120, 0);
    const std::vector<int> zeros(120, 0);
    // The prefixes keep the stations apart: station 5 has zeros from register 4100, an address
    // that also lies inside station 1's area from 4096. The last register setting puts 0 in 13800
    // and 551 in 13801.
    PeerProcess slave({"/usr/bin/python3",
                       modbusSlaveScript(),
                       "--rtu",
                       d.at("dev/ttyS2"),
                       "--station",
                       "5",
                       "--registers",
                       radioViewsSetting("1:", 0, {0, 0x1234, 0, 0, 0, 3}),
                       "--registers",
                       radioViewsSetting("1:", 4096, area),
                       "--registers",
                       radioViewsSetting("5:", 4100, zeros),
                       "--registers",
                       radioViewsSetting("5:", 4500, zeros),
                       "--registers",
                       radioViewsSetting("5:", 5100, zeros),
                       "--registers",
                       radioViewsSetting("5:", 5500, zeros),
                       "--registers",
                       radioViewsSetting("5:", 13800, {0, 551}),
                       "--bits",
                       radioViewsSetting("5:", 200, std::vector<int>(42, 0)),
                       "--log",
                       d.at("requests.log")});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    // The alarm module: DI1, DI16, DI17, DI18 and DI50 on.
    std::unique_ptr<PeerProcess> alarm;
    // Each word holds 16 inputs, lowest bit first: 0x8001 sets DI1 and DI16, 0x0003 sets DI17 and
    // DI18, and 0x0002 in the fourth word sets DI50 (3 × 16 + 2).
    const int alarmPort = startSlave(alarm, {"--tcp", "--registers", "0=0x8001,0x0003,0x0000,0x0002,0,0",
                                             "--registers", "1400=0x5631,0x2E32,0x0000"});
    ASSERT_GT(alarmPort, 0);

    // The views are asked with Digest authentication, so the user must be in place before the
    // daemon starts.
    daemonWriteEngineWithUser(d);
    // The alarm's port is known only once its slave runs, so it is spliced in here. The check on
    // S1.TEMP is what the zones in the manager's view come from, and input 2 has a description
    // with markup to follow through to the view.
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
        "<childDevice><id>G1</id><driver>RF-GATEWAY</driver><name>Gateway</name><stNum>1</stNum>"
        "</childDevice>"
        "<childDevice><id>P1</id><driver>PEKUN</driver><name>Module</name><stNum>5</stNum></childDevice>"
        "</childDevices></device>"
        "<device><id>M1</id><driver>RF-MANAGER</driver><name>M</name>"
        "<sensors><sensor><id>s1</id><name>S1</name><serial>1A</serial><type>1</type></sensor></sensors>"
        "</device>"
        "<device><id>A1</id><name>Alarm</name><driver>SOSUALARM</driver><stNum>1</stNum><type>ModbusTCP</"
        "type>"
        "<address>127.0.0.1</address><socket>" +
            std::to_string(alarmPort) +
            "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><inputs><input><num>2</num>"
            "<description>Door &amp; hall</description></input></inputs></device>"
            "</commSystem><deviceGroups/><viewSetups><viewSetup><driverId>M1</driverId><check><var>S1.TEMP</"
            "var>"
            "<nominal>20</nominal><maxW>1.1</maxW><maxD>1.2</maxD><minW>0.9</minW><minD>0.8</minD></check>"
            "</viewSetup></viewSetups><unitSetups/><preferences/></main>");
    // Each file holds just its own name as text, not a picture.
    for (const char* file : {"PEKUN-status_on.png", "PEKUN-status_disabled.png",
                             "SOSUALARM-STATUS_GRAYED.png", "SOSUALARM-STATUS_ON.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + file, file);
    const pid_t pid = d.startServing();

    // The three devices are read independently, so each view must show its own content. While one
    // is not ready, the later ones are not asked in that round.
    const bool read = waitUntil(
        [&] {
            return radioViewShows(d, "M1", "//value[variable/id='M.S1.TEMP']") &&
                   radioViewShows(d, "P1", "//tab") && radioViewShows(d, "A1", "//box");
        },
        180000);
    // ANALOG is asked on purpose, as the type check below expects TEXT all the same.
    const RadioViewAnswer manager = radioViewGet(d, "M1", "ANALOG");
    const RadioViewAnswer pekunText = radioViewGet(d, "P1", "TEXT");
    const RadioViewAnswer pekunAnalog = radioViewGet(d, "P1", "ANALOG");
    const RadioViewAnswer alarmText = radioViewGet(d, "A1", "TEXT");
    // All four answers are in hand by now, and stopping here also covers a failed wait, since the
    // next assertion would leave the test.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");

    // A failed status or a broken document ends the test here, so the XPath checks below work on
    // well-formed answers.
    for (const RadioViewAnswer* a : {&manager, &pekunText, &pekunAnalog, &alarmText}) {
        ASSERT_EQ(200, a->status) << a->body;
        ASSERT_TRUE(daemonWellFormed(a->body)) << a->body;
    }
    // The manager's view is TEXT whatever is asked; the sensor's row and
    // the zones of its configured temperature.
    EXPECT_EQ("TEXT", xmlXpath(manager.body, "string(/varsViewer/type)"));
    EXPECT_NE("0", xmlXpath(manager.body, "count(//value[variable/id='M.S1.TEMP']/zone)")) << manager.body;
    EXPECT_EQ("9", xmlXpath(pekunText.body, "count(//tab/sheet)"));
    // One row is expected for each of the 50 inputs, whether on or off.
    EXPECT_EQ("50", xmlXpath(alarmText.body, "count(//box//horizontal[digitalValue])"));
    // The device name and the input number form the id Alarm.DI2. XPath returns the text
    // unescaped, so the &amp; of the application reads as a plain ampersand.
    EXPECT_EQ(
        "Door & hall",
        xmlXpath(alarmText.body, "string(//horizontal[digitalValue/variable/id='Alarm.DI2']/label/text)"));
    // The golden files depend on the register values, names and request sizes set above; changing
    // one of these can call for new golden files.
    expectViewGolden("DaemonRFManagerText.xml", manager.body);
    expectViewGolden("DaemonPekunText.xml", pekunText.body);
    expectViewGolden("DaemonPekunAnalog.xml", pekunAnalog.body);
    expectViewGolden("DaemonSosualarmText.xml", alarmText.body);
}
