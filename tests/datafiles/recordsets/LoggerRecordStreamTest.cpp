#include <vector>

#include "RecordSetFixture.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"

namespace {

XCDateTime streamAt(int h, int mi) {
    return XCDateTime(2024, 4, 1, h, mi, 0, 0, 0);
}

XCTimeSpan streamMinutes(int m) {
    return XCTimeSpan(0, 0, m, 0, 0, 0);
}

// A meter whose history reader hands the row at the end of the span asked as
// well, as a reader that gives the rows around a span may: a stream takes
// each row from the slice it belongs to.
class OverreachingMeter : public Meter {
public:
    explicit OverreachingMeter(const wchar_t* name) : Meter(name) {}
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        return Meter::readHistoryFile(records, from, to + XCTimeSpan(0, 0, 0, 1, 0, 0), path);
    }
};

// Such a meter storing every 15 minutes from 00:00 to 03:45 (its records end
// their periods, 00:15 to 04:00), the value of each row its minute of the
// day; streams of four cells a slice, one hour of its rows, so every slice
// after the first begins on a row.
class LoggerRecordStreams : public RecordSetFixture {
protected:
    void SetUp() override {
        RecordSetFixture::SetUp();
        meter.reset(new OverreachingMeter(L"METER"));
        std::vector<std::pair<XCDateTime, std::vector<double>>> records;
        for (int m = 15; m <= 240; m += 15)
            records.push_back({streamAt(0, 0) + streamMinutes(m), {double(m - 15)}});
        writeRecords(L"METER", {3}, records);
        info.addVariable(XCWString(L"METER.K3"));
        LoggerRecordStream::setDefaultSliceCells(4);
    }
    void TearDown() override {
        LoggerRecordStream::setDefaultSliceCells(LoggerRecordStream::kDefaultSliceCells);
        meter.reset();
        RecordSetFixture::TearDown();
    }
    std::unique_ptr<OverreachingMeter> meter;
    XCLoggerInfo info;
};

} // namespace

// The rows as read, slice by slice, are the period's rows read whole: each
// once, a row on a slice's border included, in date order.
TEST_F(LoggerRecordStreams, SlicesHandEveryRowOnceARowOnTheirBorderIncluded) {
    LoggerRecordStream stream(info, streamAt(0, 0), streamAt(4, 0));
    ASSERT_TRUE(stream.isSliceable());
    // Unix seconds, which a failure shows readably.
    std::vector<long long> dates;
    std::vector<double> values;
    EXPECT_TRUE(stream.forEachRow(streamMinutes(15), XCDateTime(), [&](const LoggerDataRecord& row) {
        dates.push_back(static_cast<long long>(row.date.toUnixSeconds()));
        const LoggerDataRecord::Cell* cell = row.cell(0);
        values.push_back(cell != nullptr && cell->isSet ? cell->value.getDouble() : -1.0);
        return true;
    }));
    XCLoggerData whole;
    whole.setInfo(info);
    ASSERT_TRUE(whole.setPeriod(streamAt(0, 0), streamAt(4, 0)));
    std::vector<long long> wholeDates;
    LoggerDataRecordList& rows = *whole.recordsForPeriod(streamMinutes(15));
    for (auto it = rows.windowBegin(); it != rows.windowEnd(); ++it)
        wholeDates.push_back(static_cast<long long>(it->date.toUnixSeconds()));
    ASSERT_EQ(16u, wholeDates.size());
    EXPECT_EQ(wholeDates, dates);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(15.0 * static_cast<double>(i), values[i]) << i;
}

// A table of exactly its limit of values is answered; one more is refused,
// told by the span before a record is read and by the rows as they come.
TEST_F(LoggerRecordStreams, ATableOfExactlyItsLimitOfValuesIsAnswered) {
    const struct {
        size_t limit;
        bool answered;
    } cases[] = {{16, true}, {17, true}, {15, false}};
    for (const auto& c : cases) {
        LoggerRecordStream told(info, streamAt(0, 0), streamAt(4, 0));
        EXPECT_EQ(!c.answered, told.spanExceeds(streamMinutes(15), 1, c.limit)) << c.limit;
        LoggerRecordStream filled(info, streamAt(0, 0), streamAt(4, 0));
        XCLoggerData set;
        set.setInfo(info);
        EXPECT_EQ(c.answered, filled.fillCondensed(set, {{0, 0}}, streamMinutes(15), c.limit)) << c.limit;
        if (c.answered) {
            EXPECT_EQ(16u, set.rawRecords().size()) << c.limit;
        }
    }
}
