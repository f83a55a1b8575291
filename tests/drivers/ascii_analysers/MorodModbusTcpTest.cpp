/*
 * Starts a Modbus/TCP slave process with prepared registers, points a TCP line at it and polls a
 * DILIS driver built through the model registry. The slave comes first because its port goes into
 * the line's configuration, and the driver is configured and started before its first poll. The
 * checks cover the identification results, two decoded values and the requests made on this line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// A DILIS behind a Modbus/TCP gateway (a pymodbus server on 127.0.0.1):
// ZelBus cannot be reached, so identification takes the configuration
// keys and the set-up requests are refused.
TEST(MorodModbusTcp, IdentificationFromTheConfigurationKeys) {
    DataFolder data;
    std::unique_ptr<PeerProcess> slave;
    // Registers 0 to 255, so every block of the cycle is there.
    std::string energies = "202=0,12345";
    // The string already covers 202 and 203; the loop appends 52 zeros, up to register 255.
    for (int r = 204; r <= 255; ++r)
        energies += ",0";
    const int port = startSlave(
        slave, {"--tcp", "--one-bank", "--registers", "2=0,230,0,5000,0,1500", "--registers", energies});
    ASSERT_GT(port, 0);
    XCDriverConnectionGMBTCP line;
    XmlDocument lineConfig;
    XmlNode* l = lineConfig.createRoot(L"device");
    l->setChildText(L"address", L"127.0.0.1");
    l->setChildInt(L"socket", port);
    ASSERT_EQ(1, line.loadConfig(l));
    ASSERT_EQ(1, line.open());

    const DriverTypeRegistration* type = modelRegistry().byName("DILIS");
    ASSERT_TRUE(type && type->device.create);
    // Declared after the line and the slave, so it is destroyed before them. The cast is unchecked
    // and relies on the registry building this class for DILIS.
    std::unique_ptr<XCDriverDeviceZelBusAnalyser> d(
        static_cast<XCDriverDeviceZelBusAnalyser*>(type->device.create(type->device.variant)));
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"id", L"D1");
    e->setChildText(L"name", L"Gateway");
    e->setChildText(L"stNum", L"1");
    e->setChildText(L"mdWindow", L"Slicing");
    e->setChildText(L"model", L"DT");
    e->setChildText(L"scale", L"HIGH");
    e->setChildText(L"mdVar", L"A");
    ASSERT_EQ(1, d->loadConfig(e));
    d->start();
    int calls = 0;
    // The limit of ten calls keeps a cycle that never reports its end from hanging the test.
    while (calls < 10 && d->pollStep(&line) == 1)
        ++calls;
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(8, d->getModelIndex());
    EXPECT_EQ(2, d->getMaxDemandWindow()); // fixed, whatever "mdWindow" says
    EXPECT_EQ(20, d->getMaxDemandDeviceVar());
    EXPECT_EQ(11, d->getMaxDemandStdCode());
    EXPECT_TRUE(d->isScaleHigh());
    // No "card": a card of the one-tariff group.
    EXPECT_EQ(2100, d->getCardNumber());
    EXPECT_TRUE(d->findVariable(L"AET1")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"AET2")->getEnabled());
    EXPECT_TRUE(d->findVariable(L"DVI1")->getEnabled());
    double power = 0;
    d->findVariable(L"API1")->getValueDouble(power);
    EXPECT_DOUBLE_EQ(1500.0, power); // HIGH scale: the register as it is
    // Registers 202 and 203 hold 0 and 12345, high word first: 0 * 65536 + 12345 = 12345.
    double energy = 0;
    d->findVariable(L"AET1")->getValueDouble(energy);
    EXPECT_DOUBLE_EQ(12345.0, energy);

    XmlDocument doc;
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, d->deviceRequest(&line, 1, nullptr, &doc));
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, d->deviceRequest(&line, 4, nullptr, nullptr));
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 14));
    // The identity check still succeeds on a line that refuses the set-up requests.
    EXPECT_EQ(XCDriver::REQUEST_DONE, d->verifyIdentity(&line));
    line.close();
}
