// The daemon answers the views of a FOLEN sensor polled from a pymodbus RTU
// slave on a socat pty pair and of a LINENOTU gateway whose line of modules
// (a GIMAN and a TEZUX) is a pymodbus Modbus/TCP slave, to curl with Digest
// authentication; the documents are read back by xmllint and compared with
// their golden files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../views/ViewTestSupport.h"
#include "LineNotuRig.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string lineViewsRegisters(int station, int first, const std::vector<int>& values) {
    std::string text = std::to_string(station) + ":" + std::to_string(first) + "=";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The two registers of a float, high word first.
std::vector<int> lineViewsFloat(float f) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof f, "float is 32 bits");
    std::memcpy(&bits, &f, sizeof bits);
    return {static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFF)};
}

void writeLineViewsImages(const DaemonFixture& d) {
    for (const char* file : {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png", "SYSTEM-status_green.png",
                             "SYSTEM-status_red.png", "SYSTEM-status_grey.png", "SYSTEM-reset.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + file, file);
}

// The view of a device as a client asks for it.
std::string lineViewsGet(const DaemonFixture& d, const std::string& id, const std::string& type,
                         int& status) {
    return daemonDigestGet(
        d, "/services/devices/varsViewer.xml?id=" + id + "&type=" + type + "&cxDpi=76&cyDpi=76&fontHeight=10",
        status);
}

bool lineViewsWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

} // namespace

// A FOLEN read on its line: the TEXT and ANALOG documents.
TEST(DaemonLineViews, FolenPagesOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    ASSERT_NE(nullptr, socat);
    // Identifier 208; 23.5 °C, 41 %, dew point 9.5 °C, 8 g/m3.
    std::vector<int> measures;
    for (float f : {23.5f, 41.0f, 9.5f, 8.0f})
        for (int w : lineViewsFloat(f))
            measures.push_back(w);
    measures.resize(24, 0);
    PeerProcess slave({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--station", "2",
                       "--registers", lineViewsRegisters(2, 4000, {208, 2, 1, 0, 0, 30, 0}), "--registers",
                       lineViewsRegisters(2, 7002, measures)});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    daemonWriteEngineWithUser(d);
    writeLineViewsImages(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
                   "<childDevice><id>F1</id><driver>FOLEN</driver><name>Room</name><stNum>2</stNum>"
                   "<savePeriod>900</savePeriod></childDevice>"
                   "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                   "<preferences/></main>");
    const pid_t pid = d.startServing();
    std::string text, analog;
    int textStatus = 0, analogStatus = 0;
    const bool read = waitUntil(
        [&] {
            text = lineViewsGet(d, "F1", "TEXT", textStatus);
            return textStatus == 200 && xmlXpath(text, "count(//box)") != "0";
        },
        120000);
    analog = lineViewsGet(d, "F1", "ANALOG", analogStatus);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << textStatus << text << d.stderrText();
    EXPECT_EQ(200, analogStatus);
    ASSERT_TRUE(lineViewsWellFormed(text)) << text;
    ASSERT_TRUE(lineViewsWellFormed(analog)) << analog;
    expectViewGolden("DaemonFolenText.xml", text);
    expectViewGolden("DaemonFolenAnalog.xml", analog);
}

// The gateway identified with its two modules: one sheet per module in the
// line's order, titled with the language text 34868 of the station, " / "
// and the model; each module's status and relay images in the document.
TEST(DaemonLineViews, GatewaySheetsOfItsModules) {
    DaemonFixture d;
    LineNotuRig rig(d, {"--serial-id", "159", "--serial-number", "GW-4711"});
    ASSERT_TRUE(rig.ready());
    writeLineViewsImages(d);
    const ProgramResult stc = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                          d.at("usr/share/telvaro/lng/telvaro.en.stc"),
                                          "{\"entries\":[{\"id\":34868,\"text\":\"Station %d\"}]}"});
    ASSERT_EQ(0, stc.exitCode) << stc.output;
    const pid_t pid = d.startServing();
    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);
    int status = 0, analogStatus = 0;
    const std::string text = lineViewsGet(d, "GW", "TEXT", status);
    const std::string analog = lineViewsGet(d, "GW", "ANALOG", analogStatus);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(identified) << state << "\n" << d.stderrText() << "\n" << lineNotuLog(d);
    ASSERT_EQ(200, status) << text;
    EXPECT_EQ(200, analogStatus);
    ASSERT_TRUE(lineViewsWellFormed(text)) << text;
    ASSERT_TRUE(lineViewsWellFormed(analog)) << analog;
    ASSERT_EQ("2", xmlXpath(text, "count(//tab/sheet)")) << text;
    EXPECT_EQ("Station 2 / GIMAN", xmlXpath(text, "string(//tab/sheet[1]/text)"));
    EXPECT_EQ("Station 3 / TEZUX", xmlXpath(text, "string(//tab/sheet[2]/text)"));
    // Two contact images, then five per module.
    EXPECT_EQ("12", xmlXpath(text, "count(/varsViewer/image)"));
    EXPECT_EQ(
        "0",
        xmlXpath(
            text,
            "count(//tab/sheet//valueCondition/condition/image[not(imageId = /varsViewer/image/imageId)])"));
    expectViewGolden("DaemonLineNotuText.xml", text);
}
