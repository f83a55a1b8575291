// The daemon polls, commands and sets up a RALONRA relay of its
// application on a serial line: a pymodbus RTU slave holding the relay's
// fixture on a socat pty pair, asked with curl, its documents checked with
// xmllint and its records read back by the independent STD reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/relays/RalonSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool ralonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Line "COM_RS" on port 2 (/dev/ttyS1 below the root) with the relay R1 at
// station 1 storing every 10 seconds; channel 1 carries a name with markup.
void writeRalonApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>R1</id>"
                   "<driver>RALON</driver><name>R1</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "<channels><channel><num>1</num><description>Pump &lt;A&gt;</description></channel>"
                   "</channels></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Questions go with Digest credentials, which an application without
// authentication never asks for. A body goes without them: curl sends the
// body of a Digest request only after the challenge, which never comes here.
HttpAnswer ralonCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// The last part of a multipart answer (the result).
std::string ralonLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    const size_t start = body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? std::string::npos : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

bool ralonWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

std::string ralonForceBody(const std::string& value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[R1.RST3]"
           "</forceName><forceValue>" +
           value + "</forceValue></forceVar></forceVariables>";
}

std::vector<std::string> ralonStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

// Today (DDMMYYYY) by the daemon's clock.
std::string ralonToday(const DaemonFixture& d) {
    const XCDateTime now = d.clockNow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", now.getDay(), now.getMonth(), now.getYear());
    return text;
}

class DaemonRalon : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return ralonPathExists(d.at("dev/ttyS1")) && ralonPathExists(d.at("dev/ttyS2")); }, 30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : RalonFixture().args(d.at("requests.log")))
            argv.push_back(a);
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        writeRalonApplication(d);
        // The serial line takes the relay.
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"RALON\"]}");
        // Mid-month, so that the records of today are the ones stored.
        d.runOnClock(kMidMonthClock);
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    std::string stateValue(const std::string& state, const std::string& variable) const {
        return xmlXpath(state,
                        "string(/deviceState/variable[id='R1." + variable + "']/text/textValue/value)");
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonRalon, PolledCommandedSetUpAndStored) {
    // Live values: 30 mA on channel 1, channel 2 in the detected state. The
    // document reads each variable under its own lock, so one taken while
    // the first cycle is stored may hold the state but not yet the
    // current: the wait is for both.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = ralonCall(d, "GET", "/services/devices/deviceState.xml?id=R1");
            return state.status == 200 && std::atof(stateValue(state.body, "ST2").c_str()) == 2.0 &&
                   !stateValue(state.body, "AELI1").empty();
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_TRUE(ralonWellFormed(state.body)) << state.body;
    EXPECT_NEAR(0.03, std::atof(stateValue(state.body, "AELI1").c_str()), 1e-9) << state.body;

    // Commands: 1 and 0 reach register 34 as the channel's two bits; 2 is
    // refused and nothing is sent.
    EXPECT_EQ(204,
              ralonCall(d, "PUT", "/services/devices/forceVariables.xml?id=R1", ralonForceBody("1")).status)
        << d.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 6 addr 34 values 1024") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(204,
              ralonCall(d, "PUT", "/services/devices/forceVariables.xml?id=R1", ralonForceBody("0")).status);
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 6 addr 34 values 4") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(400,
              ralonCall(d, "PUT", "/services/devices/forceVariables.xml?id=R1", ralonForceBody("2")).status);

    // The channel set-up page reads the polled relay through its polling
    // thread: channel 2, threshold index 2, delay index 9.
    HttpAnswer page;
    EXPECT_TRUE(waitUntil(
        [&] {
            page = ralonCall(d, "GET", "/services/devices/readSetup.xml?id=R1&ch=2");
            return page.status == 200;
        },
        30000))
        << page.status << " " << page.body;
    EXPECT_TRUE(ralonWellFormed(page.body)) << page.body;
    EXPECT_EQ("2.000", xmlXpath(page.body,
                                "string(//comboBox[id='channel2:R1.threshold']/option[selected='T']/value)"))
        << page.body;

    // The set-up document, and written back as it came.
    const std::string device = "&driver=RALON&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = ralonCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = ralonLastPart(read.body);
    ASSERT_TRUE(ralonWellFormed(setup)) << read.body;
    EXPECT_EQ("7", xmlXpath(setup, "count(/deviceCfg/thresholdCurrentTable/thresholdCurrent)")) << setup;
    EXPECT_EQ("13", xmlXpath(setup, "count(/deviceCfg/delayTimeTable/delayTime)")) << setup;
    EXPECT_EQ(
        "10 - 1' (10) - 30'",
        xmlXpath(setup, "string(/deviceCfg/reconnectionSequenceTable/reconnectionSequence[num='1']/value)"))
        << setup;
    EXPECT_EQ("RALONRA", xmlXpath(setup, "string(/deviceCfg/information/type)")) << setup;

    const HttpAnswer written =
        ralonCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, ralonLastPart(written.body).find("<errors>")) << written.body;
    const std::string wire = slaveLog();
    const size_t open = wire.find("set 6 addr 35 values 170");
    const size_t block = wire.find("set 16 addr 3 values 50,1,2,0,6,3,9,0,12,5,2,3,1,2,0,0");
    const size_t close = wire.find("set 6 addr 35 values 85");
    ASSERT_NE(std::string::npos, open) << wire;
    ASSERT_NE(std::string::npos, block) << wire;
    ASSERT_NE(std::string::npos, close) << wire;
    EXPECT_LT(open, block);
    EXPECT_LT(block, close);

    // The month's STD file and the records read back through the service:
    // rows at the record's date less the period.
    std::string dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = ralonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", files[0]});
            dump = r.exitCode == 0 ? r.output : "";
            return dump.find("record ") != std::string::npos;
        },
        90000))
        << dump << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvRALON\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("header 5136 10\n")) << dump;
    HttpAnswer records;
    const std::string today = ralonToday(d);
    EXPECT_TRUE(waitUntil(
        [&] {
            records = ralonCall(d, "GET",
                                "/services/user/records.xml?var=R1.AELI1&begin=" + today + "&end=" + today);
            return records.body.find("<dateTime>") != std::string::npos;
        },
        60000))
        << records.body;
    EXPECT_TRUE(ralonWellFormed(records.body)) << records.body;
    // The stored average of 30 mA; each row the start of its 10-second
    // period ("ddmmyyyyhhmmssmmm").
    EXPECT_EQ("0.030000", xmlXpath(records.body, "string(/recordGroup/record[1]/field[id='R1.AELI1']/value)"))
        << records.body;
    const std::string row = xmlXpath(records.body, "string(/recordGroup/record[1]/dateTime)");
    ASSERT_EQ(17u, row.size()) << records.body;
    EXPECT_EQ("0000", row.substr(13, 4)) << row;

    // The channel's name reaches clients escaped, after the variable's text
    // (546) from the demo's English table.
    const HttpAnswer info = ralonCall(d, "GET", "/services/user/varInfo.xml?var=R1.AELI1");
    EXPECT_EQ(200, info.status);
    EXPECT_TRUE(ralonWellFormed(info.body)) << info.body;
    EXPECT_NE(std::string::npos, info.body.find("<title>Leakage current Pump &lt;A&gt;</title>"))
        << info.body;
}
