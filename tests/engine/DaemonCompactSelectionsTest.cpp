// The variable selections of the REDOX and the TOLOS (plain, with tariffs)
// asked with curl (Digest) from the running daemon while it polls them from
// pymodbus RTU slaves, each on a socat pty pair. Every answer is checked by
// xmllint; an id that is no device, or a device of another class, gets 404.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/compact/RedoxSlaveFixture.h"
#include "../drivers/compact/TolosSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

struct CompactSelAnswer {
    int status = 0;
    std::string body;
};

CompactSelAnswer compactSelGet(const DaemonFixture& d, const std::string& id, const std::string& type) {
    CompactSelAnswer a;
    a.body = daemonDigestGet(d,
                             "/services/devices/varsSelection.xml?id=" + id + "&type=" + type +
                                 "&cxDpi=96&cyDpi=96&fontHeight=13",
                             a.status);
    return a;
}

std::string compactSelSheets(const std::string& xml) {
    const std::string tab = "/varsSelection/horizontal/vertical/tab";
    const int n = std::atoi(daemonXpath(xml, "count(" + tab + "/sheet)").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? " " : "") +
               daemonXpath(xml, "string(" + tab + "/sheet[" + std::to_string(i) + "]/text/textId)");
    return out;
}

} // namespace

TEST(DaemonCompactSelections, RedoxAndTolosSelectionsOfThePolledDevices) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> redoxLine = daemonPtyPairOnPort(d, 2);
    std::unique_ptr<PeerProcess> tolosLine = daemonPtyPairOnPort(d, 4);
    ASSERT_TRUE(redoxLine && tolosLine);
    TolosFixture tolos;
    tolos.tariffs = 1;
    std::unique_ptr<PeerProcess> redoxSlave = daemonRtuSlave(d, 2, RedoxFixture().args(d.at("redox.log")));
    std::unique_ptr<PeerProcess> tolosSlave = daemonRtuSlave(d, 4, tolos.args(d.at("tolos.log")));
    ASSERT_TRUE(redoxSlave && tolosSlave);
    daemonWriteEngineWithUser(d);
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       daemonSerialLine(2, "REDOX", "RX") + daemonSerialLine(4, "TOLOS", "TL") +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Once both devices are read, their general sheets offer their values
    // and the TOLOS's energies stand per tariff.
    CompactSelAnswer redox;
    CompactSelAnswer tolosGraph;
    const bool read = waitUntil(
        [&] {
            redox = compactSelGet(d, "RX", "GSTD");
            tolosGraph = compactSelGet(d, "TL", "GSTD");
            return redox.body.find("RX.VI1") != std::string::npos &&
                   tolosGraph.body.find("TL.VI1") != std::string::npos &&
                   tolosGraph.body.find("TL.AET1") != std::string::npos;
        },
        120000);
    const CompactSelAnswer garm = compactSelGet(d, "RX", "GARM");
    const CompactSelAnswer scada = compactSelGet(d, "RX", "SCADA");
    const CompactSelAnswer tolosMaxMin = compactSelGet(d, "TL", "MAXMIN");
    const CompactSelAnswer line = compactSelGet(d, "Line2", "GSTD");
    const CompactSelAnswer nobody = compactSelGet(d, "NOBODY", "GSTD");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << redox.status << redox.body << "\n" << tolosGraph.body << d.stderrText();

    for (const CompactSelAnswer* a :
         std::vector<const CompactSelAnswer*>{&redox, &tolosGraph, &garm, &scada, &tolosMaxMin}) {
        EXPECT_EQ(200, a->status);
        EXPECT_TRUE(daemonWellFormed(a->body)) << a->body;
    }
    EXPECT_EQ("RX 2",
              daemonXpath(redox.body, "concat(/varsSelection/device,' ',count(/varsSelection/image))"));
    // The general sheet first; the spectrum only for GARM; the outputs only
    // for SCADA.
    EXPECT_EQ("IDS_00825", compactSelSheets(redox.body).substr(0, 9));
    EXPECT_EQ(std::string::npos, compactSelSheets(redox.body).find("IDS_00562"));
    EXPECT_NE(std::string::npos, compactSelSheets(garm.body).find("IDS_00562"));
    EXPECT_EQ("0", daemonXpath(redox.body, "count(//check[id='RX.DO1'])"));
    EXPECT_EQ("1", daemonXpath(scada.body, "count(//check[id='RX.DO1'])"));
    // The plain TOLOS: the label column and column I at 50 % each, no
    // harmonics; its energies with T1 and T2 (ahead of a total); its
    // maximum/minimum page without columns.
    EXPECT_EQ("50 50", daemonXpath(tolosGraph.body,
                                   "concat(/varsSelection/horizontal/vertical/tab/sheet[1]/horizontal/"
                                   "vertical[1]/size,' ',/varsSelection/horizontal/vertical/tab/sheet[1]/"
                                   "horizontal/vertical[2]/size)"));
    EXPECT_EQ(std::string::npos, compactSelSheets(tolosGraph.body).find("IDS_00808"));
    const std::string head = "//sheet[text/textId='IDS_00181']/horizontal/vertical/horizontal[1]";
    EXPECT_EQ("T1 T2", daemonXpath(tolosGraph.body, "concat(" + head + "/multiCheck[1]/text/textStr,' '," +
                                                        head + "/multiCheck[2]/text/textStr)"));
    EXPECT_EQ("0 4", daemonXpath(tolosMaxMin.body, "concat(count(//check),' ',"
                                                   "count(/varsSelection/horizontal/gap))"));
    // The line is no analyser; an unknown id is no device.
    EXPECT_EQ(404, line.status);
    EXPECT_EQ(404, nobody.status);
}
