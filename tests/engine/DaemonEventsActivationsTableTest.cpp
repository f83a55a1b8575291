// The events service's table of activations in the running daemon: an event
// over a Generic Modbus variable fired from a pymodbus slave's register,
// asked with curl --digest by a user who may read one of two events groups;
// checked with xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int kActivationsCeilingMs = 60000;
const char* const kActivationsPlant = "A1A1A1A1-0000-0000-0000-000000000001";
const char* const kActivationsSecret = "B2B2B2B2-0000-0000-0000-000000000002";

int startActivationsSlave(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--registers", "10=0,5"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// Holding registers 10 and 11 of the slave, as a pymodbus client.
bool setActivationsValue(int port, int value) {
    return runProgram(
               {"/usr/bin/python3", "-c",
                "import sys\nfrom pymodbus.client import ModbusTcpClient\nc = ModbusTcpClient('127.0.0.1', "
                "port=" +
                    std::to_string(port) + ")\nc.connect()\nr = c.write_registers(10, [0, " +
                    std::to_string(value) + "], slave=1)\nsys.exit(1 if r.isError() else 0)\n"})
               .exitCode == 0;
}

// "Over" (group "Plant") and "Hidden" (group "Secret") both fire above 20;
// "ana" may read the records of "Plant" only.
void writeActivationsApplication(const DaemonFixture& d, int port) {
    writeSecurityFiles(d.root(), "T");
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles><profile>"
                    "<name>Operators</name><resources><resource><id>") +
            kActivationsPlant +
            "</id><type>EventLogger</type></resource></resources></profile></profiles><users><user>"
            "<id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
            "</profile></profiles></user></users></security></root>");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>2</registers>"
                       "<initAddress>10</initAddress><functionCode>3</functionCode></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
    auto event = [](const char* id, const char* name, const char* group) {
        return std::string("<event><id>") + id + "</id><name>" + name +
               "</name><condition>[Meter.V]&gt;20</condition><record>T</record>"
               "<annotation>V at %a1 &lt;high&gt;</annotation><arguments><argument><value>[Meter.V]</value>"
               "<format>3.0</format></argument></arguments><eventsGroups><id>" +
               group + "</id></eventsGroups></event>";
    };
    d.root().write("mnt/f1/Cfg/default.xeve",
                   std::string("<main><eventsGroups><eventsGroup><id>") + kActivationsPlant +
                       "</id><name>Plant</name></eventsGroup><eventsGroup><id>" + kActivationsSecret +
                       "</id><name>Secret</name></eventsGroup></eventsGroups><events>" +
                       event("0F0F0F0F-1111-2222-3333-444455556666", "Over", kActivationsPlant) +
                       event("1E1E1E1E-1111-2222-3333-444455556666", "Hidden", kActivationsSecret) +
                       "</events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
}

HttpAnswer activationsGet(const DaemonFixture& d, const std::string& query) {
    return curlAnswer({"--max-time", "60", "--compressed", "--digest", "-u", "ana:pw"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/events/table.xml" + query,
                      90000);
}

} // namespace

TEST(DaemonEventsActivationsTable, ActivationsTotalsPeriodsAndGroupRights) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startActivationsSlave(slave);
    ASSERT_GT(port, 0);
    writeActivationsApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Two activations of "Over", the first one ended.
    HttpAnswer table;
    auto rowsAre = [&](const std::string& count) {
        return waitUntil(
            [&] {
                table = activationsGet(d, "");
                return table.status == 200 && xmlXpath(table.body, "count(/table/row)") == count;
            },
            kActivationsCeilingMs);
    };
    ASSERT_TRUE(setActivationsValue(port, 30));
    ASSERT_TRUE(rowsAre("1")) << table.status << " " << table.body.substr(0, 3000) << d.stderrText();
    ASSERT_TRUE(setActivationsValue(port, 5));
    ASSERT_TRUE(waitUntil(
        [&] {
            table = activationsGet(d, "");
            return xmlXpath(table.body, "string(/table/row/column[id='DISABLED']/text/textStr)") != "";
        },
        kActivationsCeilingMs))
        << table.body.substr(0, 3000);
    ASSERT_TRUE(setActivationsValue(port, 40));
    ASSERT_TRUE(rowsAre("2")) << table.body.substr(0, 3000);

    // Without parameters: the current week, every part, one row per
    // activation of the readable event only, in date order.
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, table.body).exitCode) << table.body;
    EXPECT_EQ("TEVENTS ALL", xmlXpath(table.body, "concat(/table/type, ' ', /table/info)"));
    EXPECT_EQ("IDS_00755", xmlXpath(table.body, "string(/table/title/text/textId)"));
    EXPECT_EQ("7", xmlXpath(table.body, "count(/table/tableInfo/header)"));
    EXPECT_EQ("Over Over", xmlXpath(table.body, "concat(/table/row[1]/column[id='NAME']/text/textStr, ' ', "
                                                "/table/row[2]/column[id='NAME']/text/textStr)"));
    EXPECT_EQ("EEEE dd HH:mm:ss",
              xmlXpath(table.body, "string(/table/row[1]/column[id='DATE']/text/textDate/pattern)"));
    EXPECT_EQ("V at 30 <high>",
              xmlXpath(table.body, "string(/table/row[1]/column[id='ANNOTATION']/text/textStr)"));
    EXPECT_EQ("-1", xmlXpath(table.body, "string(/table/row[2]/column[id='DISABLED']/cellInfo/orderWeight)")
                        .substr(0, 2));
    EXPECT_EQ("IDS_32861",
              xmlXpath(table.body, "string(/table/row[1]/column[id='ACKNOWLEDGE']/text/textId)"));
    // The toolbar offers the readable group and event only.
    EXPECT_EQ("7", xmlXpath(table.body, "count(/table/toolbar/button)"));
    EXPECT_EQ("Plant", xmlXpath(table.body, "string(/table/toolbar/button[5]/option[2]/text/textStr)"));
    EXPECT_EQ("2 2", xmlXpath(table.body, "concat(count(/table/toolbar/button[5]/option), ' ', "
                                          "count(/table/toolbar/button[6]/option))"));
    EXPECT_EQ("F", xmlXpath(table.body, "string(/table/toolbar/button[2]/enabled)"));

    // Naming the other event or its group does not bypass the group right.
    for (const char* query : {"?event=Hidden", "?group=Secret", "?group=NoSuchGroup&event=Hidden"})
        EXPECT_EQ("0", xmlXpath(activationsGet(d, query).body, "count(/table/row)")) << query;
    EXPECT_EQ("2", xmlXpath(activationsGet(d, "?group=Plant").body, "count(/table/row)"));
    // "ALL" after a name selects every event again.
    EXPECT_EQ("2", xmlXpath(activationsGet(d, "?event=Nothing&event=ALL").body, "count(/table/row)"));

    // Totalized: one row per event, five columns.
    const HttpAnswer totals = activationsGet(d, "?totalized=T&groupBy=DAY");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, totals.body).exitCode) << totals.body;
    EXPECT_EQ("1 5 Over 2 1",
              xmlXpath(totals.body, "concat(count(/table/row), ' ', count(/table/row/column), ' ', "
                                    "/table/row/column[id='NAME']/text/textStr, ' ', "
                                    "/table/row/column[id='ACTIVED']/text/textStr, ' ', "
                                    "/table/row/column[id='DISABLED']/text/textStr)"));
    EXPECT_EQ("5", xmlXpath(totals.body, "count(/table/tableInfo/header)"));

    // Quarters: back and next cross the year.
    const HttpAnswer quarter =
        activationsGet(d, "?groupBy=3MONTH&begin=01022026000000&end=01112026000000&info=TOOLBAR");
    EXPECT_EQ("01112025000000 01022027000000",
              xmlXpath(quarter.body, "concat(/table/toolbar/button[1]/params/begin, ' ', "
                                     "/table/toolbar/button[2]/params/end)"))
        << quarter.body.substr(0, 2000);
    EXPECT_EQ("0", xmlXpath(quarter.body, "count(/table/title | /table/tableInfo)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
