#include <gtest/gtest.h>

#include "CompactHistoryTest.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"

// The TOLOS history reader through a record set, over monthly "DrvREDOX"
// files written by the independent writer of tests/peers/std_file.py.

namespace {

class TolosHistory : public CompactHistoryTest<XCDriverDeviceTOLOS> {
protected:
    TolosHistory()
        : CompactHistoryTest("TOLOSEXTENDED", "DrvREDOX",
                             "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8687,-2]") {}
    void writeMonth(int year, int month, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<double>>& rows) {
        writeCompactMonth(year, month, codes, rows);
    }
    AnalyserLoadedRows load(const std::vector<std::wstring>& names, const XCDateTime& from,
                            const XCDateTime& to) {
        return loadRows(names, from, to);
    }
};

} // namespace

// The spectrum of a phase gathers the harmonic orders 2 to 15 a record
// stores, without the fundamental; an order the file does not store is left
// out.
TEST_F(TolosHistory, SpectraOfTheStoredOrders) {
    std::vector<unsigned> codes;
    std::vector<double> may = {static_cast<double>(compactPacked(2024, 5, 1, 0, 15))};
    std::vector<unsigned> juneCodes;
    std::vector<double> june = {static_cast<double>(compactPacked(2024, 6, 1, 0, 15))};
    for (int h = 1; h <= 15; ++h) {
        const std::wstring name = L"ARM" + std::to_wstring(h) + L"V2";
        codes.push_back(word(name.c_str()));
        may.push_back(100 * h + 2);
        if (h != 7) {
            juneCodes.push_back(word(name.c_str()));
            june.push_back(100 * h + 2);
        }
    }
    std::vector<double> later = may;
    later[0] = static_cast<double>(compactPacked(2024, 5, 1, 0, 30));
    writeMonth(2024, 5, codes, {may, later});
    writeMonth(2024, 6, juneCodes, {june});

    enum { ARMV2, ARMV1, ARM3V2 };
    const AnalyserLoadedRows loaded =
        load({L"ARMV2", L"ARMV1", L"ARM3V2"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0),
             XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    std::vector<int> orders;
    for (int h = 2; h <= 15; ++h)
        orders.push_back(h);
    for (const AnalyserLoadedRows::Row& row : loaded.rows) {
        EXPECT_EQ(orders, row.orders(ARMV2));
        const std::vector<double> values = row.harmonics(ARMV2);
        ASSERT_EQ(14u, values.size());
        double ratio = 0;
        ASSERT_TRUE(row.number(ARM3V2, ratio));
        // The stored values as the file scales them: each order's value in
        // proportion to order 3's.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(ratio * (100.0 * (i + 2) + 2) / 302.0, values[i], 1e-9) << i;
        EXPECT_TRUE(row.orders(ARMV1).empty());
    }

    const AnalyserLoadedRows juneRows =
        load({L"ARMV2"}, XCDateTime(2024, 6, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 6, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(1u, juneRows.rows.size());
    orders.erase(orders.begin() + 5);
    EXPECT_EQ(orders, juneRows.rows[0].orders(0));
}

// Period energies: a counter 10 below its limit of 999999999, then 5, rolled
// over: 10 + 1 + 5 = 16, also when the reading before lies in December of
// the year before; a counter that went down from elsewhere was reset.
TEST_F(TolosHistory, EnergyAcrossTheCounterLimitAndTheYear) {
    writeMonth(2023, 12, {word(L"AE"), word(L"NRE")},
               {{static_cast<double>(compactPacked(2023, 12, 31, 23, 45)), 999999980, 40},
                {static_cast<double>(compactPacked(2024, 1, 1, 0, 0)), 999999989, 50}});
    writeMonth(2024, 1, {word(L"AE"), word(L"NRE")},
               {{static_cast<double>(compactPacked(2024, 1, 1, 0, 15)), 5, 20},
                {static_cast<double>(compactPacked(2024, 1, 1, 0, 30)), 12, 25}});
    enum { AE, NRE, AEB };
    const AnalyserLoadedRows loaded = load({L"AE", L"NRE", L"AEB"}, XCDateTime(2023, 12, 31, 23, 30, 0, 0, 0),
                                           XCDateTime(2024, 1, 1, 1, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(4u, loaded.rows.size());
    double v = 0;
    ASSERT_TRUE(loaded.rows[1].number(AE, v));
    EXPECT_NEAR(9.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[2].number(AE, v));
    EXPECT_EQ(XCDateTime(2024, 1, 1, 0, 0, 0, 0, 0).toUnixSeconds(), loaded.rows[2].date.toUnixSeconds());
    EXPECT_NEAR(16.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[2].number(AEB, v));
    EXPECT_NEAR(999999989.0, v, 1e-6);
    EXPECT_FALSE(loaded.rows[2].number(NRE, v)); // 50 to 20: a reset
    ASSERT_TRUE(loaded.rows[3].number(AE, v));
    EXPECT_NEAR(7.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[3].number(NRE, v));
    EXPECT_NEAR(5.0, v, 1e-6);

    // From January alone, the reading before comes from December's file.
    const AnalyserLoadedRows january =
        load({L"AE"}, XCDateTime(2024, 1, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 1, 2, 0, 0, 0, 0, 0));
    ASSERT_EQ(2u, january.rows.size());
    ASSERT_TRUE(january.rows[0].number(0, v));
    EXPECT_NEAR(16.0, v, 1e-6);
}
