// The devices service's status tree and status table in the running daemon:
// a "COM_RS" line on a socat pty pair with BABA analysers, two answering
// from a pymodbus slave, one silent and one with communication disabled,
// asked with curl --digest by a user refused one of them; checked with
// xmllint and jq, the pictures decoded with base64 and compared.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool statusTreePathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The line "Line" and four analysers: "Panel C" (station 1) and "Panel A"
// (2) answer, "Panel B" (3) is silent, "Panel D" (4) is not polled; the
// meters "Meter X" (5) and "Meter Y" (6) are silent. A
// first device of another id replaces the line's whole entry on a reload.
std::string statusTreeApplication(const char* firstId, const std::string& firstName) {
    auto device = [](const char* id, const std::string& name, int station, const char* extra) {
        return std::string("<childDevice><id>") + id + "</id><driver>BABA</driver><name>" + name +
               "</name><description>Panel &amp; co</description><stNum>" + std::to_string(station) +
               "</stNum>" + extra + "</childDevice>";
    };
    // Two silent Generic Modbus meters of one model, met with two icons.
    auto genericMeter = [](const char* id, const std::string& name, int station, const char* icon) {
        return std::string("<childDevice><id>") + id + "</id><driver>GMODBUS</driver><name>" + name +
               "</name><stNum>" + std::to_string(station) +
               "</stNum><metadata><createdFrom>Meter</createdFrom><icon100>" + icon +
               "</icon100></metadata></childDevice>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
           "<baudRate>19200</baudRate><timeOut>300</timeOut><childDevices>" +
           device(firstId, firstName, 1, "") + device("D2", "Panel A", 2, "") +
           device("D3", "Panel B", 3, "") + device("D4", "Panel D", 4, "<commEnabled>F</commEnabled>") +
           genericMeter("D6", "Meter X", 5, "QUFBQQ==") + genericMeter("D7", "Meter Y", 6, "QkJCQg==") +
           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
           "<preferences><authentication>T</authentication></preferences></main>";
}

HttpAnswer statusTreeGet(const DaemonFixture& d, const std::string& request) {
    return curlAnswer({"--max-time", "60", "--compressed", "--digest", "-u", "ana:pw"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

// The bytes of the image element of that id, decoded by base64.
std::string statusTreePicture(const std::string& xml, const std::string& imageId) {
    const std::string text = xmlXpath(xml, "string(//image[imageId='" + imageId + "']/image64)");
    const ProgramResult r = runProgram({"/usr/bin/base64", "-d"}, text);
    return r.exitCode == 0 ? r.output : "<not base64>";
}

} // namespace

TEST(DaemonStatusTree, TreeAndTableOfALineShowStatusesPicturesAndRights) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return statusTreePathExists(d.at("dev/ttyS1")) && statusTreePathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     modbusSlaveScript(),
                                     "--rtu",
                                     d.at("dev/ttyS2"),
                                     "--station",
                                     "1",
                                     "--station",
                                     "2"};
    for (const std::string& a : BabaFixture().args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    // "ana" may see the line and every analyser but "Panel A".
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"L1", "D1", "D3", "D4", "D5", "D6", "D7"});
    d.root().write("mnt/f1/Cfg/default.xcfg", statusTreeApplication("D1", "Panel C"));
    // Pictures of the customised images folder, which the answers carry.
    const std::string okError = std::string("ok-error picture\0\x01\xff", 19);
    const std::string timeout = "timeout picture";
    d.root().write("mnt/Customize/Images/SYSTEM-status_ok_error.png", okError);
    d.root().write("mnt/Customize/Images/SYSTEM-status_timeout.png", timeout);
    d.root().write("mnt/Customize/Images/SYSTEM-status_battery_warning.png", "battery");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The line is OK while one of its listed devices times out. The line
    // gives each device its status in its turn (the disabled one too), so
    // the tree is read once the line's first turn has reached them all.
    HttpAnswer tree;
    ASSERT_TRUE(waitUntil(
        [&] {
            tree = statusTreeGet(d, "statusTree.xml?type=BYCONNECTION");
            return tree.status == 200 &&
                   xmlXpath(tree.body, "string(/statusTree/root/device/imageId)") == "STATUS_OK_ERROR" &&
                   xmlXpath(tree.body, "string(/statusTree/root/device/device[id='D1']/imageId)") ==
                       "STATUS_OK" &&
                   xmlXpath(tree.body, "count(//root/device/device[imageId='STATUS_NOINIT'])") == "0";
        },
        120000))
        << tree.status << " " << tree.body.substr(0, 3000) << "\n"
        << d.stderrText();
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, tree.body).exitCode) << tree.body;
    EXPECT_EQ("BYCONNECTION", xmlXpath(tree.body, "string(/statusTree/type)"));
    // The children sorted by name; the refused analyser is nowhere.
    EXPECT_EQ("L1", xmlXpath(tree.body, "string(/statusTree/root/device/id)"));
    EXPECT_EQ("D6 D7 D3 D1 D4", xmlXpath(tree.body, "concat(/statusTree/root/device/device[1]/id, ' ', "
                                                    "/statusTree/root/device/device[2]/id, ' ', "
                                                    "/statusTree/root/device/device[3]/id, ' ', "
                                                    "/statusTree/root/device/device[4]/id, ' ', "
                                                    "/statusTree/root/device/device[5]/id)"));
    EXPECT_EQ("0", xmlXpath(tree.body, "count(//device[id='D2'] | //device[name='Panel A'])"));
    EXPECT_EQ("STATUS_TIMEOUT", xmlXpath(tree.body, "string(//root/device/device[id='D3']/imageId)"));
    EXPECT_EQ("STATUS_COMM_DISABLED", xmlXpath(tree.body, "string(//root/device/device[id='D4']/imageId)"));
    // Each device described once, its texts escaped, its configuration lines
    // and its type picture named.
    EXPECT_EQ("6", xmlXpath(tree.body, "count(/statusTree/devices/device)"));
    EXPECT_EQ("Panel & co",
              xmlXpath(tree.body, "string(/statusTree/devices/device[id='D1']/info/text[3]/textStr[2])"));
    EXPECT_EQ("LARGE_IMAGE_BABA",
              xmlXpath(tree.body, "string(/statusTree/devices/device[id='D1']/info/imageId)"));
    EXPECT_EQ("F", xmlXpath(tree.body, "string(/statusTree/devices/device[id='L1']/canMonitor)"));
    // A model of the Generic Modbus driver shows its type and its icon; met
    // with a second icon, it keeps the first (and the request is answered).
    EXPECT_EQ("GMODBUS_Meter LARGE_IMAGE_GMODBUS_Meter LARGE_IMAGE_GMODBUS_Meter",
              xmlXpath(tree.body, "concat(/statusTree/devices/device[id='D6']/type, ' ', "
                                  "/statusTree/devices/device[id='D6']/info/imageId, ' ', "
                                  "/statusTree/devices/device[id='D7']/info/imageId)"));
    EXPECT_EQ("1", xmlXpath(tree.body, "count(//image[imageId='LARGE_IMAGE_GMODBUS_Meter'])"));
    EXPECT_EQ("AAAA", statusTreePicture(tree.body, "LARGE_IMAGE_GMODBUS_Meter"));
    // The pictures decode to the files.
    EXPECT_EQ(okError, statusTreePicture(tree.body, "STATUS_OK_ERROR"));
    EXPECT_EQ(timeout, statusTreePicture(tree.body, "STATUS_TIMEOUT"));
    EXPECT_EQ("battery", statusTreePicture(tree.body, "STATUS_BATTERY_WARNING"));
    EXPECT_EQ("2", xmlXpath(tree.body, "count(/statusTree/views/view)"));

    // By type: one group holding the three visible analysers, in load order.
    const HttpAnswer byDriver = statusTreeGet(d, "statusTree.xml?type=BYDRIVER");
    ASSERT_EQ(200, byDriver.status);
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, byDriver.body).exitCode) << byDriver.body;
    EXPECT_EQ("D1 D3 D4",
              xmlXpath(byDriver.body, "concat(//root/device[id='NODE_BYDRIVER_BABA']/device[1]/id, ' ', "
                                      "//root/device[id='NODE_BYDRIVER_BABA']/device[2]/id, ' ', "
                                      "//root/device[id='NODE_BYDRIVER_BABA']/device[3]/id)"));
    EXPECT_EQ("NODE_BYDRIVER_BABA",
              xmlXpath(byDriver.body, "string(/statusTree/devices/device[id='NODE_BYDRIVER_BABA']/type)"));
    EXPECT_EQ("SMALL_IMAGE_BABA",
              xmlXpath(byDriver.body, "string(//root/device[id='NODE_BYDRIVER_BABA']/imageId)"));
    // The JSON forms of both views.
    for (const char* request : {"statusTree.json?type=BYCONNECTION", "statusTree.json?type=BYDRIVER"}) {
        const HttpAnswer json = statusTreeGet(d, request);
        EXPECT_EQ(200, json.status) << request;
        EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", ".statusTree.root"}, json.body).exitCode)
            << request << " " << json.body.substr(0, 500);
    }
    // Only the root: no devices, images or views.
    const HttpAnswer values = statusTreeGet(d, "statusTree.xml?info=VALUES&showViews=F");
    EXPECT_EQ("0 1", xmlXpath(values.body, "concat(count(/statusTree/devices | /statusTree/image | "
                                           "/statusTree/views), ' ', count(/statusTree/root))"));

    // The table: a device named twice is one row; a device refused to the
    // user, or a name of no device, gives no row (not every device); a
    // device whose communication is disabled shows the timeout picture.
    HttpAnswer table = statusTreeGet(d, "statusTable.xml?device=Panel%20C&device=Panel%20C");
    ASSERT_EQ(200, table.status);
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, table.body).exitCode) << table.body;
    EXPECT_EQ("TSTATUS", xmlXpath(table.body, "string(/table/type)"));
    EXPECT_EQ("1 Panel C", xmlXpath(table.body, "concat(count(/table/row), ' ', /table/row/id)"));
    EXPECT_EQ("1", xmlXpath(table.body, "string(/table/row/column[id='STNUM']/text/textValue/value)"));
    EXPECT_EQ("Panel & co", xmlXpath(table.body, "string(/table/row/column[id='DESCRIPTION']/text/textStr)"));
    EXPECT_EQ("0",
              xmlXpath(statusTreeGet(d, "statusTable.xml?device=NoSuchPanel").body, "count(/table/row)"));
    EXPECT_EQ("0", xmlXpath(statusTreeGet(d, "statusTable.xml?device=Panel%20A").body, "count(/table/row)"));
    table = statusTreeGet(d, "statusTable.xml");
    EXPECT_EQ("Line Panel C Panel B Panel D Meter X Meter Y",
              xmlXpath(table.body,
                       "concat(/table/row[1]/id, ' ', /table/row[2]/id, ' ', /table/row[3]/id, ' ', "
                       "/table/row[4]/id, ' ', /table/row[5]/id, ' ', /table/row[6]/id)"));
    EXPECT_EQ("6", xmlXpath(table.body, "count(/table/row)"));
    EXPECT_EQ("STATUS_TIMEOUT",
              xmlXpath(table.body, "string(/table/row[id='Panel D']/column/image/imageId)"));
    // Its pictures leave out the battery warning.
    EXPECT_EQ("timeout picture", statusTreePicture(table.body, "STATUS_TIMEOUT"));
    EXPECT_EQ("0", xmlXpath(table.body, "count(//image[imageId='STATUS_BATTERY_WARNING'])"));
    const HttpAnswer tableJson = statusTreeGet(d, "statusTable.json");
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e", ".table"}, tableJson.body).exitCode) << tableJson.body;

    // A reload that replaces the analysers while tree requests run: no walk
    // meets a freed driver (the sanitizer build would stop the daemon), and
    // the tree then shows the new configuration.
    d.root().write("mnt/f1/Cfg/default.xcfg", statusTreeApplication("D5", "Panel E"));
    std::atomic<bool> asking(true);
    std::atomic<int> answered(0);
    std::vector<std::thread> askers;
    for (int i = 0; i < 3; ++i)
        askers.emplace_back([&, i] {
            while (asking.load())
                if (statusTreeGet(d, i % 2 ? "statusTree.xml?type=BYDRIVER" : "statusTable.xml").status ==
                    200)
                    ++answered;
        });
    ASSERT_TRUE(waitUntil([&] { return answered.load() >= 3; }, 60000));
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    const bool reloaded = waitUntil(
        [&] {
            return xmlXpath(statusTreeGet(d, "statusTree.xml").body,
                            "string(/statusTree/devices/device[id='D5']/name)") == "Panel E";
        },
        120000);
    asking.store(false);
    for (std::thread& t : askers)
        t.join();
    EXPECT_TRUE(reloaded) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
