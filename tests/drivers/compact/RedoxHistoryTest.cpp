#include <gtest/gtest.h>

#include "CompactHistoryTest.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"

// The REDOX history reader through a record set, over monthly "DrvREDOX"
// files written by the independent writer of tests/peers/std_file.py.

namespace {

unsigned long redoxPacked(int month, int day, int hour, int minute) {
    return compactPacked(2024, month, day, hour, minute);
}

class RedoxHistory : public CompactHistoryTest<XCDriverDeviceREDOX> {
protected:
    RedoxHistory()
        : CompactHistoryTest(
              "REDOX", "DrvREDOX",
              "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8499,0],[8584,1],[8585,-3],[8687,-2]") {}
    void writeMonth(int month, const std::vector<unsigned>& codes,
                    const std::vector<std::vector<double>>& rows) {
        writeCompactMonth(2024, month, codes, rows);
    }
    AnalyserLoadedRows load(const std::vector<std::wstring>& names) {
        return loadRows(names, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    }
};

} // namespace

// Period energies from the counter readings: across the roll-over at
// 999999999 (9 below it, then 5: 15) and at 999999 (4 below, then 3: 8);
// a counter that went down from elsewhere was reset and gives no energy.
// The readings at the beginning of a period come from the record before,
// for the month's first record from the last record of the month before;
// the end readings from the record itself.
TEST_F(RedoxHistory, CountersAcrossRollOversAndMonths) {
    writeMonth(4, {word(L"AE"), word(L"NAET1")},
               {{static_cast<double>(redoxPacked(4, 30, 23, 45)), 999999990, 999995},
                {static_cast<double>(redoxPacked(5, 1, 0, 0)), 999999990, 999995}});
    writeMonth(5, {word(L"AE"), word(L"NAET1")},
               {{static_cast<double>(redoxPacked(5, 1, 0, 15)), 5, 3},
                {static_cast<double>(redoxPacked(5, 1, 0, 30)), 500, 1003},
                {static_cast<double>(redoxPacked(5, 1, 0, 45)), 400, 1003.5}});
    enum { AE, AEB, AEE, NAET1, NAET1B };
    const AnalyserLoadedRows loaded = load({L"AE", L"AEB", L"AEE", L"NAET1", L"NAET1B"});
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(3u, loaded.rows.size());
    double v = 0;
    const AnalyserLoadedRows::Row& first = loaded.rows[0];
    EXPECT_EQ(XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0).toUnixSeconds(), first.date.toUnixSeconds());
    ASSERT_TRUE(first.number(AE, v));
    EXPECT_NEAR(15.0, v, 1e-6);
    ASSERT_TRUE(first.number(AEB, v));
    EXPECT_NEAR(999999990.0, v, 1e-6);
    ASSERT_TRUE(first.number(AEE, v));
    EXPECT_NEAR(5.0, v, 1e-6);
    ASSERT_TRUE(first.number(NAET1, v));
    EXPECT_NEAR(8.0, v, 1e-6);
    ASSERT_TRUE(first.number(NAET1B, v));
    EXPECT_NEAR(999995.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(AE, v));
    EXPECT_NEAR(495.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(NAET1, v));
    EXPECT_NEAR(1000.0, v, 1e-6);
    EXPECT_FALSE(loaded.rows[2].number(AE, v)); // 500 to 400: a reset
    ASSERT_TRUE(loaded.rows[2].number(NAET1, v));
    EXPECT_NEAR(0.5, v, 1e-6);
}

// Months without records between: the reading before May's first record is
// the last one of February, three months back.
TEST_F(RedoxHistory, TheBeginReadingComesFromAnEarlierMonthWhenTheOnesBetweenHaveNoFile) {
    writeMonth(2, {word(L"AE")}, {{static_cast<double>(redoxPacked(2, 29, 23, 45)), 100}});
    writeMonth(5, {word(L"AE")}, {{static_cast<double>(redoxPacked(5, 1, 0, 15)), 130}});
    enum { AE, AEB };
    const AnalyserLoadedRows loaded = load({L"AE", L"AEB"});
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(1u, loaded.rows.size());
    double v = 0;
    ASSERT_TRUE(loaded.rows[0].number(AE, v));
    EXPECT_NEAR(30.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[0].number(AEB, v));
    EXPECT_NEAR(100.0, v, 1e-6);
}

// A file of older firmware stores the total consumed active energy under
// record code 890 (read in thousandths); the spectra gather the harmonics a record stores.
TEST_F(RedoxHistory, OlderEnergyCodeAndSpectra) {
    const unsigned harmonic = word(L"ARM3V1") & 0xF000;
    writeMonth(5, {0x8000 | 890, harmonic | 502, harmonic | 504, harmonic | 506},
               {{static_cast<double>(redoxPacked(5, 1, 0, 15)), 100000, 31, 52, 73},
                {static_cast<double>(redoxPacked(5, 1, 0, 30)), 112500, 31, 52, 73}});
    enum { AE, ARMV1, ARMV2 };
    const AnalyserLoadedRows loaded = load({L"AE", L"ARMV1", L"ARMV2"});
    ASSERT_EQ(2u, loaded.rows.size());
    double v = 0;
    ASSERT_TRUE(loaded.rows[1].number(AE, v));
    EXPECT_NEAR(12.5, v, 1e-6);
    EXPECT_EQ((std::vector<int>{3, 5, 7}), loaded.rows[1].orders(ARMV1));
    const std::vector<double> values = loaded.rows[1].harmonics(ARMV1);
    ASSERT_EQ(3u, values.size());
    EXPECT_NEAR(values[0] * 52 / 31, values[1], 1e-9);
    EXPECT_NEAR(values[0] * 73 / 31, values[2], 1e-9);
    EXPECT_TRUE(loaded.rows[1].orders(ARMV2).empty());
}
