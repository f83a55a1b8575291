// The daemon polls the pulse concentrators NOBAX, SAKAS, VISAL and VISALA
// and the BEVUX meter on one serial line (a pymodbus RTU slave serving five
// stations on a socat pty pair). The values are asked of the devices
// service with curl (Digest), a counter is preset through the force
// service, and the NOBAX month file is read with std_file.py.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool pulseDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// "S:FIRST=0,0,..." with `count` values, the head first and zeros after.
std::string pulseDaemonRegisters(int station, int first, int count, const std::vector<int>& head) {
    std::string out = std::to_string(station) + ":" + std::to_string(first) + "=";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") +
               std::to_string(i < static_cast<int>(head.size()) ? head[static_cast<size_t>(i)] : 0);
    return out;
}

class DaemonPulseConcentrators : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] {
                return pulseDaemonPathExists(d.at("dev/ttyS1")) && pulseDaemonPathExists(d.at("dev/ttyS2"));
            },
            30000))
            << socat->errorOutput();
        const std::vector<std::string> registers = {
            // NOBAX (1): firmware 15, DI1 and DI24, C1 = 100000.
            pulseDaemonRegisters(1, 0, 56, {0, 0, 0x0080, 0x0001, 15, 0, 0, 0, 0x0001, 0x86A0}),
            // SAKAS (2): serial 917000123, version, DI1, C1 = 7, CT1 = 60.
            "2:0=1,0", "2:10000=0x36A8,0xBE7B", "2:1400=0x0056,0x312E,0x3200",
            pulseDaemonRegisters(2, 128, 50, {0, 7}), pulseDaemonRegisters(2, 178, 50, {0, 60}), "2:243=0,0",
            // VISAL (3): serial 903000001, C2 = 6, DI3, DO1 and DO3.
            "3:13568=0x0056,0x322E,0x3100,0x35D2,0xD041", "3:0=0,5,0,6,0,0,0,0", "3:8192=4", "3:4096=5",
            // VISALA (4): serial 907000001, AI1 raw 512.
            "4:13568=0x0056,0x322E,0x3100,0x3610,0xEEC1", "4:0=0,9,0,0", "4:8192=0", "4:4096=0",
            "4:1280=512,0,0,0",
            // BEVUX (5): serial, counter 2 = 100000.
            "5:96=0x1234,0x5678", "5:1536=0,0,0,5,0,0,1,0x86A0"};
        std::vector<std::string> rtu = {"--rtu", d.at("dev/ttyS2"), "--log", d.at("requests.log"),
                                        "--log-stations"};
        for (int station = 2; station <= 5; ++station)
            rtu.insert(rtu.end(), {"--station", std::to_string(station)});
        for (const std::string& r : registers)
            rtu.insert(rtu.end(), {"--registers", r});
        ASSERT_EQ(0, startSlave(slave, rtu));
        d.root().write("mnt/f1/engine.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                           std::to_string(d.port()) +
                           "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                           "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                           "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
        const struct {
            const char* id;
            const char* type;
            int station;
            const char* extra;
        } devices[] = {
            // The flow of channel 1 on (flows are off unless configured).
            {"N1", "NOBAX", 1, "<flows><flow><num>1</num><enabled>T</enabled></flow></flows>"},
            {"S1", "SAKAS", 2, "<flows><flow><num>1</num><enabled>T</enabled></flow></flows>"},
            {"V1", "VISAL", 3, ""},
            {"A1", "VISALA", 4,
             "<analogInputs><analogInput><num>1</num><type>4-20 "
             "mA</type><zero>0</zero><fullScale>100</fullScale>"
             "</analogInput></analogInputs>"},
            {"B1", "BEVUX", 5, "<params><varDecimals>3</varDecimals></params>"},
        };
        std::string children;
        for (const auto& dev : devices)
            children += std::string("<childDevice><id>") + dev.id + "</id><driver>" + dev.type +
                        "</driver><name>" + dev.id + "</name><stNum>" + std::to_string(dev.station) +
                        "</stNum><savePeriod>10</savePeriod>" + dev.extra + "</childDevice>";
        // The line waits two seconds for an answer: the Python slave can be
        // slow on a busy machine.
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                       "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>" +
                           children +
                           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                           "<preferences/></main>");
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    HttpAnswer call(const char* method, const std::string& request, const std::string& body = "",
                    bool digest = true) const {
        std::vector<std::string> options = {"--max-time", "90", "-X", method};
        if (digest)
            options.insert(options.end(), {"--digest", "-u", "admin:secret"});
        if (!body.empty())
            options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
        return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 120000);
    }
    std::string stateValue(const std::string& device, const std::string& variable) const {
        const HttpAnswer state = call("GET", "/services/devices/deviceState.xml?id=" + device);
        return xmlXpath(state.body, "string(/deviceState/variable[id='" + device + "." + variable +
                                        "']/text/textValue/value)");
    }
    std::string monthFile(const char* name) const {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(d.at("mnt/f1/Data"), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename().string().rfind(name, 0) == 0 && it->path().extension() == ".std")
                return it->path().string();
        return std::string();
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonPulseConcentrators, PollsEveryModelPresetsACounterAndStoresTheCounts) {
    const struct {
        const char* device;
        const char* variable;
        const char* value;
    } cases[] = {
        {"N1", "STATUS", "1.000000"}, {"N1", "C1", "100000.000000"}, {"N1", "DI1", "1.000000"},
        {"N1", "DI24", "1.000000"},   {"N1", "DI2", "0.000000"},     {"S1", "C1", "7.000000"},
        {"S1", "CT1", "60.000000"},   {"S1", "DI1", "1.000000"},     {"V1", "C2", "6.000000"},
        {"V1", "DI3", "1.000000"},    {"V1", "DO3", "1.000000"},     {"A1", "AI1", "37.500000"},
        {"A1", "C1", "9.000000"},     {"B1", "CT2", "100.000000"},   {"B1", "CT1", "5.000000"},
    };
    std::string last;
    const bool polled = waitUntil(
        [&] {
            for (const auto& c : cases)
                if ((last = stateValue(c.device, c.variable)) != c.value) {
                    last = std::string(c.device) + "." + c.variable + " = " + last;
                    return false;
                }
            return true;
        },
        120000);
    ASSERT_TRUE(polled) << last << "\n" << d.stderrText();

    // Preset NOBAX C5 to 70000: 0x0001 to 16, then 0x1170 to 17.
    const HttpAnswer forced = call("PUT", "/services/devices/forceVariables.xml?id=N1",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar>"
                                   "<forceName>[N1.C5]</forceName><forceValue>70000</forceValue></forceVar>"
                                   "</forceVariables>",
                                   false);
    EXPECT_EQ(204, forced.status) << forced.body;
    const bool written = waitUntil([&] { return stateValue("N1", "C5") == "70000.000000"; }, 120000);
    EXPECT_TRUE(written) << d.root().read("requests.log");
    const std::string log = d.root().read("requests.log");
    const size_t high = log.find("st 1 set 6 addr 16 values 1\n");
    const size_t low = log.find("st 1 set 6 addr 17 values 4464\n");
    EXPECT_NE(std::string::npos, high) << log;
    EXPECT_NE(std::string::npos, low) << log;
    EXPECT_LT(high, low);

    // The month file of the NOBAX holds its raw counters.
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            const std::string file = monthFile("N1");
            if (file.empty())
                return false;
            ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", file});
            dump = r.output;
            return r.exitCode == 0 && dump.find("record ") != std::string::npos;
        },
        120000);
    ASSERT_TRUE(stored) << dump << "\n" << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvNOBAX\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("codes 1139 16d6 16d7")) << dump;
}

// The BEVUX's view: the title and the CT2 row; turning "pulsesVisible" on
// in the application (a new revision of the device, as the editor writes
// it) and reloading (SIGUSR1) adds the CT1 row; a configured
// description with markup is shown as the text it is. It has no
// maximum/minimum selection: a MAXMIN-only request answers 404.
TEST_F(DaemonPulseConcentrators, BevuxViewFollowsTheReloadedSetUp) {
    const std::string query =
        "/services/devices/varsViewer.xml?id=B1&type=ANALOG&cxDpi=76&cyDpi=76&fontHeight=10";
    HttpAnswer view;
    const bool read = waitUntil(
        [&] {
            view = call("GET", query);
            return view.status == 200 && xmlXpath(view.body, "count(//horizontal/value)") == "1";
        },
        120000);
    ASSERT_TRUE(read) << view.status << view.body << "\n" << d.stderrText();
    EXPECT_EQ("0", xmlXpath(view.body, "count(/varsViewer/type)"));
    EXPECT_EQ("B1.CT2", xmlXpath(view.body, "string(//horizontal/value/variable/id)"));
    EXPECT_EQ("Valor del contador",
              xmlXpath(view.body, "string(//horizontal[not(value)]/label/text/textStr)"));
    EXPECT_EQ(404, call("GET", "/services/devices/varsSelection.xml?id=B1&type=MAXMIN&cxDpi=76&cyDpi=76"
                               "&fontHeight=10")
                       .status);

    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const std::string before = "<params><varDecimals>3</varDecimals></params>";
    const size_t at = application.find(before);
    ASSERT_NE(std::string::npos, at);
    std::string changed = application;
    changed.replace(at, before.size(),
                    "<revision>7C4A1E52-0B7D-4D8E-9A53-2F1B6C0D9E11</revision>"
                    "<params><varDecimals>3</varDecimals><pulsesVisible>T</pulsesVisible>"
                    "<varDescription>Energy &lt;b&gt; &amp; more</varDescription></params>");
    d.root().write("mnt/f1/Cfg/default.xcfg", changed);
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    const bool reloaded = waitUntil(
        [&] {
            view = call("GET", query);
            return view.status == 200 && xmlXpath(view.body, "count(//horizontal/value)") == "2";
        },
        120000);
    ASSERT_TRUE(reloaded) << view.status << view.body << "\n" << d.stderrText();
    EXPECT_EQ("B1.CT2 B1.CT1", xmlXpath(view.body, "concat((//horizontal/value)[1]/variable/id,' ',"
                                                   "(//horizontal/value)[2]/variable/id)"));
    EXPECT_EQ("Energy <b> & more",
              xmlXpath(view.body, "string((//horizontal[value])[1]/label/text/textStr[1])"))
        << view.body;
}

// The concentrators' views as a client asks for them (curl with Digest,
// read back by xmllint): ANALOG with both contact images and the boxes of
// counters, flows and inputs; a lowercase "analog" follows the device's
// view set-up (none here: TEXT); SAKAS's four boxes share the page 28, 24,
// 24, 24; VISALA's two rows of boxes.
TEST_F(DaemonPulseConcentrators, ConcentratorViewsShowTheirBoxes) {
    for (const char* image : {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png"})
        d.root().write(std::string("usr/share/telvaro/resources/") + image, std::string("PNG:") + image);
    auto viewOf = [&](const std::string& id, const std::string& type) {
        return call("GET", "/services/devices/varsViewer.xml?id=" + id + "&type=" + type +
                               "&cxDpi=96&cyDpi=96&fontHeight=13");
    };
    HttpAnswer nobax;
    const bool read = waitUntil(
        [&] {
            nobax = viewOf("N1", "ANALOG");
            return nobax.status == 200 && xmlXpath(nobax.body, "count(/varsViewer/image)") == "2";
        },
        120000);
    ASSERT_TRUE(read) << nobax.status << nobax.body << "\n" << d.stderrText();
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, nobax.body).exitCode) << nobax.body;
    EXPECT_EQ("ANALOG", xmlXpath(nobax.body, "string(/varsViewer/type)"));
    const std::string boxes = "/varsViewer/horizontal/vertical/horizontal[1]/box";
    EXPECT_EQ("IDS_00487 IDS_32278 IDS_00570",
              xmlXpath(nobax.body, "concat(" + boxes + "[1]/text/textId,' '," + boxes +
                                       "[2]/text/textId,' '," + boxes + "[3]/text/textId)"));
    // The one configured flow as a bar; the other channels keep their places.
    EXPECT_EQ("1", xmlXpath(nobax.body, "count(" + boxes + "[2]/vertical/horizontal/bar)"));
    EXPECT_EQ("N1.F1", xmlXpath(nobax.body, "string(" + boxes + "[2]/vertical/horizontal/bar/variable/id)"));
    EXPECT_EQ("24", xmlXpath(nobax.body, "count(" + boxes + "[2]/vertical/horizontal)"));
    EXPECT_EQ("TEXT", xmlXpath(viewOf("N1", "analog").body, "string(/varsViewer/type)"));

    // Each device's boxes follow the variables it has once polled.
    auto polledView = [&](const std::string& id, const std::string& type, const std::string& shownBox) {
        HttpAnswer view;
        const bool shown = waitUntil(
            [&] {
                view = viewOf(id, type);
                return view.status == 200 && xmlXpath(view.body, "count(" + shownBox + ")") != "0";
            },
            120000);
        EXPECT_TRUE(shown) << id << " " << view.status << view.body << "\n" << d.stderrText();
        return view;
    };
    const HttpAnswer sakas = polledView("S1", "TEXT", boxes + "[4]");
    ASSERT_EQ(200, sakas.status) << sakas.body;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, sakas.body).exitCode) << sakas.body;
    EXPECT_EQ("28 24 24 24",
              xmlXpath(sakas.body, "concat(" + boxes + "[1]/size,' '," + boxes + "[2]/size,' '," + boxes +
                                       "[3]/size,' '," + boxes + "[4]/size)"));

    const HttpAnswer visala = polledView("A1", "ANALOG", "/varsViewer/horizontal/vertical/horizontal[2]/box");
    ASSERT_EQ(200, visala.status) << visala.body;
    EXPECT_EQ(
        "IDS_00540",
        xmlXpath(visala.body, "string(/varsViewer/horizontal/vertical/horizontal[2]/box[1]/text/textId)"));
    EXPECT_EQ("A1.AI1", xmlXpath(visala.body, "string(//box[text/textId='IDS_00540']//bar/variable/id)"));

    // The selection of a concentrator: its numbered lists as sheets.
    const HttpAnswer selection =
        call("GET", "/services/devices/varsSelection.xml?id=N1&type=SCADA&cxDpi=96&cyDpi=96&fontHeight=13");
    ASSERT_EQ(200, selection.status) << selection.body;
    EXPECT_EQ("N1", xmlXpath(selection.body, "string(/varsSelection/device)"));
    EXPECT_EQ("1", xmlXpath(selection.body, "count(/varsSelection/horizontal/vertical/tab)"));
}
