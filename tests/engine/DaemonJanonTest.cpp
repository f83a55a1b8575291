// The daemon polls a JANON analyser by its description "driverJson/JANON.json":
// a pymodbus RTU slave on a socat pty pair stands for the analyser, alone
// behind a "COM_RS" line or as module 554 of a line of modules. Values are
// asked of the devices service with curl (Digest), records read back with
// the independent STD reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/compact/CompactHistoryFiles.h"
#include "../drivers/compact/JanonSlaveFixture.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "LineNotuRig.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool janonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The engine file with the HTTP user "admin" ("secret" in base64).
void janonWriteEngine(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

void janonWriteSerialApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>JANON</driver><name>Jan</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// A socat pty pair at dev/ttyS1 (the daemon's port 2) and dev/ttyS2.
std::unique_ptr<PeerProcess> janonSerialPair(const DaemonFixture& d) {
    ::mkdir(d.at("dev").c_str(), 0755);
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                         "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    EXPECT_TRUE(waitUntil(
        [&] { return janonPathExists(d.at("dev/ttyS1")) && janonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat->errorOutput();
    return socat;
}

std::string janonCurl(const DaemonFixture& d, const std::string& path) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) + path},
                   std::string(), 90000);
    return r.exitCode == 0 ? r.output : std::string();
}

// The value part of a variable in a deviceState answer ("" when the
// variable is not listed).
std::string janonStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

std::string janonDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

// Record codes of the "DrvJANON" file (type bits and store code): the
// fundamental and orders 2, 3 and 40 of the phase-1 voltage, the tariff-1
// energy counter and the phase-1 voltage.
const unsigned kJanonCodeARM1V1 = 4596, kJanonCodeARM2V1 = 4597, kJanonCodeARM3V1 = 4598,
               kJanonCodeARM40V1 = 4635, kJanonCodeAET1 = 34768, kJanonCodeVI1 = 4100;

// Writes the May 2024 "DrvJANON" file of the named device with the
// independent writer: three records a quarter of an hour apart from 00:15,
// the given codes and one row of values per record.
void janonWriteMay2024(const DaemonFixture& d, const std::string& device, const std::vector<unsigned>& codes,
                       const std::vector<std::vector<double>>& values) {
    const std::string folder = d.at("mnt/f1/Data/2024/05");
    std::filesystem::create_directories(folder);
    std::string json = "{\"name\":\"DrvJANON\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],["
                       "8512,-1],[8513,-3],"
                       "[8499,1],[8584,1],[8585,-3],[8687,-3]],"
                       "\"records\":{\"codes\":[4409";
    for (unsigned code : codes)
        json += "," + std::to_string(code);
    json += "],\"rows\":[";
    for (size_t i = 0; i < values.size(); ++i) {
        json +=
            (i ? ",[" : "[") + std::to_string(compactPackedDate(2024, 5, 1, 0, 15 * static_cast<int>(i + 1)));
        for (double v : values[i])
            json += "," + compactJsonNumber(v);
        json += "]";
    }
    json += "]}}";
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write",
                                        folder + "/" + device + " 05-2024.std"},
                                       json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

// The stored records of 1 May 2024 through the user service.
std::string janonMayRecords(const DaemonFixture& d, const std::string& variables) {
    int status = 0;
    const std::string body = daemonDigestGet(
        d, "/services/user/records.xml?" + variables + "&period=FILE&begin=01052024&end=02052024", status);
    return status == 200 ? body : "HTTP " + std::to_string(status) + "\n" + body;
}

size_t janonCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonJanon, PollsTheDescribedBlocksAndStoresItsRecords) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = janonSerialPair(d);
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : JanonFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    janonWriteEngine(d);
    d.root().write("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
    // The serial line may hold a JANON (for the set-up command).
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"JANON\"]}");
    janonWriteSerialApplication(d);
    // An earlier month's records: spectra rebuilt from the stored orders,
    // and the tariff counter read as energies of the periods.
    janonWriteMay2024(
        d, "Jan", {kJanonCodeARM1V1, kJanonCodeARM2V1, kJanonCodeARM3V1, kJanonCodeARM40V1, kJanonCodeAET1},
        {{230, 20, 30, 40, 1000.0}, {231, 25, 35, 45, 1010.5}, {232, 10, 15, 20, 1030.5}});
    const pid_t pid = d.startServing();

    // Two whole cycles, the second after a record (its maxima and minima
    // reset first), and the values the first one read.
    std::string state, setup, records, may;
    const bool polled = waitUntil(
        [&] {
            const std::string requests = d.root().read("requests.log");
            const size_t reset = requests.find("fc 5 addr 2103 count 1");
            if (reset == std::string::npos ||
                requests.find("fc 2 addr 200 count 1", reset) == std::string::npos)
                return false;
            state = janonCurl(d, "/services/devices/deviceState.xml?id=D1");
            return janonStateValue(state, "Jan.VI1").find("230.1") != std::string::npos;
        },
        120000);
    if (polled) {
        // The set-up document, and the stored voltage through the bulk-data
        // service, a day either side of now.
        setup = daemonLastPart(janonCurl(
            d, "/services/devices/"
               "getCommand.xml?command=READ_CFG&driver=JANON&stnum=1&parentDriver=COM_RS&parentPort=2"));
        // A day either side of the daemon's now.
        const XCDateTime now = d.clockNow();
        const XCTimeSpan day(1, 0, 0, 0, 0, 0);
        records =
            janonCurl(d, "/services/bd/records.xml?var=Jan.VI1&var=Jan.AI1&begin=" + janonDay(now - day) +
                             "&end=" + janonDay(now + day));
        may = janonMayRecords(d, "var=Jan.ARMV1&var=Jan.AET1&var=Jan.AET1E");
    }
    EXPECT_EQ(0, d.stop(pid));
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << requests;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, setup).exitCode) << setup;
    EXPECT_NE(std::string::npos, setup.find("<currency>EUR</currency>")) << setup;
    EXPECT_NE(std::string::npos, setup.find("<hasPassword>T</hasPassword>")) << setup;
    EXPECT_EQ(std::string::npos, setup.find("<password")) << setup;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>VI1</id><value>230.100000</value></field>"))
        << records;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;
    EXPECT_NE(std::string::npos, janonStateValue(state, "Jan.STATUS").find(">1.000000<")) << state;

    // May's records: each spectrum holds the orders 2, 3 and 40 stored with
    // it, not the fundamental; the counter gives the energy of each period
    // after the first, whose begin reading no earlier file holds.
    ASSERT_TRUE(daemonWellFormed(may)) << may;
    ASSERT_EQ("3", xmlXpath(may, "count(/recordGroup/record)")) << may;
    const std::string spectrum = "/recordGroup/record[2]/fieldARM[id='Jan.ARMV1']";
    EXPECT_EQ("3", xmlXpath(may, "count(" + spectrum + "/element)")) << may;
    EXPECT_EQ("2 3 40", xmlXpath(may, "concat(" + spectrum + "/element[1]/harmonic, ' ', " + spectrum +
                                          "/element[2]/harmonic, ' ', " + spectrum + "/element[3]/harmonic)"))
        << may;
    EXPECT_EQ("0", xmlXpath(may, "count(//element[harmonic=1])")) << may;
    const double order2 =
        std::atof(xmlXpath(may, "string(" + spectrum + "/element[harmonic=2]/value)").c_str());
    const double order3 =
        std::atof(xmlXpath(may, "string(" + spectrum + "/element[harmonic=3]/value)").c_str());
    EXPECT_GT(order2, 0) << may;
    EXPECT_NEAR(order2 * 35.0 / 25.0, order3, 1e-3) << may;
    EXPECT_EQ("", xmlXpath(may, "string(/recordGroup/record[1]/field[id='Jan.AET1']/value)")) << may;
    EXPECT_EQ("10.500000", xmlXpath(may, "string(/recordGroup/record[2]/field[id='Jan.AET1']/value)")) << may;
    EXPECT_EQ("20.000000", xmlXpath(may, "string(/recordGroup/record[3]/field[id='Jan.AET1']/value)")) << may;
    EXPECT_EQ("1030.500000", xmlXpath(may, "string(/recordGroup/record[3]/field[id='Jan.AET1E']/value)"))
        << may;

    // The blocks in turn, each once a cycle.
    const size_t first = requests.find("fc 4 addr 0 count 6");
    const size_t second = requests.find("fc 3 addr 100 count 8", first);
    const size_t third = requests.find("fc 2 addr 200 count 1", second);
    ASSERT_NE(std::string::npos, third) << requests;
    EXPECT_EQ(std::string::npos, requests.substr(first + 1, third - first).find("fc 4 addr 0 count 6"));

    bool stored = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(d.at("mnt/f1/Data"), error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".std")
            continue;
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", entry.path().string()});
        stored = stored || (r.exitCode == 0 && r.output.rfind("name DrvJANON\n", 0) == 0 &&
                            r.output.find("\nrecord ") != std::string::npos);
    }
    EXPECT_TRUE(stored);
}

// A description the driver cannot poll by: the device is not made, the
// rest of the daemon goes on.
TEST(DaemonJanon, ARefusedDescriptionLeavesTheDeviceOut) {
    std::string unnamed = janonDescriptionText();
    unnamed.replace(unnamed.find("\"driverName\": \"JANON\""), 21, "\"driverName\": \"\"");
    std::string writes = janonDescriptionText();
    writes.replace(writes.find("\"modbusInstructionId\": 3"), 24, "\"modbusInstructionId\": 5");
    for (const std::string& description : {unnamed, writes}) {
        DaemonFixture d;
        std::unique_ptr<PeerProcess> socat = janonSerialPair(d);
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : JanonFixture().args(d.at("requests.log")))
            argv.push_back(a);
        PeerProcess slave(argv);
        ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
        janonWriteEngine(d);
        d.root().write("usr/share/telvaro/driverJson/JANON.json", description);
        janonWriteSerialApplication(d);
        const pid_t pid = d.startServing();
        const std::string line = janonCurl(d, "/services/devices/deviceState.xml?id=L1");
        const std::string device = janonCurl(d, "/services/devices/deviceState.xml?id=D1");
        EXPECT_EQ(0, d.stop(pid));
        EXPECT_NE(std::string::npos, line.find("<id>Line.STATUS</id>")) << line << d.stderrText();
        EXPECT_EQ(std::string::npos, device.find("Jan.")) << device;
        EXPECT_EQ(std::string::npos, d.root().read("requests.log").find("addr 61450"))
            << d.root().read("requests.log");
    }
}

// Stations answering 0/554 in 61450/61451 become JANON modules of the line:
// the module file keeps them and each is polled at its station.
TEST(DaemonJanon, StationsOfALineOfModulesBecomeJanonModules) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = janonSerialPair(d);
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/ttyS2"),  "--station",         "2",
                                     "--log-stations"};
    for (const std::string& a : JanonFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    janonWriteEngine(d);
    d.root().write("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>B1</id><driver>GOJOSLINEEMBEDDED</driver><name>Box</name>"
                   "<connectionLine><id>B1</id><name>Box_LINECOM</name><driver>COM_RS</driver>"
                   "<port>2</port><baudRate>115200</baudRate><savePeriod>900</savePeriod>"
                   "<cadence><value>10</value><enabled>T</enabled><minimum_value>10</minimum_value>"
                   "</cadence></connectionLine></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const std::string file = "mnt/f1/Cfg/lineGOJOSModules.xcfg";
    // The module at station 2 is "Module2": its records of an earlier month.
    janonWriteMay2024(d, "Module2", {kJanonCodeVI1, kJanonCodeAET1},
                      {{2301, 500.0}, {2302, 512.25}, {2303, 520.25}});
    const pid_t pid = d.startServing();
    const bool polled = waitUntil(
        [&] {
            return janonPathExists(d.at(file)) &&
                   janonCount(d.root().read("requests.log"), "st 2 fc 2 addr 200 count 1") >= 2;
        },
        120000);
    // The module's history, referred to with and without its line's name;
    // a module of no such name has none.
    const std::string history =
        janonMayRecords(d, "var=Module2.VI1&var=Box_LINECOM.Module2.AET1&var=Module7.VI1");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(daemonWellFormed(history)) << history;
    ASSERT_EQ("3", xmlXpath(history, "count(/recordGroup/record)")) << history;
    EXPECT_EQ("230.300000", xmlXpath(history, "string(/recordGroup/record[3]/field[id='Module2.VI1']/value)"))
        << history;
    EXPECT_EQ("12.250000",
              xmlXpath(history, "string(/recordGroup/record[2]/field[id='Box_LINECOM.Module2.AET1']/value)"))
        << history;
    EXPECT_EQ("", xmlXpath(history, "string(//field[id='Module7.VI1']/value)")) << history;
    const std::string requests = d.root().read("requests.log");
    ASSERT_TRUE(polled) << d.stderrText() << "\n" << requests;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", d.at(file)}).exitCode);
    const std::string modules = d.root().read(file);
    EXPECT_NE(std::string::npos, modules.find("<model>554</model>")) << modules;
    EXPECT_NE(std::string::npos, modules.find("<stNum>2</stNum>")) << modules;
    // A module has no slots of its own: they are not read.
    EXPECT_EQ(std::string::npos, requests.find("addr 13804")) << requests;
    EXPECT_NE(std::string::npos, requests.find("st 2 fc 3 addr 100 count 8")) << requests;
}

// The device's view over HTTP (curl, Digest) once the analyser has been
// read: both forms well formed, every reference the device's, the reset
// row and no module status row, the images embedded once each, and the
// input/output sheets of what the slots hold (module 557 in slot 2).
TEST(DaemonJanon, ViewOfThePolledDevice) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = janonSerialPair(d);
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : JanonFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    janonWriteEngine(d);
    d.root().write("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
    janonWriteSerialApplication(d);
    for (const char* image : {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png", "SYSTEM-status_green.png",
                              "SYSTEM-status_red.png", "SYSTEM-status_grey.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + image, std::string("PNG:") + image);
    const pid_t pid = d.startServing();
    std::string state, text, analog, selection, maxMin;
    const bool polled = waitUntil(
        [&] {
            state = janonCurl(d, "/services/devices/deviceState.xml?id=D1");
            return janonStateValue(state, "Jan.VI1").find("230.1") != std::string::npos;
        },
        120000);
    if (polled) {
        const std::string query =
            "/services/devices/varsViewer.xml?id=D1&cxDpi=96&cyDpi=96&fontHeight=12&type=";
        text = janonCurl(d, query + "TEXT");
        analog = janonCurl(d, query + "ANALOG");
        const std::string selectionQuery =
            "/services/devices/varsSelection.xml?id=D1&cxDpi=96&cyDpi=96&fontHeight=12&type=";
        selection = janonCurl(d, selectionQuery + "SCADA");
        maxMin = janonCurl(d, selectionQuery + "MAXMIN");
    }
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText();

    // The selections of the stand-alone analyser name it alone.
    ASSERT_TRUE(daemonWellFormed(selection)) << selection;
    EXPECT_EQ("Jan", xmlXpath(selection, "string(/varsSelection/device)"));
    EXPECT_NE("0", xmlXpath(selection, "count(//check[id='Jan.VI1'])")) << selection;
    EXPECT_EQ("0", xmlXpath(selection, "count(//check/id[not(starts-with(., 'Jan.'))])"));
    ASSERT_TRUE(daemonWellFormed(maxMin)) << maxMin;
    EXPECT_NE("0", xmlXpath(maxMin, "count(//check[starts-with(id, 'Jan.VMX')])")) << maxMin;

    ASSERT_TRUE(daemonWellFormed(text)) << text;
    EXPECT_EQ("TEXT Jan", xmlXpath(text, "concat(/varsViewer/type, ' ', /varsViewer/device)"));
    EXPECT_EQ("0", xmlXpath(text, "count(//variable/id[not(starts-with(., 'Jan.'))])")) << text;
    EXPECT_EQ("1", xmlXpath(text, "count(//value[variable/id='Jan.VI1'])")) << text;
    EXPECT_EQ("1", xmlXpath(text, "count(//resetMaxMin[device='Jan'])"));
    EXPECT_EQ("0", xmlXpath(text, "count(//*[id='Jan.STATUS'])"));
    EXPECT_EQ("8",
              xmlXpath(text, "count(/varsViewer/image[not(imageId = preceding-sibling::image/imageId)])"));
    // The relays of the base unit, with their open and close buttons.
    EXPECT_EQ("2", xmlXpath(text, "count(//forceValues[image][variable[id='Jan.DO1']])")) << text;

    ASSERT_TRUE(daemonWellFormed(analog)) << analog;
    EXPECT_EQ("ANALOG", xmlXpath(analog, "string(/varsViewer/type)"));
    EXPECT_EQ("0", xmlXpath(analog, "count(//variable/id[not(starts-with(., 'Jan.'))])"));
    EXPECT_NE("0", xmlXpath(analog, "count(//bar[variable/id='Jan.VI1'])")) << analog;
}

// A JANON at station 2 of a LINENOTU gateway's RS-485 line (pymodbus
// Modbus/TCP stations, the NOTU peer for the gateway's REST interface): the
// gateway's view shows it as a sheet whose references run through the line
// ("GW.GW_Module2.<code>"), with two alarm states at most and the module's
// status row in place of the reset row.
TEST(DaemonJanon, ModuleSheetInTheGatewaysView) {
    DaemonFixture d;
    // The analyser's settings for station 2 only; stations 3 to 9 answer a
    // code no module has, so that the line's discovery ends at once.
    std::vector<std::string> args = {"--tcp", "--log-stations", "--station", "2"};
    const std::vector<std::string> fixture = JanonFixture().args(d.at("requests.log"));
    for (size_t i = 0; i < fixture.size(); ++i) {
        const bool setting = i > 0 && (fixture[i - 1] == "--registers" || fixture[i - 1] == "--bits");
        args.push_back(setting ? "2:" + fixture[i] : fixture[i]);
    }
    for (int station = 3; station <= 9; ++station)
        args.insert(args.end(), {"--station", std::to_string(station), "--registers",
                                 std::to_string(station) + ":61450=0,0"});
    std::unique_ptr<PeerProcess> slave;
    const int slavePort = startSlave(slave, args);
    ASSERT_GT(slavePort, 0);
    ConverterPeer rest("notu_converter.py", {"--password", kLineNotuPassword, "--serial-id", "159"});
    ASSERT_GT(rest.port, 0);
    writeLineNotuApplication(d, {LineNotuGateway()}, slavePort, rest.port);
    d.root().write("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
    const pid_t pid = d.startServing();
    std::string view;
    const std::string query =
        "/services/devices/varsViewer.xml?id=GW&cxDpi=96&cyDpi=96&fontHeight=12&type=TEXT";
    const bool shown = waitUntil(
        [&] {
            if (lineNotuLog(d).find("st 2 fc 4 addr 0 count 6") == std::string::npos)
                return false;
            view = janonCurl(d, query);
            return view.find("<id>GW.GW_Module2.VI1</id>") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(shown) << view << "\n" << d.stderrText() << "\n" << lineNotuLog(d);
    ASSERT_TRUE(daemonWellFormed(view)) << view;
    const std::string sheet = "/varsViewer/horizontal/vertical/horizontal/tab/sheet[1]";
    EXPECT_EQ("1", xmlXpath(view, "count(/varsViewer/horizontal/vertical/horizontal/tab/sheet)")) << view;
    EXPECT_EQ("0",
              xmlXpath(view, "count(" + sheet + "//variable/id[not(starts-with(., 'GW.GW_Module2.'))])"));
    EXPECT_EQ("0", xmlXpath(view, "count(" + sheet + "//resetMaxMin)"));
    EXPECT_NE("0", xmlXpath(view, "count(" + sheet + "//valueCondition//id[.='GW.GW_Module2.STATUS'])"))
        << view;
    EXPECT_EQ("1", xmlXpath(view, "count(" + sheet + "//value[variable/id='GW.GW_Module2.VI1'])"));
}
