// The daemon polls a Generic Modbus device of its application over a
// Modbus/TCP line, against the pymodbus slave.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoApplication.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Starts the slave script with the arguments; its port, or -1.
int startDaemonTestSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    argv.insert(argv.end(), args.begin(), args.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writeGenericModbusApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>2</registers>"
                       "<initAddress>10</initAddress></variable>"
                       "<variable><id>B</id><type>BINARY</type><initAddress>3</initAddress>"
                       "<functionCode>1</functionCode></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// The device is created by its factory, probed with 4 and then 3 on a
// slave that answers only function 3 (and bits), and polled block by block.
TEST(DaemonGenericModbus, DeviceIsProbedAndPolledBlockByBlock) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const std::string log = d.at("requests.log");
    const int port = startDaemonTestSlave(slave, {"--read-functions", "1,3", "--bits", "3=1", "--log", log});
    ASSERT_GT(port, 0);
    writeGenericModbusApplication(d, port);
    const pid_t pid = d.startServing();
    // The probe, then the blocks in address order: the bits at 3 apart
    // from the registers at 10.
    const std::string expected = "fc 4 addr 10 count 2\nfc 3 addr 10 count 2\nfc 1 addr 3 count 1\n"
                                 "fc 3 addr 10 count 2\n";
    EXPECT_TRUE(waitUntil([&] { return d.root().read("requests.log").size() >= expected.size(); }, 30000));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    EXPECT_EQ(expected, d.root().read("requests.log").substr(0, expected.size())) << d.stderrText();
}

// Without a slave the daemon still serves.
TEST(DaemonGenericModbus, DaemonServesWithoutTheDevice) {
    DaemonFixture d;
    writeGenericModbusApplication(d, DaemonFixture::freePort());
    const pid_t pid = d.startServing();
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The dates (Unix seconds) of the records of the meter's month file, read by
// the independent reader.
std::vector<double> meterRecordDates(const DaemonFixture& d) {
    std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    char month[64];
    std::strftime(month, sizeof month, "mnt/f1/Data/%Y/%m/Meter %m-%Y.std", &utc);
    std::vector<double> dates;
    if (!d.root().exists(month))
        return dates;
    const std::string dump =
        runProgram(
            {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/virtual_file.py", "dump", d.at(month)})
            .output;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, position, size;
        double date = 0;
        if (fields >> kind >> position >> size >> date && kind == "record")
            dates.push_back(date);
    }
    return dates;
}

// Beside the demo meter, a device at a station that never answers (the
// gateway keeps silent): it costs the line one short wait per try, so the
// meter keeps its 10 s save period. Before, each try read twice with the
// Modbus/TCP wait of 30 s and the meter stored a record a minute.
TEST(DaemonGenericModbus, SilentDeviceLeavesTheMeterItsSavePeriod) {
    DaemonFixture d;
    PeerProcess meter(
        {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py", "--silent-others"});
    const std::string port = meter.readLine(60000);
    ASSERT_EQ(0u, port.rfind("PORT ", 0)) << meter.errorOutput();
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        demoApplication(
            {{"<socket>15020</socket>", "<socket>" + port.substr(5) + "</socket>"},
             {"</childDevice>", "</childDevice><childDevice><id>Silent</id><driver>GMODBUS</driver>"
                                "<name>Silent</name><stNum>7</stNum><savePeriod>10</savePeriod>"
                                "<variables><variable><id>VL1</id><name>Voltage L1</name>"
                                "<type>NUMERIC</type><registers>1</registers><initAddress>0</initAddress>"
                                "<save>T</save><varCode>1</varCode></variable></variables>"
                                "</childDevice>"}}));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Five records in a row, each one save period after the one before it
    // (a record is stored at the first store tick after its period ended,
    // dated by the period): no period of the meter is lost to the silent
    // device.
    std::vector<double> dates;
    ASSERT_TRUE(waitUntil(
        [&] {
            dates = meterRecordDates(d);
            return dates.size() >= 5;
        },
        180000))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    for (size_t i = 1; i < dates.size(); ++i)
        EXPECT_DOUBLE_EQ(10.0, dates[i] - dates[i - 1]) << "record " << i;
}

} // namespace
