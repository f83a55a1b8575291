#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "CompactHistoryFiles.h"
#include "JanonSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/framework/ModelRegistry.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/config/loadDriverConfigFromJson.h"

// The JANON history reader through a record set, over monthly "DrvJANON"
// files written by the independent writer of tests/peers/std_file.py.

namespace {

class JanonHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        data->writeFile("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
        // A description read by an earlier case of this process is kept;
        // this one is read anew.
        forgetDriverDescriptions();
        const DriverTypeRegistration* type = modelRegistry().byName("JANON");
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<XCDriverDeviceJANON*>(type->device.create(type->device.variant)));
        ASSERT_TRUE(driver);
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"J1");
        e->setChildText(L"name", L"Jan");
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
        writeCompactMonth(*driver, "DrvJANON",
                          "[20790,900],[8512,-1],[8513,-3],[8499,1],[8584,1],[8585,-3],[8687,-3]", year,
                          month, codes, rows);
    }
    AnalyserLoadedRows load(const std::vector<std::wstring>& names, const XCDateTime& from,
                            const XCDateTime& to) {
        std::vector<std::wstring> columns;
        for (const std::wstring& n : names)
            columns.push_back(L"Jan." + n);
        return AnalyserLoadedRows(columns, from, to);
    }

    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<XCDriverDeviceJANON> driver;
};

} // namespace

// A spectrum is rebuilt per record from the stored orders 2 to 40 of its
// phase (the fundamental is not part of it); a plain value reads as
// stored.
TEST_F(JanonHistory, SpectraFromTheStoredOrdersAndPlainValues) {
    writeMonth(2024, 5, {word(L"ARM1V1"), word(L"ARM2V1"), word(L"ARM3V1"), word(L"ARM40V1"), word(L"VI1")},
               {{static_cast<double>(compactPackedDate(2024, 5, 1, 0, 15)), 230, 25, 35, 40, 2295},
                {static_cast<double>(compactPackedDate(2024, 5, 1, 0, 30)), 231, 20, 30, 50, 2312}});
    enum { ARMV1, ARMV2, VI1 };
    const AnalyserLoadedRows loaded =
        load({L"ARMV1", L"ARMV2", L"VI1"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
             XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    EXPECT_EQ((std::vector<int>{2, 3, 40}), loaded.rows[0].orders(ARMV1));
    const std::vector<double> values = loaded.rows[1].harmonics(ARMV1);
    ASSERT_EQ(3u, values.size());
    EXPECT_NEAR(values[0] * 1.5, values[1], 1e-9);
    EXPECT_NEAR(values[0] * 2.5, values[2], 1e-9);
    EXPECT_TRUE(loaded.rows[0].orders(ARMV2).empty());
    double first = 0, second = 0;
    ASSERT_TRUE(loaded.rows[0].number(VI1, first));
    ASSERT_TRUE(loaded.rows[1].number(VI1, second));
    EXPECT_NEAR(first * 2312.0 / 2295.0, second, 1e-9);
}

// Period energies of a tariff across the year end: a period from December
// into January reads both months' files, the first January record taking
// its begin reading from December's last.
TEST_F(JanonHistory, TariffEnergiesAcrossTheYearEnd) {
    writeMonth(2024, 12, {word(L"AET1")},
               {{static_cast<double>(compactPackedDate(2024, 12, 31, 23, 30)), 1999980},
                {static_cast<double>(compactPackedDate(2024, 12, 31, 23, 45)), 1999990}});
    writeMonth(2025, 1, {word(L"AET1")},
               {{static_cast<double>(compactPackedDate(2025, 1, 1, 0, 0)), 2000006},
                {static_cast<double>(compactPackedDate(2025, 1, 1, 0, 15)), 2000026}});
    enum { AET1, AET1B, AET1E };
    const AnalyserLoadedRows loaded =
        load({L"AET1", L"AET1B", L"AET1E"}, XCDateTime(2024, 12, 31, 23, 30, 0, 0, 0),
             XCDateTime(2025, 1, 1, 1, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(3u, loaded.rows.size());
    double begin = 0, end = 0, v = 0;
    ASSERT_TRUE(loaded.rows[1].number(AET1B, begin));
    ASSERT_TRUE(loaded.rows[1].number(AET1E, end));
    ASSERT_TRUE(loaded.rows[1].number(AET1, v));
    EXPECT_GT(end, begin);
    EXPECT_NEAR(end - begin, v, 1e-6);
    double later = 0;
    ASSERT_TRUE(loaded.rows[2].number(AET1, later));
    EXPECT_NEAR(v * 20.0 / 16.0, later, 1e-6);
}

// The tariff counter rolls over at 999999999999. The analyser's own files
// store it with a 32-bit whole part, which never gets there; a file that
// holds it as a double does, and a drop from near the limit reads as the
// energy counted across it, a drop from far below it as none.
TEST_F(JanonHistory, TariffCounterRollsOverAtItsLimit) {
    const unsigned asDouble = 0x7000u | (word(L"AET1") & 0x0FFFu);
    writeMonth(2025, 3, {asDouble},
               {{static_cast<double>(compactPackedDate(2025, 3, 1, 0, 15)), 999999999990.0},
                {static_cast<double>(compactPackedDate(2025, 3, 1, 0, 30)), 5.0},
                {static_cast<double>(compactPackedDate(2025, 3, 1, 0, 45)), 25.0},
                {static_cast<double>(compactPackedDate(2025, 3, 1, 1, 0)), 2.0}});
    enum { AET1 };
    const AnalyserLoadedRows loaded =
        load({L"AET1"}, XCDateTime(2025, 3, 1, 0, 0, 0, 0, 0), XCDateTime(2025, 3, 1, 2, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(4u, loaded.rows.size());
    double across = 0, after = 0, dropped = 0;
    ASSERT_TRUE(loaded.rows[1].number(AET1, across));
    EXPECT_NEAR(15.0, across, 1e-3);
    ASSERT_TRUE(loaded.rows[2].number(AET1, after));
    EXPECT_NEAR(20.0, after, 1e-6);
    EXPECT_FALSE(loaded.rows[3].number(AET1, dropped)) << dropped;
}
