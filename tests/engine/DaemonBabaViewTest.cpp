// The BABA view of the running daemon, asked with curl while it polls a
// BABA analyser on Modbus/TCP: the pymodbus slave holds the analyser's
// fixture. Each form is checked by xmllint and against its golden file.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kBabaViewQuery[] = "varsViewer.xml?id=PM1&cxDpi=76&cyDpi=76&fontHeight=10";

void writeBabaViewApplication(const DaemonFixture& d, int port, const std::string& viewSetups) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>BABA</driver><name>PM1</name><stNum>1</stNum><savePeriod>60</savePeriod>"
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups>" +
                       viewSetups + "</viewSetups><unitSetups/><preferences/></main>");
}

struct BabaViewAnswer {
    int status = 0;
    std::string body;
};

BabaViewAnswer babaViewGet(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--digest", "--max-time", "60", "-o", "-", "-w", "\n%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request},
                   std::string(), 90000);
    BabaViewAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

bool babaViewWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

std::string babaViewXpath(const std::string& xml, const std::string& expression) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, "-"}, xml);
    std::string out = r.exitCode == 0 ? r.output : "<no result>";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The document without its "id" (the device's change stamp), one element a
// line as xmllint formats it.
std::string babaViewNormalised(const std::string& xml) {
    std::string body = xml;
    const size_t open = body.find("<id>");
    const size_t close = body.find("</id>");
    if (open != std::string::npos && close != std::string::npos && open < close)
        body.replace(open + 4, close - open - 4, "ID");
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--format", "-"}, body);
    return r.exitCode == 0 ? r.output : "<not well-formed>";
}

std::string babaViewGolden(const std::string& name) {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/tests/engine/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with the golden file; a mismatch leaves the actual document
// beside the test's scratch folder for review.
void expectBabaViewGolden(const std::string& name, const std::string& xml) {
    const std::string actual = babaViewNormalised(xml);
    const std::string golden = babaViewGolden(name);
    if (actual != golden) {
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

int startBabaViewSlave(std::unique_ptr<PeerProcess>& peer, const std::string& log) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    for (const std::string& a : BabaFixture().args(log))
        argv.push_back(a);
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

} // namespace

TEST(DaemonBabaView, TextAndAnalogFormsFollowThePolledDeviceAndItsLimits) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startBabaViewSlave(slave, d.at("requests.log"));
    ASSERT_GT(port, 0);
    writeBabaViewApplication(d, port, "");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Once the device is read: the three measure sheets and the harmonics
    // sheet (the fixture reads harmonics), and the reset button of PM1.
    BabaViewAnswer text;
    EXPECT_TRUE(waitUntil(
        [&] {
            text = babaViewGet(d, kBabaViewQuery);
            return text.body.find("<tab>") != std::string::npos;
        },
        120000))
        << text.body << d.stderrText();
    EXPECT_EQ(200, text.status);
    ASSERT_TRUE(babaViewWellFormed(text.body)) << text.body;
    EXPECT_EQ("TEXT", babaViewXpath(text.body, "string(/varsViewer/type)"));
    EXPECT_EQ("PM1", babaViewXpath(text.body, "string(/varsViewer/device)"));
    EXPECT_EQ("IDS_00138IDS_00136IDS_00137IDS_00562",
              babaViewXpath(text.body, "concat(//tab/sheet[1]/text/textId,//tab/sheet[2]/text/textId,"
                                       "//tab/sheet[3]/text/textId,//tab/sheet[4]/text/textId)"));
    EXPECT_EQ("PM1", babaViewXpath(text.body, "string(//resetMaxMin/device)"));
    expectBabaViewGolden("BabaViewText.golden.xml", text.body);

    const BabaViewAnswer analog = babaViewGet(d, std::string(kBabaViewQuery) + "&type=ANALOG");
    EXPECT_EQ(200, analog.status);
    ASSERT_TRUE(babaViewWellFormed(analog.body)) << analog.body;
    EXPECT_EQ("ANALOG", babaViewXpath(analog.body, "string(/varsViewer/type)"));
    EXPECT_NE("0", babaViewXpath(analog.body, "count(//box/vertical/bar)"));
    expectBabaViewGolden("BabaViewAnalog.golden.xml", analog.body);
    // No limits are configured yet.
    EXPECT_EQ("0", babaViewXpath(text.body, "count(//value[variable/id='PM1.VI1']/zone)"));

    // The voltage limits of a view set-up, read at a reload that runs while
    // views are being asked for: every answer is whole (200) or refused
    // while the engine is busy (503), never a broken one.
    writeBabaViewApplication(d, port,
                             "<viewSetup><driverId>D1</driverId><representation>Text</representation>"
                             "<check><var>VPN</var><nominal>230</nominal><maxW>10</maxW><maxD>15</maxD>"
                             "</check></viewSetup>");
    std::atomic<bool> running{true};
    std::atomic<int> broken{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 3; ++t)
        askers.emplace_back([&] {
            while (running.load()) {
                const BabaViewAnswer a = babaViewGet(d, kBabaViewQuery);
                ++answered;
                if (!(a.status == 503 || (a.status == 200 && babaViewWellFormed(a.body))))
                    ++broken;
            }
        });
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    BabaViewAnswer zoned;
    const bool reloaded = waitUntil(
        [&] {
            zoned = babaViewGet(d, kBabaViewQuery);
            return zoned.status == 200 &&
                   babaViewXpath(zoned.body, "count(//value[variable/id='PM1.VI1']/zone)") != "0";
        },
        120000);
    running.store(false);
    for (std::thread& t : askers)
        t.join();
    EXPECT_TRUE(reloaded) << zoned.body;
    EXPECT_EQ(0, broken.load()) << "of " << answered.load();
    // The zones belong to the phase voltages (VI1 .. VI3 and VI), not to the
    // line voltages.
    // Warning above 230 V + 10 %, danger above 230 V + 15 %.
    EXPECT_EQ("253.000000000264.500000000",
              babaViewXpath(zoned.body,
                            "concat(//value[variable/id='PM1.VI3']/zone[begin='253.000000000']/begin,//"
                            "value[variable/id='PM1.VI3']/zone[begin='264.500000000']/begin)"));
    EXPECT_EQ("0", babaViewXpath(zoned.body, "count(//value[variable/id='PM1.VI12']/zone)"));
    EXPECT_EQ(0, d.stop(pid));
}
