// The device views, support variables, selections and channel set-up
// writing of the LIJIS, HUZIX, MODOR and NURIL relays through the running
// daemon (curl with Digest credentials, xmllint): each relay is a pymodbus
// RTU slave on its own socat pty pair; the views match their golden files,
// a channel set-up write reaches the right registers of the relay, and
// every refused write leaves the bus alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/relays/HuzixSlaveFixture.h"
#include "../drivers/relays/LijisSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

struct LeakageRelay {
    std::string id;
    std::string type;
    std::vector<std::string> slaveArgs; // without --log
    std::string name = "";              // as written in the application (escaped); the id when empty
};

HttpAnswer leakageGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "admin:secret"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

// A body goes without credentials (curl sends it only after a challenge,
// which an application without authentication never makes).
HttpAnswer leakagePut(const DaemonFixture& d, const std::string& request, const std::string& body) {
    return curlAnswer(
        {"--max-time", "90", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary", body},
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 120000);
}

std::string leakageSetupBody(const std::string& device, int channel, const std::string& threshold,
                             const std::string& delay) {
    const std::string scope = "channel" + std::to_string(channel) + ":" + device;
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><setup>";
    if (!threshold.empty())
        body += "<variable><id>" + scope + ".threshold</id><value>" + threshold + "</value></variable>";
    if (!delay.empty())
        body += "<variable><id>" + scope + ".delay</id><value>" + delay + "</value></variable>";
    return body + "</setup>";
}

size_t leakageWrites(const std::string& log) {
    size_t count = 0;
    for (size_t at = log.find("set "); at != std::string::npos; at = log.find("set ", at + 1))
        ++count;
    return count;
}

class DaemonLeakageRelayViews : public ::testing::Test {
protected:
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // Relay k on port 2k + 2 (ttyS<2k+1>, its slave on ttyS<2k+2>), one
    // line each, logging to <id>.log.
    void serve(const std::vector<LeakageRelay>& relays) {
        ::mkdir(d.at("dev").c_str(), 0755);
        std::string lines, allowed;
        for (size_t k = 0; k < relays.size(); ++k) {
            const int port = 2 * static_cast<int>(k) + 1;
            const std::string near = d.at("dev/ttyS" + std::to_string(port));
            const std::string far = d.at("dev/ttyS" + std::to_string(port + 1));
            socats.emplace_back(new PeerProcess(
                {"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}));
            ASSERT_TRUE(waitUntil([&] { return daemonPathExists(near) && daemonPathExists(far); }, 30000))
                << socats.back()->errorOutput();
            std::vector<std::string> argv = {
                "/usr/bin/python3", modbusSlaveScript(), "--rtu", far, "--log", d.at(relays[k].id + ".log")};
            argv.insert(argv.end(), relays[k].slaveArgs.begin(), relays[k].slaveArgs.end());
            slaves.emplace_back(new PeerProcess(argv));
            ASSERT_EQ("READY", slaves.back()->readLine(60000)) << slaves.back()->errorOutput();
            lines += "<device><id>C" + std::to_string(k) + "</id><driver>COM_RS</driver><name>C" +
                     std::to_string(k) + "</name><port>" + std::to_string(port + 1) +
                     "</port><baudRate>19200</baudRate><childDevices><childDevice><id>" + relays[k].id +
                     "</id><driver>" + relays[k].type + "</driver><name>" +
                     (relays[k].name.empty() ? relays[k].id : relays[k].name) +
                     "</name><stNum>1</stNum></childDevice></childDevices></device>";
            allowed += std::string(k ? ", " : "") + "\"" + relays[k].type + "\"";
        }
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                           lines +
                           "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [" + allowed + "]}");
        d.root().write("usr/share/telvaro/driverJson/HUZIX.json", huzixDescriptionText());
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    std::string slaveLog(const std::string& id) const { return d.root().read(id + ".log"); }
    // The view once the relay has been read (no longer the status strip).
    HttpAnswer readView(const std::string& id, const std::string& mark = "setupDialog") {
        HttpAnswer view;
        EXPECT_TRUE(waitUntil(
            [&] {
                view = leakageGet(d, "varsViewer.xml?id=" + id + "&cxDpi=96&cyDpi=96&fontHeight=13");
                return view.status == 200 && view.body.find(mark) != std::string::npos;
            },
            60000))
            << view.status << " " << view.body << d.stderrText();
        EXPECT_TRUE(daemonWellFormed(view.body)) << view.body;
        return view;
    }
    std::string stateOf(const std::string& state, const std::string& variable) const {
        return xmlXpath(state, "string(/deviceState/variable[id='" + variable + "']/text/textValue/value)");
    }

    DaemonFixture d;
    std::vector<std::unique_ptr<PeerProcess>> socats;
    std::vector<std::unique_ptr<PeerProcess>> slaves;
    pid_t pid = -1;
};

std::vector<std::string> lijisArgs(const LijisFixture& fixture) {
    std::vector<std::string> args = fixture.args("");
    return std::vector<std::string>(args.begin() + 2, args.end());
}

std::vector<std::string> huzixArgs(const HuzixFixture& fixture) {
    std::vector<std::string> args = fixture.args("");
    return std::vector<std::string>(args.begin() + 2, args.end());
}

} // namespace

TEST_F(DaemonLeakageRelayViews, LijisViewsSupportVariablesAndSetupWrite) {
    LijisFixture plain;
    plain.serial = 1500000123u;
    // The plain LIJIS has a 300-character name holding "&".
    const std::string longName = "L&" + std::string(298, 'x');
    serve({{"L1", "LIJIS", lijisArgs(LijisFixture())},
           {"L2", "LIJIS", lijisArgs(plain), "L&amp;" + std::string(298, 'x')}});

    // The LIJIS RA: twelve states, the reconnection counters and mode (cut
    // element 2); its buttons follow ST.
    const HttpAnswer reclosing = readView("L1");
    EXPECT_EQ("ANALOG", viewXpath(reclosing.body, "string(/varsViewer/type)"));
    EXPECT_NE(std::string::npos, reclosing.body.find("L1.ReconnectionTotalCounterVar")) << reclosing.body;
    // ST 0 and 1 enable only the trip button (RST 1), 2 to 9 only the reset
    // (RST 0), 10 and 11 neither.
    for (int st = 0; st <= 11; ++st) {
        auto enables = [&](const std::string& command) {
            return viewXpath(reclosing.body, "count(//forceValues[variable/value='" + command +
                                                 "']/condition[variable/id='L1.ST'][begin='" +
                                                 std::to_string(st) + ".00'])");
        };
        EXPECT_EQ(st >= 2 && st <= 9 ? "1" : "0", enables("0.00")) << st;
        EXPECT_EQ(st <= 1 ? "1" : "0", enables("1.00")) << st;
    }
    // Cut element 2: both reconnection kinds.
    EXPECT_NE(std::string::npos, reclosing.body.find("IDS_32946")) << reclosing.body;
    expectViewGolden("RelayViewLijisRa.xml", reclosing.body);
    // The plain LIJIS: its output's state box and pre-alarm box.
    const HttpAnswer plainView = readView("L2");
    EXPECT_EQ(std::string::npos, plainView.body.find("ReconnectionTotalCounterVar")) << plainView.body;
    expectViewGolden("RelayViewLijis.xml", plainView.body);

    // deviceState: RCTD 3 + RCTM 4 on the LIJIS RA, whose ST 6 and AELD
    // 0.25 show the detected current; no counter on the LIJIS. The view
    // comes with the relay's identification, its values with the poll
    // after it: the state is read again until the poll has given them.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = leakageGet(d, "deviceState.xml?id=L1&type=ALL");
            return state.status == 200 && stateOf(state.body, "L1.ReconnectionTotalCounterVar") == "7" &&
                   stateOf(state.body, "L1.ShowDetectedVar") == "1";
        },
        60000))
        << state.body;
    ASSERT_EQ(200, state.status);
    EXPECT_EQ("7", stateOf(state.body, "L1.ReconnectionTotalCounterVar")) << state.body;
    EXPECT_EQ("1", stateOf(state.body, "L1.ShowDetectedVar")) << state.body;
    const HttpAnswer plainState = leakageGet(d, "deviceState.xml?id=L2&type=ALL");
    ASSERT_TRUE(daemonWellFormed(plainState.body)) << plainState.body;
    EXPECT_EQ("", stateOf(plainState.body, longName + ".ReconnectionTotalCounterVar")) << plainState.body;
    EXPECT_NE("", stateOf(plainState.body, longName + ".ShowDetectedVar")) << plainState.body;

    // The set-up page, read from the relay: index 2 of the trip currents
    // and the reconnection box on the LIJIS RA, the inductive polarity on
    // the LIJIS; a LIJIS has channel 1 only.
    const HttpAnswer page = leakageGet(d, "readSetup.xml?id=L1&ch=1&cxDpi=96&cyDpi=96&fontHeight=13");
    ASSERT_EQ(200, page.status) << page.body;
    EXPECT_EQ("2", xmlXpath(page.body, "count(/readSetup/requestMsg)")) << page.body;
    EXPECT_EQ("2.000", xmlXpath(page.body,
                                "string(//comboBox[id='channel1:L1.threshold']/option[selected='T']/value)"))
        << page.body;
    EXPECT_NE(std::string::npos, page.body.find("IDS_32953")) << page.body;
    const HttpAnswer plainPage = leakageGet(d, "readSetup.xml?id=L2&ch=1&cxDpi=96&cyDpi=96&fontHeight=13");
    ASSERT_EQ(200, plainPage.status) << plainPage.body;
    ASSERT_TRUE(daemonWellFormed(plainPage.body)) << plainPage.body;
    EXPECT_EQ("1", xmlXpath(plainPage.body, "count(//comboBox[id='channel1:" + longName + ".threshold'])"))
        << plainPage.body;
    EXPECT_NE(std::string::npos, plainPage.body.find("IDS_32886")) << plainPage.body;
    EXPECT_EQ(std::string::npos, plainPage.body.find("IDS_32953")) << plainPage.body;
    EXPECT_EQ(501, leakageGet(d, "readSetup.xml?id=L1&ch=2").status);

    // EVENT alone reaches the selection.
    const HttpAnswer selection = leakageGet(d, "varsSelection.xml?id=L1&type=EVENT");
    EXPECT_EQ(200, selection.status) << selection.body;
    EXPECT_TRUE(daemonWellFormed(selection.body)) << selection.body;

    // Refused writes send nothing.
    struct Refused {
        const char* query;
        int channel;
        const char* threshold;
        const char* delay;
    };
    const Refused refused[] = {
        {"ch=2", 2, "1", "1"},  {"ch=0", 0, "1", "1"}, {"", 1, "1", "1"},      {"ch=1", 1, "9", "1"},
        {"ch=1", 1, "1", "13"}, {"ch=1", 1, "1", ""},  {"ch=1", 1, "-1", "1"},
    };
    const size_t before = leakageWrites(slaveLog("L1"));
    for (const Refused& r : refused) {
        const std::string query = std::string("writeSetup.xml?id=L1") + (*r.query ? "&" : "") + r.query;
        EXPECT_EQ(400, leakagePut(d, query, leakageSetupBody("L1", r.channel, r.threshold, r.delay)).status)
            << query << " " << r.threshold << " " << r.delay;
    }
    EXPECT_EQ(before, leakageWrites(slaveLog("L1"))) << slaveLog("L1");

    // Channel 1: the indexes 8 and 12 go in one frame between the open and
    // close words.
    EXPECT_EQ(204, leakagePut(d, "writeSetup.xml?id=L1&ch=1", leakageSetupBody("L1", 1, "8", "12")).status)
        << d.stderrText();
    const std::string wire = slaveLog("L1");
    const size_t open = wire.find("set 6 addr 26 values 170");
    ASSERT_NE(std::string::npos, open) << wire;
    EXPECT_NE(std::string::npos, wire.find("set 16 addr 4 values 8,12", open)) << wire;
}

TEST_F(DaemonLeakageRelayViews, HuzixAndModorViewsSupportVariablesAndSetupWrite) {
    HuzixFixture modor;
    modor.model = 858;
    serve({{"H1", "HUZIX", huzixArgs(HuzixFixture())}, {"M1", "HUZIX", huzixArgs(modor)}});

    const HttpAnswer huzix = readView("H1");
    EXPECT_EQ("1", viewXpath(huzix.body, "count(//setupDialog)")) << huzix.body;
    EXPECT_EQ("0", viewXpath(huzix.body, "string(//setupDialog/parameter/value)"));
    expectViewGolden("RelayViewHuzix.xml", huzix.body);
    const HttpAnswer modorView = readView("M1");
    ASSERT_EQ("4", viewXpath(modorView.body, "count(//setupDialog)")) << modorView.body;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::to_string(i),
                  viewXpath(modorView.body,
                            "string((//setupDialog)[" + std::to_string(i + 1) + "]/parameter/value)"));
    expectViewGolden("RelayViewModor.xml", modorView.body);

    // The set-up page counts channels from 0: the HUZIX's channel 0 with its
    // 300 mA selected; it has no channel 2; no relay has a channel 4.
    const HttpAnswer page = leakageGet(d, "readSetup.xml?id=H1&ch=0&cxDpi=96&cyDpi=96&fontHeight=13");
    ASSERT_EQ(200, page.status) << page.body;
    EXPECT_EQ("2.000", xmlXpath(page.body,
                                "string(//comboBox[id='channel0:H1.threshold']/option[selected='T']/value)"))
        << page.body;
    EXPECT_EQ(503, leakageGet(d, "readSetup.xml?id=H1&ch=2").status);
    EXPECT_EQ(501, leakageGet(d, "readSetup.xml?id=M1&ch=4").status);
    const HttpAnswer modorPage = leakageGet(d, "readSetup.xml?id=M1&ch=3&cxDpi=96&cyDpi=96&fontHeight=13");
    ASSERT_EQ(200, modorPage.status) << modorPage.body;
    EXPECT_EQ("6", xmlXpath(modorPage.body, "count(//comboBox[id='channel3:M1.threshold']/option)"));

    // deviceState: one channel for the HUZIX, four for the MODOR.
    const HttpAnswer huzixState = leakageGet(d, "deviceState.xml?id=H1&type=ALL");
    EXPECT_EQ("0", stateOf(huzixState.body, "H1.trippedActive1")) << huzixState.body;
    EXPECT_EQ("", stateOf(huzixState.body, "H1.trippedActive2")) << huzixState.body;
    const HttpAnswer modorState = leakageGet(d, "deviceState.xml?id=M1&type=ALL");
    for (int n = 1; n <= 4; ++n)
        EXPECT_NE("", stateOf(modorState.body, "M1.AELValue_" + std::to_string(n))) << modorState.body;

    // Refused writes send nothing: the HUZIX has no channel 1, the MODOR no
    // channel 4, and its tables 6 currents and 12 delays.
    const size_t huzixBefore = leakageWrites(slaveLog("H1"));
    EXPECT_EQ(400, leakagePut(d, "writeSetup.xml?id=H1&ch=1", leakageSetupBody("H1", 1, "1", "1")).status);
    EXPECT_EQ(huzixBefore, leakageWrites(slaveLog("H1"))) << slaveLog("H1");
    const size_t modorBefore = leakageWrites(slaveLog("M1"));
    EXPECT_EQ(400, leakagePut(d, "writeSetup.xml?id=M1&ch=4", leakageSetupBody("M1", 4, "1", "1")).status);
    EXPECT_EQ(400, leakagePut(d, "writeSetup.xml?id=M1&ch=2", leakageSetupBody("M1", 2, "6", "1")).status);
    EXPECT_EQ(400, leakagePut(d, "writeSetup.xml?id=M1&ch=2", leakageSetupBody("M1", 2, "1", "12")).status);
    EXPECT_EQ(modorBefore, leakageWrites(slaveLog("M1"))) << slaveLog("M1");

    // Channel 2 of the MODOR: delay 100 ms and current 300 mA reach channel
    // 2's registers, not channel 0's.
    EXPECT_EQ(204, leakagePut(d, "writeSetup.xml?id=M1&ch=2", leakageSetupBody("M1", 2, "2", "3")).status)
        << d.stderrText();
    const std::string wire = slaveLog("M1");
    EXPECT_NE(std::string::npos, wire.find("set 16 addr 14180 values 100")) << wire;
    EXPECT_NE(std::string::npos, wire.find("set 16 addr 14181 values 300")) << wire;
    EXPECT_EQ(std::string::npos, wire.find("set 16 addr 14100 ")) << wire;
}

TEST_F(DaemonLeakageRelayViews, NurilView) {
    // Serial number 901000000; readings 65535, 7 and 9, state 10.
    serve({{"N1",
            "NURIL",
            {"--registers", "0=1,65535,7,9,10", "--registers", "1400=12590,12800,0", "--registers",
             "10000=13748,11072"}}});
    const HttpAnswer view = readView("N1", "forceValues");
    // The two commands write 16 and 17 to ST; a state the relay does not
    // list shows "???".
    EXPECT_EQ("2", viewXpath(view.body, "count(//forceValues)")) << view.body;
    EXPECT_NE(std::string::npos, view.body.find("???")) << view.body;
    expectViewGolden("RelayViewNuril.xml", view.body);
    // Its four variables are offered to SCADA screens only, beside their
    // captions; no device state, set-up page or set-up write.
    const HttpAnswer selection = leakageGet(d, "varsSelection.xml?id=N1&type=SCADA");
    EXPECT_EQ(200, selection.status) << selection.body;
    EXPECT_EQ("N1.RC N1.RN N1.RT N1.ST",
              viewXpath(selection.body, "concat((//multiCheck)[1]/check,' ',(//multiCheck)[2]/check,' ',"
                                        "(//multiCheck)[3]/check,' ',(//multiCheck)[4]/check)"))
        << selection.body;
    EXPECT_EQ(404, leakageGet(d, "varsSelection.xml?id=N1&type=EVENT").status);
    EXPECT_EQ(400, leakagePut(d, "writeSetup.xml?id=N1&ch=1", leakageSetupBody("N1", 1, "1", "1")).status);
}
