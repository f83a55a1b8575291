// The daemon polls a ZM charge point of its application on a serial line (a
// pymodbus RTU slave on a socat pty pair, firmware "5.10", plug 2 in
// charging mode 3). A charge the device authorised itself opens without a
// call, survives a restart of the daemon and, stopped over HTTP, leaves one
// charge record that the records service returns; a charge the device did
// not authorise is checked against the server's own service, which refuses
// it, and is stopped.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool zmPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

HttpAnswer zmCall(const DaemonFixture& d, const char* method, const std::string& request,
                  const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// The date (ddmmyyyy) of the day offsetDays from the daemon's now.
std::string zmDay(const DaemonFixture& d, int offsetDays) {
    XCDateTime day(d.clockNow().toUnixTime() + offsetDays * 86400.0);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", day.getDay(), day.getMonth(), day.getYear());
    return text;
}

// The registers of 0..399, 1000..1019 and 10000..10003 with the values
// given, all others 0.
std::vector<std::string> zmRegisters(const std::vector<std::pair<int, unsigned>>& set) {
    std::vector<std::string> out;
    const struct { int first, count; } ranges[] = {{0, 400}, {1000, 20}, {10000, 4}};
    for (const auto& range : ranges) {
        std::string text = std::to_string(range.first) + "=";
        for (int r = range.first; r < range.first + range.count; ++r) {
            unsigned value = 0;
            for (const auto& s : set)
                if (s.first == r)
                    value = s.second;
            text += (r == range.first ? "" : ",") + std::to_string(value);
        }
        out.push_back("--registers");
        out.push_back(text);
    }
    return out;
}

class DaemonZm : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return zmPathExists(d.at("dev/ttyS1")) && zmPathExists(d.at("dev/ttyS2")); }, 30000))
            << socat->errorOutput();
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                       "<baudRate>19200</baudRate><childDevices><childDevice><id>Z1</id>"
                       "<driver>ZM</driver><name>CP</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                       "</childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    }
    // Serial 910000123, firmware "5.10", 1008 = 2, two plugs, pulses 2000;
    // plug 1's counter 0x0001 0x86A0, its tag 1234 and its output on.
    void startSlave(std::vector<std::pair<int, unsigned>> extra, std::vector<std::string> options) {
        std::vector<std::pair<int, unsigned>> set = {
            {0, 0x0001},  {1, 0x86A0},  {3, 500},        {8, 0xD204},     {72, 1},         {1008, 2},
            {1011, 0x08}, {1016, 2000}, {10000, 0x363D}, {10001, 0x7FFB}, {10002, 0x352E}, {10003, 0x3130},
        };
        set.insert(set.end(), extra.begin(), extra.end());
        std::vector<std::string> argv = {"/usr/bin/python3",  modbusSlaveScript(), "--rtu",
                                         d.at("dev/ttyS2"),   "--one-bank",        "--log",
                                         d.at("requests.log")};
        for (const std::string& a : zmRegisters(set))
            argv.push_back(a);
        argv.insert(argv.end(), options.begin(), options.end());
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    std::string slaveLog() { return d.root().read("requests.log"); }
    std::string stateDate(const HttpAnswer& state, const char* name) {
        return xmlXpath(state.body, std::string("string(/deviceState/variable[id='CP.") + name +
                                        "']/text/textDate/date)");
    }
    std::string stateValue(const HttpAnswer& state, const char* name) {
        return xmlXpath(state.body, std::string("string(/deviceState/variable[id='CP.") + name +
                                        "']/text/textValue/value)");
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonZm, ADeviceAuthorisedChargeSurvivesARestartAndLeavesItsRecord) {
    // Register 156 marks the charge authorised by the device; writing it
    // (the remote stop) switches the output off, as the device does.
    startSlave({{156, 0xFFFF}}, {"--pointer", "156=72"});
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = zmCall(d, "GET", "/services/devices/deviceState.xml?id=Z1");
            return state.status == 200 && stateValue(state, "AE1").find("100.0") == 0 &&
                   stateDate(state, "BEGINDATE1") != "" && !stateValue(state, "EKWH").empty();
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state.body, 30000).exitCode) << state.body;
    EXPECT_EQ(0u, stateValue(state, "EKWH").find("540")) << state.body;
    // Only plug 2's mode-3 variables are shown.
    EXPECT_EQ("1", xmlXpath(state.body, "count(/deviceState/variable[id='CP.STATE_VE2'])")) << state.body;
    EXPECT_EQ("0", xmlXpath(state.body, "count(/deviceState/variable[id='CP.STATE_VE1'])")) << state.body;
    EXPECT_EQ(std::string::npos, slaveLog().find("addr 135")) << slaveLog();

    // The open charge is kept beside the base's plug records.
    const std::string aux = d.root().read("mnt/f1/Cfg/Z1.xaux");
    EXPECT_NE(std::string::npos, aux.find("<state>1</state>")) << aux;
    EXPECT_NE(std::string::npos, aux.find("<plugs>")) << aux;
    const std::string begin = stateDate(state, "BEGINDATE1");

    EXPECT_EQ(0, d.stop(pid));
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] {
            state = zmCall(d, "GET", "/services/devices/deviceState.xml?id=Z1");
            return state.status == 200 && stateValue(state, "AE1").find("100.0") == 0;
        },
        60000))
        << state.body;
    EXPECT_EQ(begin, stateDate(state, "BEGINDATE1")) << state.body;

    // The remote stop: the output falls, the charge's record is written.
    EXPECT_EQ(204, zmCall(d, "PUT", "/services/devices/forceVariables.xml?id=Z1",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar>"
                          "<forceName>[CP.REMOTEACTION1]</forceName><forceValue>0</forceValue></forceVar>"
                          "</forceVariables>")
                       .status)
        << d.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 16 addr 156 values 0") != std::string::npos; }, 60000))
        << slaveLog();
    HttpAnswer records;
    EXPECT_TRUE(waitUntil(
        [&] {
            records = zmCall(d, "GET",
                             "/services/user/records.xml?var=CP.TMEKES1&begin=" + zmDay(d, -1) +
                                 "&end=" + zmDay(d, 1));
            return records.status == 200 && xmlXpath(records.body, "count(/recordGroup/record)") == "1";
        },
        60000))
        << records.body << d.stderrText();
    EXPECT_EQ("CP.1", xmlXpath(records.body, "string(//fieldMEKES[id='CP.TMEKES1']/element/socketName)"))
        << records.body;
    EXPECT_EQ("1234.000000", xmlXpath(records.body, "string(//fieldMEKES[id='CP.TMEKES1']/element/tag)"))
        << records.body;
}

TEST_F(DaemonZm, AChargeTheOwnServiceDoesNotAuthoriseIsStopped) {
    // The server's own authorisation service answers 501 to every call:
    // after at most three calls the charge is stopped.
    startSlave({}, {});
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] { return slaveLog().find("set 16 addr 135 values 65535") != std::string::npos; }, 90000))
        << slaveLog() << d.stderrText();
    const HttpAnswer state = zmCall(d, "GET", "/services/devices/deviceState.xml?id=Z1");
    EXPECT_EQ("1.000000", stateValue(state, "MODE1")) << state.body;
}
