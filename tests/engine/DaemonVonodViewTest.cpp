// The views of Wi-Fi meters in the running daemon, asked with curl --digest
// while it polls each meter on its own Modbus/TCP line against a pymodbus
// slave: what each shows follows the model the meter answers as.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Registers 0..108 of a meter: the model code in 50, 230.12 V in 58.
std::string vonodViewRegisters(int modelCode) {
    std::string registers = "0=";
    for (int r = 0; r <= 108; ++r)
        registers += (r ? "," : "") + std::to_string(r == 50 ? modelCode : r == 58 ? 23012 : 0);
    return registers;
}

struct VonodViewMeter {
    const char* driver;
    int modelCode;
    const char* name;
    std::unique_ptr<PeerProcess> slave;
    int port = 0;
};

} // namespace

TEST(DaemonVonodView, EachMeterShowsTheBoxesOfItsModel) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    // A generic meter that answers as a box (single-phase, extended, map 2),
    // a VONODMAX of map 1 and a VONODTRI.
    VonodViewMeter meters[] = {
        {"VONOD", 132, "MB", nullptr}, {"VONODMAX", 201, "MM", nullptr}, {"VONODTRI", 301, "MT", nullptr}};
    std::string devices;
    int n = 0;
    for (VonodViewMeter& m : meters) {
        m.port = startSlave(m.slave, {"--tcp", "--registers", vonodViewRegisters(m.modelCode)});
        ASSERT_GT(m.port, 0);
        const std::string id = "M" + std::to_string(++n);
        devices += "<device><id>" + id + "</id><driver>" + m.driver + "</driver><name>" + m.name +
                   "</name><stNum>1</stNum><type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                   std::to_string(m.port) +
                   "</socket><socketCfg>0</socketCfg><timeOut>3000</timeOut><savePeriod>10</savePeriod>"
                   "</device>";
    }
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    auto get = [&](const char* name, const char* type, int& status) {
        return daemonDigestGet(d,
                               std::string("/services/devices/varsViewer.xml?id=") + name +
                                   "&cxDpi=76&cyDpi=76&fontHeight=10&type=" + type,
                               status);
    };
    // The box is identified (its angle box appears), the others read.
    std::string box, max, tri;
    int status = 0;
    const bool read = waitUntil(
        [&] {
            box = get("MB", "TEXT", status);
            max = get("MM", "TEXT", status);
            tri = get("MT", "TEXT", status);
            return box.find("IDS_00758") != std::string::npos && max.find("IDS_24534") != std::string::npos &&
                   tri.find("IDS_24534") != std::string::npos;
        },
        120000);
    int analogStatus = 0;
    const std::string analog = get("MB", "ANALOG", analogStatus);
    // The selections follow the same models: the identified box reports
    // angles (map 2), the VONODMAX has its analog input.
    auto select = [&](const char* name, int& status) {
        return daemonDigestGet(d,
                               std::string("/services/devices/varsSelection.xml?id=") + name +
                                   "&type=SCADA&cxDpi=76&cyDpi=76&fontHeight=10",
                               status);
    };
    int boxSelectionStatus = 0, maxSelectionStatus = 0, triSelectionStatus = 0;
    const std::string boxSelection = select("MB", boxSelectionStatus);
    const std::string maxSelection = select("MM", maxSelectionStatus);
    const std::string triSelection = select("MT", triSelectionStatus);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_EQ(200, analogStatus);
    EXPECT_EQ(200, boxSelectionStatus);
    EXPECT_EQ(200, maxSelectionStatus);
    EXPECT_EQ(200, triSelectionStatus);
    for (const std::string& doc : {boxSelection, maxSelection, triSelection})
        EXPECT_TRUE(daemonWellFormed(doc)) << doc;
    const std::string measures = "//tab/sheet[text/textId='IDS_00825']";
    EXPECT_EQ("1", xmlXpath(boxSelection, "count(" + measures + "//multiCheck[text/textId='IDS_00758'])"))
        << boxSelection;
    EXPECT_EQ("1", xmlXpath(boxSelection, "count(" + measures + "//check[id='MB.ANGLEVI1'])"));
    EXPECT_EQ("0", xmlXpath(boxSelection, "count(//check[id='MB.VI2'])"));
    EXPECT_EQ("0", xmlXpath(triSelection, "count(//multiCheck[text/textId='IDS_00758'])"));
    EXPECT_EQ("1", xmlXpath(triSelection, "count(" + measures + "//check[id='MT.VI2'])"));
    EXPECT_EQ("0", xmlXpath(triSelection, "count(//tab/sheet[text/textId='IDS_38634'])"));
    EXPECT_EQ("1", xmlXpath(maxSelection, "count(//tab/sheet[text/textId='IDS_38634']//check[id='MM.AII'])"))
        << maxSelection;
    ASSERT_TRUE(read) << box << "\n" << max << "\n" << tri << "\n" << d.stderrText();

    for (const std::string& doc : {box, max, tri, analog})
        EXPECT_TRUE(daemonWellFormed(doc)) << doc;
    // The generic meter shows the box's view: one column under "L1" and
    // the angles of map 2; made from a generic meter it keeps that meter's
    // readings, without harmonics.
    EXPECT_EQ("1", xmlXpath(box, "count(/varsViewer/horizontal/vertical/horizontal/vertical[1]/box//label)"));
    EXPECT_EQ("MB.VI1", xmlXpath(box, "string(//box[text/textId='IDS_24560']//value[1]/variable/id)"));
    EXPECT_EQ("0", xmlXpath(box, "count(//box[text/textId='IDS_00808'])"));
    EXPECT_EQ("MB.ANGLEVI1", xmlXpath(box, "string(//box[text/textId='IDS_00758']//value/variable/id)"));
    EXPECT_EQ("0", xmlXpath(box, "count(//box[text/textId='IDS_00625'])"));
    EXPECT_EQ(std::string::npos, box.find("MB.VI2"));
    EXPECT_EQ("ANALOG", xmlXpath(analog, "string(/varsViewer/type)"));
    // The VONODMAX has the analog input, the VONODTRI not; neither angles.
    EXPECT_EQ("MM.AII", xmlXpath(max, "string(//box[text/textId='IDS_00625']//value/variable/id)"));
    EXPECT_EQ("0", xmlXpath(max, "count(//box[text/textId='IDS_00758'])"));
    EXPECT_EQ("0", xmlXpath(tri, "count(//box[text/textId='IDS_00625'])"));
    // Three phases of current (the meter has no total current).
    EXPECT_EQ("3", xmlXpath(tri, "count(//box[text/textId='IDS_24510']//value)"));
    EXPECT_EQ("MT.API", xmlXpath(tri, "string(//box[text/textId='IDS_24534']//value[4]/variable/id)"));
    EXPECT_NE(std::string::npos, d.root().read("mnt/f1/Cfg/default.xcfg").find("<driver>VONODBOX</driver>"));
}
