#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/time/PackedTimestamp.h"

// The BOKOS history reader through a record set, over monthly "DrvBOKOS"
// files written by the independent writer of tests/peers/std_file.py; the
// regulator "Panel" stores every 900 s.

namespace {

// The header the driver writes: year base, store period 900 s and the
// scale items 320, 321, 392 and 393.
const char* const kBokosHistoryHeader = "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3]";

// The packed record date of a second (year base 2000).
double bokosStamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

class BokosHistory : public CompactHistoryTest<XCDriverDeviceBOKOS> {
protected:
    BokosHistory() : CompactHistoryTest("BOKOS", "DrvBOKOS", kBokosHistoryHeader) {}
};

} // namespace

// A record is filed under the start of the period it closes: its stamp
// with the seconds cut to a multiple of 5, less the file's period (header
// 310), or the driver's own period when the file gives 0. A row at the
// query's end is left out.
TEST_F(BokosHistory, RowsAtTheStartOfTheirPeriod) {
    struct Case {
        const char* header;
        int minute, second;       // the stamp, at 10:mm:ss
        int rowMinute, rowSecond; // the row, at 10:mm:ss
    };
    const Case cases[] = {
        {"[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3]", 15, 3, 0, 0},
        {"[20780,2000],[20790,0],[8512,-1],[8513,-3],[8584,1],[8585,-3]", 15, 3, 0, 0},
        {"[20780,2000],[20790,300],[8512,-1],[8513,-3],[8584,1],[8585,-3]", 15, 3, 10, 0},
        {"[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3]", 59, 59, 44, 55},
    };
    for (const Case& c : cases) {
        header = c.header;
        writeCompactMonth(2024, 5, {word(L"VI1")},
                          {{bokosStamp(2024, 5, 2, 10, c.minute, c.second), 2305},
                           {bokosStamp(2024, 5, 2, 11, c.minute, c.second), 2315}});
        const AnalyserLoadedRows loaded = loadRows({L"VI1"}, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0),
                                                   XCDateTime(2024, 5, 2, 11, 0, 0, 0, 0));
        ASSERT_TRUE(loaded.loaded) << c.header;
        ASSERT_EQ(1u, loaded.rows.size()) << c.header << " " << c.minute;
        EXPECT_EQ(XCDateTime(2024, 5, 2, 10, c.rowMinute, c.rowSecond, 0, 0).toUnixSeconds(),
                  loaded.rows[0].date.toUnixSeconds())
            << c.header << " " << c.minute;
        double v = 0;
        ASSERT_TRUE(loaded.rows[0].number(0, v));
        EXPECT_NEAR(230.5, v, 1e-3);
    }
}

// The counters read back as the period's consumption: across the roll-over
// at 999999999 (999999990 then 5: 15), none for a period in which the
// counter went down from a low reading (a reset), then counting on from the
// new reading. The beginning reading is the previous record's, the end
// reading the record's own; a file's first record with no earlier month
// has neither consumption nor beginning.
TEST_F(BokosHistory, CountersAcrossTheRollOverAndAReset) {
    const std::vector<double> readings = {999999980, 999999990, 5, 500, 100, 130};
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < readings.size(); ++i)
        rows.push_back({bokosStamp(2024, 6, 3, 1, static_cast<int>(15 * (i + 1)), 0), readings[i], 7});
    writeCompactMonth(2024, 6, {word(L"AE"), word(L"NCE")}, rows);
    enum { AE, AEB, AEE, NCE, NCEB };
    const AnalyserLoadedRows loaded =
        loadRows({L"AE", L"AEB", L"AEE", L"NCE", L"NCEB"}, XCDateTime(2024, 6, 3, 0, 0, 0, 0, 0),
                 XCDateTime(2024, 6, 4, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(readings.size(), loaded.rows.size());
    struct Expected {
        bool has;
        double energy;
    };
    const Expected energies[] = {{false, 0}, {true, 10}, {true, 15}, {true, 495}, {false, 0}, {true, 30}};
    for (size_t i = 0; i < readings.size(); ++i) {
        double v = -1;
        EXPECT_EQ(energies[i].has, loaded.rows[i].number(AE, v)) << "row " << i;
        if (energies[i].has) {
            EXPECT_NEAR(energies[i].energy, v, 1e-6) << "row " << i;
        }
        EXPECT_EQ(i > 0, loaded.rows[i].number(AEB, v)) << "row " << i;
        if (i > 0) {
            EXPECT_NEAR(readings[i - 1], v, 1e-6) << "row " << i;
        }
        ASSERT_TRUE(loaded.rows[i].number(AEE, v)) << "row " << i;
        EXPECT_NEAR(readings[i], v, 1e-6) << "row " << i;
        // Another counter keeps its own base.
        EXPECT_EQ(i > 0, loaded.rows[i].number(NCE, v)) << "row " << i;
        if (i > 0) {
            EXPECT_NEAR(0.0, v, 1e-6) << "row " << i;
        }
    }
}

// The first record of January takes its base from the last record of the
// previous year's December file.
TEST_F(BokosHistory, FirstJanuaryRecordFromDecember) {
    writeCompactMonth(2024, 12, {word(L"IE")},
                      {{bokosStamp(2024, 12, 31, 23, 45, 0), 1000}, {bokosStamp(2025, 1, 1, 0, 0, 0), 1040}});
    writeCompactMonth(2025, 1, {word(L"IE")},
                      {{bokosStamp(2025, 1, 1, 0, 15, 0), 1100}, {bokosStamp(2025, 1, 1, 0, 30, 0), 1101}});
    enum { IE, IEB };
    const AnalyserLoadedRows loaded = loadRows({L"IE", L"IEB"}, XCDateTime(2025, 1, 1, 0, 0, 0, 0, 0),
                                               XCDateTime(2025, 1, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    double v = 0;
    ASSERT_TRUE(loaded.rows[0].number(IE, v));
    EXPECT_NEAR(60.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[0].number(IEB, v));
    EXPECT_NEAR(1040.0, v, 1e-6);
    ASSERT_TRUE(loaded.rows[1].number(IE, v));
    EXPECT_NEAR(1.0, v, 1e-6);
}

// A spectrum holds the stored orders 2 to 31 of its phase and kind (not
// the fundamental, not order 32); a spectrum none of whose orders is
// stored gets no cell. Step connection times, stored in seconds, read back
// in hours.
TEST_F(BokosHistory, SpectraAndStepTimes) {
    std::vector<unsigned> codes = {word(L"C1TM"), word(L"C16TM")};
    std::vector<double> row = {bokosStamp(2024, 7, 1, 0, 15, 0), 7200, 90};
    for (int h = 1; h <= 32; ++h) {
        codes.push_back(word((L"ARM" + std::to_wstring(h) + L"AC2").c_str()));
        row.push_back(h * 10);
    }
    // Voltage harmonics are stored in tenths.
    codes.push_back(word(L"ARM3V1"));
    row.push_back(45);
    writeCompactMonth(2024, 7, codes, {row});
    enum { ARMAC2, ARMV1, ARMA1, C1TM, C16TM };
    const AnalyserLoadedRows loaded =
        loadRows({L"ARMAC2", L"ARMV1", L"ARMA1", L"C1TM", L"C16TM"}, XCDateTime(2024, 7, 1, 0, 0, 0, 0, 0),
                 XCDateTime(2024, 7, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(1u, loaded.rows.size());
    const std::vector<int> orders = loaded.rows[0].orders(ARMAC2);
    ASSERT_EQ(30u, orders.size());
    EXPECT_EQ(2, orders.front());
    EXPECT_EQ(31, orders.back());
    const std::vector<double> values = loaded.rows[0].harmonics(ARMAC2);
    ASSERT_EQ(30u, values.size());
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(orders[k] * 10.0, values[k], 1e-9) << "order " << orders[k];
    EXPECT_EQ((std::vector<int>{3}), loaded.rows[0].orders(ARMV1));
    ASSERT_EQ(1u, loaded.rows[0].harmonics(ARMV1).size());
    EXPECT_NEAR(4.5, loaded.rows[0].harmonics(ARMV1)[0], 1e-9);
    EXPECT_TRUE(loaded.rows[0].orders(ARMA1).empty());
    double v = 0;
    ASSERT_TRUE(loaded.rows[0].number(C1TM, v));
    EXPECT_NEAR(2.0, v, 1e-9);
    ASSERT_TRUE(loaded.rows[0].number(C16TM, v));
    EXPECT_NEAR(0.025, v, 1e-9);
}
