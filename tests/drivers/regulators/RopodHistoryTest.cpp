#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/values/XCValue.h"

// The ROPOD history reader through a record set, over monthly files written
// by the independent writer of tests/peers/std_file.py under the name the
// regulator's files have always had ("DrvVEBOX"); the regulator "Panel"
// stores every 900 s.

namespace {

// The header the driver writes: year base, store period 900 s and the
// scale items 320, 321, 392, 393, 418 and 495.
const char* const kRopodHistoryHeader =
    "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8610,-1],[8687,-2]";

double ropodStamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

class RopodHistory : public CompactHistoryTest<XCDriverDeviceROPOD> {
protected:
    RopodHistory() : CompactHistoryTest("ROPOD", "DrvVEBOX", kRopodHistoryHeader) {}
};

} // namespace

// The driver's own answer to a history query: rows by period start, the
// rows' period as read.
class RopodRecordSet : public HistoryRecordSet {
public:
    class RopodRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit RopodRecordSet(uint32_t code) : m_code(code) {}
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& span) override { period = span; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return {{m_code, 0}}; }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<RopodRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new RopodRow());
        return row.get();
    }
    XCTimeSpan period = XCTimeSpan(0, 1, 0, 0, 0, 0);
    std::map<int64_t, std::unique_ptr<RopodRow>> rows;

private:
    uint32_t m_code;
};

// A record is filed under the start of the period it closes (10:15:03 with
// 900 s: 10:00:00); a row exactly at the end of the query is read too. The
// rows' period as read becomes the store period when that is shorter.
TEST_F(RopodHistory, RowsAtThePeriodStartUpToTheEnd) {
    writeCompactMonth(2024, 5, {word(L"VI1")},
                      {{ropodStamp(2024, 5, 2, 10, 15, 3), 2305},
                       {ropodStamp(2024, 5, 2, 10, 30, 0), 2310},
                       {ropodStamp(2024, 5, 2, 10, 45, 0), 2315}});
    RopodRecordSet set(0);
    ASSERT_TRUE(driver->queryHistory(set, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0),
                                     XCDateTime(2024, 5, 2, 10, 15, 0, 0, 0)));
    EXPECT_EQ(900, set.period.getTotalSeconds());
    ASSERT_EQ(2u, set.rows.size());
    const int64_t first = XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0).toUnixSeconds();
    ASSERT_EQ(1u, set.rows.count(first));
    ASSERT_EQ(1u, set.rows.count(first + 900));
    EXPECT_NEAR(230.5, set.rows[first]->cells[0], 1e-9);
    EXPECT_NEAR(231.0, set.rows[first + 900]->cells[0], 1e-9);

    // Nothing asked of this driver: no answer.
    struct RopodNoColumns : RopodRecordSet {
        RopodNoColumns() : RopodRecordSet(0) {}
        std::vector<Requested> requestedVariables(XCDriver&) override { return {}; }
    } empty;
    EXPECT_FALSE(driver->queryHistory(empty, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0),
                                      XCDateTime(2024, 5, 2, 11, 0, 0, 0, 0)));
}

// The counters read back as the period's increase: across the roll-over at
// 4294967295 (4294967290 then 5: 11), none for a period in which the
// counter went down from a low reading (1000 then 10), then counting on.
// The step connection counters of all 14 steps are increases; the energies'
// beginning and end readings are the previous and the own record's.
TEST_F(RopodHistory, CountersAcrossTheRollOverAndASetBack) {
    // The energy files hold whole units as signed 32-bit numbers, as the
    // data files do: 4294967280 and 4294967290 are kept as -16 and -6.
    const std::vector<double> counter = {4294967280.0, 4294967290.0, 5, 1000, 10, 30};
    const std::vector<double> energy = {-16, -6, 5, 1000, 10, 30.5};
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < counter.size(); ++i)
        rows.push_back({ropodStamp(2024, 6, 3, 1, static_cast<int>(15 * (i + 1)), 0), energy[i], counter[i],
                        counter[i]});
    writeCompactMonth(2024, 6, {word(L"AE"), word(L"NCC1"), word(L"NCC14")}, rows);
    enum { AE, AEB, AEE, NCC1, NCC14 };
    const AnalyserLoadedRows loaded =
        loadRows({L"AE", L"AEB", L"AEE", L"NCC1", L"NCC14"}, XCDateTime(2024, 6, 3, 0, 0, 0, 0, 0),
                 XCDateTime(2024, 6, 4, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(counter.size(), loaded.rows.size());
    struct Expected {
        bool has;
        double increase;
    };
    const Expected increases[] = {{false, 0}, {true, 10}, {true, 11}, {true, 995}, {false, 0}, {true, 20}};
    for (size_t i = 0; i < counter.size(); ++i) {
        SCOPED_TRACE(i);
        double v = -1;
        for (int column : {AE, NCC1, NCC14}) {
            EXPECT_EQ(increases[i].has, loaded.rows[i].number(column, v)) << column;
            if (increases[i].has && column != AE) {
                EXPECT_NEAR(increases[i].increase, v, 1e-6) << column;
            }
        }
        if (increases[i].has && loaded.rows[i].number(AE, v)) {
            EXPECT_NEAR(i == 5 ? 20.5 : increases[i].increase, v, 1e-6);
        }
        EXPECT_EQ(i > 0, loaded.rows[i].number(AEB, v));
        if (i > 0) {
            EXPECT_NEAR(energy[i - 1], v, 1e-6);
        }
        ASSERT_TRUE(loaded.rows[i].number(AEE, v));
        EXPECT_NEAR(energy[i], v, 1e-6);
    }
}

// A query that starts at a month's first record takes the counter before
// it from the last record of an earlier month's file, up to six months
// back; without one the first period has no increase.
TEST_F(RopodHistory, FirstRecordTakesItsBaseFromAnEarlierMonth) {
    writeCompactMonth(2024, 3, {word(L"NCC2")}, {{ropodStamp(2024, 3, 31, 23, 45, 0), 100}});
    writeCompactMonth(2024, 7, {word(L"NCC2")},
                      {{ropodStamp(2024, 7, 1, 0, 15, 0), 130}, {ropodStamp(2024, 7, 1, 0, 30, 0), 131}});
    writeCompactMonth(2024, 9, {word(L"NCC2")}, {{ropodStamp(2024, 9, 1, 0, 15, 0), 500}});
    struct Case {
        int month;
        bool has;
        double increase;
    };
    // July finds March (four months back); September finds July.
    const Case cases[] = {{7, true, 30}, {9, true, 369}};
    for (const Case& c : cases) {
        const AnalyserLoadedRows loaded = loadRows({L"NCC2"}, XCDateTime(2024, c.month, 1, 0, 0, 0, 0, 0),
                                                   XCDateTime(2024, c.month, 2, 0, 0, 0, 0, 0));
        ASSERT_TRUE(loaded.loaded);
        ASSERT_FALSE(loaded.rows.empty());
        double v = 0;
        EXPECT_EQ(c.has, loaded.rows[0].number(0, v)) << c.month;
        EXPECT_NEAR(c.increase, v, 1e-6) << c.month;
    }
}

TEST_F(RopodHistory, NoEarlierMonthLeavesTheFirstPeriodEmpty) {
    writeCompactMonth(2024, 10, {word(L"NCC3")},
                      {{ropodStamp(2024, 10, 1, 0, 15, 0), 130}, {ropodStamp(2024, 10, 1, 0, 30, 0), 135}});
    const AnalyserLoadedRows loaded =
        loadRows({L"NCC3"}, XCDateTime(2024, 10, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 10, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    double v = 0;
    EXPECT_FALSE(loaded.rows[0].number(0, v));
    ASSERT_TRUE(loaded.rows[1].number(0, v));
    EXPECT_NEAR(5.0, v, 1e-6);
}

// A harmonic table holds the orders of its phase and kind the file stores,
// never the fundamental; one with none stored gets no cell.
TEST_F(RopodHistory, HarmonicTablesOfTheStoredOrders) {
    writeCompactMonth(2024, 8, {word(L"ARM1V1"), word(L"ARM3V1"), word(L"ARM20V1"), word(L"ARM5A2MX")},
                      {{ropodStamp(2024, 8, 1, 0, 15, 0), 230, 4, 1, 7}});
    enum { ARMV1, ARMA2MX, ARMV2 };
    const AnalyserLoadedRows loaded =
        loadRows({L"ARMV1", L"ARMA2MX", L"ARMV2"}, XCDateTime(2024, 8, 1, 0, 0, 0, 0, 0),
                 XCDateTime(2024, 8, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(1u, loaded.rows.size());
    EXPECT_EQ((std::vector<int>{3, 20}), loaded.rows[0].orders(ARMV1));
    // Orders are stored in tenths of a percent.
    const std::vector<double> values = loaded.rows[0].harmonics(ARMV1);
    ASSERT_EQ(2u, values.size());
    EXPECT_NEAR(0.4, values[0], 1e-9);
    EXPECT_NEAR(0.1, values[1], 1e-9);
    EXPECT_EQ((std::vector<int>{5}), loaded.rows[0].orders(ARMA2MX));
    double v = 0;
    EXPECT_FALSE(loaded.rows[0].number(ARMV2, v));
}
