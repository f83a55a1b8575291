// The devices query service of the running daemon, asked with curl while it
// polls Generic Modbus devices behind the pymodbus slave.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

int startDevicesQuerySlave(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess(
        {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers", "20=1234"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

std::string devicesQueryDevice(const std::string& id, const std::string& name, const std::string& extra) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name +
           "</name><stNum>1</stNum><savePeriod>1</savePeriod>" + extra +
           "<variables><variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
           "<initAddress>20</initAddress><functionCode>3</functionCode><save>T</save><varCode>1</varCode>"
           "</variable></variables></childDevice>";
}

// Devices "d", "b", "C" (ids Dd, Db, DC), a hidden "h" and "q&lt;x&quot;" (a
// name with markup); groups "zeta" (only the hidden device, so emptied),
// "Beta" and "alpha".
void writeDevicesQueryApplication(const DaemonFixture& d, int port, const std::string& preferences) {
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
        "<address>127.0.0.1</address><socket>" +
            std::to_string(port) + "</socket><socketCfg>30718</socketCfg><childDevices>" +
            devicesQueryDevice("Dd", "d",
                               "<metadata><createdFrom>Vx</createdFrom><icon16>SWNvbg==</icon16>"
                               "<icon50>SW1hZ2U=</icon50></metadata>") +
            devicesQueryDevice("Db", "b", "") + devicesQueryDevice("DC", "C", "") +
            devicesQueryDevice("Dh", "h", "<visible>F</visible>") +
            devicesQueryDevice("Dq", "q&lt;x&quot;", "") +
            "</childDevices></device></commSystem><deviceGroups><id>All</id><groups>"
            "<group><id>zeta</id><devices><device><id>Dh</id></device></devices></group>"
            "<group><id>Beta</id><devices><device><id>DC</id></device><device><id>Dq</id></device>"
            "</devices></group>"
            "<group><id>alpha</id><devices><device><id>Dd</id></device><device><id>Db</id></device>"
            "</devices></group></groups><devices><device><id>Dd</id></device></devices>"
            "</deviceGroups><viewSetups/><unitSetups/><preferences>" +
            preferences + "</preferences></main>");
}

struct DevicesAnswer {
    int status = 0;
    std::string body;
};

DevicesAnswer devicesGet(const DaemonFixture& d, const std::string& request,
                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time", "60", "-o", "-", "-w",
                                     "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    DevicesAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

bool wellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

size_t devicesCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonDevicesQuery, ListsStateSelectionAndFiles) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startDevicesQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeDevicesQueryApplication(d, port, "");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The live state holds what the slave holds, and follows it.
    DevicesAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = devicesGet(d, "deviceState.xml?id=Db");
            return state.body.find("1234") != std::string::npos;
        },
        30000))
        << state.body;
    EXPECT_EQ(200, state.status);
    EXPECT_TRUE(wellFormed(state.body)) << state.body;
    const ProgramResult write = runProgram(
        {"/usr/bin/python3", "-c",
         "import sys\nfrom pymodbus.client import ModbusTcpClient\nc = ModbusTcpClient('127.0.0.1', port=" +
             std::to_string(port) +
             ")\nc.connect()\nr = c.write_register(20, 4321, slave=1)\n"
             "sys.exit(1 if r.isError() else 0)\n"});
    ASSERT_EQ(0, write.exitCode);
    EXPECT_TRUE(waitUntil(
        [&] {
            state = devicesGet(d, "deviceState.xml?id=Db");
            return state.body.find("4321") != std::string::npos;
        },
        30000))
        << state.body;
    // A request name holding ".json" answers the same state as JSON.
    const DevicesAnswer json = devicesGet(d, "deviceState.xml.json?id=Db");
    EXPECT_EQ(200, json.status);
    const ProgramResult jsonState = runProgram({"/usr/bin/jq", "-e", ".deviceState | length > 0"}, json.body);
    EXPECT_EQ(0, jsonState.exitCode) << json.body;
    EXPECT_EQ(400, devicesGet(d, "deviceState.xml").status);
    // An id that names no device is not found, and the answer says which.
    const DevicesAnswer unknown = devicesGet(d, "deviceState.xml?id=Nope");
    EXPECT_EQ(404, unknown.status);
    EXPECT_EQ("No device has the id 'Nope'\n", unknown.body);

    // The group tree: groups and devices by name regardless of case, the
    // hidden device and its emptied group left out.
    const DevicesAnswer devices = devicesGet(d, "devices.xml?devicesName=T");
    EXPECT_EQ(200, devices.status);
    EXPECT_TRUE(wellFormed(devices.body)) << devices.body;
    EXPECT_NE(std::string::npos,
              devices.body.find("<devices><group><id>b</id><id>d</id><name>alpha</name></group>"
                                "<group><id>C</id><id>q&lt;x&quot;</id><name>Beta</name></group>"
                                "<id>d</id><name>All</name></devices>"))
        << devices.body;
    const DevicesAnswer byId = devicesGet(d, "devices.xml");
    EXPECT_NE(std::string::npos, byId.body.find("<group><id>Db</id><id>Dd</id><name>alpha</name></group>"))
        << byId.body;
    EXPECT_EQ(std::string::npos, byId.body.find("zeta"));

    // Descriptions of the devices asked for; an unknown one is not found,
    // and a hidden one is unknown.
    const DevicesAnswer nope = devicesGet(d, "deviceInfo.xml?id=Db&id=Nope&id=Dq");
    EXPECT_EQ(404, nope.status);
    EXPECT_EQ("No device has the id 'Nope'\n", nope.body);
    const DevicesAnswer hidden = devicesGet(d, "deviceInfo.xml?id=Db&id=Dh&id=Dq");
    EXPECT_EQ(404, hidden.status);
    EXPECT_EQ("No device has the id 'Dh'\n", hidden.body);
    const DevicesAnswer info = devicesGet(d, "deviceInfo.xml?id=Db&id=Dq");
    EXPECT_EQ(200, info.status);
    EXPECT_TRUE(wellFormed(info.body)) << info.body;
    EXPECT_EQ(2u, devicesCount(info.body, "<device>")) << info.body;
    EXPECT_NE(std::string::npos, info.body.find("<id>Db</id><name>b</name>")) << info.body;
    EXPECT_NE(std::string::npos, info.body.find("<name>q&lt;x&quot;</name>")) << info.body;
    // A device made from a model description shows the model's own image.
    const DevicesAnswer model = devicesGet(d, "deviceInfo.xml?id=Dd&id=Db");
    EXPECT_EQ(2u, devicesCount(model.body, "<imageId>GMODBUS_Vx</imageId>")) << model.body;
    EXPECT_EQ(1u, devicesCount(model.body,
                               "<image><imageId>GMODBUS_Vx</imageId><image64>SW1hZ2U=</image64></image>"))
        << model.body;

    // The selection information: the same tree, 26 loggers, no hidden device.
    const DevicesAnswer selection = devicesGet(d, "devicesSelectionInfo.xml?type=TSTD");
    EXPECT_EQ(200, selection.status);
    EXPECT_TRUE(wellFormed(selection.body)) << selection.body;
    EXPECT_EQ(26u, devicesCount(selection.body, "<logger><type>"));
    EXPECT_EQ(1u, devicesCount(selection.body, "<allowDiscriminator>T</allowDiscriminator>"));
    EXPECT_NE(std::string::npos, selection.body.find("<id>d</id><type>GMODBUSfromVANTREL_Vx</type><image>"
                                                     "<imageId>GMODBUSfromVANTREL_Vx</imageId></image>"))
        << selection.body;
    EXPECT_NE(std::string::npos, selection.body.find("<image><imageId>GMODBUSfromVANTREL_Vx</imageId>"
                                                     "<image64>SWNvbg==</image64></image>"))
        << selection.body;
    EXPECT_EQ(std::string::npos, selection.body.find("<id>h</id>"));
    EXPECT_EQ(std::string::npos, selection.body.find("zeta"));
    const size_t alpha = selection.body.find("<name>alpha</name>");
    const size_t beta = selection.body.find("<name>Beta</name>");
    EXPECT_TRUE(alpha != std::string::npos && beta != std::string::npos && alpha < beta) << selection.body;
    const size_t b = selection.body.find("<device><id>b</id></device>", alpha);
    const size_t dd = selection.body.find("<device><id>d</id></device>", alpha);
    EXPECT_TRUE(b != std::string::npos && dd != std::string::npos && b < dd) << selection.body;

    // Stored records: the dates of the first and last, and the raw file
    // read back by the independent reader.
    DevicesAnswer dates;
    EXPECT_TRUE(waitUntil(
        [&] {
            dates = devicesGet(d, "deviceFileDates?id=Db&type=STD&date=BEGIN_END");
            return dates.body.find("<end>") != std::string::npos;
        },
        40000))
        << dates.body;
    EXPECT_NE(std::string::npos, dates.body.find("<begin>"));
    for (const char* bad :
         {"deviceFileDates?id=Db&type=XYZ&date=BEGIN", "deviceFileDates?id=Db&type=STD&date=NOW",
          "deviceFileDates?type=STD&date=BEGIN", "deviceFile?id=Db&type=STD&begin=01012020",
          "deviceFile?id=Db&type=STD&begin=02012020&end=01012020",
          "deviceFile?id=Db&type=BAD&begin=01012020&end=01012030"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(400, devicesGet(d, bad).status);
    }
    EXPECT_EQ(404, devicesGet(d, "deviceFileDates?id=Nope&type=STD&date=BEGIN").status);
    EXPECT_EQ(404, devicesGet(d, "deviceFile?id=Nope&type=STD&begin=01012020&end=01012099").status);
    // The period's records, read back by the independent reader, hold the
    // value the slave was given.
    DevicesAnswer file;
    ProgramResult dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            file = devicesGet(d, "deviceFile?id=Db&type=STD&begin=01012020&end=01012099");
            d.root().write("raw.std", file.body);
            dump = runProgram(
                {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", d.at("raw.std")},
                std::string(), 90000);
            return file.status == 200 && dump.exitCode == 0 && dump.output.find("4321") != std::string::npos;
        },
        40000))
        << file.status << " " << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find("name b")) << dump.output;
    // A maximum size below the first record gives the file header alone;
    // a negative one is the full 16 MiB.
    const DevicesAnswer header =
        devicesGet(d, "deviceFile?id=Db&type=STD&begin=01012020&end=01012099&maxSize=1");
    EXPECT_EQ(200, header.status);
    EXPECT_FALSE(header.body.empty());
    EXPECT_LT(header.body.size(), file.body.size());
    EXPECT_EQ(0u, file.body.compare(0, header.body.size(), header.body));
    d.root().write("header.std", header.body);
    const ProgramResult headerDump =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", d.at("header.std")},
                   std::string(), 90000);
    EXPECT_EQ(0, headerDump.exitCode) << headerDump.output;
    EXPECT_EQ(std::string::npos, headerDump.output.find("4321")) << headerDump.output;
    const DevicesAnswer whole =
        devicesGet(d, "deviceFile?id=Db&type=STD&begin=01012020&end=01012099&maxSize=-1");
    EXPECT_GE(whole.body.size(), file.body.size());

    // Variable selection: the refusals each carry a status.
    EXPECT_EQ(400, devicesGet(d, "varsSelection.xml?type=TSTD").status);
    EXPECT_EQ(400, devicesGet(d, "varsSelection.xml?id=Db&type=TSTD&cxDpi=0").status);
    EXPECT_EQ(404, devicesGet(d, "varsSelection.xml?id=Db").status);
    EXPECT_EQ(404, devicesGet(d, "varsSelection.xml?id=Dh&type=TSTD").status);
    EXPECT_EQ(404, devicesGet(d, "varsSelection.xml?id=Nope&type=TSTD").status);
    // A Generic Modbus device lists its Modbus variables; a maximum/minimum
    // request alone is not among its kinds.
    const DevicesAnswer modbus = devicesGet(d, "varsSelection.xml?id=Db&type=SCADA");
    EXPECT_EQ(200, modbus.status) << modbus.body;
    EXPECT_TRUE(wellFormed(modbus.body)) << modbus.body;
    EXPECT_NE(std::string::npos, modbus.body.find("<check><size>20</size>")) << modbus.body;
    EXPECT_NE(std::string::npos, modbus.body.find("<id>b.V</id>")) << modbus.body;
    EXPECT_EQ(404, devicesGet(d, "varsSelection.xml?id=Db&type=MAXMIN").status);

    // A hidden device's view parameters are not listed, nor answered for its id.
    const DevicesAnswer parameters = devicesGet(d, "getParametersDriver.xml");
    EXPECT_EQ(200, parameters.status);
    EXPECT_NE(std::string::npos, parameters.body.find("<name>b</name>")) << parameters.body;
    EXPECT_EQ(std::string::npos, parameters.body.find("<name>h</name>")) << parameters.body;
    EXPECT_EQ("No device has the id 'Dh'\n", devicesGet(d, "getParametersDriver.xml?id=Dh").body);

    // Set-up pages of a type without set-up builders; the Generic Modbus
    // view is built.
    EXPECT_EQ(501, devicesGet(d, "readSetup.xml?id=Db&ch=1").status);
    EXPECT_EQ(400, devicesGet(d, "readSetup.xml?id=Db&ch=1&cxDpi=0").status);
    EXPECT_EQ(400, devicesGet(d, "readSetup.xml").status);
    const DevicesAnswer analog = devicesGet(d, "varsViewer.xml?id=Db&type=ANALOG");
    EXPECT_EQ(200, analog.status);
    EXPECT_TRUE(wellFormed(analog.body)) << analog.body;
    EXPECT_NE(std::string::npos, analog.body.find("<type>ANALOG</type>")) << analog.body;
    EXPECT_EQ(404, devicesGet(d, "varsViewer.xml?id=Nope").status);
    const DevicesAnswer tree = devicesGet(d, "statusTree.xml");
    EXPECT_EQ(200, tree.status);
    EXPECT_TRUE(wellFormed(tree.body)) << tree.body;
    // A read command without a device type: the failure inside the stream.
    const DevicesAnswer command = devicesGet(d, "getCommand.xml?command=READ_CFG&id=Db");
    EXPECT_EQ(200, command.status);
    EXPECT_NE(std::string::npos, command.body.find("<textId>IDS_35087</textId>")) << command.body;

    EXPECT_EQ(0, d.stop(pid));
}

namespace {

// "ana" may see the device "b" (id Db) only; "bob" has no right at all.
void writeDevicesQuerySecurity(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
        "<profiles><profile><name>Operators</name><resources>"
        "<resource><id>Db</id><type>Device</type></resource></resources></profile></profiles>"
        "<users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators</name>"
        "</profile></profiles></user>"
        "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
        "</users></security></root>");
}

// The valid records of the system events whose code is the given one, as
// the independent reader reads them.
size_t devicesQueryEventCount(const DaemonFixture& d, int code) {
    std::istringstream lines(storedSystemEventsDump(d.root().path()));
    std::string line;
    size_t n = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, valid, date, time;
        int found = -1;
        in >> kind >> valid >> date >> time >> found;
        if (kind == "record" && valid == "True" && found == code)
            ++n;
    }
    return n;
}

} // namespace

TEST(DaemonDevicesQuery, AUserSeesOnlyTheDevicesOfItsRights) {
    DaemonFixture d;
    writeDevicesQuerySecurity(d);
    writeDevicesQueryApplication(d, DaemonFixture::freePort(),
                                 "<authentication>T</authentication><saveSystemEvents>T</saveSystemEvents>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> ana = {"--digest", "-u", "ana:pw"};

    const DevicesAnswer devices = devicesGet(d, "devices.xml?devicesName=T", ana);
    EXPECT_EQ(200, devices.status);
    EXPECT_NE(std::string::npos, devices.body.find("<group><id>b</id><name>alpha</name></group>"))
        << devices.body;
    for (const char* hidden : {"<id>C</id>", "<id>d</id>", "Beta", "q&lt;"})
        EXPECT_EQ(std::string::npos, devices.body.find(hidden)) << hidden << " in " << devices.body;
    const DevicesAnswer selection = devicesGet(d, "devicesSelectionInfo.xml", ana);
    EXPECT_EQ(200, selection.status);
    EXPECT_NE(std::string::npos, selection.body.find("<id>b</id>")) << selection.body;
    EXPECT_EQ(std::string::npos, selection.body.find("<id>C</id>")) << selection.body;
    EXPECT_EQ(26u, devicesCount(selection.body, "<logger><type>"));
    // The ids asked mark the listed devices to show and select: an id of a
    // device of another user marks nothing, as one that names no device;
    // the user's own device marks it.
    const auto flagsOfB = [&](const std::string& query) {
        const DevicesAnswer a = devicesGet(d, "devicesSelectionInfo.xml" + query, ana);
        EXPECT_EQ(200, a.status) << query;
        return xmlXpath(a.body, "concat(//devices/device[id='b']/visible, ' ', "
                                "//devices/device[id='b']/canSelect)");
    };
    for (const char* query : {"", "?id=Db", "?id=DC", "?id=C", "?id=Nope"})
        EXPECT_EQ("T T", flagsOfB(query)) << query;

    EXPECT_EQ(200, devicesGet(d, "deviceState.xml?id=Db", ana).status);
    const size_t deniedBefore = devicesQueryEventCount(d, 4105);
    // A device of another user is for ana one that does not exist.
    const struct {
        const char* request;
        const char* id;
    } unseen[] = {
        {"deviceState.xml?id=DC", "DC"},
        {"deviceState.xml?id=C.V", "C.V"},
        {"varsViewer.xml?id=DC", "DC"},
        {"deviceFileDates?id=DC&type=STD&date=BEGIN", "DC"},
        {"deviceFile?id=DC&type=STD&begin=01012020&end=01012099", "DC"},
        {"varsSelection.xml?id=DC&type=TSTD", "DC"},
    };
    for (const auto& c : unseen) {
        SCOPED_TRACE(c.request);
        const DevicesAnswer a = devicesGet(d, c.request, ana);
        EXPECT_EQ(404, a.status);
        EXPECT_EQ("No device has the id '" + std::string(c.id) + "'\n", a.body);
    }
    // The refused view is recorded as a system event.
    EXPECT_TRUE(waitUntil([&] { return devicesQueryEventCount(d, 4105) > deniedBefore; }, 30000));
    // The view parameters list the devices the user may see, and nothing
    // else: not the line, not a device of another user, not a hidden one,
    // whose ids are answered as unknown ones are.
    const struct {
        const char* request;
        const char* expected;
    } parameters[] = {
        {"getParametersDriver.xml",
         "<parametersDriver><parameterDriver><name>b</name><period>1</period></parameterDriver>"
         "</parametersDriver>"},
        {"getParametersDriver.xml?id=DC", "No device has the id 'DC'"},
        {"getParametersDriver.xml?id=Dh", "No device has the id 'Dh'"},
        {"getParametersDriver.xml?id=Nope", "No device has the id 'Nope'"},
        {"getParametersDriver.xml?id=Db&id=Dh&id=C", "No device has the id 'Dh'"},
    };
    for (const auto& c : parameters) {
        SCOPED_TRACE(c.request);
        const DevicesAnswer a = devicesGet(d, c.request, ana);
        EXPECT_EQ(c.expected[0] == '<' ? 200 : 404, a.status);
        EXPECT_NE(std::string::npos, a.body.find(c.expected)) << a.body;
    }
    // Without credentials nothing is listed.
    EXPECT_EQ(401, devicesGet(d, "devices.xml").status);

    EXPECT_EQ(0, d.stop(pid));
}

namespace {

// Two BABA analysers on a serial line nobody answers: "P&lt;1" (id P1) and
// "P2"; the test daemon has a selection dialog and a set-up page for the
// type.
void writeTestBuildersApplication(const DaemonFixture& d) {
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
        "<baudRate>19200</baudRate><childDevices>"
        "<childDevice><id>P1</id><driver>BABA</driver><name>P&lt;1</name><stNum>1</stNum>"
        "</childDevice><childDevice><id>P2</id><driver>BABA</driver><name>P2</name><stNum>2</stNum>"
        "</childDevice></childDevices></device>"
        "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write(
        "mnt/f1/Cfg/DI1.Tariffs.xdct",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>DI1</id><name>Tariffs</name>"
        "<type>SLOTS</type><hourTypes><hourType><id>1</id><name>Peak</name><color>1</color></hourType>"
        "<hourType><id>2</id><name>Valley</name></hourType></hourTypes></discriminator>");
    d.root().write("usr/share/telvaro/resources/SYSTEM-analog_view.png", "analog");
    d.root().write("usr/share/telvaro/resources/SYSTEM-text_view.png", "text");
}

std::string devicesJq(const std::string& filter, const std::string& json) {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-c", "-e", filter}, json);
    return r.exitCode == 0 ? r.output : "(jq " + std::to_string(r.exitCode) + ") " + json;
}

} // namespace

TEST(DaemonDevicesQuery, SelectionDialogsSetUpPagesAndViewsThroughTheCallbackTable) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    writeTestBuildersApplication(d);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The builder's dialog as it wrote it; a variable's id selects its
    // device.
    DevicesAnswer xml;
    EXPECT_TRUE(waitUntil(
        [&] {
            xml = devicesGet(d, "varsSelection.xml?id=P1.VL1&type=TSTD");
            return xml.status == 200;
        },
        30000))
        << xml.status << " " << d.stderrText();
    EXPECT_TRUE(wellFormed(xml.body)) << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("<enabled>F</enabled>")) << xml.body;
    EXPECT_NE(std::string::npos, xml.body.find("Measures &lt;&amp;&gt;")) << xml.body;
    // The logger word reaches the builder through the process's masks; a
    // kind the analyser does not offer does not.
    EXPECT_EQ(200, devicesGet(d, "varsSelection.xml?id=P2&type=LOGGER").status);
    EXPECT_EQ(404, devicesGet(d, "varsSelection.xml?id=P2&type=TEVE").status);
    EXPECT_EQ(400, devicesGet(d, "varsSelection.xml?id=P2&type=TSTD&fontHeight=x").status);

    // Set-up pages: a page, no page (501) and an empty page (503).
    const DevicesAnswer page = devicesGet(d, "readSetup.xml?id=P2&page=1");
    EXPECT_EQ(200, page.status);
    EXPECT_EQ("<setup><page>1</page></setup>", page.body);
    EXPECT_EQ(501, devicesGet(d, "readSetup.xml?id=P2&page=0").status);
    EXPECT_EQ(503, devicesGet(d, "readSetup.xml?id=P2&page=2").status);

    // A client asking for the HTML5 monitor of a type without one gets the
    // device's name; without the request the model's own view builder
    // answers.
    const DevicesAnswer monitor = devicesGet(d, "varsViewer.xml?id=P%3C1&html5View=T");
    EXPECT_EQ(200, monitor.status);
    EXPECT_NE(std::string::npos, monitor.body.find("<varsViewer><device>P&lt;1</device></varsViewer>"))
        << monitor.body;
    const DevicesAnswer view = devicesGet(d, "varsViewer.xml?id=P2&type=ANALOG");
    EXPECT_EQ(200, view.status);
    EXPECT_NE(std::string::npos, view.body.find("<device>P2</device><type>ANALOG</type>")) << view.body;

    // Descriptions with the type's views and the pictures, each once.
    const DevicesAnswer info = devicesGet(d, "deviceInfo.xml?id=P1&id=P2");
    EXPECT_EQ(200, info.status);
    EXPECT_TRUE(wellFormed(info.body)) << info.body;
    EXPECT_EQ(2u, devicesCount(info.body, "<device>")) << info.body;
    EXPECT_EQ(3u, devicesCount(info.body, "<imageId>BABA</imageId>")) << info.body;
    EXPECT_NE(std::string::npos,
              info.body.find("<view><id>ANALOG</id><text><textId>IDS_00340</textId></text><image><imageId>"))
        << info.body;
    EXPECT_NE(std::string::npos, info.body.find("<view><id>TEXT</id><text><textId>IDS_00341</textId></text>"))
        << info.body;
    EXPECT_EQ(1u, devicesCount(info.body, "<image64>YW5hbG9n</image64>")) << info.body; // "analog"
    EXPECT_EQ(1u, devicesCount(info.body, "<image64>dGV4dA==</image64>")) << info.body; // "text"
    const DevicesAnswer bare = devicesGet(d, "deviceInfo.xml?id=P1&id=P2&images=F");
    EXPECT_EQ(2u, devicesCount(bare.body, "<device>")) << bare.body;
    EXPECT_EQ(std::string::npos, bare.body.find("<image>")) << bare.body;
    // The JSON form of the answer.
    const DevicesAnswer json = devicesGet(d, "deviceInfo.xml.json?id=P2&images=F");
    EXPECT_EQ(200, json.status);
    EXPECT_EQ("\"P2\"\n", devicesJq(".devices.device.name", json.body));

    // The selection information lists both with their kinds.
    const DevicesAnswer selection = devicesGet(d, "devicesSelectionInfo.xml?type=EVENT");
    EXPECT_TRUE(wellFormed(selection.body)) << selection.body;
    EXPECT_EQ(2u, devicesCount(selection.body, "<event>T</event>")) << selection.body;
    EXPECT_EQ(std::string::npos, selection.body.find("<logger><GSTD>")) << selection.body;
    EXPECT_EQ(std::string::npos, selection.body.find("<discriminators>")) << selection.body;
    EXPECT_NE(std::string::npos,
              selection.body.find("<root><name></name><device><id>R$SYS</id></device></root>"))
        << selection.body;
    // Standard records: the logger kinds and the discriminators the
    // analysers may be filtered by.
    const DevicesAnswer loggers = devicesGet(d, "devicesSelectionInfo.xml?type=GSTD&includeVirtuals=F");
    EXPECT_EQ(2u, devicesCount(loggers.body, "<logger><GSTD>T</GSTD></logger>")) << loggers.body;
    EXPECT_NE(std::string::npos,
              loggers.body.find("<discriminators><discriminator><id>Tariffs</id><hour>Peak</hour>"
                                "<hour>Valley</hour></discriminator></discriminators>"))
        << loggers.body;
    EXPECT_NE(std::string::npos, loggers.body.find("<root><name></name></root>")) << loggers.body;

    EXPECT_EQ(0, d.stop(pid));
}

// Answers a client can act on: every refusal says in one line of plain
// text what went wrong, an unknown request or device is not found, a date
// the request cannot read is a bad request, an over-long head is answered
// before the close, and the devices and user requests have ".json" forms.
TEST(DaemonDevicesQuery, RefusalsSayWhatWentWrong) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startDevicesQuerySlave(slave);
    ASSERT_GT(port, 0);
    writeDevicesQueryApplication(d, port, "");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port()) + "/services/";
    const auto get = [&](const std::string& request, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {
            "/usr/bin/curl", "-s", "--max-time", "60", "-o", "-", "-w", "\n%{http_code} %{content_type}"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(base + request);
        const ProgramResult r = runProgram(argv);
        DevicesAnswer out;
        const size_t cut = r.output.rfind('\n');
        if (cut == std::string::npos)
            return std::make_pair(out, std::string());
        out.body = r.output.substr(0, cut);
        out.status = std::atoi(r.output.c_str() + cut + 1);
        const size_t space = r.output.find(' ', cut);
        return std::make_pair(out, space == std::string::npos ? std::string() : r.output.substr(space + 1));
    };

    const struct {
        const char* request;
        int status;
        const char* reason;
    } refusals[] = {
        // An unknown request of a known service, and a path no service takes.
        {"devices/nope.xml?id=Db", 404, "This service has no request 'nope.xml'"},
        {"user/nope.json", 404, "This service has no request 'nope.json'"},
        {"nowhere/x.xml", 404, "No service answers this path"},
        // An id that names no device, alike for every devices and user request.
        {"devices/deviceState.xml?id=Nope", 404, "No device has the id 'Nope'"},
        {"devices/deviceInfo.xml?id=Db&id=Nope", 404, "No device has the id 'Nope'"},
        {"devices/varsViewer.xml?id=Nope", 404, "No device has the id 'Nope'"},
        {"user/values.xml?id=Nope", 404, "No device has the id 'Nope'"},
        {"user/deviceInfo.xml?id=Nope", 404, "No device has the id 'Nope'"},
        {"devices/deviceState.xml", 400, "The parameter 'id' is missing"},
        // A date the request cannot read names the form it expects.
        {"logger/table.xml?var=b.V&begin=2026-12-16", 400,
         "begin '2026-12-16' is not a date of the form DDMMYYYY[hhmmss]"},
        {"user/records.xml?var=b.V&begin=16122026&end=32122026", 400,
         "end '32122026' is not a date of the form DDMMYYYY[hhmmss]"},
        // Period parameters that make no sense name the parameter, in every
        // request that takes them.
        {"user/records.xml?var=b.V", 400, "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"user/records.xml?var=b.V&begin=16122026", 400,
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"user/records.xml?var=b.V&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"user/records.xml?var=b.V&begin=16122026&end=17122026&period=abc", 400,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): 'abc'"},
        {"user/records.json?var=b.V&begin=16122026&end=17122026&period=-3", 400,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): '-3'"},
        {"html5Api/records.json?var=b.V&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"html5Api/records.json?var=b.V&begin=16122026&end=17122026&period=15m", 400,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): '15m'"},
        {"user/recordsEve.xml?id=Db&end=16122026", 400,
         "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"user/recordsLog.json?id=Db&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"html5Api/recordsEve.json?id=Db", 400, "The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])"},
        {"html5Api/recordsLog.json?id=Db&begin=16122026", 400,
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"logger/table.xml?var=b.V&groupBy=FORTNIGHT", 400,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'"},
        {"logger/table.json?var=b.V&period=abc", 400,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): 'abc'"},
        {"logger/table.xml?var=b.V&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"logger/graph.xml?var=b.V&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"logger/graph.xml?var=b.V&groupBy=FORTNIGHT", 400,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'"},
        {"logger/graph.xml?var=b.V&period=1.5", 400,
         "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): '1.5'"},
        {"devices/deviceFile?id=Db&type=STD&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"devices/deviceFile?id=Db&type=STD&begin=16122026", 400,
         "The parameter 'end' is missing (a date DDMMYYYY[hhmmss])"},
        {"events/logger.xml?begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
        {"events/table.xml?groupBy=FORTNIGHT", 400,
         "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'"},
        {"bd/records.xml?var=b.V&begin=17122026&end=16122026", 400,
         "The parameter 'begin' is later than 'end': begin '17122026', end '16122026'"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.request);
        const auto answer = get(refusal.request);
        EXPECT_EQ(refusal.status, answer.first.status);
        EXPECT_SAME_TEXT(std::string(refusal.reason) + "\n", answer.first.body);
        EXPECT_EQ("text/plain; charset=utf-8", answer.second);
    }

    // Answers whose request names have no ending say what they are.
    const struct {
        const char* request;
        const char* type;
    } typed[] = {{"devices/help", "application/xml"},
                 {"devices/deviceFileDates?id=Db&type=STD&date=BEGIN_END", "application/xml"},
                 {"system/system.conf", "text/plain; charset=utf-8"}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.request);
        const auto answer = get(c.request);
        EXPECT_EQ(200, answer.first.status) << answer.first.body;
        EXPECT_EQ(c.type, answer.second);
    }

    // A method the server does not take has no body (it may be HEAD), but
    // its head still says what a body would be.
    const auto deleted = get("devices/devices.xml", {"-X", "DELETE"});
    EXPECT_EQ(501, deleted.first.status);
    EXPECT_EQ("", deleted.first.body);
    EXPECT_EQ("text/plain; charset=utf-8", deleted.second);

    // What makes sense passes: the codes and words of period and groupBy
    // (those the tables' and graphs' buttons send back included), a table
    // or graph without dates, equal dates.
    for (const char* request :
         {"user/records.xml?var=b.V&begin=16122026&end=16122026&period=FILE",
          "user/records.xml?var=b.V&begin=16122026&end=17122026&period=-2",
          "user/records.json?var=b.V&begin=16122026&end=17122026&period=ALL",
          "html5Api/records.json?var=b.V&begin=16122026&end=17122026&period=-1",
          "html5Api/records.json?var=b.V&begin=16122026&end=17122026&period=3600", "logger/table.xml?var=b.V",
          "logger/table.xml?var=b.V&groupBy=USER&begin=16122026&end=17122026",
          "logger/table.json?var=b.V&groupBy=3MONTH&period=AUTO",
          "logger/graph.xml?var=b.V&groupBy=YEAR&period=0", "logger/graph.xml?var=b.V&groupBy=AUTO&period=-2",
          "events/table.xml?groupBy=MONTH", "user/recordsEve.xml?id=Db&begin=16122026&end=16122026"}) {
        SCOPED_TRACE(request);
        const auto answer = get(request);
        EXPECT_NE(400, answer.first.status) << answer.first.body;
        if (std::strncmp(request, "logger/", 7) != 0) {
            EXPECT_EQ(200, answer.first.status) << answer.first.body;
        }
    }

    // A head over 8 KiB is answered before the connection closes: 431 for
    // a long header line, 414 when the request line itself is too long.
    const auto longHeader = get("devices/devices.xml", {"-H", "X-Filler: " + std::string(9000, 'a')});
    EXPECT_EQ(431, longHeader.first.status);
    EXPECT_EQ("The request head is longer than 8192 bytes\n", longHeader.first.body);
    const auto longLine = get("devices/devices.xml?x=" + std::string(9000, 'a'));
    EXPECT_EQ(414, longLine.first.status);
    EXPECT_EQ("The request line is longer than 8192 bytes\n", longLine.first.body);

    // The ".json" forms of the devices and user requests.
    DevicesAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = get("devices/deviceState.json?id=Db").first;
            return state.body.find("1234") != std::string::npos;
        },
        30000))
        << state.body;
    EXPECT_EQ(200, state.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", ".deviceState | length > 0"}, state.body).exitCode)
        << state.body;
    const DevicesAnswer values = get("user/values.json?id=Db").first;
    EXPECT_EQ(200, values.status);
    EXPECT_EQ(
        0, runProgram({"/usr/bin/jq", "-e", "[.values.variable[].id] | index(\"b.V\") != null"}, values.body)
               .exitCode)
        << values.body;
    const XCDateTime today = d.clockNow();
    char day[16];
    std::snprintf(day, sizeof day, "%02d%02d%04d", today.getDay(), today.getMonth(), today.getYear());
    const DevicesAnswer records =
        get(std::string("user/records.json?var=b.V&begin=") + day + "&end=" + day).first;
    EXPECT_EQ(200, records.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", "type == \"object\""}, records.body).exitCode)
        << records.body;
    EXPECT_EQ(200, get("user/devices.json").first.status);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
