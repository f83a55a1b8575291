// The views of the virtual devices of the running daemon, asked with curl
// (Digest): a calculated group, a zone and an event over a BABA analyser
// polled from the pymodbus slave, and two discriminators, one by hour types
// and one by conditions. Each view is checked by xmllint and against its
// golden file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kViewQuery[] = "/services/devices/varsViewer.xml?cxDpi=76&cyDpi=76&fontHeight=10&id=";

int startVirtualViewsSlave(std::unique_ptr<PeerProcess>& peer, const DaemonFixture& d) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    for (const std::string& a : BabaFixture().args(d.at("requests.log")))
        argv.push_back(a);
    return daemonStartTcpSlave(peer, argv);
}

void writeVirtualViewsApplication(const DaemonFixture& d, int port) {
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>GU1</id><driver>GUSERS</driver><name>GU</name><users><user><id>guest</id>"
                   "<chargingDevices><device><name>PM1</name><id>D1</id></device></chargingDevices></user>"
                   "</users></device>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>BABA</driver><name>PM1</name><stNum>1</stNum><savePeriod>60</savePeriod>"
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences/></main>");
    // Three calculated variables; their titles sort otherwise than their
    // names, one holds markup.
    d.root().write("mnt/f1/Cfg/default.xcal",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><variablesGroup><id>G1</id>"
                   "<name>Plant</name><variables>"
                   "<variable><name>A</name><title>voltage twice</title><value>[PM1.VI1]*2</value>"
                   "<units>V</units></variable>"
                   "<variable><name>B</name><title>Sum &lt;b&gt;L1+L2&lt;/b&gt;</title>"
                   "<value>[PM1.VI1]+[PM1.VI2]</value><units>V</units></variable>"
                   "<variable><name>C</name><title>Constant</title><value>3</value></variable>"
                   "</variables></variablesGroup></main>");
    d.root().write("mnt/f1/Cfg/zones.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zones><zone><id>ZN</id><name>North</name>"
                   "<devices><device><id>D1</id><driver>BABA</driver></device></devices></zone></zones>");
    d.root().write("mnt/f1/Cfg/DI1.Tariffs.xdct",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>DI1</id><name>Tariffs</name>"
                   "<type>SLOTS</type><hourTypes>"
                   "<hour><id>1</id><name>Peak</name><color>FF8000</color></hour>"
                   "<hour><id>2</id><name>Valley</name><color>0x00ff00</color></hour></hourTypes>"
                   "<dayTypes><day><id>W</id><name>Workday</name><color>0000FF</color>"
                   "<slot><id>1</id><from>00:00</from><to>12:00</to></slot>"
                   "<slot><id>2</id><from>12:00</from><to>24:00</to></slot></day></dayTypes>"
                   "</discriminator>");
    d.root().write("mnt/f1/Cfg/DI2.Rules.xdct",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>DI2</id><name>Rules</name>"
                   "<type>CONDITIONS</type><conditions>"
                   "<condition><id>1</id><name>High</name><exp>[PM1.VI1]&gt;100</exp></condition>"
                   "<condition><id>2</id><name>Never</name><exp>0</exp></condition></conditions>"
                   "</discriminator>");
    // The event's description holds markup; it never becomes active.
    d.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups/><events><event><id>6F9619FF-8B86-D011-B42D-00C04FC96401</id>"
                   "<name>Alarm1</name><description>Alarm &lt;b&gt;one&lt;/b&gt; &amp; more</description>"
                   "<condition>[PM1.VI1]&gt;100000</condition><notify>T</notify></event></events></main>");
    d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    for (const char* prefix : {"EVENTSVARIABLES", "DISCRIMINATORVARIABLES"})
        for (const char* state : {"grayed", "red", "green"})
            d.root().write(std::string("usr/share/telvaro/resources/") + prefix + "-status_" + state + ".png",
                           std::string("PNG:") + state);
}

struct VirtualView {
    int status = 0;
    std::string body;
};

VirtualView virtualView(const DaemonFixture& d, const std::string& id, const std::string& extra = "") {
    VirtualView out;
    out.body = daemonDigestGet(d, kViewQuery + id + extra, out.status);
    return out;
}

} // namespace

TEST(DaemonVirtualDeviceViews, CalculatedZoneEventAndDiscriminatorViews) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startVirtualViewsSlave(slave, d);
    ASSERT_GT(port, 0);
    writeVirtualViewsApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The zone's view once its member has been read (a measure sheet).
    VirtualView zone;
    EXPECT_TRUE(waitUntil(
        [&] {
            zone = virtualView(d, "ZN");
            return zone.body.find("<tab>") != std::string::npos;
        },
        120000))
        << zone.body << d.stderrText();

    VirtualView calculated;
    EXPECT_TRUE(waitUntil(
        [&] {
            calculated = virtualView(d, "G1");
            return calculated.status == 200 && calculated.body.find("R$CAL_Plant.A") != std::string::npos;
        },
        60000))
        << calculated.body;
    ASSERT_TRUE(daemonWellFormed(calculated.body)) << calculated.body;
    EXPECT_EQ("Plant", viewXpath(calculated.body, "string(/varsViewer/device)"));
    // By title in character-code order ("Constant", "Sum ...", "voltage
    // twice"), whatever the names; the device's NAME and DESCRIPTION, which
    // it offers for SCADA too, are listed among them.
    auto position = [&](const char* name) {
        return viewXpath(calculated.body, std::string("count(//value[variable/id='R$CAL_Plant.") + name +
                                              "']/preceding::value[variable])");
    };
    EXPECT_EQ("0 3 4", position("C") + " " + position("B") + " " + position("A"));
    EXPECT_EQ(
        "Sum <b>L1+L2</b> (V)",
        viewXpath(calculated.body, "string(//horizontal[value/variable/id='R$CAL_Plant.B']/label/text)"));
    expectViewGolden("DaemonCalculatedView.xml", calculated.body);

    ASSERT_TRUE(daemonWellFormed(zone.body)) << zone.body;
    EXPECT_EQ("North", viewXpath(zone.body, "string(/varsViewer/device)"));
    expectViewGolden("DaemonZoneViewText.xml", zone.body);
    const VirtualView zoneAnalog = virtualView(d, "ZN", "&type=ANALOG");
    EXPECT_EQ(200, zoneAnalog.status);
    ASSERT_TRUE(daemonWellFormed(zoneAnalog.body)) << zoneAnalog.body;
    EXPECT_EQ("ANALOG", viewXpath(zoneAnalog.body, "string(/varsViewer/type)"));
    expectViewGolden("DaemonZoneViewAnalog.xml", zoneAnalog.body);

    // Each device's page once it has been read (its state images).
    auto readView = [&](const std::string& id) {
        VirtualView answer;
        EXPECT_TRUE(waitUntil(
            [&] {
                answer = virtualView(d, id);
                return answer.status == 200 && answer.body.find("<image>") != std::string::npos;
            },
            60000))
            << id << " " << answer.status << " " << answer.body;
        return answer;
    };
    const VirtualView event = readView("R$EVE_Alarm1");
    ASSERT_TRUE(daemonWellFormed(event.body)) << event.body;
    EXPECT_EQ("Alarm1", viewXpath(event.body, "string(/varsViewer/device)"));
    EXPECT_EQ("3", viewXpath(event.body, "count(/varsViewer/image)"));
    expectViewGolden("DaemonEventsView.xml", event.body);

    const VirtualView hours = readView("DI1");
    ASSERT_TRUE(daemonWellFormed(hours.body)) << hours.body;
    expectViewGolden("DaemonDiscriminatorHoursView.xml", hours.body);
    const VirtualView conditions = readView("DI2");
    ASSERT_TRUE(daemonWellFormed(conditions.body)) << conditions.body;
    expectViewGolden("DaemonDiscriminatorConditionsView.xml", conditions.body);

    // The charging users have no view; their device state has nothing
    // beyond their variables.
    EXPECT_EQ(404, virtualView(d, "GU1").status);
    int status = 0;
    const std::string all = daemonDigestGet(d, "/services/devices/deviceState.xml?id=GU1&type=ALL", status);
    EXPECT_EQ(200, status);
    EXPECT_TRUE(daemonWellFormed(all)) << all;
    EXPECT_EQ("GU", viewXpath(all, "string(/deviceState/device)"));
    EXPECT_EQ("0", viewXpath(all, "count(/deviceState/*[not(self::variable or self::device or self::id)])"))
        << all;

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A zone whose member is a Generic Modbus meter (whose variables are its
// configuration's, none of the analysers' standard ones) draws the
// variables the zone has in its text form, as its values answer gives
// them, or says it has none: never an empty page.
TEST(DaemonVirtualDeviceViews, AZoneOfGenericModbusMetersListsItsVariables) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = daemonStartTcpSlave(
        slave, {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers", "20=1234"});
    ASSERT_GT(port, 0);
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>DG</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>VL1</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress><functionCode>3</functionCode></variable>"
                       "</variables></childDevice></childDevices></device></commSystem><deviceGroups/>"
                       "<viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/zones.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zones><zone><id>ZG</id><name>Meters</name>"
                   "<devices><device><id>DG</id><driver>GMODBUS</driver></device></devices></zone></zones>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Its values are the zone's own (its name, description, status and
    // date), none a measure to draw.
    int status = 0;
    const std::string values = daemonDigestGet(d, "/services/user/values.xml?id=ZG", status);
    EXPECT_EQ(200, status) << values;
    EXPECT_EQ("4", viewXpath(values, "count(//variable)")) << values;
    // Both forms draw them beside the status line: the name and the
    // description as values, the status and its date as the status line.
    for (const char* type : {"", "&type=ANALOG"}) {
        const VirtualView zone = virtualView(d, "ZG", type);
        EXPECT_EQ(200, zone.status) << type << "\n" << zone.body;
        ASSERT_TRUE(daemonWellFormed(zone.body)) << zone.body;
        EXPECT_EQ("Meters", viewXpath(zone.body, "string(/varsViewer/device)"));
        EXPECT_EQ("1", viewXpath(zone.body, "count(//status)")) << type << "\n" << zone.body;
        for (const char* variable : {"R$ZONE_Meters.NAME", "R$ZONE_Meters.DESCRIPTION"})
            EXPECT_EQ("1",
                      viewXpath(zone.body, std::string("count(//value[variable/id='") + variable + "'])"))
                << type << " " << variable << "\n"
                << zone.body;
    }
    EXPECT_EQ(0, d.stop(pid));
}
