// The daemon polls and commands a NURIL protection relay of its application
// on a serial line: a pymodbus RTU slave holding the relay's registers on a
// socat pty pair, asked with curl over Digest.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

HttpAnswer nurilCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string nurilForceBody(const std::string& value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[N1.ST]"
           "</forceName><forceValue>" +
           value + "</forceValue></forceVar></forceVariables>";
}

class DaemonNuril : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        // Serial number 901000000; readings 65535, 7 and 9, state 10; the
        // version "1.2".
        slave.reset(
            new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
                             d.at("requests.log"), "--registers", "0=1,65535,7,9,10", "--registers",
                             "1400=12590,12800,0", "--registers", "10000=13748,11072"}));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        d.root().write(
            "mnt/f1/Cfg/default.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
            "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
            "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
            "<baudRate>19200</baudRate><childDevices><childDevice><id>N1</id>"
            "<driver>NURIL</driver><name>N1</name><stNum>1</stNum></childDevice></childDevices>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"NURIL\"]}");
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
                        "string(/deviceState/variable[id='N1." + variable + "']/text/textValue/value)");
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonNuril, PolledCommandedAndAskedForItsVersion) {
    // The readings are unsigned: 65535 stays 65535.
    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = nurilCall(d, "GET", "/services/devices/deviceState.xml?id=N1");
            // The document reads each variable under its own lock: the
            // readings checked below are waited for with the state.
            return state.status == 200 && std::atof(stateValue(state.body, "ST").c_str()) == 10.0 &&
                   !stateValue(state.body, "RC").empty() && !stateValue(state.body, "RN").empty();
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_EQ(65535.0, std::atof(stateValue(state.body, "RC").c_str())) << state.body;
    EXPECT_EQ(7.0, std::atof(stateValue(state.body, "RN").c_str())) << state.body;

    // The force page offers the state word's two commands, and nothing for
    // a reading.
    const HttpAnswer page =
        nurilCall(d, "GET",
                  "/services/devices/"
                  "forceVariablesSetup.xml?id=N1&var=N1.ST&var=N1.RC&cxDpi=76&cyDpi=76&fontHeight=10");
    ASSERT_EQ(200, page.status) << page.body;
    EXPECT_EQ("2", xmlXpath(page.body, "count(//comboBox[id='N1.ST']/option[value])")) << page.body;
    EXPECT_EQ("16.000", xmlXpath(page.body, "string(//comboBox[id='N1.ST']/option[value][1]/value)"));
    EXPECT_EQ("17.000", xmlXpath(page.body, "string(//comboBox[id='N1.ST']/option[value][2]/value)"));
    EXPECT_EQ(std::string::npos, page.body.find("N1.RC")) << page.body;

    // Command 16 sets coil 0, 17 coil 1; 5 is dropped without traffic.
    EXPECT_EQ(204,
              nurilCall(d, "PUT", "/services/devices/forceVariables.xml?id=N1", nurilForceBody("16")).status)
        << d.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 5 addr 0 values 1") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(204,
              nurilCall(d, "PUT", "/services/devices/forceVariables.xml?id=N1", nurilForceBody("17")).status);
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 5 addr 1 values 1") != std::string::npos; }, 30000))
        << slaveLog();
    const size_t writes = [&] {
        size_t n = 0;
        const std::string log = slaveLog();
        for (size_t at = log.find("set 5 "); at != std::string::npos; at = log.find("set 5 ", at + 1))
            ++n;
        return n;
    }();
    nurilCall(d, "PUT", "/services/devices/forceVariables.xml?id=N1", nurilForceBody("5"));
    // Two more cycles go by without a further coil write.
    const size_t polled = slaveLog().size();
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            return log.size() > polled && log.find("fc 3 addr 1 count 4", polled) != std::string::npos &&
                   log.find("fc 3 addr 1 count 4", log.find("fc 3 addr 1 count 4", polled) + 1) !=
                       std::string::npos;
        },
        30000));
    size_t after = 0;
    const std::string log = slaveLog();
    for (size_t at = log.find("set 5 "); at != std::string::npos; at = log.find("set 5 ", at + 1))
        ++after;
    EXPECT_EQ(writes, after) << log;

    // The set-up document holds the version.
    const std::string device = "&driver=NURIL&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = nurilCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    EXPECT_EQ("1.2", xmlXpath(setup, "string(/deviceCfg/information/version)")) << read.body;

    // No records, and no error for asking.
    const HttpAnswer records =
        nurilCall(d, "GET", "/services/user/records.xml?var=N1.RC&begin=01012026&end=31122026");
    EXPECT_EQ(200, records.status) << records.body;
    EXPECT_EQ(std::string::npos, records.body.find("<record>")) << records.body;
}
