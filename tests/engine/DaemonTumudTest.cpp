// The daemon polls two analysers of the TUMUD type on one serial line: a
// pymodbus RTU slave on a socat pty pair answers as station 1 (serial
// 386000123, firmware F1.04, demand on active power, phase 2 exporting)
// and station 2 (serial 387000000, another model), and takes broadcasts.
// Values, the set-up and the station by serial number go through the HTTP
// services with curl (Digest); the slave's request log shows what reached
// the device; the month files are read by the independent STD reader of
// tests/peers/std_file.py, which also writes the files whose history the
// records service reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string tumudDaemonList(const std::vector<uint32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Registers 0-271 of station 1: phase 1 with capacitive reactive power
// (-1500), phase 2 exporting (P -800), a demand of 12.345 and a maximum
// demand of 15.
std::string tumudDaemonBlock() {
    std::vector<uint32_t> regs(272, 0);
    auto put = [&](int at, uint32_t v) {
        regs[static_cast<size_t>(at)] = v >> 16;
        regs[static_cast<size_t>(at) + 1] = v & 0xFFFF;
    };
    put(0, 2300);
    put(2, 5000);
    put(4, 1200);
    put(6, static_cast<uint32_t>(-1500));
    put(8, 95);
    put(10, 2310);
    put(14, static_cast<uint32_t>(-800));
    put(40, 500);
    put(60, 123456);
    put(68, 12345);
    put(96, 2400);
    put(164, 15000);
    put(192, 2200);
    return "0=" + tumudDaemonList(regs);
}

// Coils 10000-10095 with the model bits of a TUMUD (the driver's coil 10095
// is the slave's 10088: bits are taken from the top of each data byte).
std::string tumudDaemonCoils() {
    std::vector<uint32_t> coils(96, 0);
    coils[88] = 1;
    return "10000=" + tumudDaemonList(coils);
}

const char* const kTumudDaemonDevice = "&driver=TUMUD&stnum=1&parentDriver=COM_RS&parentPort=2";

struct TumudDaemonRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// The pty pair, the slave with both stations, the engine file with the
// HTTP user and the application: line "COM_RS" on port 2 with T1 (Slicing
// window) at station 1 and T2 at station 2, storing every 10 seconds.
void startTumudDaemonRig(DaemonFixture& d, TumudDaemonRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    rig.slave.reset(new PeerProcess({"/usr/bin/python3",
                                     modbusSlaveScript(),
                                     "--rtu",
                                     d.at("dev/ttyS2"),
                                     "--log",
                                     d.at("requests.log"),
                                     "--log-stations",
                                     "--broadcast",
                                     "--station",
                                     "2",
                                     "--registers",
                                     tumudDaemonBlock(),
                                     "--registers",
                                     "1400=17969,11824,13312",
                                     "--registers",
                                     "1250=16,15",
                                     "--registers",
                                     "1100=1,2,3,4,5,256",
                                     "--bits",
                                     tumudDaemonCoils(),
                                     "--registers",
                                     "10000=5889,58619",
                                     "--registers",
                                     "2:10000=5905,9920"}));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();
    daemonWriteEngineWithUser(d);
    std::string devices;
    for (int n = 1; n <= 2; ++n)
        devices += "<childDevice><id>T" + std::to_string(n) + "</id><driver>TUMUD</driver><name>T" +
                   std::to_string(n) + "</name><stNum>" + std::to_string(n) +
                   "</stNum><savePeriod>10</savePeriod><mdWindow>Slicing</mdWindow></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>" +
                       devices +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"TUMUD\"]}");
}

HttpAnswer tumudDaemonCall(const DaemonFixture& d, const char* method, const std::string& request,
                           const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "--digest", "-u", "admin:secret", "-X", method};
    if (!body.empty())
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string tumudDaemonState(const std::string& state, const std::string& variable) {
    return xmlXpath(state, "string(/deviceState/variable[id='" + variable + "']/text/textValue/value)");
}

std::string tumudDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// The files below the data folder whose names begin with the device's.
std::vector<std::string> tumudDaemonFiles(const std::string& data, const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(name + " ", 0) == 0 && it->path().extension() != ".istd")
            out.push_back(it->path().string());
    return out;
}

} // namespace

TEST(DaemonTumud, PolledSetUpAndGivenAStationEndToEnd) {
    DaemonFixture d;
    TumudDaemonRig rig;
    startTumudDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto slaveLog = [&] { return d.root().read("requests.log"); };

    // A complete cycle with phase 2 exporting ends with status 130.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = tumudDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=T1");
            return state.status == 200 && tumudDaemonState(state.body, "T1.STATUS") == "130.000000" &&
                   tumudDaemonState(state.body, "T1.MDMX") == "15.000000";
        },
        120000))
        << state.body << d.stderrText();
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;
    const struct {
        const char* variable;
        const char* value;
    } values[] = {{"T1.VI1", "230.000000"}, {"T1.CPI1", "1.500000"}, {"T1.IPI1", "0.000000"},
                  {"T1.API2", "0.000000"},  {"T1.PFI", "0.000000"},  {"T1.HZI", "50.000000"},
                  {"T1.AE", "123.456000"},  {"T1.MDI", "12.345000"}, {"T1.VMX1", "240.000000"}};
    for (const auto& v : values)
        EXPECT_EQ(v.value, tumudDaemonState(state.body, v.variable)) << v.variable << "\n" << state.body;
    // The device's views through the viewer service, read by xmllint: the
    // three sheets of the TEXT form, and the ANALOG page whose demand is
    // the three-phase bar alone.
    std::string views[2];
    const char* const types[] = {"TEXT", "ANALOG"};
    for (int i = 0; i < 2; ++i) {
        const HttpAnswer viewer = tumudDaemonCall(
            d, "GET",
            std::string("/services/devices/varsViewer.xml?id=T1&cxDpi=76&cyDpi=76&fontHeight=10&type=") +
                types[i]);
        ASSERT_EQ(200, viewer.status) << viewer.body;
        EXPECT_TRUE(daemonWellFormed(viewer.body)) << viewer.body;
        EXPECT_EQ(types[i], xmlXpath(viewer.body, "string(/varsViewer/type)"));
        views[i] = viewer.body;
    }
    EXPECT_EQ("3", xmlXpath(views[0], "count(/varsViewer/horizontal/vertical/tab/sheet)")) << views[0];
    const std::string demand = "//box[text/textId='IDS_00271']//bar";
    EXPECT_EQ("1", xmlXpath(views[1], "count(" + demand + ")")) << views[1];
    EXPECT_EQ("T1.MDI III",
              xmlXpath(views[1], "concat(" + demand + "/variable[1]/id,' '," + demand + "/text)"))
        << views[1];
    // The variable selections: one page without a tab for a graph
    // request, and the maximum/minimum columns.
    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=13";
    const HttpAnswer graph =
        tumudDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=T1&type=GSTD" + metrics);
    ASSERT_EQ(200, graph.status) << graph.body;
    EXPECT_TRUE(daemonWellFormed(graph.body)) << graph.body;
    EXPECT_EQ("0 1", xmlXpath(graph.body, "concat(count(//tab),' ',count(//check[id='T1.VI1']))"))
        << graph.body;
    const HttpAnswer extremes =
        tumudDaemonCall(d, "GET", "/services/devices/varsSelection.xml?id=T1&type=MAXMIN" + metrics);
    ASSERT_EQ(200, extremes.status) << extremes.body;
    EXPECT_TRUE(daemonWellFormed(extremes.body)) << extremes.body;
    EXPECT_EQ("1", xmlXpath(extremes.body, "count(//check[id='T1.VMX1'])")) << extremes.body;
    EXPECT_TRUE(waitUntil(
        [&] {
            const HttpAnswer other = tumudDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=T2");
            return tumudDaemonState(other.body, "T2.STATUS") == "66.000000";
        },
        60000));

    // After the stored records the device restarts its maxima and minima
    // (2102) and, with the sliding window of F1.04, its maximum demand
    // (2104), each before the next cycle's reads.
    const std::vector<std::string> cycle = {"st 1 fc 4 addr 0 count 40",   "st 1 fc 4 addr 40 count 32",
                                            "st 1 fc 4 addr 96 count 40",  "st 1 fc 4 addr 136 count 32",
                                            "st 1 fc 4 addr 192 count 40", "st 1 fc 4 addr 232 count 32"};
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            size_t at = log.find("st 1 set 5 addr 2102 values 1\n");
            if (at == std::string::npos ||
                (at = log.find("st 1 set 5 addr 2104 values 1\n", at)) == std::string::npos)
                return false;
            for (const std::string& step : cycle)
                if ((at = log.find(step + "\n", at)) == std::string::npos)
                    return false;
            return true;
        },
        120000))
        << slaveLog().substr(0, 3000);
    EXPECT_EQ(std::string::npos, slaveLog().find("st 2 fc 4 addr 0 count")) << "the other model was read";

    // The set-up document, well formed; written back unchanged it keeps the
    // distortion kind (1105 = 0x0100).
    const HttpAnswer read = tumudDaemonCall(
        d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kTumudDaemonDevice));
    ASSERT_EQ(200, read.status) << read.body;
    std::string setup = daemonLastPart(read.body);
    EXPECT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("F1.04", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("TUMUD", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("F", xmlXpath(setup, "string(/deviceCfg/information/distortionIsTHD)")) << setup;
    EXPECT_EQ("16", xmlXpath(setup, "string(/deviceCfg/maxDemand/varCode)")) << setup;
    const HttpAnswer unchanged = tumudDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kTumudDaemonDevice),
        setup);
    ASSERT_EQ(200, unchanged.status) << unchanged.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(unchanged.body).find("<errors>")) << unchanged.body;
    EXPECT_NE(std::string::npos, slaveLog().find("st 1 set 16 addr 1100 values 1,2,3,4,5,256\n"));

    // An unknown demand code leaves no demand: the demand variables go and
    // the month file, whose header names the demand, is moved aside so the
    // next record starts a file without it.
    const std::string data = d.at("mnt/f1/Data");
    std::string dump;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = tumudDaemonFiles(data, "T1");
            dump = files.size() == 1 ? tumudDaemonDump(files[0]) : "";
            return dump.find("header 5187 12\n") != std::string::npos &&
                   dump.find("header 5136 10\n") != std::string::npos;
        },
        60000))
        << dump;
    const std::string code16 = "<varCode>16</varCode>";
    const size_t at = setup.find(code16);
    ASSERT_NE(std::string::npos, at) << setup;
    setup.replace(at, code16.size(), "<varCode>99</varCode>");
    const HttpAnswer written = tumudDaemonCall(
        d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kTumudDaemonDevice),
        setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_NE(std::string::npos, slaveLog().find("st 1 set 16 addr 1250 values 99,15\n"));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = tumudDaemonFiles(data, "T1");
            for (const std::string& f : files)
                if (f.size() > 4 && f.compare(f.size() - 4, 4, ".std") == 0)
                    dump = tumudDaemonDump(f);
            return files.size() == 2 && dump.find("record ") != std::string::npos;
        },
        60000))
        << dump;
    EXPECT_EQ(std::string::npos, dump.find("header 5187 ")) << dump;
    const HttpAnswer after = tumudDaemonCall(d, "GET", "/services/devices/deviceState.xml?id=T1");
    EXPECT_EQ("", tumudDaemonState(after.body, "T1.MDI")) << after.body;

    // A station by serial number: a serial outside the model's range is
    // refused without traffic; a valid one is broadcast at 19200 and then
    // at 9600 baud (the low byte of the frame's last register), and with no
    // device answering at station 9 the analyser stays at station 1.
    const std::string bySerial =
        "/services/devices/putCommand.xml?command=SETUP_STNUM_FROM_SERIAL" + std::string(kTumudDaemonDevice);
    const HttpAnswer refused =
        tumudDaemonCall(d, "PUT", bySerial, "<cmd><serial>385999999</serial><newStnum>9</newStnum></cmd>");
    ASSERT_EQ(200, refused.status);
    EXPECT_NE(std::string::npos, daemonLastPart(refused.body).find("<errorCode>4100</errorCode>"))
        << refused.body;
    EXPECT_EQ(std::string::npos, slaveLog().find("broadcast")) << slaveLog();
    const HttpAnswer broadcast =
        tumudDaemonCall(d, "PUT", bySerial, "<cmd><serial>386123456</serial><newStnum>9</newStnum></cmd>");
    ASSERT_EQ(200, broadcast.status);
    std::string log = slaveLog();
    const size_t first = log.find(
        "broadcast 16\nst 1 fc 16 addr 3000 count 3\nst 1 set 16 addr 3000 values 5891,50880,2305\n");
    ASSERT_NE(std::string::npos, first)
        << log.substr(log.find("broadcast") == std::string::npos ? 0 : log.find("broadcast"));
    EXPECT_NE(std::string::npos, log.find("st 1 set 16 addr 3000 values 5891,50880,2304\n", first));
    const size_t end = log.size();
    EXPECT_TRUE(waitUntil(
        [&] { return slaveLog().find("st 1 fc 4 addr 0 count 40", end) != std::string::npos; }, 60000))
        << "station 1 is no longer polled";
    EXPECT_EQ(0, d.stop(pid));
}

namespace {

unsigned long tumudDaemonPacked(int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(2024, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// A month file of analyser T1 (period 900 s) as the driver writes it, with
// the counters AE, CE and IE in counts of the file's scale (thousandths).
void tumudDaemonMonth(const DaemonFixture& d, int month,
                      const std::vector<std::vector<unsigned long>>& rows) {
    char name[64];
    std::snprintf(name, sizeof name, "mnt/f1/Data/2024/%02d/T1 %02d-2024.std", month, month);
    const std::string path = d.at(name);
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    std::string json = "{\"name\":\"DrvTUMUD\",\"version\":\"Alpha\",\"header\":[[20780,2000],[20790,900],"
                       "[8512,-1],[8513,-3],[8499,0],[8584,1],[8585,-3]],"
                       "\"records\":{\"codes\":[4409,4142,4146,4144],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i)
        json += std::string(i ? "," : "") + "[" +
                tumudDaemonList({static_cast<uint32_t>(rows[i][0]), static_cast<uint32_t>(rows[i][1]),
                                 static_cast<uint32_t>(rows[i][2]), 0}) +
                "]";
    json += "]}}";
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

std::string tumudDaemonField(const std::string& records, const std::string& date, const std::string& field) {
    return xmlXpath(records, "string(/recordGroup/record[dateTime='" + date + "000']/field[id='T1." + field +
                                 "']/value)");
}

} // namespace

// The history of month files written by the independent writer, through
// the records service: the energy per period from the stored counter
// readings, none for a counter that went back (its reading the next base),
// the true energy across a roll-over, and the first March record's base
// from February's last record.
TEST(DaemonTumud, HistoryOfTheCountersThroughTheRecordsService) {
    DaemonFixture d;
    TumudDaemonRig rig;
    startTumudDaemonRig(d, rig);
    if (HasFatalFailure())
        return;
    tumudDaemonMonth(d, 2, {{tumudDaemonPacked(2, 29, 23, 45), 100000, 999999990}});
    tumudDaemonMonth(d, 3,
                     {{tumudDaemonPacked(3, 1, 0, 15), 150500, 5},
                      {tumudDaemonPacked(3, 1, 0, 30), 149000, 1005},
                      {tumudDaemonPacked(3, 1, 0, 45), 160000, 2005}});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const HttpAnswer records = tumudDaemonCall(
        d, "GET",
        "/services/user/records.xml?var=T1.AE&var=T1.AEB&var=T1.AEE&var=T1.CE&begin=01032024&end=02032024");
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, records.status) << records.body;
    EXPECT_TRUE(daemonWellFormed(records.body)) << records.body;
    // Rows are dated at their period's start.
    const struct {
        const char* date;
        const char* field;
        const char* value;
    } cells[] = {
        {"01032024000000", "AE", "50.500000"},
        {"01032024000000", "AEB", "100.000000"},
        {"01032024000000", "AEE", "150.500000"},
        {"01032024000000", "CE", "0.015000"},
        {"01032024001500", "AE", ""},
        {"01032024001500", "AEB", "150.500000"},
        {"01032024001500", "AEE", "149.000000"},
        {"01032024001500", "CE", "1.000000"},
        {"01032024003000", "AE", "11.000000"},
        {"01032024003000", "AEB", "149.000000"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.value, tumudDaemonField(records.body, c.date, c.field))
            << c.date << " " << c.field << "\n"
            << records.body.substr(0, 3000);
}
