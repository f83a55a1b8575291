// The daemon polls a two-plug MEKES charge point of its application on a
// serial line (a pymodbus RTU slave on a socat pty pair): the plug count
// goes into the ".xaux" file, the energy into the device state; a
// reservation and a switched output forced over HTTP reach the slave and
// leave one charge record in the month's ".mekes" file, which the records
// service returns.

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

bool mekesPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeMekesApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>M1</id>"
                   "<driver>MEKES</driver><name>CP</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

HttpAnswer mekesCall(const DaemonFixture& d, const char* method, const std::string& request,
                     const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

std::string mekesForceBody(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables>";
    for (const auto& e : entries)
        body += "<forceVar><forceName>[CP." + e.first + "]</forceName><forceValue>" + e.second +
                "</forceValue></forceVar>";
    return body + "</forceVariables>";
}

bool mekesWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

std::vector<std::string> mekesChargeFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".mekes")
            out.push_back(it->path().string());
    return out;
}

// The date (ddmmyyyy) of the day offsetDays from the daemon's now.
std::string mekesDay(const DaemonFixture& d, int offsetDays) {
    XCDateTime day(d.clockNow().toUnixTime() + offsetDays * 86400.0);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", day.getDay(), day.getMonth(), day.getYear());
    return text;
}

class DaemonMekes : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return mekesPathExists(d.at("dev/ttyS1")) && mekesPathExists(d.at("dev/ttyS2")); }, 30000))
            << socat->errorOutput();
        // Two plugs, serial 906000001, firmware "1.03x"; plug 1's counter
        // 0x0001 0x86A0, partial energy 0.5.
        slave.reset(
            new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"),
                             "--one-bank", "--log", d.at("requests.log"), "--registers",
                             "0=1,34464,0,500,0,3000,256,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "--registers",
                             "72=0,0,0,0,0,0", "--registers", "10000=13824,30337,12590,12339,30720,0,2"}));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        writeMekesApplication(d);
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    std::string slaveLog() { return d.root().read("requests.log"); }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonMekes, PolledChargeForcedOverHttpLeavesItsRecord) {
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    HttpAnswer state;
    EXPECT_TRUE(waitUntil(
        [&] {
            state = mekesCall(d, "GET", "/services/devices/deviceState.xml?id=M1");
            return state.status == 200 &&
                   xmlXpath(state.body, "string(/deviceState/variable[id='CP.AE1']/text/textValue/value)")
                           .find("100.0") == 0;
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_TRUE(mekesWellFormed(state.body)) << state.body;
    const std::string aux = d.root().read("mnt/f1/Cfg/M1.xaux");
    EXPECT_NE(std::string::npos, aux.find("<numberPlugs>2</numberPlugs>")) << aux;

    EXPECT_EQ(204, mekesCall(d, "PUT", "/services/devices/forceVariables.xml?id=M1",
                             mekesForceBody({{"RESERVED1", "1234"}, {"DO1", "1"}}))
                       .status)
        << d.stderrText();
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 16 addr 72 values 65535") != std::string::npos; }, 60000))
        << slaveLog();
    EXPECT_EQ(
        204, mekesCall(d, "PUT", "/services/devices/forceVariables.xml?id=M1", mekesForceBody({{"DO1", "0"}}))
                 .status);
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 16 addr 72 values 0") != std::string::npos; }, 60000))
        << slaveLog();

    // One record in the month's charge file, read by an independent reader.
    std::string dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> files = mekesChargeFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            const ProgramResult r =
                runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", files[0]});
            dump = r.exitCode == 0 ? r.output : "";
            return dump.find("\nrecord ") != std::string::npos;
        },
        60000))
        << dump << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find(" 0=1.0 ")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 400=1234.0 ")) << dump;
    EXPECT_EQ(dump.find("\nrecord "), dump.rfind("\nrecord ")) << dump;

    const HttpAnswer records = mekesCall(
        d, "GET",
        "/services/user/records.xml?var=CP.TMEKES1&begin=" + mekesDay(d, -1) + "&end=" + mekesDay(d, 1));
    ASSERT_EQ(200, records.status) << records.body;
    EXPECT_TRUE(mekesWellFormed(records.body)) << records.body;
    EXPECT_EQ("1", xmlXpath(records.body, "count(/recordGroup/record)")) << records.body;
    EXPECT_EQ("CP.1", xmlXpath(records.body, "string(//fieldMEKES[id='CP.TMEKES1']/element/socketName)"))
        << records.body;
    EXPECT_EQ("1234.000000", xmlXpath(records.body, "string(//fieldMEKES[id='CP.TMEKES1']/element/tag)"))
        << records.body;
}
