// The daemon polls two PANAD meters of its application on one serial line:
// a pymodbus RTU slave on a socat pty pair answers as station 1 (serial
// 800000123, option cards, registers 0-277 with "no extreme yet" markers)
// and station 2 (serial 801234567, another meter). Values, resets, forced
// outputs and the set-up go through the HTTP services with curl (Digest);
// the slave's request log shows what reached the meter; the month files
// are read by the independent STD reader of tests/peers/std_file.py, which
// also writes the files whose history the bulk-data service reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool panadDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string panadDaemonList(const std::vector<uint32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Registers 0-277 of station 1: phase 1 exporting (P -1500, Q -200), the
// maxima of phase 2's active power and the three-phase minima not formed
// yet.
std::string panadDaemonBlock() {
    std::vector<uint32_t> regs(278, 0);
    auto put = [&](int at, uint32_t v) {
        regs[static_cast<size_t>(at)] = v >> 16;
        regs[static_cast<size_t>(at) + 1] = v & 0xFFFF;
    };
    put(0, 230000);
    put(2, 5000);
    put(4, static_cast<uint32_t>(-1500));
    put(6, static_cast<uint32_t>(-200));
    put(10, 231000);
    put(14, 2000);
    put(40, 500);
    put(60, 123456);
    put(68, 1750);
    put(100, 1600);
    put(110, 0x80000001u);
    put(164, 2500);
    put(222, 0xFFFFFFFFu);
    return "0=" + panadDaemonList(regs);
}

const char* const kPanadDaemonDevice = "&driver=PANAD&stnum=1&parentDriver=COM_RS&parentPort=2";

struct PanadDaemonRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// The pty pair, the slave with both stations, the engine file with the
// HTTP user "admin" ("secret" in base64) and the application: line
// "COM_RS" on port 2 with meter M1 (Slicing window) at station 1 and M2 at
// station 2, storing every 10 seconds.
void startPanadDaemonRig(DaemonFixture& d, PanadDaemonRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return panadDaemonPathExists(d.at("dev/ttyS1")) && panadDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << rig.socat->errorOutput();
    std::string zeros = "0";
    for (int i = 1; i < 60; ++i)
        zeros += ",0";
    rig.slave.reset(new PeerProcess({"/usr/bin/python3",
                                     modbusSlaveScript(),
                                     "--rtu",
                                     d.at("dev/ttyS2"),
                                     "--log",
                                     d.at("requests.log"),
                                     "--log-stations",
                                     "--station",
                                     "2",
                                     "--registers",
                                     panadDaemonBlock(),
                                     "--registers",
                                     "1400=49,48,46,50,51,0",
                                     "--registers",
                                     "1300=0,0",
                                     "--registers",
                                     "1250=16,15",
                                     "--registers",
                                     "11036=4",
                                     "--registers",
                                     "1101=0,0,100,200,50",
                                     "--registers",
                                     "1150=" + zeros,
                                     "--registers",
                                     "1050=4321,0",
                                     "--registers",
                                     "20000=258,7,0,40,1283,0,0,0,0,0,0,0,0,0,0",
                                     "--bits",
                                     "0=0,0,0,0,0,0,0,0,0,0,1,1",
                                     "--bits",
                                     "10000=0,0,1,0,1,0,0,1,0,0,0,0,0,0,0,0",
                                     "--registers",
                                     "10000=12207,2171",
                                     "--registers",
                                     "2:10000=12225,56967"}));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();

    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    std::string devices;
    for (int n = 1; n <= 2; ++n)
        devices += "<childDevice><id>M" + std::to_string(n) + "</id><driver>PANAD</driver><name>M" +
                   std::to_string(n) + "</name><stNum>" + std::to_string(n) +
                   "</stNum><savePeriod>10</savePeriod><mdWindow>Slicing</mdWindow></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       devices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"PANAD\"]}");
}

// A request with the engine file's user: Digest, or Basic where curl's
// Digest exchange would send the body only after a challenge the service
// does not give before it reads the body.
HttpAnswer panadDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "", bool basic = false) {
    std::vector<std::string> options = {
        "--max-time", "60", basic ? "--basic" : "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string panadDaemonState(const std::string& state, const std::string& variable) {
    return xmlXpath(state, "string(/deviceState/variable[id='" + variable + "']/text/textValue/value)");
}

// The last part of a multipart answer (the result).
std::string panadDaemonLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

std::string panadDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// The files below the data folder whose names begin with the device's.
std::vector<std::string> panadDaemonFiles(const std::string& data, const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(name + " ", 0) == 0 && it->path().extension() != ".istd")
            out.push_back(it->path().string());
    return out;
}

} // namespace

TEST(DaemonPanad, PolledCommandedAndSetUpEndToEnd) {
    DaemonFixture d;
    PanadDaemonRig rig;
    startPanadDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto slaveLog = [&] { return d.root().read("requests.log"); };

    // The values of the first meter (once its maxima were read), split by
    // the sign of the power; the second is another meter.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = panadDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=M1");
            return state.status == 200 && panadDaemonState(state.body, "M1.STATUS") == "1.000000" &&
                   panadDaemonState(state.body, "M1.NAPI1") == "1.500000" &&
                   panadDaemonState(state.body, "M1.APMX1") == "1.600000";
        },
        120000))
        << state.body << d.stderrText();
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state.body).exitCode) << state.body;
    const struct {
        const char* variable;
        const char* value;
    } values[] = {{"M1.API1", "0.000000"}, {"M1.NCPI1", "0.200000"},   {"M1.VI1", "230.000000"},
                  {"M1.HZI", "50.000000"}, {"M1.AE", "123456.000000"}, {"M1.APMX1", "1.600000"}};
    for (const auto& v : values)
        EXPECT_EQ(v.value, panadDaemonState(state.body, v.variable)) << v.variable << "\n" << state.body;
    // The meter's views through the viewer service, read by xmllint: the
    // four sheets of the TEXT form with the outputs on the digital sheet,
    // and the ANALOG page with phase 1's exported power beside its
    // imported one.
    std::string views[2];
    const char* const types[] = {"TEXT", "ANALOG"};
    for (int i = 0; i < 2; ++i) {
        const HttpAnswer viewer = panadDaemonCall(
            d, "GET",
            std::string("/services/devices/varsViewer.xml?id=M1&cxDpi=76&cyDpi=76&fontHeight=10&type=") +
                types[i]);
        ASSERT_EQ(200, viewer.status) << viewer.body;
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, viewer.body).exitCode) << viewer.body;
        EXPECT_EQ(types[i], xmlXpath(viewer.body, "string(/varsViewer/type)"));
        EXPECT_EQ("M1", xmlXpath(viewer.body, "string(/varsViewer/device)"));
        views[i] = viewer.body;
    }
    const std::string sheets = "/varsViewer/horizontal/vertical/tab/sheet";
    EXPECT_EQ("4", xmlXpath(views[0], "count(" + sheets + ")")) << views[0];
    EXPECT_EQ("1", xmlXpath(views[0], "count(" + sheets +
                                          "[4]//box[text/textId='IDS_00571']//*[variable/id='M1.DO1'])"))
        << views[0];
    EXPECT_EQ("1",
              xmlXpath(views[1], "count(//box[text/textId='IDS_24535']/vertical/horizontal[bar[variable[1]/"
                                 "id='M1.API1'] and bar[variable[1]/id='M1.NAPI1']])"))
        << views[1];

    // The variable selections of the meter: the general, power and energy
    // sheets of a graph request, and the maximum/minimum columns.
    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=13";
    const HttpAnswer graph =
        panadDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=M1&type=GSTD" + metrics);
    ASSERT_EQ(200, graph.status) << graph.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, graph.body).exitCode) << graph.body;
    EXPECT_EQ("IDS_00825 IDS_24534 IDS_00181",
              xmlXpath(graph.body, "concat(//tab/sheet[1]/text/textId,' ',//tab/sheet[2]/text/textId,' ',"
                                   "//tab/sheet[3]/text/textId)"))
        << graph.body;
    EXPECT_EQ("1", xmlXpath(graph.body, "count(//check[id='M1.NAPI1'])")) << graph.body;
    const HttpAnswer extremes =
        panadDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=M1&type=MAXMIN" + metrics);
    ASSERT_EQ(200, extremes.status) << extremes.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, extremes.body).exitCode) << extremes.body;
    EXPECT_EQ("1 0", xmlXpath(extremes.body, "concat(count(//check[id='M1.APMX1']),' ',count(//tab))"))
        << extremes.body;

    // A marker is no value: neither phase 2's maximum power nor the
    // three-phase minimum is shown as a number.
    EXPECT_EQ("", panadDaemonState(state.body, "M1.NAPMX2")) << state.body;
    EXPECT_EQ("", panadDaemonState(state.body, "M1.APMN")) << state.body;
    EXPECT_TRUE(waitUntil(
        [&] {
            const HttpAnswer other = panadDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=M2");
            return panadDaemonState(other.body, "M2.STATUS") == "66.000000";
        },
        60000));

    // The sixteen reads of a cycle, and after the stored records the
    // restarts of the maxima and minima (2202) and of the demand maxima
    // (2104, Slicing window).
    const std::vector<std::string> steps = {
        "st 1 fc 4 addr 0 count 30",   "st 1 fc 4 addr 30 count 10",   "st 1 fc 4 addr 40 count 30",
        "st 1 fc 4 addr 70 count 4",   "st 1 fc 4 addr 74 count 22",   "st 1 fc 4 addr 96 count 30",
        "st 1 fc 4 addr 126 count 10", "st 1 fc 4 addr 136 count 30",  "st 1 fc 4 addr 170 count 12",
        "st 1 fc 4 addr 192 count 30", "st 1 fc 4 addr 222 count 10",  "st 1 fc 4 addr 232 count 30",
        "st 1 fc 4 addr 266 count 12", "st 1 fc 4 addr 20001 count 3", "st 1 fc 1 addr 0 count 10",
        "st 1 fc 1 addr 10 count 10"};
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            size_t at = log.find("st 1 set 5 addr 2104 values 1");
            if (at == std::string::npos || log.find("st 1 set 5 addr 2202 values 1") == std::string::npos)
                return false;
            for (const std::string& step : steps)
                if ((at = log.find(step + "\n", at)) == std::string::npos)
                    return false;
            return true;
        },
        120000))
        << slaveLog().substr(0, 3000);
    EXPECT_EQ(std::string::npos, slaveLog().find("st 2 fc 4 addr 0 count")) << "the other meter was read";

    // Resets through the reset service restart the meter's registers.
    for (const char* reset : {"AMX1", "MDMX"}) {
        const size_t before = slaveLog().size();
        const std::string coil = std::string(reset) == "AMX1" ? "2202" : "2104";
        EXPECT_EQ(204,
                  panadDaemonCall(d, "PUT", "/services/values/resetValues.xml",
                                  std::string("<resetValues><id>M1.") + reset + "</id></resetValues>", true)
                      .status);
        EXPECT_TRUE(waitUntil(
            [&] {
                return slaveLog().find("st 1 set 5 addr " + coil + " values 1", before) != std::string::npos;
            },
            30000))
            << reset;
    }

    // Forcing DO3 writes coil 2.
    const HttpAnswer forced =
        panadDaemonCall(d, "PUT", "/services/devices/forceVariables.xml?id=M1",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar>"
                        "<forceName>[M1.DO3]</forceName><forceValue>1</forceValue></forceVar>"
                        "</forceVariables>",
                        true);
    EXPECT_EQ(204, forced.status) << forced.body;
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("st 1 set 5 addr 2 values 1") != std::string::npos; }, 30000));

    // The set-up: the firmware as identification reads it, no password.
    const HttpAnswer read = panadDaemonCall(
        d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kPanadDaemonDevice));
    ASSERT_EQ(200, read.status) << read.body;
    std::string setup = panadDaemonLastPart(read.body);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, setup).exitCode) << read.body;
    EXPECT_EQ("1023", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("F", xmlXpath(setup, "string(/deviceCfg/information/hasPasswordPANAD)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(//password)")) << setup;
    EXPECT_EQ("6", xmlXpath(setup, "count(/deviceCfg/alarms/alarm)")) << setup;

    // A month file with the demand quantity of code 16 (active power, 12)
    // exists; a new demand code (34, apparent power) moves it aside and the
    // next record starts a file whose header holds 45.
    const std::string data = d.at("mnt/f1/Data");
    std::string dump;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = panadDaemonFiles(data, "M1");
            dump = files.size() == 1 ? panadDaemonDump(files[0]) : "";
            return dump.find("187 12\n") != std::string::npos;
        },
        60000))
        << dump;
    const std::string code16 = "<maxDemand><varCode>16</varCode>";
    const size_t at = setup.find(code16);
    ASSERT_NE(std::string::npos, at) << setup;
    setup.replace(at, code16.size(), "<maxDemand><varCode>34</varCode>");
    const HttpAnswer written = panadDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kPanadDaemonDevice),
        setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, panadDaemonLastPart(written.body).find("<errors>")) << written.body;
    EXPECT_NE(std::string::npos, slaveLog().find("st 1 set 16 addr 1250 values 34,15"));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = panadDaemonFiles(data, "M1");
            for (const std::string& f : files)
                if (f.size() > 4 && f.compare(f.size() - 4, 4, ".std") == 0)
                    dump = panadDaemonDump(f);
            return files.size() == 2 && dump.find("187 45\n") != std::string::npos;
        },
        60000))
        << dump;
    EXPECT_EQ(0, d.stop(pid));
}

namespace {

unsigned long panadDaemonPacked(int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// A month file of meter M1 (period 900 s) with AE (code 890) and NAE
// (891) per record, in counts; the file keeps them as doubles in
// thousandths, the scale of its energies.
void panadDaemonMonth(const DaemonFixture& d, int month,
                      const std::vector<std::vector<unsigned long>>& rows) {
    char name[64];
    std::snprintf(name, sizeof name, "mnt/f1/Data/2024/%02d/M1 %02d-2024.std", month, month);
    const std::string path = d.at(name);
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    std::string json = "{\"name\":\"DrvPANAD\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
                       "[8512,-1],[8513,-3],[8584,1],[8585,-3],[8687,-2]],"
                       "\"records\":{\"codes\":[4409,29562,29563],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i)
        json += std::string(i ? "," : "") + "[" + std::to_string(rows[i][0]) + "," +
                std::to_string(rows[i][1] * 1000ull) + "," + std::to_string(rows[i][2] * 1000ull) + "]";
    json += "]}}";
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

// The value of a field of the row dated `date` in a records.xml answer.
std::string panadDaemonField(const std::string& records, const std::string& date, const std::string& field) {
    return xmlXpath(records, "string(//record[date='" + date + "']/field[id='" + field + "']/value)");
}

} // namespace

// The history of month files written by the independent writer, through
// the bulk-data service: the energies' consumption per period across both
// counters' roll-overs (10^9 for AE, 10^8 for NAE), no consumption for a
// counter that went back, and the start and end readings rebuilt from the
// stored counters.
TEST(DaemonPanad, HistoryOfTheCountersThroughTheBulkDataService) {
    DaemonFixture d;
    PanadDaemonRig rig;
    startPanadDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    panadDaemonMonth(d, 4, {{panadDaemonPacked(4, 30, 23, 45), 999999990, 99999995}});
    panadDaemonMonth(d, 5,
                     {{panadDaemonPacked(5, 1, 0, 0), 5, 3},
                      {panadDaemonPacked(5, 1, 0, 15), 500, 10},
                      {panadDaemonPacked(5, 1, 0, 30), 400, 12}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const HttpAnswer records = panadDaemonCall(
        d, "GET",
        "/services/bd/records.xml?var=M1.AE&var=M1.NAE&var=M1.AEB&var=M1.AEE&begin=30042024&end=02052024");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, records.status) << records.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records.body).exitCode) << records.body;
    // Rows are dated at their period's start.
    const struct {
        const char* date;
        const char* field;
        const char* value;
    } cells[] = {
        {"30042024234500", "AE", "15.000000"},
        {"30042024234500", "NAE", "8.000000"},
        {"30042024234500", "AEB", "999999990.000000"},
        {"30042024234500", "AEE", "5.000000"},
        {"01052024000000", "AE", "495.000000"},
        {"01052024000000", "AEB", "5.000000"},
        {"01052024001500", "AE", ""},
        {"01052024001500", "NAE", "2.000000"},
        {"01052024001500", "AEE", "400.000000"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.value, panadDaemonField(records.body, c.date, c.field))
            << c.date << " " << c.field << "\n"
            << records.body.substr(0, 3000);
}
