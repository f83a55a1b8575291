// The users-by-charger driver as the application loads it: its variables,
// its factory, its charging devices and a save that writes nothing.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "drivers/framework/ModelRegistry.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "formulas/virtual/installVirtualDrivers.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

TEST(GUsersDriver, PublishesTagRechargeAndAForceableAction) {
    installVirtualDrivers();
    const DriverTypeRegistration* type = registrationOfType(L"GUSERS");
    ASSERT_NE(nullptr, type);
    ASSERT_NE(nullptr, type->firstLevel.create);
    std::unique_ptr<XCDriver> driver(type->firstLevel.create(type->firstLevel.variant));
    ASSERT_NE(nullptr, dynamic_cast<XCDriverVirtualGUSERS*>(driver.get()));
    EXPECT_FALSE(driver->acceptsChildren());
    XCDriverVars* table = driver->getVariables();
    const struct {
        uint32_t code;
        const wchar_t* name;
        bool forceable;
        double minimum;
    } cases[] = {{0, L"TAG", false, 0.0}, {1, L"RECHARGE", false, 0.0}, {2, L"ACTION", true, DBL_MIN}};
    for (const auto& c : cases) {
        XCVSVariable* variable = table->getVariable(c.code);
        ASSERT_NE(nullptr, variable) << c.code;
        EXPECT_STREQ(c.name, variable->getName().data());
        EXPECT_EQ(c.forceable, variable->isForceable()) << c.code;
        VariableInfo info;
        ASSERT_TRUE(table->getVariableInfoWithRange(c.code, info));
        EXPECT_EQ(c.minimum, info.minimum) << c.code;
    }
    EXPECT_EQ(1, driver->start());
    EXPECT_EQ(1, driver->getStatus());
    driver->stop();
    EXPECT_TRUE(driver->isStopped());
}

TEST(GUsersDriver, ChargingDevicesAreReadAndASaveWritesNothing) {
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>GU1</id><name>GU</name><users><user><id>x</id><chargingDevices>"
                              "<device><name>Remote.CP</name><id>S1.M1</id></device>"
                              "<device><name>CP2</name><id>M2</id></device><other/>"
                              "</chargingDevices></user></users></driver>"));
    XCDriverVirtualGUSERS driver;
    ASSERT_EQ(1, driver.loadConfig(config.getRoot()));
    EXPECT_STREQ(L"GU", driver.getName().data());
    ASSERT_EQ(1u, driver.getEntries().size());
    const std::vector<CDevice>& devices = driver.getEntries().front()->getDevices();
    ASSERT_EQ(2u, devices.size());
    EXPECT_STREQ(L"Remote.CP", devices[0].getName().data());
    EXPECT_STREQ(L"CP", devices[0].getNameTail().data());
    EXPECT_STREQ(L"M1", devices[0].getIdTail().data());
    EXPECT_STREQ(L"M2", devices[1].getIdTail().data());
    EXPECT_TRUE(driver.matchesDeviceName(L"GU"));
    EXPECT_FALSE(driver.matchesDeviceName(L"GU2"));

    XmlDocument saved;
    XmlNode* element = saved.createRoot(L"device");
    EXPECT_EQ(0, driver.saveConfig(element));
    XCString text;
    saved.toString(text, false);
    EXPECT_STREQ("<device></device>", text.data());
}
