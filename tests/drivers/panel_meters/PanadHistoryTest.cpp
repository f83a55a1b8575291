#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../compact/CompactHistoryFiles.h"
#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The PANAD history reader over a month file as the meter's writer stores
// it: the energies in thousandths in 32 unsigned bits.

namespace {

class PanadHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName("PANAD");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDevicePANAD*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"P1");
        e->setChildText(L"name", L"Meter");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
        driver->registerName();
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDevicePANAD> driver;
};

} // namespace

// A counter beyond what the file holds was stored as the file's limit
// (4,294,967.295): its value is lost, so no period energy is made from or
// to it, and the meter's own roll-over (at 999,999,999, which the file
// never holds) is not looked for; the periods after it count again.
TEST_F(PanadHistory, CountersStoredAtTheFilesLimitGiveNoEnergy) {
    XCVSStoreInfo* store = driver->findVariable(L"AE")->getStoreInfo();
    ASSERT_NE(nullptr, store);
    ASSERT_EQ(0x1000, store->getStoreType());
    const unsigned ae = static_cast<unsigned>(store->getStoreType() | store->getStoreCode());
    const auto at = [](int hour, int minute) {
        return static_cast<double>(compactPackedDate(2024, 5, 1, hour, minute));
    };
    writeCompactMonth(*driver, "DrvPANAD", "[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8687,-2]",
                      2024, 5, {ae},
                      {{at(0, 15), 4294000000.0},
                       {at(0, 30), 4294967295.0},
                       {at(0, 45), 4294967295.0},
                       {at(1, 0), 5000},
                       {at(1, 15), 15000}});
    const AnalyserLoadedRows loaded(std::vector<std::wstring>{L"Meter.AE"},
                                    XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(5u, loaded.rows.size());
    double v = 0;
    for (size_t row = 0; row < 4; ++row)
        EXPECT_FALSE(loaded.rows[row].number(0, v)) << row << ": " << v;
    ASSERT_TRUE(loaded.rows[4].number(0, v));
    EXPECT_NEAR(10.0, v, 1e-6);
}
