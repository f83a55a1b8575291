// The unit set-ups of the application reach the drivers when it is loaded:
// the global set-up every driver, each per-driver set-up its driver, later
// entries over earlier ones.

#include <gtest/gtest.h>

#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "foundation/codec/XCGuid.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

std::string meterElement(const std::string& id, const std::string& name) {
    return "<device><id>" + id + "</id><driver>VONOD</driver><name>" + name +
           "</name><stNum>1</stNum><type>ModbusTCP</type><address>127.0.0.1</address><socket>9</socket>"
           "<socketCfg>0</socketCfg><timeOut>1000</timeOut><savePeriod>10</savePeriod></device>";
}

std::string unitElement(const std::string& name, int factor, int decimals) {
    return "<unit><name>" + name + "</name><factor>" + std::to_string(factor) + "</factor><decimals>" +
           std::to_string(decimals) + "</decimals></unit>";
}

struct DisplayFormat {
    int factor = -1000;
    int decimals = -1000;
    int count = 0;
    bool operator==(const DisplayFormat& o) const { return factor == o.factor && decimals == o.decimals; }
};

// The display format shared by the driver's variables of the family; a
// count of 0 when it has none, and decimals -2000 when they differ.
DisplayFormat familyFormat(const wchar_t* driverName, int32_t family) {
    DisplayFormat out;
    XCDriver* driver = findDriver(driverName);
    if (driver == nullptr)
        return out;
    for (auto it = driver->variablesByCodeBegin(); it != driver->variablesByCodeEnd(); ++it) {
        if (!isStructuredCode(it->first) || variableCodeFamily(it->first) != family || it->second == nullptr)
            continue;
        const XCVSUseInfo* use = it->second->getUseInfoConst();
        const int factor = use != nullptr ? use->getDisplayUnitsFactor() : -3000;
        const int decimals = use != nullptr ? use->getDisplayDecimals() : -3000;
        if (out.count > 0 && (factor != out.factor || decimals != out.decimals))
            out.decimals = -2000;
        else {
            out.factor = factor;
            out.decimals = decimals;
        }
        ++out.count;
    }
    releaseDriver(driver);
    return out;
}

XCGuid changeGuidOf(const wchar_t* driverName) {
    XCGuid guid = XCGuid::nullGuid();
    if (XCDriver* driver = findDriver(driverName)) {
        guid = driver->getChangeGuid();
        releaseDriver(driver);
    }
    return guid;
}

class UnitSetupsTest : public EngineRootFixture {};

} // namespace

TEST_F(UnitSetupsTest, GlobalThenPerDriverSetupsReachTheDrivers) {
    root().write("mnt/f1/Cfg/default.xcfg",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                 "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                     meterElement("M1", "Meter1") + meterElement("M2", "Meter2") +
                     "</commSystem><deviceGroups/><viewSetups/><unitSetups><globalSetup>" +
                     unitElement("V", 3, 1) + unitElement("A", 2, 2) +
                     "</globalSetup><unitSetup><driverId>M2</driverId>" + unitElement("V", 0, 3) +
                     "</unitSetup><unitSetup><driverId>Gone</driverId>" + unitElement("V", 1, 1) +
                     "</unitSetup><unitSetup><driverId>Meter2</driverId>" + unitElement("V", 1, 0) +
                     "</unitSetup></unitSetups><preferences/></main>");
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();

    const DisplayFormat m1Voltage = familyFormat(L"Meter1", FamilyVoltagePN);
    const DisplayFormat m1Current = familyFormat(L"Meter1", FamilyCurrent);
    const DisplayFormat m2Voltage = familyFormat(L"Meter2", FamilyVoltagePN);
    const DisplayFormat m2Current = familyFormat(L"Meter2", FamilyCurrent);
    ASSERT_GT(m1Voltage.count, 0);
    ASSERT_GT(m2Current.count, 0);
    // The global set-up reaches both meters.
    EXPECT_EQ(3, m1Voltage.factor);
    EXPECT_EQ(1, m1Voltage.decimals);
    EXPECT_EQ(2, m1Current.factor);
    EXPECT_EQ(2, m1Current.decimals);
    EXPECT_EQ(2, m2Current.factor);
    EXPECT_EQ(2, m2Current.decimals);
    // Meter2's own entries override it, the later one (by name) last; the
    // entry for a driver that does not exist changes nothing.
    EXPECT_EQ(1, m2Voltage.factor);
    EXPECT_EQ(0, m2Voltage.decimals);

    // Every driver a set-up reaches is marked changed.
    const XCGuid before1 = changeGuidOf(L"Meter1");
    const XCGuid before2 = changeGuidOf(L"Meter2");
    engine.loadUnitSetups();
    EXPECT_NE(before1, changeGuidOf(L"Meter1"));
    EXPECT_NE(before2, changeGuidOf(L"Meter2"));
}
