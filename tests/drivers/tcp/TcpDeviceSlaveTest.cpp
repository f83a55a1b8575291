#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/tcp/XCDriverTCPDevice.h"
#include "drivers/tcp/XCDriverTCPDeviceSOSUALARM.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// Devices that own their Modbus/TCP line, polled by that line's own thread
// against the pymodbus slave.

namespace {

std::string sosuElement(const std::string& type, int port, const std::string& extra = "") {
    return "<device><id>S1</id><name>Alarm</name><driver>SOSUALARM</driver><stNum>1</stNum><type>" + type +
           "</type><address>127.0.0.1</address><socket>" + std::to_string(port) +
           "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>" + extra + "</device>";
}

std::unique_ptr<XCDriverTCPDeviceSOSUALARM> loadSosu(const std::string& xml, int* result = nullptr) {
    XmlDocument document;
    EXPECT_TRUE(document.parse(xml.c_str()));
    std::unique_ptr<XCDriverTCPDeviceSOSUALARM> device(new XCDriverTCPDeviceSOSUALARM());
    const int loaded = device->loadConfig(document.getRoot());
    if (result != nullptr)
        *result = loaded;
    return device;
}

double sosuValue(XCDriverTCPDeviceSOSUALARM& device, const wchar_t* name) {
    XCDriver::VariableHandle handle = 0;
    if (!device.getVariableHandle(name, handle))
        return -1;
    XCValue value;
    if (!device.getVariableValueByHandle(handle, value))
        return -1;
    return value.getDouble();
}

// A channel type outside the type's list, in another case or of another
// kind, creates no line.
TEST(TcpDevice, ChannelOutsideTheTypesListCreatesNoLine) {
    for (const char* type : {"TCP", "tcp", "modbustcp", ""}) {
        int loaded = -1;
        std::unique_ptr<XCDriverTCPDeviceSOSUALARM> device = loadSosu(sosuElement(type, 1502), &loaded);
        EXPECT_EQ(0, loaded) << type;
        EXPECT_EQ(nullptr, device->getConnection()) << type;
        XmlDocument saved;
        EXPECT_EQ(0, device->saveConfig(saved.createRoot(L"device"))) << type;
    }
}

// The alarm module's inputs follow the slave's bits, read by the owned
// line's thread; start and stop are idempotent, and stop returns once the
// line has stopped.
TEST(TcpDevice, AlarmInputsFollowTheSlavesBits) {
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> slave;
    // DI1, DI16, DI17, DI18 and DI50 (register 3, bit 1) are on.
    const int port =
        startSlave(slave, {"--tcp", "--registers", "0=0x8001,0x0003,0x0000,0x0002,0,0", "--registers",
                           "1400=0x5631,0x2E32,0x0000", "--log", folder.at("requests.log")});
    ASSERT_GT(port, 0);
    int loaded = 0;
    std::unique_ptr<XCDriverTCPDeviceSOSUALARM> device =
        loadSosu(sosuElement("ModbusTCP", port,
                             "<inputs><input><num>2</num><description>Door &amp; hall</description></input>"
                             "<input><num>51</num><description>none</description></input></inputs>"),
                 &loaded);
    ASSERT_EQ(1, loaded);
    ASSERT_NE(nullptr, device->getConnection());
    EXPECT_EQ(L"Door & hall", std::wstring(device->getInputDescription(2).data()));

    EXPECT_EQ(1, device->start());
    EXPECT_EQ(1, device->start()); // the second start changes nothing
    EXPECT_TRUE(waitUntil(
        [&] { return device->getStatus() == XCDriver::STATUS_OK && sosuValue(*device, L"DI50") == 1.0; },
        30000));
    const struct {
        const wchar_t* name;
        double value;
    } cases[] = {{L"DI1", 1},  {L"DI2", 0},  {L"DI16", 1}, {L"DI17", 1},
                 {L"DI18", 1}, {L"DI19", 0}, {L"DI49", 0}, {L"DI50", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, sosuValue(*device, c.name)) << std::wstring(c.name);

    // Request 1 reads the version through the line's locks; the progress
    // ends at 100.
    XmlDocument answer;
    EXPECT_EQ(0, device->lineRequest(1, nullptr, device.get(), &answer));
    ASSERT_NE(nullptr, answer.getRoot());
    XCWString version;
    answer.getRoot()->getChildText(version, L"information/version", L"");
    EXPECT_EQ(L"V1.2", std::wstring(version.data()));

    device->stop();
    EXPECT_TRUE(device->isStopped());
    device->stop(); // a second stop returns at once
    EXPECT_EQ(XCDriverTCPDevice::kStopped, device->getRunState());
    EXPECT_NE(std::string::npos, folder.read("requests.log").find("fc 3 addr 0 count 4"));
}

} // namespace
