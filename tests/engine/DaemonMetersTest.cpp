// The daemon polls a NALAS, a KODAX and a VAGAR meter on one serial line:
// a pymodbus RTU slave serving the three stations on a socat pty pair. The
// values are asked of the devices service with curl (Digest), the NALAS
// records read by the independent STD reader and asked again of the
// bulk-data service.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "selections/SelectionTestSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool meterDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The engine's HTTP user admin / "secret" (base64 in the file).
void writeMeterEngineFile(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root) with the meters at
// stations 1 (NALAS), 2 (KODAX) and 3 (VAGAR), storing every 10 seconds.
void writeMeterApplication(const DaemonFixture& d) {
    std::string devices;
    const char* meters[3][3] = {{"N1", "NALAS", "Nalas"}, {"K1", "KODAX", "Kodax"}, {"G1", "VAGAR", "Vagar"}};
    for (int i = 0; i < 3; ++i)
        devices += std::string("<childDevice><id>") + meters[i][0] + "</id><driver>" + meters[i][1] +
                   "</driver><name>" + meters[i][2] + "</name><stNum>" + std::to_string(i + 1) +
                   "</stNum><savePeriod>10</savePeriod></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       devices +
                       "</childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string meterDaemonFixtureDescription() {
    std::ifstream in(TELVARO_SOURCE_DIR "/tests/drivers/panel_meters/VAGAR.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The slave: station 1 a NALAS "V2_4Q" (230.1 V, active energy 123.45
// kWh), station 2 a KODAX (230.12 V), station 3 the VAGAR of the fixture
// description (231.5 V).
std::vector<std::string> meterDaemonSlave(const DaemonFixture& d) {
    return {"/usr/bin/python3",
            modbusSlaveScript(),
            "--rtu",
            d.at("dev/ttyS2"),
            "--log",
            d.at("requests.log"),
            "--log-stations",
            "--station",
            "2",
            "--station",
            "3",
            "--registers",
            "1:0=2301,52,500,1200,65526,1300,950",
            "--registers",
            "1:44=184,0,12345",
            "--registers",
            "1:104=0",
            "--registers",
            "2:273=260",
            "--registers",
            "2:304=5000,23012",
            "--registers",
            "2:40990=0,200",
            "--registers",
            "3:0=2315,0,0,500",
            "--registers",
            "3:10000=857"};
}

std::string meterDaemonGet(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret",
                    "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   std::string(), 90000);
    return r.exitCode == 0 ? r.output : std::string();
}

// The status code of one request and its body.
struct MeterDaemonAnswer {
    int status = 0;
    std::string body;
};

MeterDaemonAnswer meterDaemonAsk(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-w",
                    "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   std::string(), 90000);
    MeterDaemonAnswer answer;
    const size_t cut = r.output.rfind('\n');
    if (r.exitCode != 0 || cut == std::string::npos)
        return answer;
    answer.status = std::atoi(r.output.c_str() + cut + 1);
    answer.body = r.output.substr(0, cut);
    return answer;
}

std::vector<std::string> meterDaemonStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

std::string meterDaemonDump(const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

std::string meterDaemonDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

} // namespace

TEST(DaemonMeters, PollsTheThreeMetersAndStoresTheNalasRecords) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return meterDaemonPathExists(d.at("dev/ttyS1")) && meterDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess slave(meterDaemonSlave(d));
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    d.root().write("usr/share/telvaro/driverJson/VAGAR.json", meterDaemonFixtureDescription());
    writeMeterEngineFile(d);
    writeMeterApplication(d);
    const pid_t pid = d.startServing();

    // Two NALAS records, so that the second one's period is complete.
    std::string dump, nalasFile;
    const bool stored = waitUntil(
        [&] {
            for (const std::string& file : meterDaemonStdFiles(d.at("mnt/f1/Data")))
                if (file.find("Nalas") != std::string::npos) {
                    nalasFile = file;
                    dump = meterDaemonDump(file);
                    size_t records = 0;
                    for (size_t at = dump.find("record "); at != std::string::npos;
                         at = dump.find("record ", at + 1))
                        ++records;
                    return records >= 2;
                }
            return false;
        },
        120000);
    const std::string nalas = meterDaemonGet(d, "/services/devices/deviceState.xml?id=N1");
    const std::string kodax = meterDaemonGet(d, "/services/devices/deviceState.xml?id=K1");
    const std::string vagar = meterDaemonGet(d, "/services/devices/deviceState.xml?id=G1");
    // The views of the polled meters, built while the line polls them.
    const std::string view = "/services/devices/varsViewer.xml?cxDpi=96&cyDpi=96&fontHeight=13&type=TEXT&id=";
    const std::string nalasView = meterDaemonGet(d, view + "N1");
    const std::string kodaxView = meterDaemonGet(d, view + "K1");
    const std::string vagarView = meterDaemonGet(d, view + "G1");
    // The selections of the single-phase meters, as XML and as JSON.
    const std::string selection = "varsSelection.xml?type=GSTD&cxDpi=76&cyDpi=76&fontHeight=10&id=";
    const MeterDaemonAnswer nalasSelection = meterDaemonAsk(d, "/services/devices/" + selection + "N1");
    const MeterDaemonAnswer kodaxSelection = meterDaemonAsk(d, "/services/devices/" + selection + "K1");
    const MeterDaemonAnswer nalasJson = meterDaemonAsk(
        d, "/services/html5Api/varsSelection.json?type=GSTD&cxDpi=76&cyDpi=76&fontHeight=10&id=N1");
    const MeterDaemonAnswer maxMin = meterDaemonAsk(
        d, "/services/devices/varsSelection.xml?type=MAXMIN&cxDpi=76&cyDpi=76&fontHeight=10&id=N1");
    // A day either side of the daemon's now.
    const XCDateTime now = d.clockNow();
    const std::string records =
        meterDaemonGet(d, "/services/bd/records.xml?var=Nalas.VI&var=Nalas.NAE&begin=" +
                              meterDaemonDay(now - XCTimeSpan(1, 0, 0, 0, 0, 0)) +
                              "&end=" + meterDaemonDay(now + XCTimeSpan(1, 0, 0, 0, 0, 0)));
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");

    // Each meter answered with its values (status 1).
    for (const std::string* answer : {&nalas, &kodax, &vagar})
        EXPECT_NE(std::string::npos, answer->find("STATUS</id><text><textValue><value>1.000000</value>"))
            << *answer;
    EXPECT_NE(std::string::npos, nalas.find("230.1")) << nalas;
    EXPECT_NE(std::string::npos, kodax.find("230.12")) << kodax;
    EXPECT_NE(std::string::npos, vagar.find("231.5")) << vagar;

    // The views: the frequency row on the KODAX only; the VAGAR's voltage
    // (found in its table by code) and its five resets.
    for (const std::string* answer : {&nalasView, &kodaxView, &vagarView})
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, *answer).exitCode) << *answer;
    EXPECT_EQ(std::string::npos, nalasView.find("<textId>IDS_00135</textId>")) << nalasView;
    EXPECT_NE(std::string::npos, kodaxView.find("<textId>IDS_00135</textId>")) << kodaxView;
    EXPECT_NE(std::string::npos, vagarView.find("<id>Vagar.VI</id>")) << vagarView;
    EXPECT_NE(std::string::npos, vagarView.find("<id>Vagar.RESET_TOTAL</id>")) << vagarView;

    // The selections: the instant box at 55 % beside the energy box at 45 %;
    // the frequency on the KODAX only; the energy all-check begins with
    // column 0 (the total active energy).
    for (const MeterDaemonAnswer* answer : {&nalasSelection, &kodaxSelection}) {
        ASSERT_EQ(200, answer->status) << answer->body;
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, answer->body).exitCode) << answer->body;
        EXPECT_EQ("55", selectionXpath(answer->body, "string(//box[text/textId='IDS_35495']/size)"));
        EXPECT_EQ("45", selectionXpath(answer->body, "string(//box[text/textId='IDS_00181']/size)"));
    }
    EXPECT_EQ("0", selectionXpath(nalasSelection.body, "count(//multiCheck[text/textId='IDS_00135'])"));
    EXPECT_EQ("1", selectionXpath(kodaxSelection.body, "count(//multiCheck[text/textId='IDS_00135'])"));
    EXPECT_EQ("Nalas.VI",
              selectionXpath(nalasSelection.body, "string(//box[text/textId='IDS_35495']"
                                                  "//multiCheck[text/textId='IDS_00183']/check[1])"));
    ASSERT_EQ(200, nalasJson.status) << nalasJson.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", "."}, nalasJson.body).exitCode) << nalasJson.body;
    EXPECT_NE(std::string::npos, nalasJson.body.find("Nalas.VI")) << nalasJson.body;
    // The NALAS does not list MAXMIN among its selection types once
    // identified: the request is refused before any creator runs.
    EXPECT_EQ(404, maxMin.status) << maxMin.body;

    // The independent reader: "DrvNALAS", the store period, the voltage in
    // tenths.
    EXPECT_NE(std::string::npos, dump.find("name DrvNALAS\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("header 5136 10\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 2301 ")) << dump;
    // The bulk-data service repeats them: the voltage of every row and the
    // generated energy counted per period (nothing moved: 0).
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>VI</id><value>230.100000</value></field>"))
        << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>NAE</id><value>0.000000</value></field>"))
        << records;
}

// Without its description the VAGAR meter is not created; the line polls
// its other devices.
TEST(DaemonMeters, VagarWithoutItsDescriptionIsLoggedAndNotCreated) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return meterDaemonPathExists(d.at("dev/ttyS1")) && meterDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess slave(meterDaemonSlave(d));
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    writeMeterEngineFile(d);
    writeMeterApplication(d);
    // The demo ships VAGAR's description: this host root lacks it.
    ::unlink(d.at("usr/share/telvaro/driverJson/VAGAR.json").c_str());
    const pid_t pid = d.startServing();
    std::string kodax;
    const bool polled = waitUntil(
        [&] {
            kodax = meterDaemonGet(d, "/services/devices/deviceState.xml?id=K1");
            return kodax.find("STATUS</id><text><textValue><value>1.000000</value>") != std::string::npos;
        },
        60000);
    const std::string vagar = meterDaemonGet(d, "/services/devices/deviceState.xml?id=G1");
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(polled) << kodax;
    const std::string output = d.stderrText() + d.stdoutText();
    EXPECT_NE(std::string::npos, output.find("VAGAR.json' is missing or bad formatted!")) << output;
    EXPECT_EQ(std::string::npos, vagar.find("STATUS")) << vagar;
    EXPECT_EQ(std::string::npos, d.root().read("requests.log").find("st 3 "))
        << d.root().read("requests.log");
}
