#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/StdMonthWriter.h"
#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"
#include "drivers/framework/ModelRegistry.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The MOROD history reader through a record set, over monthly "DrvMOROD"
// files written by the independent writer of tests/peers/std_file.py.

namespace {

class MorodHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName("MOROD");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceZelBusAnalyser*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"Panel");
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
    unsigned word(const wchar_t* name) {
        XCVSStoreInfo* store = driver->findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    void writeMonth(int month, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<double>>& rows) {
        writeStdMonth(*driver, 2024, month, "DrvMOROD", "[[20780,2000],[20790,900]]", codes, rows);
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceZelBusAnalyser> driver;
};

} // namespace

// Energies from the counters, written in counts (LOW scale: the file reads
// them in thousandths):
// across the top, 9 counts below it then 5 give 15 counts, the first row
// counting from the previous month's last record; a counter that went down
// elsewhere gives no energy and the next row counts from the lower reading.
// Totals over the tariffs, their beginning and end readings, MDMX as the
// largest MDMXT (0 when all are negative) and VAI1 0 without active power.
TEST_F(MorodHistory, EnergiesTotalsAndDerivedValues) {
    const std::vector<unsigned> codes = {word(L"AET1"),   word(L"AET2"),   word(L"AET3"), word(L"MDMXT1"),
                                         word(L"MDMXT2"), word(L"MDMXT3"), word(L"API1")};
    writeMonth(4, codes,
               {{static_cast<double>(stdMonthPackedDate(2024, 4, 30, 23, 45)), 999999990, 100000, 200000, 0,
                 0, 0, 0}});
    writeMonth(
        5, codes,
        {{static_cast<double>(stdMonthPackedDate(2024, 5, 1, 0, 15)), 5, 100500, 200000, -1, -2, -3, 0},
         {static_cast<double>(stdMonthPackedDate(2024, 5, 1, 0, 30)), 4, 101000, 200000, 3, 7, 5, 0},
         {static_cast<double>(stdMonthPackedDate(2024, 5, 1, 0, 45)), 10, 101000, 200000, 0, 0, 0, 0}});
    enum { AET1, AET1B, AET1E, AE, AEB, AEE, MDMX, VAI1 };
    std::vector<std::wstring> columns;
    for (const wchar_t* n : {L"AET1", L"AET1B", L"AET1E", L"AE", L"AEB", L"AEE", L"MDMX", L"VAI1"})
        columns.push_back(std::wstring(L"Panel.") + n);
    const AnalyserLoadedRows loaded(columns, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(3u, loaded.rows.size());
    double v = 0;
    const AnalyserLoadedRows::Row& first = loaded.rows[0];
    EXPECT_EQ(XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0).toUnixSeconds(), first.date.toUnixSeconds());
    ASSERT_TRUE(first.number(AET1, v));
    EXPECT_NEAR(0.015, v, 1e-6);
    ASSERT_TRUE(first.number(AET1B, v));
    EXPECT_NEAR(999999.990, v, 1e-6);
    ASSERT_TRUE(first.number(AET1E, v));
    EXPECT_NEAR(0.005, v, 1e-9);
    ASSERT_TRUE(first.number(AE, v));
    EXPECT_NEAR(0.515, v, 1e-6);
    EXPECT_FALSE(first.number(AEB, v));
    ASSERT_TRUE(first.number(AEE, v));
    EXPECT_NEAR(300.505, v, 1e-6);
    ASSERT_TRUE(first.number(MDMX, v));
    EXPECT_EQ(0.0, v);
    ASSERT_TRUE(first.number(VAI1, v));
    EXPECT_EQ(0.0, v);

    const AnalyserLoadedRows::Row& second = loaded.rows[1];
    EXPECT_FALSE(second.number(AET1, v));
    EXPECT_FALSE(second.number(AE, v));
    ASSERT_TRUE(second.number(AEB, v));
    EXPECT_NEAR(300.505, v, 1e-6);
    ASSERT_TRUE(second.number(MDMX, v));
    EXPECT_NEAR(0.007, v, 1e-12);

    const AnalyserLoadedRows::Row& third = loaded.rows[2];
    ASSERT_TRUE(third.number(AET1, v));
    EXPECT_NEAR(0.006, v, 1e-9);
    ASSERT_TRUE(third.number(AE, v));
    EXPECT_NEAR(0.006, v, 1e-9);
}
