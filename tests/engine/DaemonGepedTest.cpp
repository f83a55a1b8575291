// The daemon creates the GEPED analysers of its application through their
// registrations: RUMIN and VEVI on a "COM_RS" line (a socat pty pair), a
// RUMINTCP container and a GEPEDEOLICO device, and the devices service
// lists their variable tables. With the analyser responder of tests/peers
// on the ptys and on a TCP port, it identifies and polls them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include "../drivers/quality_analysers/GepedSetupImage.h"
#include "DaemonHttpSupport.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

std::string gepedTcpDevice(const char* id, const char* driver, const char* name) {
    // Nothing listens at port 1: the device is created and its line stays
    // unconnected.
    return std::string("<device><id>") + id + "</id><driver>" + driver + "</driver><name>" + name +
           "</name><stNum>1</stNum><type>TCP</type><address>127.0.0.1</address><socket>1</socket>"
           "<socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>600</savePeriod></device>";
}

} // namespace

TEST(DaemonGeped, CreatesTheAnalysersThroughTheirRegistrationsWithTheirTables) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << socat.errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>"
                   "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
                   "<downloadCfg><type>1</type><value>2</value></downloadCfg><olsonZone>LTC</olsonZone>"
                   "</childDevice>"
                   "<childDevice><id>D2</id><driver>VEVI</driver><name>Vevi</name><stNum>2</stNum>"
                   "</childDevice></childDevices></device>" +
                       gepedTcpDevice("D3", "RUMINTCP", "RuminTcp") +
                       gepedTcpDevice("D4", "GEPEDEOLICO", "Eolico") +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    // Every model variable (codes 0 to 865, or 0 to 392) in code order, then
    // the four standard ones; the harmonic of order 50 of phase 3 is code
    // 250 of the serial table and 227 of the TCP one.
    struct Device {
        const char* id;
        const char* name;
        int count;
        int arm50v3;
    } devices[] = {{"D1", "Rumin", 866, 250},
                   {"D2", "Vevi", 866, 250},
                   {"D3", "RuminTcp", 866, 250},
                   {"D4", "Eolico", 393, 227}};
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.id);
        int status = 0;
        // Nothing answers: the table shows once the device has left its
        // first status (4) for the time-out (34).
        std::string state;
        waitUntil(
            [&] {
                state =
                    daemonDigestGet(d, std::string("/services/devices/deviceState.xml?id=") + dev.id, status);
                return status != 200 || xmlXpath(state, "count(/deviceState/variable)") != "2";
            },
            120000);
        ASSERT_EQ(200, status) << state << d.stderrText();
        EXPECT_TRUE(daemonWellFormed(state)) << state;
        EXPECT_EQ(std::to_string(dev.count + 4), xmlXpath(state, "count(/deviceState/variable)"));
        const std::string name(dev.name);
        EXPECT_EQ(name + ".VI1", xmlXpath(state, "string(/deviceState/variable[1]/id)"));
        EXPECT_EQ(name + ".ARM50V3", xmlXpath(state, "string(/deviceState/variable[" +
                                                         std::to_string(dev.arm50v3 + 1) + "]/id)"));
        EXPECT_EQ(name + ".NER",
                  xmlXpath(state, "string(/deviceState/variable[" + std::to_string(dev.count) + "]/id)"));
    }
    EXPECT_EQ(std::string::npos, d.stderrText().find("not supported")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("not part of this build")) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// One GEPED analyser responder (tests/peers) on the slave end of a pty, or
// on a TCP port, with its set-up file and its state.
struct DaemonGepedAnalyser {
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> peer;
    int port = 0;

    DaemonGepedAnalyser(const std::string& tty, int station, const std::string& state, bool tcp,
                        int evqWord = -1) {
        GepedImageSpec spec;
        spec.evqWord = evqWord;
        spec.blocks = tcp ? 5 : 3;
        spec.standardMarks = true;
        const std::vector<uint8_t> image = gepedImage(spec);
        folder.write("STD-PROG.SET", std::string(image.begin(), image.end()));
        folder.write("state.json", state);
        std::vector<std::string> argv = {"/usr/bin/python3", TELVARO_PEERS_DIR "/geped_analyser.py",
                                         "--folder",         folder.path(),
                                         "--state",          folder.at("state.json"),
                                         "--station",        std::to_string(station)};
        if (tcp)
            argv.push_back("--tcp");
        else
            argv.insert(argv.end(), {"--tty", tty});
        peer.reset(new PeerProcess(argv));
        const std::string ready = peer->readLine(60000);
        if (tcp && ready.rfind("PORT ", 0) == 0)
            port = std::stoi(ready.substr(5));
        EXPECT_TRUE(tcp ? port > 0 : ready == "READY") << ready << peer->errorOutput();
    }
};

// The application of one RUMIN "Rumin" (D1, station 1) on the line of
// /dev/ttyS1.
const char* const kDaemonGepedRuminOnLine1 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
    "<device><id>L1</id><driver>COM_RS</driver><name>Line1</name><port>2</port>"
    "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
    "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
    "<olsonZone>UTC</olsonZone></childDevice></childDevices></device></commSystem>"
    "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>";

// The analysers' passwords: they must never reach the log or an answer.
const char* const kDaemonGepedState =
    "{\"passwords\": [\"Qx7z\", \"Wv9k\"], \"tar\": \"%s\", \"counters\": [1, 2, 3, 4, 5, 6, 7, 8, 9], "
    "\"vps\": {\"V0\": 2301, \"EV\": -1, \"A0\": 52, \"EA\": -1, \"HZ\": 4998, \"EF\": -2}}";

std::string daemonGepedState(const char* tar) {
    char text[512];
    std::snprintf(text, sizeof text, kDaemonGepedState, tar);
    return text;
}

// Waits until the values service shows every expected value of the device.
bool daemonGepedValues(const DaemonFixture& d, const std::string& device,
                       const std::vector<std::pair<std::string, std::string>>& expected,
                       std::string& values) {
    std::string request = "/services/user/values.xml?";
    for (const auto& e : expected)
        request += "var=" + device + "." + e.first + "&";
    return waitUntil(
        [&] {
            int status = 0;
            values = daemonDigestGet(d, request, status);
            for (const auto& e : expected)
                if (values.find("<id>" + device + "." + e.first + "</id><value>" + e.second) ==
                    std::string::npos)
                    return false;
            return status == 200;
        },
        120000);
}

} // namespace

TEST(DaemonGeped, IdentifiesAndPollsRuminVeviAndTheTcpAnalyser) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat1({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                        "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    PeerProcess socat2({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS3"),
                        "pty,raw,echo=0,link=" + d.at("dev/ttyS4")});
    ASSERT_TRUE(waitUntil(
        [&] {
            return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")) &&
                   daemonPathExists(d.at("dev/ttyS3")) && daemonPathExists(d.at("dev/ttyS4"));
        },
        30000));
    // RUMIN model 6 (no neutral), VEVI model 5, a GEPEDEOLICO (byte 4 bit 2).
    DaemonGepedAnalyser rumin(d.at("dev/ttyS2"), 1, daemonGepedState("00000006"), false);
    DaemonGepedAnalyser vevi(d.at("dev/ttyS4"), 2, daemonGepedState("00000005"), false);
    DaemonGepedAnalyser eolico("", 1, daemonGepedState("0000000004"), true);
    daemonWriteEngineWithUser(d);
    const std::string line = "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>";
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line1</name><port>2</port>" +
            line +
            "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
            "<olsonZone>UTC</olsonZone></childDevice></childDevices></device>"
            "<device><id>L2</id><driver>COM_RS</driver><name>Line2</name><port>4</port>" +
            line +
            "<childDevice><id>D2</id><driver>VEVI</driver><name>Vevi</name><stNum>2</stNum>"
            "<olsonZone>UTC</olsonZone></childDevice></childDevices></device>"
            "<device><id>D4</id><driver>GEPEDEOLICO</driver><name>Eolico</name><stNum>1</stNum>"
            "<type>TCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(eolico.port) +
            "</socket><socketCfg>0</socketCfg><timeOut>2000</timeOut><savePeriod>600</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    struct Device {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
    } devices[] = {
        {"Rumin",
         {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"AI1", "5.2"}, {"HZI", "49.98"}, {"ALEVEI1", "0.0"}}},
        {"Vevi", {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"HZI", "49.98"}}},
        {"Eolico", {{"STATUS", "1.0"}, {"VI1", "230.1"}, {"AI1", "5.2"}, {"HZI", "49.98"}}},
    };
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.name);
        std::string values;
        EXPECT_TRUE(daemonGepedValues(d, dev.name, dev.values, values)) << values << d.stderrText();
        EXPECT_EQ(std::string::npos, values.find("Qx7z"));
        EXPECT_EQ(std::string::npos, values.find("Wv9k"));
    }
    // The models' channels: no neutral on the RUMIN of model 6, the neutral
    // voltage but no current on the VEVI of model 5.
    int status = 0;
    const std::string state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D1", status);
    ASSERT_EQ(200, status);
    const std::string veviState = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D2", status);
    ASSERT_EQ(200, status);
    const struct {
        const std::string& state;
        const char* id;
        const char* shown;
    } channels[] = {{state, "Rumin.VNI", "0"},    {state, "Rumin.ANI", "0"},    {state, "Rumin.AI1", "1"},
                    {veviState, "Vevi.VNI", "1"}, {veviState, "Vevi.ANI", "0"}, {veviState, "Vevi.AI1", "0"}};
    for (const auto& c : channels)
        EXPECT_EQ(c.shown, xmlXpath(c.state, std::string("count(/deviceState/variable[id='") + c.id + "'])"))
            << c.id;
    EXPECT_EQ(std::string::npos, d.stderrText().find("Qx7z")) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("Wv9k"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The record code word (store type and code) of a variable of the serial
// analysers' table.
unsigned daemonGepedHistoryWord(const XCDriverDeviceGEPED& table, const wchar_t* name) {
    XCVSVariable* v = table.getVariables()->findVariableByName(name);
    const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
    EXPECT_NE(nullptr, store) << "not stored";
    return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
}

std::string daemonGepedHistoryPacked(int hour, int minute, int second = 0) {
    return std::to_string(static_cast<unsigned long>(
        packTimestamp(XCDateTime(2026, 6, 1, hour, minute, second, 0, 0).toUnixTime(), 2000)));
}

// Writes a file of the analyser's own with the writer of tests/peers.
void daemonGepedHistoryFile(const std::string& path, const std::string& json) {
    const ProgramResult w =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
}

// One cycle of a sine in 32 samples, as many cycles as asked.
std::string daemonGepedHistorySine(double amplitude, int samples) {
    std::string out = "[";
    for (int i = 0; i < samples; ++i)
        out += (i ? "," : "") +
               std::to_string(static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * i / 32.0))));
    return out + "]";
}

} // namespace

// The daemon downloads the analysers' own record files (a RUMIN on a pty,
// a GEPEDEOLICO on TCP) into its month files when they fall due, and the
// records service reads them back: rows at the record's time less its
// period, cut to 5 s; energy across the counter's wrap; long-term flicker
// from the short-term values with its quality; a waveform over one cycle;
// a quality event only under the columns of its phase, with its voltage;
// the TCP analyser's sag moved a quarter cycle earlier, with its waveform.
TEST(DaemonGeped, RecordsOfTheDownloadedFiles) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000));
    // The analysers' periods: STD records every 10 minutes from 09:00 to
    // 10:50 and one at 10:55:07; a quality event at 10:20; the TCP
    // analyser's sag at 10:30.
    const std::string state =
        "{\"passwords\": [\"4321\", \"8765\"], \"tar\": \"%s\", \"dif\": {\"STD\": [\"01/06/26 09:00:00\", "
        "\"01/06/26 10:55:07\"], \"EVQ\": [\"01/06/26 %s\", \"01/06/26 %s\"]}, \"files\": {\"STD\": "
        "\"a.std\", "
        "\"EVQ\": \"q.evq\"}}";
    char text[512];
    std::snprintf(text, sizeof text, state.c_str(), "00000006", "10:20:00", "10:20:00");
    // Its EVQ period word 500: 0.02 s, half cycles of 10 ms.
    DaemonGepedAnalyser rumin(d.at("dev/ttyS2"), 1, text, false, 500);
    std::snprintf(text, sizeof text, state.c_str(), "0000000004", "10:30:00", "10:30:00");
    DaemonGepedAnalyser eolico("", 1, text, true);
    // Drop the TCP analyser's STD period: it keeps only its events here.
    const std::string eolicoState = eolico.folder.read("state.json");
    eolico.folder.write("state.json", eolicoState.substr(0, eolicoState.find("\"STD\": [")) +
                                          eolicoState.substr(eolicoState.find("\"EVQ\": [")));

    const XCDriverDeviceGEPED table(0);
    // STD: VI1, AE, PST1 (hundredths) and the first voltage's 128 samples.
    std::string rows;
    for (int i = 0; i <= 12; ++i) {
        const int minute = i < 12 ? 10 * i : 115;
        const double ae = i < 10 ? 1000 + i : i == 10 ? 1999990 : i == 11 ? 15 : 20;
        rows += std::string(i ? "," : "") + "[" +
                daemonGepedHistoryPacked(9 + minute / 60, minute % 60, i == 12 ? 7 : 0) + "," +
                std::to_string(230 + i) + "," + std::to_string(static_cast<long>(ae)) + ",100," +
                daemonGepedHistorySine(100, 128) + "]";
    }
    daemonGepedHistoryFile(rumin.folder.at("a.std"),
                           "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":[[20780,2000],[310,600]],"
                           "\"records\":{\"codes\":[4409," +
                               std::to_string(daemonGepedHistoryWord(table, L"VI1")) + "," +
                               std::to_string(daemonGepedHistoryWord(table, L"AE")) + "," +
                               std::to_string(daemonGepedHistoryWord(table, L"PST1")) + ",59392],\"rows\":[" +
                               rows + "]}}");
    // EVQ of the RUMIN: an event of phase 3 (0x2001, kind 1; 343 = 500 and
    // 344 = 10: 100 ms) with its voltage words (header 369 = 2: the third
    // voltage's factor; 489 = 1): two half cycles before it, one at its
    // start, then the end word (the block's size, 14).
    daemonGepedHistoryFile(rumin.folder.at("q.evq"),
                           "{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":[[20780,2000],[29041,2],"
                           "[29161,1]],\"records\":{\"codes\":[4409,29014,29015,29016,4992],\"rows\":[[" +
                               daemonGepedHistoryPacked(10, 20) +
                               ",8193,500,10,0]],\"extras\":[{\"voltage\":[2,100,200,16385,300,14]}]}}");
    // EVQ of the GEPEDEOLICO: a sag of phase 1 (kind 1, its end marked:
    // 0x0401) at 10:30:00.003 (362 = 0.3 of f / 5 = 100), 100 ms long; the
    // voltage of the cycle before it 100 (RMS 70.7) against a sag level of
    // 90 % of 230 V (363 = 230^2, 367 = 1, 340 = 900).
    daemonGepedHistoryFile(
        eolico.folder.at("q.evq"),
        "{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":[[20780,2000],[29161,2],"
        "[29035,52900],[29039,1],[29012,900]],\"records\":{\"codes\":[4409,29014,29015,29034,"
        "29016,4992],\"rows\":[[" +
            daemonGepedHistoryPacked(10, 30) +
            ",1025,500,0.3,10,0]],\"extras\":[{\"samples\":{\"n\":[1,6,1.5,6],\"per\":96,"
            "\"sets\":[[1," +
            daemonGepedHistorySine(100, 96) + "]]}}]}}");

    daemonWriteEngineWithUser(d);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line1</name><port>2</port>"
        "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
        "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
        "<savePeriod>600</savePeriod><olsonZone>UTC</olsonZone></childDevice></childDevices>"
        "</device><device><id>D4</id><driver>GEPEDEOLICO</driver><name>Eolico</name><stNum>1</stNum>"
        "<type>TCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(eolico.port) +
            "</socket><socketCfg>0</socketCfg><timeOut>2000</timeOut><savePeriod>600</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // Ten seconds before 11:00 UTC, when the RUMIN's downloads fall due.
    const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=1780311590"});

    const std::string period = "&begin=010620260800&end=010620261200";
    const std::string stdQuery =
        "/services/bd/records.xml?var=Rumin.VI1&var=Rumin.AE&var=Rumin.PLT1&var=Rumin.FOV1" + period;
    const std::string evqQuery = "/services/bd/records.xml?var=Rumin.HEVQ1&var=Rumin.HEVQ2&var=Rumin.HEVQ3"
                                 "&var=Rumin.DEVQ3&var=Rumin.VEVQ3&var=Rumin.VEVQ1" +
                                 period;
    const std::string tcpQuery = "/services/bd/records.xml?var=Eolico.HXEVQ&var=Eolico.FOXV1" + period;
    std::string records, events, tcp;
    int status = 0, eventsStatus = 0, tcpStatus = 0;
    const auto field = [](const std::string& answer, const std::string& date, const std::string& path) {
        return xmlXpath(answer, "string(//record[date='" + date + "']/" + path + ")");
    };
    // Each answer once the month file it reads holds its records. The
    // answer reads each kind of value (plain, energies, flicker, waveforms)
    // from the month file in turn while the download may still append to
    // it, so a row can stand in one kind before another: the last rows'
    // values of every kind are waited for.
    const bool downloaded = waitUntil(
        [&] {
            records = daemonDigestGet(d, stdQuery, status);
            events = daemonDigestGet(d, evqQuery, eventsStatus);
            tcp = daemonDigestGet(d, tcpQuery, tcpStatus);
            return records.find("01062026104505") != std::string::npos &&
                   !field(records, "01062026104505", "field[id='VI1']/value").empty() &&
                   !field(records, "01062026104000", "fieldComplex[id='PLT1']/flags").empty() &&
                   !field(records, "01062026104000", "fieldFO[id='FOV1']/element[2]/msec").empty() &&
                   events.find("fieldEVQ") != std::string::npos && tcp.find("fieldXEVQ") != std::string::npos;
        },
        600000);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    ASSERT_TRUE(downloaded) << records << "\n" << events << "\n" << tcp << "\n" << d.stderrText();
    for (const std::string* answer : {&records, &events, &tcp})
        EXPECT_TRUE(daemonWellFormed(*answer)) << *answer;
    ASSERT_EQ(200, status);
    ASSERT_EQ(200, eventsStatus);
    ASSERT_EQ(200, tcpStatus);
    // The record of 10:55:07 in the row of 10:45:05.
    EXPECT_EQ("242.000000", field(records, "01062026104505", "field[id='VI1']/value"))
        << records.substr(0, 3000);
    // 10 below the wrap, then 15: 26 (in thousands of the stored unit).
    const std::string ae = field(records, "01062026104000", "field[id='AE']/value");
    ASSERT_FALSE(ae.empty()) << records.substr(0, 3000);
    EXPECT_NEAR(26, std::stod(ae) * 1000, 1e-6);
    // Eleven short-term values in the two hours up to 10:30: quality 1;
    // twelve up to 10:40: 0.
    for (const auto& plt : {std::make_pair("01062026103000", "1"), std::make_pair("01062026104000", "0")}) {
        EXPECT_EQ(plt.second, field(records, plt.first, "fieldComplex[id='PLT1']/flags")) << plt.first;
        EXPECT_EQ("1.000000", field(records, plt.first, "fieldComplex[id='PLT1']/value")) << plt.first;
    }
    EXPECT_EQ("128", xmlXpath(records, "count(//record[date='01062026104000']/fieldFO[id='FOV1']/element)"));
    EXPECT_EQ("0.156250", field(records, "01062026104000", "fieldFO[id='FOV1']/element[2]/msec"));

    // Phase 3 only: HEVQ3, DEVQ3 and VEVQ3, the voltage from 20 ms before
    // the event on, on the phase's scale.
    EXPECT_EQ("3", xmlXpath(events, "count(//fieldEVQ)")) << events;
    for (const char* id : {"HEVQ3", "DEVQ3", "VEVQ3"})
        EXPECT_EQ("100.000000",
                  field(events, "01062026102000", std::string("fieldEVQ[id='") + id + "']/duration"))
            << id;
    const struct {
        const char* date;
        const char* value;
    } voltage[] = {
        {"01062026101959", "200.000000"}, {"01062026101959", "400.000000"}, {"01062026102000", "600.000000"}};
    EXPECT_EQ("3", xmlXpath(events, "count(//fieldEVQ[id='VEVQ3']/semicycleVoltage)")) << events;
    for (int k = 0; k < 3; ++k) {
        const std::string at = "fieldEVQ[id='VEVQ3']/semicycleVoltage[" + std::to_string(k + 1) + "]/";
        EXPECT_EQ(voltage[k].date, field(events, "01062026102000", at + "date")) << k;
        EXPECT_EQ(voltage[k].value, field(events, "01062026102000", at + "value")) << k;
    }

    // The sag's start 5 ms earlier, into the second before, and its
    // duration 5 ms longer; the waveform from 5 ms before that (a now 0.5).
    EXPECT_EQ("105.000000", field(tcp, "01062026102959", "fieldXEVQ[id='HXEVQ']/duration"))
        << tcp.substr(0, 3000);
    EXPECT_EQ("1", field(tcp, "01062026102959", "fieldXEVQ[id='HXEVQ']/eventType"));
    EXPECT_EQ("96", xmlXpath(tcp, "count(//record[date='01062026102959']/fieldFO[id='FOXV1']/element)"));
    EXPECT_EQ("01062026102959", field(tcp, "01062026102959", "fieldFO[id='FOXV1']/element[1]/date"));
}

namespace {

struct DaemonGepedCommandAnswer {
    int status = 0;
    std::string all;  // the answer as streamed: progress parts, then the result
    std::string body; // the result's XML document
};

// A command of the devices service for the RUMIN at station 1 of the line
// on port 2, the answer streamed as it comes (curl -N).
DaemonGepedCommandAnswer daemonGepedCommand(const DaemonFixture& d, const char* method,
                                            const std::string& request, const std::string& body) {
    std::vector<std::string> argv = {
        "/usr/bin/curl",  "-s", "-N",  "--max-time", "90", "--digest", "-u", "admin:secret", "-o", "-", "-w",
        "\n%{http_code}", "-X", method};
    if (!body.empty())
        for (const std::string& a :
             {std::string("-H"), std::string("Content-Type: text/xml"), std::string("--data-binary"), body})
            argv.push_back(a);
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request +
                   "&driver=RUMIN&stnum=1&parentDriver=COM_RS&parentPort=2");
    const ProgramResult r = runProgram(argv, std::string(), 120000);
    DaemonGepedCommandAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.status = std::atoi(r.output.c_str() + cut + 1);
    out.all = r.output.substr(0, cut);
    out.body = daemonLastPart(out.all);
    return out;
}

// Reads the responder's lines until one starts with the text; false when
// none came within a minute.
bool daemonGepedSaw(PeerProcess& peer, const std::string& prefix) {
    bool seen = false;
    waitUntil(
        [&] {
            const std::string line = peer.readLine(1000);
            seen = line.compare(0, prefix.size(), prefix) == 0;
            return seen;
        },
        60000);
    return seen;
}

} // namespace

// The RUMIN's requests through the devices service: its options with the
// set-up file as the analyser holds it and never a password; the set-up
// written back (the analyser's rz receives it, then it is taken into use);
// the clock request, which belongs to the local variant; the download of
// STD and EVE ("11") for a period wider than the analyser's, and a period
// whose begin is not 14 digits, refused before anything is sent.
TEST(DaemonGeped, DeviceRequestsThroughTheDevicesService) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000));
    const std::string held = "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]";
    DaemonGepedAnalyser rumin(
        d.at("dev/ttyS2"), 1,
        "{\"passwords\": [\"Qx7z\", \"Wv9k\"], \"tar\": \"00000006\", \"dif\": {\"STD\": " + held +
            ", \"EVE\": " + held + "}, \"files\": {\"STD\": \"a.std\", \"EVE\": \"e.eve\"}}",
        false);
    std::string rows;
    for (int minute : {0, 10, 20})
        rows += std::string(minute ? "," : "") + "[" + daemonGepedHistoryPacked(11, minute) + "," +
                std::to_string(60 + minute) + "]";
    daemonGepedHistoryFile(rumin.folder.at("a.std"),
                           "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":[[20780,2000],[310,600]],"
                           "\"records\":{\"codes\":[4409,28728],\"rows\":[" +
                               rows + "]}}");
    const ProgramResult eve = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eve", rumin.folder.at("e.eve")},
        "{\"name\":\"GEPEDEVE\",\"version\":\"1.0\",\"device\":\"RUMIN\",\"mode\":0,\"base\":2026,"
        "\"records\":[[\"2026-06-01 11:05:00\", 9]]}");
    ASSERT_EQ(0, eve.exitCode) << eve.output;

    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", kDaemonGepedRuminOnLine1);
    // The devices service serves the lines' devices it is told of.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"RUMIN\"]}");
    // 12:00 UTC: no periodic download falls due during the test.
    const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=1780315200"});
    std::string values;
    const bool polled = daemonGepedValues(d, "Rumin", {{"STATUS", "1.0"}}, values);

    DaemonGepedCommandAnswer read, written, clock, download, shortDate;
    bool received = false, taken = false;
    if (polled) {
        read = daemonGepedCommand(d, "GET", "getCommand.xml?command=READ_CFG", "");
        std::string setup = read.body;
        const size_t end = setup.find("</information>");
        if (end != std::string::npos)
            setup.insert(end, "<setupFileChanged>T</setupFileChanged>");
        written = daemonGepedCommand(d, "PUT", "putCommand.xml?command=WRITE_CFG", setup);
        received = daemonGepedSaw(*rumin.peer, "rz-exit 0");
        taken = received && daemonGepedSaw(*rumin.peer, "zel Wv9kAST");
        clock = daemonGepedCommand(d, "PUT", "putCommand.xml?command=SEND_CLOCK", "");
        download =
            daemonGepedCommand(d, "PUT", "putCommand.xml?command=PARTIAL_DOWNLOAD",
                               "<downloadCfg><dateBegin>01062026080000</dateBegin><dateEnd>01062026120000"
                               "</dateEnd><files>11</files></downloadCfg>");
        shortDate =
            daemonGepedCommand(d, "PUT", "putCommand.xml?command=PARTIAL_DOWNLOAD",
                               "<downloadCfg><dateBegin>0106202608000</dateBegin><dateEnd>01062026100000"
                               "</dateEnd><files>11</files></downloadCfg>");
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    ASSERT_TRUE(polled) << values << d.stderrText();

    EXPECT_EQ(200, read.status);
    EXPECT_TRUE(daemonWellFormed(read.body)) << read.body;
    const std::string image = xmlXpath(read.body, "string(/deviceCfg/information/setupFile)");
    EXPECT_SAME_TEXT(rumin.folder.read("STD-PROG.SET"), runProgram({"/usr/bin/base64", "-d"}, image).output);
    EXPECT_EQ("0", xmlXpath(read.body, "count(//readPassword|//writePassword)")) << read.body;
    for (const DaemonGepedCommandAnswer* a : {&read, &written, &clock, &download, &shortDate}) {
        EXPECT_EQ(std::string::npos, a->all.find("Qx7z"));
        EXPECT_EQ(std::string::npos, a->all.find("Wv9k"));
    }

    EXPECT_EQ(200, written.status);
    EXPECT_TRUE(received);
    EXPECT_TRUE(taken);
    EXPECT_SAME_TEXT(rumin.folder.read("STD-PROG.SET"), rumin.folder.read("in/STD-PROG.SET"));

    EXPECT_EQ(200, clock.status);
    EXPECT_EQ("4097", xmlXpath(clock.body, "string(//errorCode)")) << clock.all;
    // The progress streamed before the answer, per kind.
    EXPECT_EQ(200, download.status);
    EXPECT_NE(std::string::npos, download.all.find("<paramStr>STD</paramStr>")) << download.all;
    EXPECT_NE(std::string::npos, download.all.find("<paramStr>EVE</paramStr>")) << download.all;
    EXPECT_EQ("T", xmlXpath(download.body, "string(/downloadCfg/downloadCfg/isValid)")) << download.all;
    EXPECT_EQ("4100", xmlXpath(shortDate.body, "string(//errorCode)")) << shortDate.all;
    const ProgramResult stored = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump",
                                             d.at("mnt/f1/Data/2026/06/Rumin 06-2026.std")});
    for (int minute : {0, 10, 20})
        EXPECT_NE(std::string::npos, stored.output.find(" " + daemonGepedHistoryPacked(11, minute) + " " +
                                                        std::to_string(60 + minute)))
            << stored.output;
    const ProgramResult events = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump",
                                             "eve", d.at("mnt/f1/Data/2026/06/Rumin 06-2026.eve")});
    EXPECT_NE(std::string::npos, events.output.find("2026-06-01 11:05:00")) << events.output;
}

namespace {

// The captions of the selection's sheets ("3329", "H24"), in order.
std::string daemonGepedSheets(const std::string& xml) {
    std::string out;
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    const int count = std::atoi(xmlXpath(xml, "count(" + sheets + ")").c_str());
    for (int i = 1; i <= count; ++i) {
        std::string text = xmlXpath(xml, "string(" + sheets + "[" + std::to_string(i) + "]/text/*[1])");
        if (text.rfind("IDS_", 0) == 0)
            text = std::to_string(std::atoi(text.c_str() + 4));
        out += (i > 1 ? " " : "") + text;
    }
    return out;
}

} // namespace

// The selection and device-state answers of the GEPED analysers, polled
// from the analyser responder: the phasor angles from the measured ones,
// the sheets each request kind chooses, a container's inner analyser, and
// the GEPEDEOLICO's own sheets.
TEST(DaemonGeped, SelectionsAndDeviceStateOfThePolledAnalysers) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000));
    // The five angles FDV12, FDV13, FDVI1, FDVI2, FDVI3 in tenths; the RUMIN
    // (model 6) offers them with TAR byte 1 bit 0.
    const std::string angles =
        "{\"passwords\": [\"8461\", \"8461\"], \"tar\": \"%s\", "
        "\"vps\": {\"V0\": 2301, \"X0\": 1200, \"X1\": 2400, \"X2\": 150, \"X3\": -50, "
        "\"X4\": 25, \"EX\": -1}}";
    char state[512];
    std::snprintf(state, sizeof state, angles.c_str(), "00010006");
    DaemonGepedAnalyser rumin(d.at("dev/ttyS2"), 1, state, false);
    std::snprintf(state, sizeof state, angles.c_str(), "0000000004");
    DaemonGepedAnalyser eolico("", 1, state, true);
    daemonWriteEngineWithUser(d);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line1</name><port>2</port>"
        "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
        "<childDevice><id>D1</id><driver>RUMIN</driver><name>Rumin</name><stNum>1</stNum>"
        "<olsonZone>UTC</olsonZone></childDevice></childDevices></device>" +
            gepedTcpDevice("D3", "RUMINTCP", "RuminTcp") +
            "<device><id>D4</id><driver>GEPEDEOLICO</driver><name>Eolico</name><stNum>1</stNum>"
            "<type>TCP</type><address>127.0.0.1</address><socket>" +
            std::to_string(eolico.port) +
            "</socket><socketCfg>0</socketCfg><timeOut>2000</timeOut><savePeriod>600</savePeriod>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();
    std::string values;
    ASSERT_TRUE(daemonGepedValues(d, "Rumin", {{"FDV12", "120.0"}, {"FDVI2", "-5.0"}}, values))
        << values << d.stderrText();
    ASSERT_TRUE(daemonGepedValues(d, "Eolico", {{"STATUS", "1.0"}, {"VI1", "230.1"}}, values))
        << values << d.stderrText();

    // The angles relative to V1: minus the measured ones, the currents'
    // after their voltage's.
    int status = 0;
    const std::string rs = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D1&type=ALL", status);
    ASSERT_EQ(200, status);
    ASSERT_TRUE(daemonWellFormed(rs)) << rs;
    const struct {
        const char* id;
        const char* value;
    } expected[] = {{"Rumin.FasDegVI1", "-15.00"},  {"Rumin.FasDegV12", "-120.00"},
                    {"Rumin.FasDegVI2", "-115.00"}, {"Rumin.FasDegV13", "-240.00"},
                    {"Rumin.FasDegVI3", "-242.50"}, {"Rumin.FasDegV11", "0.0"}};
    for (const auto& e : expected)
        EXPECT_EQ(e.value,
                  xmlXpath(rs, std::string("string(/deviceState/variable[id='") + e.id + "']/text//value)"))
            << e.id;
    EXPECT_EQ("0", xmlXpath(rs, "count(//variable[contains(id, 'GSM')])"));
    const std::string tcp = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D4&type=ALL", status);
    ASSERT_EQ(200, status);
    EXPECT_EQ("0", xmlXpath(tcp, "count(//variable[contains(id, 'GSM')])"));

    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=12";
    const struct {
        const char* id;
        const char* type;
        int status;
        const char* sheets;
        const char* device;
    } selections[] = {
        // The identified RUMIN has no flicker inputs and no statistics; the
        // container's analyser, never identified, keeps its whole table.
        {"D1", "REPORT", 200, "3329 562 825 H24", "Rumin"},
        {"D1", "ALL", 200, "3329 562 825 32680 H24", "Rumin"},
        {"D1", "GARM", 200, "562", "Rumin"},
        {"D1", "FORCED", 404, "", ""},
        {"D1", "MAXMIN", 404, "", ""},
        // The container's own kinds are tested, the analyser inside built.
        {"D3", "REPORT", 200, "3329 562 825 33084 H24 STP", "RuminTcp"},
        {"D4", "GARM", 200, "562", "Eolico"},
        {"D4", "EVENT", 200, "3329", "Eolico"},
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(std::string(s.id) + " " + s.type);
        const std::string xml = daemonDigestGet(
            d, std::string("/services/devices/varsSelection.xml?id=") + s.id + "&type=" + s.type + metrics,
            status);
        EXPECT_EQ(s.status, status) << xml.substr(0, 400);
        if (s.status != 200)
            continue;
        ASSERT_TRUE(daemonWellFormed(xml));
        EXPECT_EQ(s.sheets, daemonGepedSheets(xml));
        EXPECT_EQ(s.device, xmlXpath(xml, "string(/varsSelection/device)"));
        EXPECT_EQ(36u, xmlXpath(xml, "string(/varsSelection/id)").size());
    }
    // The GEPEDEOLICO's main values end with its harmonic event in III.
    const std::string general =
        daemonDigestGet(d, "/services/devices/varsSelection.xml?id=D4&type=ALL" + metrics, status);
    ASSERT_EQ(200, status);
    EXPECT_EQ("Eolico.HXEVQ", xmlXpath(general, "string((//box[text/textId='IDS_00825'])[1]/vertical/"
                                                "horizontal[last()]/horizontal/check/id)"));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The views of a RUMIN polled from its responder on a pty, asked with curl
// --digest: TEXT and ANALOG with the three status images, the phasor box
// with the analyser's measured angles, and a phasor diagram whose every
// angle the device-state answer carries.
TEST(DaemonGeped, ViewsOfAPolledRumin) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000));
    // A RUMIN (model 6) that derives the phase angles (byte 1 bit 0); the
    // angles in tenths of a degree: 120.0, 240.0, 30.0, 125.0, 243.0.
    DaemonGepedAnalyser rumin(
        d.at("dev/ttyS2"), 1,
        "{\"passwords\": [\"Qx7z\", \"Wv9k\"], \"tar\": \"00010006\", \"vps\": {\"V0\": "
        "2301, \"EV\": -1, \"HZ\": 4998, \"EF\": -2, \"X0\": 1200, \"X1\": 2400, \"X2\": "
        "300, \"X3\": 1250, \"X4\": 2430, \"EX\": -1}}",
        false);
    for (const char* image : {"GEPED-status_grayed.png", "GEPED-status_on.png", "GEPED-status_green.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + image, image);
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", kDaemonGepedRuminOnLine1);
    const pid_t pid = d.startServing();

    std::string values;
    EXPECT_TRUE(daemonGepedValues(d, "Rumin", {{"STATUS", "1.0"}, {"FDVI3", "243.0"}}, values))
        << values << d.stderrText();
    int status = 0;
    const std::string state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D1&type=ALL", status);
    int textStatus = 0, analogStatus = 0;
    const std::string view = "/services/devices/varsViewer.xml?id=D1&cxDpi=96&cyDpi=96&fontHeight=13&type=";
    const std::string text = daemonDigestGet(d, view + "TEXT", textStatus);
    const std::string analog = daemonDigestGet(d, view + "ANALOG", analogStatus);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();

    ASSERT_EQ(200, status);
    EXPECT_TRUE(daemonWellFormed(state)) << state;
    ASSERT_EQ(200, textStatus);
    ASSERT_EQ(200, analogStatus);
    for (const std::string* doc : {&text, &analog}) {
        EXPECT_TRUE(daemonWellFormed(*doc)) << *doc;
        EXPECT_EQ("Rumin", xmlXpath(*doc, "string(/varsViewer/device)"));
        EXPECT_EQ("3", xmlXpath(*doc, "count(/varsViewer/image)"));
        EXPECT_EQ("1", xmlXpath(*doc, "count(//showTable[variable/id='Rumin.TEVE'])"));
        EXPECT_EQ("1", xmlXpath(*doc, "count(//fasorGraph)"));
    }
    // The diagram's angles are the device state's support variables.
    const int angles =
        std::atoi(xmlXpath(text, "count(//fasorGraph//degrees[starts-with(., 'Rumin.')])").c_str());
    EXPECT_EQ(6, angles);
    for (int i = 1; i <= angles; ++i) {
        const std::string id = xmlXpath(text, "string((//fasorGraph//degrees[starts-with(., 'Rumin.')])[" +
                                                  std::to_string(i) + "])");
        EXPECT_EQ("1", xmlXpath(state, "count(/deviceState/variable[id='" + id + "']/text/textValue/value)"))
            << id;
    }
    EXPECT_EQ("TEXT", xmlXpath(text, "string(/varsViewer/type)"));
    EXPECT_EQ("ANALOG", xmlXpath(analog, "string(/varsViewer/type)"));
    const std::string phasorBox = "//fasorGraph/ancestor::box[1]";
    EXPECT_EQ("5", xmlXpath(text, "count(" + phasorBox + "//value)"));
    EXPECT_EQ("Rumin.FDV12", xmlXpath(text, "string(" + phasorBox + "//value[1]/variable/id)"));
    EXPECT_EQ(std::string::npos, text.find("Qx7z"));
}
