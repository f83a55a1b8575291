// The views of the panel indicators through the running daemon (curl with
// Digest credentials, xmllint): a pymodbus RTU slave on a socat pty pair
// holds a TAHIK measure indicator (T1), a NIFIRAAC ammeter (N2) and a
// NIFIRCPM process meter (N3) on one "COM_RS" line; the TAHIKCPP controller
// (C1), whose demand and relay frames are of its own form, is the scripted
// controller of serial_bus_peer.py on a second line, in slave mode.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonViewReads.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool indicatorViewPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Input registers 6 on of a NIFIR meter: the float at register 6, zeros up
// to register 55.
std::string indicatorNifirFloats(int station, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::string out =
        std::to_string(station) + ":6=" + std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
    for (int r = 8; r < 56; ++r)
        out += ",0";
    return out;
}

void writeIndicatorApplication(const DaemonFixture& d) {
    auto line = [](const char* id, int port, const std::string& children) {
        return std::string("<device><id>") + id + "</id><driver>COM_RS</driver><name>" + id +
               "</name><port>" + std::to_string(port) + "</port><baudRate>19200</baudRate><childDevices>" +
               children + "</childDevices></device>";
    };
    auto child = [](const char* id, const char* driver, int station) {
        return std::string("<childDevice><id>") + id + "</id><driver>" + driver + "</driver><name>" + id +
               "</name><stNum>" + std::to_string(station) + "</stNum></childDevice>";
    };
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
            line("L1", 2, child("T1", "TAHIK", 1) + child("N2", "NIFIRAAC", 2) + child("N3", "NIFIRCPM", 3)) +
            line("L2", 4, child("C1", "TAHIKCPP", 1)) +
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    for (const char* image :
         {"SYSTEM-reset.png", "TAHIKCPP-status_off.png", "SYSTEM-relay_open.png", "SYSTEM-relay_close.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + image, "PNG");
}

class DaemonIndicatorViews : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        // Station 1: TAHIK model 1; stations 2 and 3: NIFIR model codes 504
        // (an ammeter) and 509 (a process meter), relay 1 with the pulse
        // width 25 and the alarm type 12, relay 2 with type 5.
        startPeer(1, {"/usr/bin/python3",
                      modbusSlaveScript(),
                      "--rtu",
                      "FAR",
                      "--registers",
                      "1:1=0,65535,0,1500,0,2500,0",
                      "--registers",
                      "1:10000=0,1",
                      "--station",
                      "2",
                      "--registers",
                      "2:260=504",
                      "--registers",
                      indicatorNifirFloats(2, 4.25f),
                      "--registers",
                      "2:2048=0,2,1,2,0,600,0,1000,1,2000,2,1",
                      "--registers",
                      "2:2068=0,100,20,1",
                      "--registers",
                      "2:2080=0,25,12,1,2,3,1,15,5,4,5,6",
                      "--bits",
                      "2:0=0,1",
                      "--station",
                      "3",
                      "--registers",
                      "3:260=509",
                      "--registers",
                      indicatorNifirFloats(3, 12.5f),
                      "--registers",
                      "3:2048=0,2,1,2,0,600,0,1000,1,2000,2,1",
                      "--registers",
                      "3:2068=0,100,20,1",
                      "--registers",
                      "3:2080=0,25,12,1,2,3,1,15,5,4,5,6",
                      "--bits",
                      "3:0=0,1"});
        // The controller in slave mode (register 9 0x5555), relays 1 and 3
        // on.
        startPeer(3, {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py", "FAR",
                      "--controller", "--demand", "1500,1200", "--relays", "0x05", "--inputs",
                      "1=11500,12,345,678", "--inputs", "10000=0,8", "--registers", "10000=0,8",
                      "--registers", "9=0x5555"});
        writeIndicatorApplication(d);
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // A pty pair ttyS<port>/ttyS<port + 1> with the peer ("FAR" in its
    // arguments names the far end) on the far end.
    void startPeer(int port, std::vector<std::string> argv) {
        const std::string near = d.at("dev/ttyS" + std::to_string(port));
        const std::string far = d.at("dev/ttyS" + std::to_string(port + 1));
        socats.emplace_back(
            new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}));
        ASSERT_TRUE(
            waitUntil([&] { return indicatorViewPathExists(near) && indicatorViewPathExists(far); }, 30000))
            << socats.back()->errorOutput();
        for (std::string& arg : argv)
            if (arg == "FAR")
                arg = far;
        peers.emplace_back(new PeerProcess(argv));
        ASSERT_EQ("READY", peers.back()->readLine(60000)) << peers.back()->errorOutput();
    }
    HttpAnswer get(const std::string& request) { return daemonDevicesGet(d, request); }
    // The view once the device has been read and its boxes are built.
    std::string readView(const std::string& id, const std::string& type, const std::string& expected) {
        return daemonReadView(d, id, type, expected);
    }
    int count(const std::string& xml, const std::string& path) {
        return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
    }

    DaemonFixture d;
    std::vector<std::unique_ptr<PeerProcess>> socats;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonIndicatorViews, ViewsOfTheIndicatorsAndPanelMeters) {
    // The measure indicator: one bar with its peak and valley, the reset.
    const std::string tahik = readView("T1", "ANALOG", "<bar>");
    EXPECT_EQ("T1", viewXpath(tahik, "string(/varsViewer/device)"));
    EXPECT_EQ(3, count(tahik, "//bar/variable")) << tahik;
    EXPECT_EQ(1, count(tahik, "//resetMaxMin")) << tahik;
    EXPECT_EQ(0, count(tahik, "//box[text[1]/textId='IDS_24560']")) << tahik;

    // The controller identified in slave mode: ON and OFF rows for its four
    // relays, the state image embedded.
    const std::string cpp = readView("C1", "TEXT", "IDS_32182");
    EXPECT_EQ(1, count(cpp, "/varsViewer/image")) << cpp;
    for (int n = 1; n <= 4; ++n) {
        const std::string relay = "C1.DO" + std::to_string(n);
        EXPECT_EQ(1, count(cpp, "//forceValues[variable/id='" + relay +
                                    "' and variable/value='1.00' and "
                                    "variable/type='DIRECT']"))
            << relay;
        EXPECT_EQ(1, count(cpp, "//forceValues[variable/id='" + relay +
                                    "' and variable/value='0.00' and "
                                    "variable/type='DIRECT']"))
            << relay;
    }

    // The ammeter: current and frequency, the alarm type 12 of relay 1.
    const std::string nifir = readView("N2", "TEXT", "IDS_37255");
    // The relay images the test writes and the three status images the
    // shared data installs.
    EXPECT_EQ(5, count(nifir, "/varsViewer/image")) << nifir;
    EXPECT_EQ(2, count(nifir, "//box[text[1]/textId='IDS_00796']/vertical/horizontal")) << nifir;
    EXPECT_EQ(0, count(nifir, "//label[text/textId='IDS_00157']")) << nifir;

    // The process meter: the pulse width of relay 1 in seconds, the resets.
    const std::string cpm = readView("N3", "TEXT", "2.5 (s)");
    EXPECT_EQ(3, count(cpm, "//forceValues[starts-with(variable/id,'N3.RST')]")) << cpm;
}

TEST_F(DaemonIndicatorViews, SelectionsOfTheIndicatorsAndPanelMeters) {
    for (const char* image : {"SYSTEM-check.png", "SYSTEM-uncheck.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + image, "PNG");
    // Once the device is read: its selection, well formed, naming the device.
    auto selection = [&](const std::string& id, const std::string& type, const std::string& expected) {
        HttpAnswer answer;
        EXPECT_TRUE(waitUntil(
            [&] {
                answer =
                    get("varsSelection.xml?id=" + id + "&type=" + type + "&cxDpi=96&cyDpi=96&fontHeight=13");
                return answer.status == 200 && answer.body.find(expected) != std::string::npos;
            },
            60000))
            << answer.status << " " << answer.body << d.stderrText();
        EXPECT_NE("<not well-formed>", viewCanonical(answer.body)) << answer.body;
        EXPECT_EQ(id, viewXpath(answer.body, "string(/varsSelection/device)"));
        return answer.body;
    };
    // The measure indicator: a centred list without tab or images, the
    // measured value with its peak and valley under the header checks.
    const std::string tahik = selection("T1", "SCADA", "T1.ME");
    EXPECT_EQ(0, count(tahik, "//tab | /varsSelection/image")) << tahik;
    EXPECT_EQ(1, count(tahik, "//multiCheck[text/textId='IDS_00800']")) << tahik;
    EXPECT_EQ(count(tahik, "//check[id]"), count(tahik, "//multiCheck[text/textId='IDS_00183']/check"))
        << tahik;
    EXPECT_EQ(0, count(tahik, "//check[id='T1.F1']")) << tahik;
    const std::string maxmin = selection("T1", "MAXMIN", "T1.PK");
    EXPECT_EQ(1, count(maxmin, "//multiCheck[text/textId='IDS_00800'][check='T1.PK'][check='T1.VL']"))
        << maxmin;

    // The ammeter: current and frequency in one box, no voltage; the
    // select-all check holds every offered variable.
    const std::string nifir = selection("N2", "EVENT", "<box>");
    EXPECT_EQ(2, count(nifir, "/varsSelection/image")) << nifir;
    EXPECT_EQ(1, count(nifir, "//multiCheck[text/textId='IDS_00160']")) << nifir;
    EXPECT_EQ(0, count(nifir, "//multiCheck[text/textId='IDS_00157']")) << nifir;
    EXPECT_EQ(count(nifir, "//box//check[id]"), count(nifir, "//multiCheck[text/textId='IDS_00183']/check"))
        << nifir;

    // The process meter: a check per value column over its rows.
    const std::string cpm = selection("N3", "EVENT", "<box>");
    EXPECT_EQ(3, count(cpm, "//multiCheck[text/textId='IDS_00138' or text/textId='IDS_00136' or "
                            "text/textId='IDS_00137']"))
        << cpm;
    EXPECT_EQ(0, count(cpm, "//multiCheck/check[.='']")) << cpm;

    // The controller: the active power row, whatever the request asks.
    const std::string cpp = selection("C1", "EVENT", "<varsSelection>");
    EXPECT_EQ(0, count(cpp, "//tab")) << cpp;
}
