// The daemon answers the variable selection of the two wireless sensors to
// curl with Digest authentication: the same document the selection
// creator writes in-process, 404 for selection types the sensor does not
// take part in, 401 without credentials.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "selections/SelectionTestSupport.h"
#include "support/RunProgram.h"

namespace {

struct SensorAnswer {
    int status = 0;
    std::string body;
};

SensorAnswer sensorGet(const DaemonFixture& d, const std::string& request, bool withCredentials = true) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "60", "-o", "-", "-w",
                                     "\n%{http_code}"};
    if (withCredentials) {
        argv.push_back("--digest");
        argv.push_back("-u");
        argv.push_back("ana:pw");
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    SensorAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// The answer without its XML declaration, as the in-process document is
// written.
std::string sensorWithoutDeclaration(const std::string& body) {
    if (body.compare(0, 5, "<?xml") != 0)
        return body;
    const size_t end = body.find("?>");
    return end == std::string::npos ? body : body.substr(end + 2);
}

} // namespace

TEST(DaemonSensorSelection, SensorsAnswerTheirSelectionOverDigest) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    // "ana" may see both sensors.
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
                   "<profiles><profile><name>Operators</name><resources>"
                   "<resource><id>V1</id><type>Device</type></resource>"
                   "<resource><id>D1</id><type>Device</type></resource></resources></profile></profiles>"
                   "<users><user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile>"
                   "<name>Operators</name></profile></profiles></user></users></security></root>");
    // The sensors sit behind a Modbus/TCP line nobody answers: their
    // variables exist whether they were read or not.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>"
                       "<childDevice><id>V1</id><driver>VULIN</driver><name>Near</name><stNum>3</stNum>"
                       "</childDevice>"
                       "<childDevice><id>D1</id><driver>DETI</driver><name>Pulses</name><stNum>4</stNum>"
                       "</childDevice>"
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
    d.root().write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
    d.root().write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const std::string metrics = "&cxDpi=76&cyDpi=76&fontHeight=10";
    const SensorAnswer graph = sensorGet(d, "varsSelection.xml?id=V1&type=GSTD" + metrics);
    EXPECT_EQ(200, graph.status) << graph.body;
    EXPECT_TRUE(selectionWellFormed(graph.body)) << graph.body;
    expectSelectionGolden(sensorWithoutDeclaration(graph.body), "vulin-own-graph");

    // Reports pick one variable: no select-all check; the counters are
    // offered on their own sheet.
    const SensorAnswer report = sensorGet(d, "varsSelection.xml?id=D1&type=REPORT" + metrics);
    EXPECT_EQ(200, report.status) << report.body;
    EXPECT_TRUE(selectionWellFormed(report.body)) << report.body;
    EXPECT_EQ("0", selectionXpath(report.body, "count(//multiCheck)"));
    EXPECT_EQ("Pulses.C1",
              selectionXpath(report.body, "string(//tab/sheet[text/textId='IDS_00487']//check/id)"));

    // Types the sensors do not take part in, and maximum/minimum alone.
    EXPECT_EQ(404, sensorGet(d, "varsSelection.xml?id=V1&type=TEVE" + metrics).status);
    EXPECT_EQ(404, sensorGet(d, "varsSelection.xml?id=D1&type=MAXMIN" + metrics).status);
    EXPECT_EQ(401, sensorGet(d, "varsSelection.xml?id=V1&type=GSTD" + metrics, false).status);

    EXPECT_EQ(0, d.stop(pid));
}
