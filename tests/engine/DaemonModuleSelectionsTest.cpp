// The daemon answers the variable selection of a LINENOTU gateway whose line
// of modules (a GIMAN and a TEZUX) is a pymodbus Modbus/TCP slave, to curl
// with Digest authentication: the gateway's own sheet, then a sheet per
// module it can show. The test GIMAN's table holds two counters instead of
// its model's twenty: it is logged and left out, and the daemon goes on
// serving.

#include <gtest/gtest.h>

#include <string>

#include "../views/ViewTestSupport.h"
#include "LineNotuRig.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/RunProgram.h"

TEST(DaemonModuleSelections, GatewaySelectionHasASheetPerModuleItCanShow) {
    DaemonFixture d;
    LineNotuRig rig(d, {"--serial-id", "159", "--serial-number", "GW-4711"});
    ASSERT_TRUE(rig.ready());
    const ProgramResult stc = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                          d.at("usr/share/telvaro/lng/telvaro.en.stc"),
                                          "{\"entries\":[{\"id\":34868,\"text\":\"Station %d\"}]}"});
    ASSERT_EQ(0, stc.exitCode) << stc.output;
    const pid_t pid = d.startServing();
    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);
    int status = 0;
    const std::string xml = daemonDigestGet(
        d, "/services/devices/varsSelection.xml?id=GW&type=GSTD&type=SCADA&cxDpi=96&cyDpi=96&fontHeight=12",
        status);
    int afterStatus = 0;
    daemonDigestGet(d, "/services/devices/deviceState.xml?id=GW", afterStatus);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(identified) << state << "\n" << d.stderrText() << "\n" << lineNotuLog(d);
    ASSERT_EQ(200, status) << xml;
    EXPECT_EQ(200, afterStatus);
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    EXPECT_EQ("1", xmlXpath(xml, "count(" + sheets + ")")) << xml;
    EXPECT_EQ("Station 3 / TEZUX", xmlXpath(xml, "string(" + sheets + "[last()]/text)")) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(" + sheets + "[contains(text, 'GIMAN')])"));
    // The TEZUX offers its counters, inputs and outputs.
    EXPECT_EQ("GW.GW_Module3.C1", xmlXpath(xml, "string((" + sheets + "[last()]//check[id])[1]/id)"));
}
