// The daemon answers the variable selections of a SOSUALARM alarm module (a
// pymodbus Modbus/TCP slave), a GIEC meter (the meter simulator on a socat
// pty pair), a charging-users device and a radio sensor manager, and the
// busy-places search form, to curl with Digest authentication; every
// answer passes xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../drivers/lines/LinePeers.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char* const kSmallAnaId = "11111111-1111-1111-1111-111111111111";
const char* const kSmallBobId = "22222222-2222-2222-2222-222222222222";

// ana has a NAME parameter, bob only his name; ana may see the devices.
void writeSmallSelectionUsers(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   std::string("<root><security><profiles><profile><name>Operators</name><resources>"
                               "<resource><id>AL1</id><type>Device</type></resource>"
                               "<resource><id>M1</id><type>Device</type></resource>"
                               "<resource><id>GU1</id><type>Device</type></resource>"
                               "<resource><id>RF1</id><type>Device</type></resource>"
                               "</resources></profile></profiles><users><user><id>") +
                       kSmallAnaId +
                       "</id><profiles><profile><name>Operators</name></profile></profiles></user></users>"
                       "</security></root>");
    d.root().write("mnt/f1/Cfg/users.xcfg",
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><users><user><id>") +
                       kSmallAnaId +
                       "</id><name>ana</name><password>pw</password><params>"
                       "<param><type>NAME</type><item>0</item><value>Ana &amp; Co</value></param></params>"
                       "</user><user><id>" +
                       kSmallBobId + "</id><name>bob</name><password>pw2</password></user></users></root>");
}

std::string smallSelectionApplication(int alarmPort) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>AL1</id><name>Alarm</name><driver>SOSUALARM</driver><stNum>1</stNum>"
                       "<type>ModbusTCP</type><address>127.0.0.1</address><socket>") +
           std::to_string(alarmPort) +
           "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut></device>"
           "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
           "<baudRate>9600</baudRate><childDevices><childDevice><id>M1</id>"
           "<driver>GIEC</driver><name>Meter</name><addressLink>1</addressLink><measure>1</measure>"
           "<access>97531</access><showContract>2</showContract></childDevice></childDevices></device>"
           "<device><id>GU1</id><driver>GUSERS</driver><name>EV1</name><users>"
           "<user><id>" +
           kSmallAnaId + "</id></user><user><id>guest</id></user><user><id>" + kSmallBobId +
           "</id></user><user><id>44444444-4444-4444-4444-444444444444</id></user></users></device>"
           "<device><id>RF1</id><driver>RF-MANAGER</driver><name>RF</name><sensors>"
           "<sensor><id>s1</id><name>Roof</name><serial>1A</serial><type>1</type></sensor>"
           "<sensor><id>s2</id><name>Cellar</name><serial>2B</serial><type>1</type></sensor></sensors></"
           "device>"
           "</commSystem><deviceGroups/><viewSetups/><unitSetups/>"
           "<preferences><authentication>T</authentication></preferences></main>";
}

// A request of ana's (Digest); the body, and the status in status.
std::string smallGet(const DaemonFixture& d, const std::string& request, int& status) {
    const HttpAnswer answer =
        curlAnswer({"--digest", "-u", "ana:pw"}, "http://127.0.0.1:" + std::to_string(d.port()) + request);
    status = answer.status;
    return answer.body;
}

std::string smallSelection(const DaemonFixture& d, const std::string& query, int& status) {
    return smallGet(d, "/services/devices/varsSelection.xml?cxDpi=96&cyDpi=96&fontHeight=12&" + query,
                    status);
}

} // namespace

TEST(DaemonSmallSelections, AlarmMeterUsersAndSensorsAnswerTheirSelections) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    if (socat == nullptr)
        return;
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--password",
                       "97531", "--clock", "2024,3,15,10,20,59900", "--log", d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    std::unique_ptr<PeerProcess> alarm;
    const int alarmPort = startSlave(alarm, {"--tcp", "--registers", "0=0x8001,0x0003,0x0000,0x0002,0,0",
                                             "--registers", "1400=0x5631,0x2E32,0x0000"});
    ASSERT_GT(alarmPort, 0);
    daemonWriteEngineWithUser(d);
    writeSmallSelectionUsers(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", smallSelectionApplication(alarmPort));
    const pid_t pid = d.startServing();

    // Both field devices read once.
    std::string values;
    const bool read = waitUntil(
        [&] {
            int status = 0;
            values = smallGet(d, "/services/user/values.xml?var=Meter.SECOND&var=Alarm.DI1", status);
            return status == 200 && values.find("<id>Meter.SECOND</id><value>59") != std::string::npos &&
                   values.find("<id>Alarm.DI1</id><value>1") != std::string::npos;
        },
        120000);
    int scadaStatus = 0, plainStatus = 0, meterStatus = 0, usersStatus = 0, sensorsStatus = 0;
    const std::string scada = smallSelection(d, "id=AL1&type=SCADA", scadaStatus);
    const std::string plain = smallSelection(d, "id=AL1&type=EVENT&type=GSTD", plainStatus);
    const std::string giec = smallSelection(d, "id=M1&type=GSTD", meterStatus);
    const std::string users = smallSelection(d, "id=GU1&type=USERCHARGE", usersStatus);
    const std::string sensors = smallSelection(d, "id=RF1&type=GSTD", sensorsStatus);
    const HttpAnswer stranger = curlAnswer(
        {}, "http://127.0.0.1:" + std::to_string(d.port()) +
                "/services/devices/varsSelection.xml?cxDpi=96&cyDpi=96&fontHeight=12&id=GU1&type=USERCHARGE");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText();

    for (const std::string* answer : {&scada, &plain, &giec, &users, &sensors})
        EXPECT_TRUE(daemonWellFormed(*answer)) << *answer;
    // The alarm module's 50 inputs, for SCADA only: five rows of ten.
    ASSERT_EQ(200, scadaStatus) << scada;
    EXPECT_EQ("5", xmlXpath(scada, "count(//box/vertical/horizontal)")) << scada;
    EXPECT_EQ("10", xmlXpath(scada, "count(//box/vertical/horizontal[5]/check)"));
    EXPECT_EQ("Alarm.DI50", xmlXpath(scada, "string(//box/vertical/horizontal[5]/check[10]/id)"));
    ASSERT_EQ(200, plainStatus) << plain;
    EXPECT_EQ("0", xmlXpath(plain, "count(//box|//check)")) << plain;
    EXPECT_EQ("Alarm", xmlXpath(plain, "string(/varsSelection/device)"));
    // The meter shows contract 2 only, beside its general sheet.
    ASSERT_EQ(200, meterStatus) << giec;
    EXPECT_EQ("IDS_03329 IDS_32308 2",
              xmlXpath(giec, "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textParams/textId,' "
                             "',//tab/sheet[2]/text/textParams/paramInteger)"))
        << giec;
    EXPECT_EQ("2", xmlXpath(giec, "count(//tab/sheet)"));
    EXPECT_EQ("1", xmlXpath(giec, "count(//check[id='Meter.MDC2TOT'])"));
    EXPECT_EQ("0", xmlXpath(giec, "count(//check[id='Meter.MDC1TOT'])"));
    EXPECT_EQ("IDS_34362", xmlXpath(giec, "string(/varsSelection/horizontal/vertical/label/text/textId)"));
    // One option per configured user: NAME, else the users file's name;
    // the unknown id gives none.
    ASSERT_EQ(200, usersStatus) << users;
    EXPECT_EQ("EV1.RECHARGE", xmlXpath(users, "string(//comboBox/id)")) << users;
    EXPECT_EQ("3", xmlXpath(users, "count(//comboBox/option)"));
    EXPECT_EQ(std::string(kSmallAnaId) + " Ana & Co",
              xmlXpath(users, "concat(//option[1]/value,' ',//option[1]/text/textStr)"));
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", xmlXpath(users, "string(//option[2]/value)"));
    EXPECT_EQ(std::string(kSmallBobId) + " bob",
              xmlXpath(users, "concat(//option[3]/value,' ',//option[3]/text/textStr)"));
    // Without credentials: refused, never a user list.
    EXPECT_EQ(401, stranger.status);
    EXPECT_EQ(std::string::npos, stranger.body.find("Ana")) << stranger.body;
    EXPECT_EQ(std::string::npos, stranger.body.find(kSmallAnaId)) << stranger.body;
    // A row per configured sensor under the header.
    ASSERT_EQ(200, sensorsStatus) << sensors;
    EXPECT_EQ("3", xmlXpath(sensors, "count(/varsSelection/vertical/horizontal)")) << sensors;
    EXPECT_EQ("RF.Cellar.TEMP",
              xmlXpath(sensors, "string(/varsSelection/vertical/horizontal[3]/check[3]/id)"));
}

TEST(DaemonSmallSelections, BusyPlacesSearchForm) {
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    writeSmallSelectionUsers(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                   "<deviceGroups/><viewSetups/><unitSetups/>"
                   "<preferences><authentication>T</authentication></preferences></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string dialog = "/services/system/selectVarsDialog.xml?";
    struct Case {
        const char* what;
        std::string query;
        int status;
    };
    const Case cases[] = {
        {"the search", "type=SEARCH_PLACES&cxDpi=96&cyDpi=96&fontHeight=12", 200},
        {"default metrics", "type=SEARCH_PLACES", 200},
        {"the last type decides", "type=X&type=SEARCH_PLACES&cxDpi=96&cyDpi=96&fontHeight=12", 200},
        {"another type", "type=X&cxDpi=96&cyDpi=96&fontHeight=12", 400},
        {"no type", "cxDpi=96&cyDpi=96&fontHeight=12", 400},
        {"a zero resolution", "type=SEARCH_PLACES&cxDpi=0&cyDpi=96&fontHeight=12", 400},
        {"a font height that is no number", "type=SEARCH_PLACES&cxDpi=96&cyDpi=96&fontHeight=big", 400},
    };
    std::string form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = 0;
        const std::string body = smallGet(d, dialog + c.query, status);
        EXPECT_EQ(c.status, status) << body;
        if (c.status == 200 && form.empty())
            form = body;
    }
    const HttpAnswer stranger =
        curlAnswer({}, "http://127.0.0.1:" + std::to_string(d.port()) + dialog + "type=SEARCH_PLACES");
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_EQ(401, stranger.status);
    ASSERT_TRUE(daemonWellFormed(form)) << form;
    EXPECT_EQ("2", xmlXpath(form, "count(/varsSelection//box//dateSelectionControl)")) << form;
    EXPECT_EQ("begin end", xmlXpath(form, "concat((//dateSelectionControl)[1]/variable/id,' ',"
                                          "(//dateSelectionControl)[2]/variable/id)"));
}
