#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "CompactHistoryFiles.h"
#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "drivers/framework/ModelRegistry.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

// The GUTIL history reader through a record set, over monthly "DrvGUTIL"
// files written by the independent writer of tests/peers/std_file.py.

namespace {

class GutilHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName("LIZO");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceGUTIL*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"G1");
        e->setChildText(L"name", L"Lizo");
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
    // The code word of a stored variable: its type bits and record code.
    unsigned word(const wchar_t* name) {
        XCVSVariable* v = driver->findVariable(name);
        XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    void writeMonth(int year, int month, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<double>>& rows) {
        writeCompactMonth(*driver, "DrvGUTIL",
                          "[20790,900],[8512,-1],[8513,-3],[8499,1],[8584,1],[8585,-3],[8687,-3]", year,
                          month, codes, rows);
    }
    AnalyserLoadedRows load(const std::vector<std::wstring>& names, const XCDateTime& from,
                            const XCDateTime& to) {
        std::vector<std::wstring> columns;
        for (const std::wstring& n : names)
            columns.push_back(L"Lizo." + n);
        return AnalyserLoadedRows(columns, from, to);
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceGUTIL> driver;
};

} // namespace

// A spectrum is rebuilt per record from the orders of its phase the file
// stores (the fundamental is not part of it); a spectrum none of whose
// orders is stored gets no cell.
TEST_F(GutilHistory, SpectraFromTheStoredOrders) {
    const unsigned type = word(L"ARM2V2") & 0xF000;
    ASSERT_EQ(type, word(L"ARM5V2") & 0xF000);
    writeMonth(2024, 5, {word(L"ARM1V2"), word(L"ARM2V2"), word(L"ARM3V2"), word(L"ARM5V2"), word(L"ARM2V1")},
               {{static_cast<double>(compactPackedDate(2024, 5, 1, 0, 15)), 230, 2.5, 3.5, 5.5, 9},
                {static_cast<double>(compactPackedDate(2024, 5, 1, 0, 30)), 231, 2, 3, 5, 9}});
    enum { ARMV2, ARMA3 };
    const AnalyserLoadedRows loaded = load({L"ARMV2", L"ARMA3"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
                                           XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    EXPECT_EQ((std::vector<int>{2, 3, 5}), loaded.rows[0].orders(ARMV2));
    const std::vector<double> values = loaded.rows[1].harmonics(ARMV2);
    ASSERT_EQ(3u, values.size());
    EXPECT_NEAR(values[0] * 1.5, values[1], 1e-9);
    EXPECT_NEAR(values[0] * 2.5, values[2], 1e-9);
    EXPECT_TRUE(loaded.rows[0].orders(ARMA3).empty());
}

// Period energies across the counter's roll-over at 999999999 (9 below
// it, then 6: 16) and across the year end: a period from December into
// January reads both months' files, the first January record taking its
// begin reading from December's last.
TEST_F(GutilHistory, CountersAcrossTheRollOverAndTheYearEnd) {
    writeMonth(2024, 12, {word(L"AE"), word(L"NCOSTT1")},
               {{static_cast<double>(compactPackedDate(2024, 12, 31, 23, 30)), 999999980, 10},
                {static_cast<double>(compactPackedDate(2024, 12, 31, 23, 45)), 999999990, 12}});
    writeMonth(2025, 1, {word(L"AE"), word(L"NCOSTT1")},
               {{static_cast<double>(compactPackedDate(2025, 1, 1, 0, 0)), 6, 15},
                {static_cast<double>(compactPackedDate(2025, 1, 1, 0, 15)), 26, 15.5}});
    enum { AE, AEB, NCOSTT1 };
    const AnalyserLoadedRows loaded =
        load({L"AE", L"AEB", L"NCOSTT1"}, XCDateTime(2024, 12, 31, 23, 30, 0, 0, 0),
             XCDateTime(2025, 1, 1, 1, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(3u, loaded.rows.size());
    double v = 0;
    EXPECT_EQ(XCDateTime(2024, 12, 31, 23, 30, 0, 0, 0).toUnixSeconds(), loaded.rows[0].date.toUnixSeconds());
    ASSERT_TRUE(loaded.rows[0].number(AE, v));
    EXPECT_NEAR(10.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(AE, v));
    EXPECT_NEAR(16.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(AEB, v));
    EXPECT_NEAR(999999990.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(NCOSTT1, v));
    EXPECT_NEAR(3.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[2].number(AE, v));
    EXPECT_NEAR(20.0, v, 1e-6);
}
