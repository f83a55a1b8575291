// Two daemons: A's "TELVARO" driver ENG1 with automaticVars mirrors B's
// devices, variables, selection tree and reports tree. A is asked with curl
// --digest; the mirror file is read with xmllint. B's events reach A as its
// listener.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kRemoteMirrorHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";

std::string remoteMirrorDevice(const std::string& id, const std::string& name, int station) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name + "</name><stNum>" +
           std::to_string(station) +
           "</stNum><historic>T</historic><variables>"
           "<variable><id>VI1</id><type>NUMERIC</type><registers>1</registers>"
           "<initAddress>20</initAddress><functionCode>3</functionCode></variable>"
           "</variables></childDevice>";
}

// B: three devices of the slave on a Modbus/TCP line; one report.
void remoteMirrorWriteB(const DaemonFixture& b, int slavePort, const std::string& devices) {
    daemonWriteEngineWithUser(b);
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kRemoteMirrorHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(slavePort) + "</socket><socketCfg>30718</socketCfg><childDevices>" +
                       devices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    b.root().write("mnt/f1/Cfg/reports.xcfg",
                   "<reportsTree><resources><resource><id>MONTHLY</id><name>Monthly</name>"
                   "<isVisible>T</isVisible></resource></resources></reportsTree>");
}

void remoteMirrorWriteA(const DaemonFixture& a, int bPort) {
    daemonWriteEngineWithUser(a);
    a.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kRemoteMirrorHead) +
                       "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(bPort) +
                       "</socket><user>admin</user><password>secret</password>"
                       "<automaticVars>T</automaticVars></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string remoteMirrorXpath(const std::string& file, const std::string& xpath) {
    std::string out = runProgram({"/usr/bin/xmllint", "--xpath", xpath, file}, std::string(), 90000).output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

int remoteMirrorStartSlave(std::unique_ptr<PeerProcess>& slave, const std::string& log) {
    slave.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--station", "2",
                                 "--station", "3", "--log", log}));
    const std::string line = slave->readLine(60000);
    return line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : -1;
}

// A's driver status, read now and then: a read keeps the driver asking for
// B's status every 5 s, so B's changes are seen soon.
void remoteMirrorTouch(const DaemonFixture& a) {
    int status = 0;
    daemonDigestGet(a, "/services/user/values.xml?var=ENG1.STATUS", status);
}

std::string remoteMirrorCode(const DaemonFixture& a, const std::string& id) {
    return remoteMirrorXpath(a.at("mnt/f1/Cfg/E1.xaux"),
                             "string(/cfg/device/variables/variable[id='" + id + "']/varCode)");
}

} // namespace

// A mirrors B: the mirror file holds B's devices and variables with codes;
// the device selection lists B's devices under A's driver name (never B's
// system device); the reports tree shows B's report with a local id. B
// renames a device (same guid) and drops another: the codes stay, the
// renamed device's files follow it, the dropped one's are put aside.
TEST(DaemonRemoteMirror, BsDevicesAreMirroredAndFollowedThroughARename) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    const int slavePort = remoteMirrorStartSlave(slave, b.at("slave.log"));
    ASSERT_GT(slavePort, 0) << slave->errorOutput();
    remoteMirrorWriteB(b, slavePort,
                       remoteMirrorDevice("D1", "A1", 1) + remoteMirrorDevice("D2", "DEV2", 2) +
                           remoteMirrorDevice("D3", "DEV3", 3));
    remoteMirrorWriteA(a, b.port());
    // The driver type's icon, without which no remote reports tree is shown.
    a.root().write("mnt/Customize/Images/TELVARO-16.png", "png");
    const char* const files[] = {"mnt/f1/Data/2024/03/ENG1.A1 03-2024.std",
                                 "mnt/f1/Data/2024/03/ENG1.A1 03-2024.istd",
                                 "mnt/f1/Data/2024/03/ENG1.DEV3 03-2024.std"};
    for (const char* file : files)
        a.root().write(file, "data");
    pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const std::string aux = a.at("mnt/f1/Cfg/E1.xaux");
    ASSERT_TRUE(waitUntil(
        [&] {
            remoteMirrorTouch(a);
            return a.root().exists("mnt/f1/Cfg/E1.xaux");
        },
        60000))
        << a.stderrText();
    const std::string lastVarCode = remoteMirrorXpath(aux, "string(/cfg/lastVarCode)");
    ASSERT_FALSE(lastVarCode.empty()) << a.root().read("mnt/f1/Cfg/E1.xaux");
    const std::string codeA1 = remoteMirrorCode(a, "A1.VI1");
    const std::string codeDev2 = remoteMirrorCode(a, "DEV2.VI1");
    ASSERT_FALSE(codeA1.empty());
    ASSERT_FALSE(codeDev2.empty());
    EXPECT_NE(codeA1, codeDev2);
    EXPECT_LT(std::stoi(codeA1), std::stoi(lastVarCode));
    EXPECT_EQ(remoteMirrorXpath(aux, "string(/cfg/device[guid='D3']/name)"), "DEV3");

    // The selection lists B's devices as "<driver name>.<id>".
    std::string ids;
    ASSERT_TRUE(waitUntil(
        [&] {
            int status = 0;
            const std::string json =
                daemonDigestGet(a, "/services/html5Api/devicesSelectionInfo.json?type=SCADA", status);
            ids = runProgram({"/usr/bin/jq", "-r", ".devicesSelectionInfo.devices.device[].id"}, json, 30000)
                      .output;
            return ids.find("ENG1.DEV3") != std::string::npos;
        },
        60000))
        << ids;
    EXPECT_NE(ids.find("ENG1.A1\n"), std::string::npos) << ids;
    EXPECT_NE(ids.find("ENG1.DEV2\n"), std::string::npos) << ids;
    EXPECT_EQ(ids.find("ENG1.R$SYS"), std::string::npos) << ids;
    EXPECT_EQ(ids.find("ENG1.Line"), std::string::npos) << "not a SCADA device: " << ids;

    // B's report, with A's local id.
    std::string tree;
    EXPECT_TRUE(waitUntil(
        [&] {
            remoteMirrorTouch(a);
            int status = 0;
            tree = daemonDigestGet(a, "/services/reports/information.xml", status);
            return tree.find("<id>E1.MONTHLY</id>") != std::string::npos;
        },
        60000))
        << tree;
    EXPECT_TRUE(daemonWellFormed(tree));

    // B renames A1 to B2 and drops DEV3. A checks B's configuration at its
    // start (and every 5 minutes): A starts again.
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
    remoteMirrorWriteB(b, slavePort, remoteMirrorDevice("D1", "B2", 1) + remoteMirrorDevice("D2", "DEV2", 2));
    // B's configuration stamps are renewed, as its editor does on a change.
    ASSERT_EQ(std::remove(b.at("mnt/f1/Cfg/default.xgid").c_str()), 0);
    bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            remoteMirrorTouch(a);
            return remoteMirrorXpath(aux, "string(/cfg/device[guid='D1']/name)") == "B2";
        },
        DaemonFixture::kChainMs))
        << a.stderrText();
    EXPECT_EQ(remoteMirrorCode(a, "B2.VI1"), codeA1);
    EXPECT_EQ(remoteMirrorCode(a, "DEV2.VI1"), codeDev2);
    EXPECT_EQ(remoteMirrorXpath(aux, "count(/cfg/device[guid='D3'])"), "0");
    EXPECT_EQ(a.root().read("mnt/f1/Data/2024/03/ENG1.B2 03-2024.std"), "data");
    EXPECT_FALSE(a.root().exists("mnt/f1/Data/2024/03/ENG1.A1 03-2024.std"));
    EXPECT_FALSE(a.root().exists("mnt/f1/Data/2024/03/ENG1.A1 03-2024.istd"));
    EXPECT_EQ(a.root().read("mnt/f1/Data/2024/03/__del00__ENG1.DEV3 03-2024.std"), "data");
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
    EXPECT_EQ(a.stderrText().find("secret"), std::string::npos) << "no password in A's log";
}

namespace {

// A GET with an XML body (the editor's command requests), as the engine's
// HTTP user.
std::string remoteInfoCommand(const DaemonFixture& d, const std::string& request, const std::string& body) {
    return runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-X",
                       "GET", "-H", "Content-Type: text/xml", "--data-binary", body,
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request},
                      std::string(), 90000)
        .output;
}

std::string remoteInfoBetween(const std::string& text, const std::string& open, const std::string& close) {
    const size_t at = text.find(open);
    const size_t end = at == std::string::npos ? at : text.find(close, at + open.size());
    return end == std::string::npos ? std::string() : text.substr(at + open.size(), end - at - open.size());
}

} // namespace

// A mirrors B: A's events information lists B's events under A's local
// ids and names, the ungrouped one under one default group of the engine;
// a device state of B's device comes back with local ids; a forged id is
// never forwarded; the editor's questions reach B with their own
// credentials.
TEST(DaemonRemoteMirror, BsEventsStateAndTheEditorsQuestionsSeenFromA) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    const int slavePort = remoteMirrorStartSlave(slave, b.at("slave.log"));
    ASSERT_GT(slavePort, 0) << slave->errorOutput();
    remoteMirrorWriteB(b, slavePort, remoteMirrorDevice("D1", "A1", 1) + remoteMirrorDevice("D2", "DEV2", 2));
    b.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups>"
        "<eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000001</id><name>Plant</name></eventsGroup>"
        "</eventsGroups><events>"
        "<event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Over</name>"
        "<condition>[DEV2.VI1]&gt;1000000</condition>"
        "<eventsGroups><eventsGroup>A1A1A1A1-0000-0000-0000-000000000001</eventsGroup></eventsGroups></event>"
        "<event><id>1E1E1E1E-1111-2222-3333-444455556666</id><name>Never &amp; ever</name>"
        "<condition>[DEV2.VI1]&gt;1000000</condition></event>"
        "<event><id>2D2D2D2D-1111-2222-3333-444455556666</id><name>Also</name>"
        "<condition>[DEV2.VI1]&gt;1000000</condition></event>"
        "</events></main>");
    b.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    remoteMirrorWriteA(a, b.port());
    a.root().write("mnt/Customize/Images/TELVARO-16.png", "png");
    a.root().write(
        "mnt/f1/Cfg/default.xeve",
        "<main><eventsGroups>"
        "<eventsGroup><id>B2B2B2B2-0000-0000-0000-000000000002</id><name>Local</name></eventsGroup>"
        "</eventsGroups><events>"
        "<event><id>3C3C3C3C-1111-2222-3333-444455556666</id><name>Mine</name>"
        "<condition>[ENG1.STATUS]&gt;1000000</condition>"
        "<eventsGroups><id>B2B2B2B2-0000-0000-0000-000000000002</id></eventsGroups></event>"
        "</events></main>");
    a.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    std::string info;
    ASSERT_TRUE(waitUntil(
        [&] {
            remoteMirrorTouch(a);
            int status = 0;
            info = daemonDigestGet(a, "/services/user/eventsInfo.xml", status);
            return info.find("ENG1.Never") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << info << a.stderrText();
    EXPECT_TRUE(daemonWellFormed(info)) << info;
    // The local event, whose group is named by an "id" child as the event
    // engine reads it, is listed beside the remote ones.
    EXPECT_NE(info.find("<id>3C3C3C3C-1111-2222-3333-444455556666</id><name>Mine</name>"), std::string::npos)
        << info;
    EXPECT_NE(info.find("<id>E1.0F0F0F0F-1111-2222-3333-444455556666</id><name>ENG1.Over</name>"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("<id>E1.A1A1A1A1-0000-0000-0000-000000000001</id><name>ENG1.Plant</name>"),
              std::string::npos)
        << info;
    const std::string defaultGroup = "<id>E1.22222222-2222-2222-2222-222222222222</id>";
    const size_t first = info.find(defaultGroup);
    EXPECT_NE(first, std::string::npos) << info;
    EXPECT_EQ(info.find(defaultGroup, first + 1), std::string::npos) << "one default group for two events";

    // The events table offers B's groups and events beside A's own; a
    // remote group chosen offers that group's events only.
    int tableStatus = 0;
    const std::string table = daemonDigestGet(a, "/services/events/table.xml", tableStatus);
    EXPECT_EQ(tableStatus, 200);
    EXPECT_TRUE(daemonWellFormed(table)) << table;
    for (const char* option :
         {"<textStr>Local</textStr>", "<textStr>ENG1.Plant</textStr>", "<textStr>Mine</textStr>",
          "<textStr>ENG1.Over</textStr>", "<textStr>ENG1.Never &amp; ever</textStr>"})
        EXPECT_NE(table.find(option), std::string::npos) << option << "\n" << table;
    const std::string grouped =
        daemonDigestGet(a, "/services/events/table.xml?group=ENG1.Plant", tableStatus);
    EXPECT_TRUE(daemonWellFormed(grouped)) << grouped;
    EXPECT_NE(grouped.find("<textStr>ENG1.Over</textStr>"), std::string::npos) << grouped;
    EXPECT_EQ(grouped.find("<textStr>ENG1.Never"), std::string::npos) << grouped;
    EXPECT_EQ(grouped.find("<textStr>Mine</textStr>"), std::string::npos) << grouped;

    // B's device state through A, with A's names.
    int status = 0;
    std::string state;
    ASSERT_TRUE(waitUntil(
        [&] {
            state = daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.DEV2", status);
            return status == 200 && state.find("<device>ENG1.DEV2</device>") != std::string::npos;
        },
        60000))
        << status << state;
    EXPECT_NE(state.find("<id>ENG1.DEV2.STATUS</id>"), std::string::npos) << state;
    EXPECT_TRUE(daemonWellFormed(state)) << state;
    daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.DEV2%26id%3DA1", status);
    EXPECT_EQ(status, 404) << "a device id that is no mirrored device goes nowhere";

    // The editor's questions, with credentials of their own.
    const std::string engine =
        "getCommand.xml?driver=TELVARO&address=localhost&socket=" + std::to_string(b.port()) + "&command=";
    // The check asks the server the request names, not the running
    // driver: B answers, nothing listens on port 1.
    const std::string reached = daemonLastPart(remoteInfoCommand(
        a, engine + "CHECK_DEVICE_CONNECTION",
        "<main><deviceParams><user>admin</user><password>secret</password></deviceParams></main>"));
    EXPECT_NE(reached.find("<isValid>T</isValid>"), std::string::npos) << reached;
    const std::string refused = daemonLastPart(remoteInfoCommand(
        a, "getCommand.xml?driver=TELVARO&address=localhost&socket=1&command=CHECK_DEVICE_CONNECTION",
        "<main><deviceParams><user>admin</user><password>secret</password></deviceParams></main>"));
    EXPECT_NE(refused.find("<errorCode>4100</errorCode>"), std::string::npos) << refused;
    const std::string bStatus = daemonDigestGet(b, "/services/system/status.xml", status);
    const std::string reportId = remoteInfoBetween(bStatus, "<reportId>", "</reportId>");
    ASSERT_FALSE(reportId.empty()) << bStatus;
    const std::string same = daemonLastPart(remoteInfoCommand(
        a, engine + "RESOURCES_SELECTION_INFO",
        "<main><deviceParams><user>admin</user><password>secret</password><automaticVars>T</automaticVars>"
        "<treeId>" +
            reportId + "</treeId></deviceParams></main>"));
    EXPECT_NE(same.find("<tree><treeId>" + reportId + "</treeId></tree>"), std::string::npos) << same;
    const std::string groups = daemonLastPart(remoteInfoCommand(
        a, engine + "EVENT_GROUPS_SELECTION_INFO",
        "<main><deviceParams><user>admin</user><password>secret</password><automaticVars>T</automaticVars>"
        "</deviceParams></main>"));
    EXPECT_NE(groups.find("<name>"), std::string::npos) << groups;
    EXPECT_EQ(groups.find("secret"), std::string::npos) << "no credentials in the answer";

    // B goes away: B's device is out of reach on A, not unknown. Its value
    // is none, by variable and in its state, and its state (by name or by
    // id) holds the driver's status; a device B never had stays unknown.
    EXPECT_EQ(b.stop(bPid), 0);
    std::string value;
    EXPECT_TRUE(waitUntil(
        [&] {
            value = daemonDigestGet(a, "/services/user/values.xml?var=ENG1.DEV2.VI1", status);
            return status == 200 && value.find("<value>-</value>") != std::string::npos;
        },
        60000))
        << value;
    for (const char* id : {"ENG1.DEV2", "ENG1.D2"}) {
        EXPECT_TRUE(waitUntil(
            [&] {
                state = daemonDigestGet(a, std::string("/services/devices/deviceState.xml?id=") + id, status);
                return status == 200 &&
                       state.find("<id>ENG1.DEV2.STATUS</id><text><textValue><value>34") != std::string::npos;
            },
            60000))
            << id << " " << status << state;
        EXPECT_NE(state.find("<device>ENG1.DEV2</device>"), std::string::npos) << state;
        EXPECT_NE(state.find("<id>ENG1.DEV2.VI1</id><text><textStr>-</textStr>"), std::string::npos) << state;
        EXPECT_EQ(state.find("ENG1.A1"), std::string::npos) << "only the device's own variables: " << state;
        EXPECT_TRUE(daemonWellFormed(state)) << state;
    }
    daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.DEV9", status);
    EXPECT_EQ(status, 404) << "a device B never had is unknown";
    EXPECT_EQ(a.stop(aPid), 0);
}

// A mirrored device's view, variable selection and set-up page are B's,
// asked with A's login on B and every id in A's name; a name B does not
// have is unknown on A whether B is up or down.
TEST(DaemonRemoteMirror, AMirroredDevicesViewSelectionAndSetUpAreItsBuildingServers) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    const int slavePort = remoteMirrorStartSlave(slave, b.at("slave.log"));
    ASSERT_GT(slavePort, 0) << slave->errorOutput();
    // DEV2 stores its variable: its selections for tables and graphs hold it.
    std::string stored = remoteMirrorDevice("D2", "DEV2", 3);
    stored.replace(stored.find("<historic>"), 0, "<savePeriod>60</savePeriod>");
    stored.replace(stored.find("</variable>"), 0, "<save>T</save><varCode>1</varCode>");
    remoteMirrorWriteB(b, slavePort, remoteMirrorDevice("D1", "A1", 2) + stored);
    // B's device group lists them: its devices answer holds them.
    std::string config = b.root().read("mnt/f1/Cfg/default.xcfg");
    config.replace(
        config.find("<deviceGroups/>"), 15,
        "<deviceGroups><id>All</id><devices><device><id>D1</id></device><device><id>D2</id></device>"
        "</devices></deviceGroups>");
    b.root().write("mnt/f1/Cfg/default.xcfg", config);
    remoteMirrorWriteA(a, b.port());
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    int status = 0;
    std::string state;
    ASSERT_TRUE(waitUntil(
        [&] {
            remoteMirrorTouch(a);
            state = daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.DEV2", status);
            return status == 200 && state.find("<device>ENG1.DEV2</device>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << status << state << a.stderrText();

    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=13";
    // B's status for each: a Generic Modbus device has no set-up page.
    struct Asked {
        const char* request;
        int bStatus;
        const char* root;
    } asked[] = {
        {"devices/varsViewer.xml?type=TEXT", 200, "<varsViewer"},
        {"devices/varsSelection.xml?type=SCADA", 200, "<varsSelection"},
        {"devices/varsSelection.xml?type=GRAPH", 200, "<varsSelection"},
        {"html5Api/varsSelection.json?type=SCADA", 200, "{"},
        {"devices/readSetup.xml?", 501, ""},
    };
    for (const Asked& q : asked) {
        const std::string path = std::string("/services/") + q.request + metrics;
        int bStatus = 0;
        const std::string fromB = daemonDigestGet(b, path + "&id=DEV2", bStatus);
        ASSERT_EQ(bStatus, q.bStatus) << q.request << "\n" << fromB;
        // By the device's name and by its id, as the client names it.
        for (const char* id : {"ENG1.DEV2", "ENG1.D2"}) {
            const std::string fromA = daemonDigestGet(a, path + "&id=" + id, status);
            EXPECT_EQ(status, q.bStatus) << q.request << " " << id << "\n" << fromA;
            if (q.bStatus != 200)
                continue;
            if (q.root[0] == '<') {
                EXPECT_TRUE(daemonWellFormed(fromA)) << fromA;
            }
            EXPECT_NE(fromA.find(q.root), std::string::npos) << q.request << " " << id << "\n" << fromA;
            // B's variables, in A's names only.
            if (fromB.find("DEV2.VI1") != std::string::npos) {
                EXPECT_NE(fromA.find("ENG1.DEV2.VI1"), std::string::npos) << q.request << " " << id << "\n"
                                                                          << fromA;
                EXPECT_EQ(fromA.find(">DEV2."), std::string::npos) << q.request << " " << id << "\n" << fromA;
            }
        }
        // An unknown name goes nowhere.
        if (q.bStatus == 200) {
            daemonDigestGet(a, path + "&id=ENG1.NOPE", status);
            EXPECT_EQ(status, 404) << q.request;
        }
    }
    daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.NOPE", status);
    EXPECT_EQ(status, 404) << "a name B does not have, B up";
    // The device's information, as the browser client reads it by the id of
    // A's device tree (A's driver id, B's device id): one device as a local
    // one, named as its variables are on A.
    std::string info;
    EXPECT_TRUE(waitUntil(
        [&] {
            // The tree asked, as the client asks it first: its devices are
            // fetched from B with it.
            daemonDigestGet(a, "/services/html5Api/devicesStatus.json", status);
            info = daemonDigestGet(a, "/services/html5Api/devicesInfo.json?id=E1.D2", status);
            return status == 200 && info.find("\"name\": \"ENG1.DEV2\"") != std::string::npos;
        },
        60000))
        << info;
    EXPECT_EQ(info.rfind("{\"devices\": {\"device\": {", 0), 0u) << info;

    EXPECT_EQ(b.stop(bPid), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            state = daemonDigestGet(a, "/services/devices/deviceState.xml?id=ENG1.DEV2", status);
            return status == 200 &&
                   state.find("<id>ENG1.DEV2.STATUS</id><text><textValue><value>34") != std::string::npos;
        },
        60000))
        << status << state;
    for (const char* unknown : {"ENG1.NOPE", "ENG1.DEV2.VI1", "ENG1.A", "ENG1.DEV"}) {
        daemonDigestGet(a, std::string("/services/devices/deviceState.xml?id=") + unknown, status);
        EXPECT_EQ(status, 404) << unknown << ": a name B does not have, B down";
    }
    EXPECT_EQ(a.stop(aPid), 0);
}

// B asks logins of its own and has no engine user, as the demo; A, on the
// same machine, mirrors it with B's user ana and listens to B's events. B's
// active event reaches A, which lists it with its own under B's device
// (E1.<id>) to a user who holds the right to B's events and to nobody else.
TEST(DaemonRemoteMirror, BsActiveEventIsListedOnAWithTheRightToBsEvents) {
    DaemonFixture b;
    DaemonFixture a;
    const std::string group = "A1A1A1A1-0000-0000-0000-000000000001";
    const std::string event = "0F0F0F0F-1111-2222-3333-444455556666";
    const auto resource = [](const std::string& id, const std::string& type) {
        return "<resource><id>" + id + "</id><type>" + type + "</type></resource>";
    };
    // ana holds the resources given; bob, of the profile "Other", only the
    // devices.
    const auto security = [](const std::string& resources) {
        return "<?xml version=\"1.0\" "
               "encoding=\"UTF-8\"?><root><security><profiles><profile><name>Site</name>"
               "<resources>" +
               resources +
               "</resources></profile><profile><name>Other</name><resources>"
               "<resource><id>E1</id><type>Device</type></resource>"
               "<resource><id>D2</id><type>Device</type></resource></resources></profile></profiles><users>"
               "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Site</name>"
               "</profile></profiles></user>"
               "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>Other</name>"
               "</profile></profiles></user></users></security></root>";
    };
    writeSecurityFiles(b.root(), "T");
    b.root().write("mnt/f1/Cfg/security.xcfg",
                   security(resource("L1", "Device") + resource("D2", "Device") +
                            resource(group, "EventActived") + resource(group, "EventNotified")));
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kRemoteMirrorHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>" +
                       remoteMirrorDevice("D2", "DEV2", 2) +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
    // Active while B's device has a status at all.
    b.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups><eventsGroup><id>" + group +
                       "</id><name>Plant</name></eventsGroup></eventsGroups><events><event><id>" + event +
                       "</id><name>Line watch</name><description>DEV2 has a status</description>"
                       "<notify>T</notify><condition>[DEV2.STATUS]&gt;0</condition><eventsGroups><id>" +
                       group + "</id></eventsGroups></event></events></main>");
    writeSecurityFiles(a.root(), "T");
    // A's engine user: a body needs a login that holds, or B's credential.
    daemonWriteEngineWithUser(a);
    a.root().write("mnt/f1/Cfg/security.xcfg",
                   security(resource("E1", "Device") + resource("E1", "RemoteEventActived") +
                            resource("E1", "RemoteEventNotified")));
    a.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kRemoteMirrorHead) +
            "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
            "<address>127.0.0.1</address><socket>" +
            std::to_string(b.port()) +
            "</socket><user>ana</user><password>pw</password><automaticVars>T</automaticVars>"
            "<listener>T</listener><actived>T</actived><notified>T</notified></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences>"
            "<authentication>T</authentication><publicAddress><address>127.0.0.1</address><socket>" +
            std::to_string(a.port()) + "</socket></publicAddress></preferences></main>");
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const auto get = [&](const std::string& user, const std::string& request, int& status) {
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", user, "-o", "-", "-w",
                        "\n%{http_code}", "http://127.0.0.1:" + std::to_string(a.port()) + request},
                       std::string(), 90000);
        const size_t cut = r.output.rfind('\n');
        status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
        return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
    };
    int status = 0;
    std::string active;
    EXPECT_TRUE(waitUntil(
        [&] {
            active = get("ana:pw", "/services/events/actived.xml", status);
            return status == 200 && active.find("<id>E1." + event + "</id>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << status << " " << active << a.stderrText();
    EXPECT_TRUE(daemonWellFormed(active)) << active;
    EXPECT_NE(active.find("<name>Line watch</name><description>DEV2 has a status</description>"),
              std::string::npos)
        << active;
    const std::string json = get("ana:pw", "/services/html5Api/eventsActived.json", status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(json.find("E1." + event), std::string::npos) << json;
    // bob holds no right to B's events.
    const std::string other = get("bob:pw2", "/services/events/actived.xml", status);
    EXPECT_EQ(status, 200) << other;
    EXPECT_EQ(other.find(event), std::string::npos) << other;
    // B's event waits for an acknowledgement too: A lists it as notified
    // and counts it in the header's figures.
    std::string notified;
    EXPECT_TRUE(waitUntil(
        [&] {
            notified = get("ana:pw", "/services/html5Api/eventsNotified.json", status);
            return status == 200 && notified.find("E1." + event) != std::string::npos;
        },
        60000))
        << status << " " << notified;
    const std::string counts = get("ana:pw", "/services/html5Api/status.json", status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(counts.find("\"eActive\": 1,"), std::string::npos) << counts;
    EXPECT_NE(counts.find("\"eNotified\": 1,"), std::string::npos) << counts;

    // Deliveries to A from B's own address that B did not send: without a
    // login or credential, with a login that holds but no right to deliver
    // (A's engine user), with a made-up credential. Each is refused and
    // changes nothing.
    const auto deliver = [&](const std::vector<std::string>& extra, const std::string& body) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-o",  "/dev/null", "-w",
                                         "%{http_code}",  "-X", "PUT", "-H",        "Content-Type: text/xml",
                                         "--data-binary", body};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("http://127.0.0.1:" + std::to_string(a.port()) + "/services/events/producer.xml");
        return runProgram(argv, std::string(), 90000).output;
    };
    const std::string forgedEvent =
        "<producer><driverId>E1</driverId><actived><event><id>E1.0A0A0A0A-0000-0000-"
        "0000-000000000009</id><name>FORGED: fire alarm</name><dateTime>"
        "01022024101010</dateTime><whyFired>ACTIVATION</whyFired></event></actived>"
        "</producer>";
    const std::string emptied = "<producer><driverId>E1</driverId><all>T</all></producer>";
    struct Forgery {
        const char* what;
        std::vector<std::string> extra;
        const std::string* body;
    } forgeries[] = {
        {"no login", {}, &forgedEvent},
        {"no login, the list emptied", {}, &emptied},
        {"A's engine user", {"--digest", "-u", "admin:secret"}, &forgedEvent},
        {"a made-up credential", {"-H", "X-Events-Credential: 00112233445566778899aabbccddeeff"}, &emptied},
    };
    for (const Forgery& f : forgeries)
        EXPECT_EQ(deliver(f.extra, *f.body), "401") << f.what;
    active = get("ana:pw", "/services/events/actived.xml", status);
    EXPECT_NE(active.find("<id>E1." + event + "</id>"), std::string::npos) << active;
    EXPECT_EQ(active.find("FORGED"), std::string::npos) << active;
    EXPECT_NE(get("ana:pw", "/services/html5Api/status.json", status).find("\"eActive\": 1,"),
              std::string::npos);

    // A registration on B for a user B does not have is a registration
    // without a login: refused, however the rest of it reads.
    const ProgramResult madeUp =
        runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                    "nobody:guess", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary",
                    "<listener><driverId>X1</driverId><driverName>X</driverName><ip>127.0.0.1</ip><port>" +
                        std::to_string(a.port()) + "</port><all>T</all><actived>T</actived></listener>",
                    "http://127.0.0.1:" + std::to_string(b.port()) + "/services/events/listener.xml"},
                   std::string(), 90000);
    EXPECT_EQ(madeUp.output, "401");
    // A sender that is not B in session is refused without a login.
    const ProgramResult forged =
        runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "PUT", "-H",
                    "Content-Type: text/xml", "--data-binary",
                    "<producer><driverId>E9</driverId><all>T</all></producer>",
                    "http://127.0.0.1:" + std::to_string(b.port()) + "/services/events/producer.xml"},
                   std::string(), 90000);
    EXPECT_EQ(forged.output, "401") << "B mirrors nobody";
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}
