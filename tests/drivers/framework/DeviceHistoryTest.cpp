#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <thread>

#include "HistoryTestSupport.h"
#include "support/RunningTotalCase.h"

// History queries of the device base over its monthly STD files.

namespace {

XCDateTime at(int mo, int d, int h, int mi, int s = 0) {
    return XCDateTime(2014, mo, d, h, mi, s, 0, 0);
}

class DeviceHistory : public DriverEventsFixture {
protected:
    FakeWallClock clock;
    DataFolder data;
};

} // namespace

TEST_F(DeviceHistory, RowsArePeriodStartsAndTheRecordEndingAtTheEndIsIncluded) {
    HistoryModel model(L"HIST");
    for (int minute : {15, 30, 45, 60, 75})
        model.storeAt(at(3, 5, 10, 0) + XCTimeSpan(0, 0, minute, 0, 0, 0), minute);
    TestRecordSet records({kCodeAverage, kCodeNotStored});
    EXPECT_TRUE(model.queryHistory(records, at(3, 5, 10, 0), at(3, 5, 11, 0)));
    EXPECT_EQ(900, records.period.getTotalSeconds());
    const std::vector<XCDateTime> expected = {at(3, 5, 10, 0), at(3, 5, 10, 15), at(3, 5, 10, 30),
                                              at(3, 5, 10, 45)};
    EXPECT_EQ(expected, records.times());
    const TestRecordSet::TestRow* first = records.row(at(3, 5, 10, 0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ((std::map<int, double>{{0, 15.0}}), first->cells); // the unstored variable gets no cell

    // A period without records still reads its files; months without files
    // give false.
    TestRecordSet empty({kCodeAverage});
    EXPECT_TRUE(model.queryHistory(empty, at(3, 6, 0, 0), at(3, 7, 0, 0)));
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_FALSE(model.queryHistory(empty, XCDateTime(2013, 5, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2013, 6, 1, 0, 0, 0, 0, 0)));
}

TEST_F(DeviceHistory, TheMonthAfterIsReadWhenTheLastPeriodEndsInIt) {
    HistoryModel model(L"EDGE");
    model.storeAt(at(4, 1, 0, 0), 7); // period 31 March 23:45 - 1 April 00:00
    TestRecordSet records({kCodeAverage});
    EXPECT_TRUE(model.queryHistory(records, at(3, 31, 23, 0), at(3, 31, 23, 50)));
    EXPECT_EQ(1, model.filesRead); // April's; March has no file
    ASSERT_EQ(1u, records.rows.size());
    EXPECT_EQ(at(3, 31, 23, 45), records.times()[0]);
}

TEST_F(DeviceHistory, RecordSecondsAreRoundedDownToFiveBeforeThePeriodIsTakenOff) {
    HistoryModel model(L"ODD");
    model.storeAt(at(3, 5, 10, 0), 1); // creates the file
    XCStdFile file;
    ASSERT_EQ(1, file.open(XCWString(L"/Data/2014/03/ODD 03-2014.std"), false));
    ASSERT_TRUE(file.newRecord());
    file.setRecordDouble(file.findRecordVariable(313), at(3, 5, 10, 15, 3).toUnixTime());
    file.setRecordDouble(file.findRecordVariable(1), 42);
    ASSERT_TRUE(file.appendRecord());
    file.close();
    TestRecordSet records({kCodeAverage});
    EXPECT_TRUE(model.queryHistory(records, at(3, 5, 10, 0), at(3, 5, 10, 30)));
    const TestRecordSet::TestRow* row = records.row(at(3, 5, 10, 0));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(42.0, row->cells.at(0));
}

TEST_F(DeviceHistory, CountersGiveIncreasesAcrossRolloversMonthsAndResets) {
    HistoryModel model(L"COUNT");
    model.counters = true;
    model.storeAt(at(2, 28, 23, 45), 980); // last record of February
    model.storeAt(at(3, 1, 0, 0), 995);
    model.storeAt(at(3, 1, 0, 15), 15); // rolled over: (1000 - 995) + 1 + 15
    model.storeAt(at(3, 1, 0, 30), 40);
    model.storeAt(at(3, 1, 0, 45), 500);
    model.storeAt(at(3, 1, 1, 0), 15); // reset: 500 is not above 900
    const uint32_t startOf = kCodeAverage | (1u << 16);
    const uint32_t endOf = kCodeAverage | (1u << 17);
    TestRecordSet records({kCodeAverage, startOf, endOf});
    EXPECT_TRUE(model.queryHistory(records, at(2, 28, 23, 45), at(3, 1, 1, 0)));
    const struct {
        XCDateTime row;
        std::map<int, double> cells;
    } expected[] = {
        {at(2, 28, 23, 45), {{0, 15}, {1, 980}, {2, 995}}}, // previous from February's file
        {at(3, 1, 0, 0), {{0, 21}, {1, 995}, {2, 15}}},     {at(3, 1, 0, 15), {{0, 25}, {1, 15}, {2, 40}}},
        {at(3, 1, 0, 30), {{0, 460}, {1, 40}, {2, 500}}},   {at(3, 1, 0, 45), {{1, 500}, {2, 15}}},
    };
    ASSERT_EQ(5u, records.rows.size());
    for (const auto& e : expected) {
        const TestRecordSet::TestRow* row = records.row(e.row);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(e.cells, row->cells) << e.row.toUnixSeconds();
    }

    double last = 0;
    EXPECT_TRUE(model.findLastStdValue(at(3, 20, 0, 0), 1, last));
    EXPECT_EQ(980, last);
    EXPECT_TRUE(model.findLastStdValue(at(4, 2, 0, 0), 1, last));
    EXPECT_EQ(15, last);
    EXPECT_FALSE(model.findLastStdValue(at(3, 20, 0, 0), 77, last));
    // The reach is kRunningTotalMonthsBack months before the date's: March
    // 2014 is eleven months before February 2015 and twelve before March.
    last = 0;
    EXPECT_TRUE(model.findLastStdValue(XCDateTime(2015, 2, 20, 0, 0, 0, 0, 0), 1, last));
    EXPECT_EQ(15, last);
    EXPECT_FALSE(model.findLastStdValue(XCDateTime(2015, 3, 20, 0, 0, 0, 0, 0), 1, last));
}

// The reading before a period is the last one that holds the value, past
// a record that lacks it and into the month before: a period's energy is
// the readings' growth and the sum of its parts.
TEST_F(DeviceHistory, CounterEnergyAddsUpAcrossGapsAndMonths) {
    HistoryModel model(L"GAPS");
    model.counters = true;
    model.counterMaximum = 1e9;
    int month = 0;
    for (const RunningTotalCaseRecord& r : runningTotalCaseRecords()) {
        if (r.end.getMonth() != month) {
            // The month's first record makes its file.
            month = r.end.getMonth();
            model.storeAt(r.end, r.reading);
            continue;
        }
        XCStdFile file;
        wchar_t path[64];
        std::swprintf(path, 64, L"/Data/2024/%02d/GAPS %02d-2024.std", month, month);
        ASSERT_EQ(1, file.open(XCWString(path), false));
        ASSERT_TRUE(file.newRecord());
        file.setRecordDouble(file.findRecordVariable(313), r.end.toUnixTime());
        file.setRecordDouble(file.findRecordVariable(1), r.reading);
        ASSERT_TRUE(file.appendRecord());
    }
    expectRunningTotalCaseAddsUp([&](const XCDateTime& from, const XCDateTime& to) {
        TestRecordSet records({kCodeAverage});
        EXPECT_TRUE(model.queryHistory(records, from, to));
        double sum = 0;
        for (const auto& row : records.rows)
            for (const auto& cell : row.second->cells)
                sum += cell.second;
        return sum;
    });
    // The month before's last record lacks the value: the one before it.
    double last = 0;
    EXPECT_TRUE(model.findLastStdValue(runningTotalCaseAt(3, 5, 0, 0), 1, last));
    EXPECT_EQ(990, last);
}

// A device may set its record period at identification on its poll thread
// while a request reads its history: each query sees one of the periods set,
// whole, and the thread checker sees no race.
TEST_F(DeviceHistory, AQueryBesideAPeriodSetAtIdentificationSeesOnePeriod) {
    HistoryModel model(L"IDENT");
    for (int minute : {15, 30, 45})
        model.storeAt(at(3, 5, 10, 0) + XCTimeSpan(0, 0, minute, 0, 0, 0), minute);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread poll([&] {
        for (int i = 0; !done.load() || i < 2; ++i) {
            model.setSavePeriod(XCTimeSpan(0, 0, 0, i % 2 == 0 ? 600 : 900, 0, 0));
            started.store(true);
        }
    });
    while (!started.load())
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
        TestRecordSet records({kCodeAverage});
        model.queryHistory(records, at(3, 5, 10, 0), at(3, 5, 11, 0));
        const int seconds = records.period.getTotalSeconds();
        EXPECT_TRUE(seconds == 600 || seconds == 900) << seconds;
        XCTimeSpan period;
        model.getStorePeriod(period);
        EXPECT_TRUE(period.getTotalSeconds() == 600 || period.getTotalSeconds() == 900);
    }
    done.store(true);
    poll.join();
}
