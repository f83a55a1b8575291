#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "GmodbusTestSupport.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "support/ScratchFolder.h"

using namespace gmodbustest;

// A Generic Modbus device polled over a Modbus/TCP line against the
// pymodbus slave, which logs every request it serves.

namespace {

class GmodbusSlave : public ::testing::Test {
protected:
    // Starts the slave with the arguments and its request log, and opens a
    // Modbus/TCP line to it.
    void startSlave(std::vector<std::string> args) {
        args.insert(args.begin(), {"--tcp", "--log", logPath()});
        const int port = ::startSlave(slave, args);
        ASSERT_GT(port, 0);
        XmlDocument doc;
        XmlNode* element = doc.createRoot(L"device");
        element->setChildText(L"name", L"line");
        element->setChildText(L"address", L"127.0.0.1");
        element->setChildText(L"socket", std::to_wstring(port).c_str());
        ASSERT_NE(0, line.loadConfig(element));
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    std::string logPath() const { return folder.at("requests.log"); }
    // The request lines the slave logged.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        const std::string text = folder.read("requests.log");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }
    // Polls until a whole cycle was read (at most 20 steps).
    void pollCycle(XCDriverDeviceGMODBUS& device) {
        for (int step = 0; step < 20; ++step) {
            const int result = device.pollStep(&line);
            if (result == 2 && !device.needsIdentification() && device.getStatus() == XCDriver::STATUS_OK)
                return;
        }
        ADD_FAILURE() << "no complete cycle";
    }

    ScratchFolder folder;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionModbusTCP line;
};

double gmodbusValueOf(XCDriverDeviceGMODBUS& device, const wchar_t* name) {
    double out = -1;
    XCVSVariable* v = device.findVariable(name);
    if (v && v->getValueStatus() != 0)
        v->getValueDouble(out);
    return out;
}

// A device that answers only function 3 is probed with 4, then 3; every
// open register variable then reads with 3, in blocks of at most 120
// registers, and the bits in a block of their own.
TEST_F(GmodbusSlave, ProbeThenBlocksOfAtMost120Registers) {
    std::string values = "100=";
    for (int i = 100; i < 140; ++i)
        values += std::to_string(i) + (i < 139 ? "," : "");
    startSlave({"--read-functions", "1,3", "--registers", values, "--bits", "5=1"});
    std::string variables = bitVariable("BIT", 5, {{"functionCode", "1"}});
    for (int i = 0; i < 70; ++i)
        variables += registerVariable("R" + std::to_string(i), 2 * i, 2);
    auto device = loadDevice(deviceXml(variables));
    ASSERT_TRUE(device);
    device->start();
    pollCycle(*device);
    EXPECT_EQ(3, device->getDetectedReadFunction());
    EXPECT_EQ((std::vector<std::string>{"fc 4 addr 0 count 2", "fc 3 addr 0 count 2", "fc 3 addr 0 count 120",
                                        "fc 1 addr 5 count 1", "fc 3 addr 120 count 20"}),
              requests());
    // Registers 2 and 3 hold 0x1002 and 0x1003; 138 and 139 hold 138, 139.
    EXPECT_EQ(0x1002 * 65536.0 + 0x1003, gmodbusValueOf(*device, L"R1"));
    EXPECT_EQ(138 * 65536.0 + 139, gmodbusValueOf(*device, L"R69"));
    EXPECT_EQ(1, gmodbusValueOf(*device, L"BIT"));
    EXPECT_EQ(3, modbusVariable(*device, L"R69")->getReadFunctionCode());
}

// A forced READ_WRITE variable reaches its register; a group is read, then
// written whole with function 16, the registers nobody forced unchanged.
TEST_F(GmodbusSlave, ForcedValuesAndGroupWrites) {
    startSlave({"--read-functions", "3"});
    const Keys group = {{"groupMB", "T"},
                        {"groupMBAddress", "50"},
                        {"groupMBRegisters", "4"},
                        {"wr", "READ_WRITE"},
                        {"functionCode", "3"}};
    auto device = loadDevice(deviceXml(
        registerVariable("SET", 20, 1, {{"wr", "READ_WRITE"}, {"functionCode", "3"}}) +
        registerVariable("G1", 50, 1, group) + registerVariable("G2", 52, 1, group) +
        registerVariable(
            "GW", 53, 1,
            {{"groupMB", "T"}, {"groupMBAddress", "50"}, {"groupMBRegisters", "4"}, {"wr", "WRITE"}})));
    ASSERT_TRUE(device);
    device->start();
    pollCycle(*device);
    const size_t before = requests().size();
    ASSERT_TRUE(
        device->forceVariableDouble(XCDriver::makeHandle(device->findVariable(L"SET")->getCode()), 77));
    ASSERT_TRUE(device->forceVariableDouble(XCDriver::makeHandle(device->findVariable(L"G2")->getCode()), 5));
    ASSERT_TRUE(device->forceVariableDouble(XCDriver::makeHandle(device->findVariable(L"GW")->getCode()), 9));
    EXPECT_EQ(1, device->writePendingValues(&line));
    EXPECT_FALSE(device->isWritePending());
    const std::vector<std::string> all = requests();
    const std::vector<std::string> writes(all.begin() + before, all.end());
    // 0x1000 + 50 = 4146 and 0x1000 + 51 = 4147 stay as they were.
    EXPECT_EQ((std::vector<std::string>{"fc 16 addr 20 count 1", "set 16 addr 20 values 77",
                                        "fc 3 addr 50 count 4", "fc 16 addr 50 count 4",
                                        "set 16 addr 50 values 4146,4147,5,4149", "fc 3 addr 50 count 4",
                                        "fc 16 addr 50 count 4", "set 16 addr 50 values 4146,4147,5,9"}),
              writes);
    EXPECT_FALSE(device->findVariable(L"G2")->hasForcedValue());
}

// Bits that nobody answers, with function 1 or 2, leave the device
// unidentified.
TEST_F(GmodbusSlave, SilentBitProbeFailsIdentification) {
    startSlave({"--read-functions", "3", "--bits", "0=1"});
    auto device = loadDevice(deviceXml(bitVariable("B", 0)));
    ASSERT_TRUE(device);
    device->start();
    EXPECT_FALSE(device->identify(&line, false));
    EXPECT_EQ(4, device->getDetectedReadFunction());
    EXPECT_EQ((std::vector<std::string>{"fc 1 addr 0 count 1", "fc 2 addr 0 count 1"}), requests());
    EXPECT_EQ(-1, modbusVariable(*device, L"B")->getReadFunctionCode());
}

// An answer one byte short is no reading: the variable keeps no value and
// the read counts as an error.
TEST_F(GmodbusSlave, ShortAnswerGivesNoValue) {
    std::unique_ptr<PeerProcess> badday;
    const int port = ::startSlave(badday, {"--tcp", "--mode", "badday"});
    ASSERT_GT(port, 0);
    XmlDocument doc;
    XmlNode* element = doc.createRoot(L"device");
    element->setChildText(L"address", L"127.0.0.1");
    element->setChildText(L"socket", std::to_wstring(port).c_str());
    ASSERT_NE(0, line.loadConfig(element));
    ASSERT_EQ(1, line.open());
    auto device = loadDevice(deviceXml(registerVariable("GOOD", 10, 1, {{"functionCode", "3"}}) +
                                       registerVariable("SHORT", 202, 1, {{"functionCode", "3"}})));
    ASSERT_TRUE(device);
    device->start();
    EXPECT_EQ(1, device->pollStep(&line));
    EXPECT_EQ(2, device->pollStep(&line));
    EXPECT_EQ(0x1000 + 10, gmodbusValueOf(*device, L"GOOD"));
    EXPECT_EQ(-1, gmodbusValueOf(*device, L"SHORT"));
    EXPECT_EQ(1, device->getErrorCount());
}

} // namespace
