// The views of the FABIX indicators through the running daemon (curl with
// Digest credentials, xmllint): a pymodbus RTU slave on a socat pty pair
// holds an H (station 1), an O (2), a P (3) and a U (4) on one "COM_RS"
// line, floats high word first.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/DaemonViewReads.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

class DaemonFabixViews : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat = daemonStartPtyPair(d);
        ASSERT_TRUE(socat) << "no pty pair";
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        // H, O and U: the identity float, the readings from 7004 on
        // (CONTROL, DSPMN, DSPMX, DSPI, TIME / AUX, CNT1, ADC / CNT2,
        // TEMPERATURE, MERAW, EMF, RESISTANCE), the measure code and the
        // alarm word (alarm 1 on for the H).
        const std::string readings = daemonFloatWords(
            {55.5f, -1.25f, 99.5f, 12.5f, 3.5f, 1234.0f, 4321.0f, 21.75f, 230.25f, 0.004f, 108.5f});
        const struct {
            int station;
            float identity;
            int measure;
            int alarms;
        } stations[] = {{1, 187.0f, 1, 0x0021}, {2, 181.0f, 0, 0}, {4, 183.0f, 3, 0}};
        for (const auto& s : stations) {
            const std::string st = std::to_string(s.station);
            for (const std::string& r :
                 {"7000=" + daemonFloatWords({s.identity}), "7004=" + readings,
                  "4000=" + std::to_string(s.measure), "4048=0," + std::to_string(s.alarms),
                  std::string("4036=77"), std::string("7340=0")})
                argv.insert(argv.end(), {"--registers", st + ":" + r});
        }
        // The P: voltage 230.5 V and the other instantaneous values, its
        // counters and status words.
        const std::string instant =
            daemonFloatWords({230.5f, 4.25f, 980.0f, -120.0f, 1000.0f, 0.98f, 0.5f, -12.5f, 50.0f, 321.0f,
                              654.0f, 0.0f, 950.0f, 229.0f, 50.0f, 13.45f});
        for (const std::string& r :
             {"3:7000=" + daemonFloatWords({324.0f}),
              "3:7004=" + daemonFloatWords({55.5f, -1.0f, 99.0f, 12.5f}), "3:7018=" + instant,
              "3:7050=" + daemonFloatWords(std::vector<float>(24, 1.0f)),
              "3:7098=" + daemonFloatWords({12.0f, 345.5f, 0.0f, 7.5f, 0.0f, 1.0f, 0.0f, 2.0f}),
              std::string("3:4000=7,1,0,1,25,40,2"), std::string("3:4036=77"), std::string("3:4044=0x0C01,0"),
              std::string("3:7250=0")})
            argv.insert(argv.end(), {"--registers", r});
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();

        daemonWriteEngineWithUser(d);
        std::string devices;
        const char* const children[][3] = {{"H1", "HIKIS-224", "1"},
                                           {"O2", "HIKIS-124", "2"},
                                           {"P3", "HIKIS-324", "3"},
                                           {"U4", "HIKIS-424", "4"}};
        for (const auto& c : children)
            devices += std::string("<childDevice><id>") + c[0] + "</id><driver>" + c[1] + "</driver><name>" +
                       c[0] + "</name><stNum>" + c[2] + "</stNum></childDevice>";
        daemonWriteLineApplication(d, devices, "\"HIKIS-224\", \"HIKIS-124\", \"HIKIS-324\", \"HIKIS-424\"");
        for (const char* image :
             {"SYSTEM-status_grey.png", "SYSTEM-status_green.png", "SYSTEM-status_red.png",
              "SYSTEM-relay_open.png", "SYSTEM-relay_close.png", "SYSTEM-reset.png"})
            d.root().write(std::string("usr/share/telvaro/resources/") + image, "PNG");
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    HttpAnswer get(const std::string& request) { return daemonDevicesGet(d, request); }
    std::string readView(const std::string& id, const std::string& type, const std::string& expected) {
        return daemonReadView(d, id, type, expected);
    }
    int count(const std::string& xml, const std::string& path) { return viewCount(xml, path); }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonFabixViews, ViewsOfTheFourIndicators) {
    // The O: five images, three alarm rows, the reset box, its counters.
    const std::string o = readView("O2", "ANALOG", "O2.CNT2");
    EXPECT_EQ(5, count(o, "/varsViewer/image")) << o;
    EXPECT_EQ(3, count(o, "//box[text[1]/textId='IDS_00303']/vertical/horizontal")) << o;
    EXPECT_EQ(1, count(o, "//box[text[1]/textId='IDS_33882']")) << o;
    EXPECT_EQ(3,
              count(o, "//forceValues[starts-with(variable/id,'O2.ALARMTYPE') and variable/value='4.00']"));

    // The H: four alarms, no reset box; the raw measure in the measurement
    // box.
    const std::string h = readView("H1", "TEXT", "H1.MERAW");
    EXPECT_EQ(4, count(h, "//box[text[1]/textId='IDS_00303']/vertical/horizontal")) << h;
    EXPECT_EQ(0, count(h, "//box[text[1]/textId='IDS_33882']")) << h;
    EXPECT_EQ(
        1, count(h, "//forceValues[variable/id='H1.ALARMLED4' and condition/variable/id='H1.CANLEDOFF4']"));

    // The U reading a resistance: its left column 35/65.
    const std::string u = readView("U4", "TEXT", "U4.RESISTANCE");
    EXPECT_EQ("box:35 gap:- box:65",
              viewItemSizes(u, "/varsViewer/horizontal/vertical/horizontal[2]/vertical"))
        << u;

    // The P: three sheets in TEXT, the bar rows in ANALOG.
    const std::string pText = readView("P3", "TEXT", "P3.VI");
    EXPECT_EQ(3, count(pText, "//tab/sheet")) << pText;
    EXPECT_EQ(1, count(pText, "//resetMaxMin"));
    const std::string pAnalog = readView("P3", "ANALOG", "<bar>");
    EXPECT_EQ(1, count(pAnalog, "//bar[variable/id='P3.VI' and variable/id='P3.VMX']")) << pAnalog;

    // Their selections: an EVENT request picks one variable, so the sheets
    // have no select-all.
    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=12";
    for (const char* id : {"O2", "P3"}) {
        const HttpAnswer selection = get(std::string("varsSelection.xml?id=") + id + "&type=EVENT" + metrics);
        EXPECT_EQ(200, selection.status) << id;
        EXPECT_TRUE(daemonWellFormed(selection.body)) << selection.body;
        EXPECT_EQ(1, count(selection.body, std::string("/varsSelection/device[.='") + id + "']")) << id;
        EXPECT_LT(0, count(selection.body, "//tab/sheet//check")) << selection.body;
        EXPECT_EQ(0, count(selection.body, "//multiCheck[text/textId='IDS_00183']")) << id;
        EXPECT_EQ(0, count(selection.body, std::string("//check/id[not(starts-with(., '") + id + ".'))]"));
    }
}
