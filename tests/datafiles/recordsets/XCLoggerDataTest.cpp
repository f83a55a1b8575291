/*
 * Checks how a logger data set collects rows, keeps them in date order and condenses them to
 * longer periods by the aggregation kind of each variable. setInfo binds column names to variables
 * of existing meters, then setPeriod loads rows from month files or findOrInsertRecord adds them
 * by hand. recordsForPeriod and summaryRecord derive their results from those raw rows. Meters
 * must therefore exist before setInfo, and files before setPeriod. Files date a record by the end
 * of its period and rows by the start, so loaded rows appear one save period earlier than the
 * records written.
 */
#include <cmath>

#include "RecordSetFixture.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "model/variables/XCVariable.h"

namespace {

XCDateTime at(int y, int mo, int d, int h, int mi) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}
// Counts above 59 are fine: the tests use 60 for an hour and add up to 150 to a date.
XCTimeSpan minutes(int m) {
    return XCTimeSpan(0, 0, m, 0, 0, 0);
}

// The cell of the row of that date, null when the row or the value is missing.
const LoggerDataRecord::Cell* cellAt(LoggerDataRecordList& list, const XCDateTime& date, int column) {
    // Looks only inside the selected window, so a row that exists outside it also gives null.
    for (auto it = list.windowBegin(); it != list.windowEnd(); ++it)
        if (it->date == date) {
            const LoggerDataRecord::Cell* c = it->cell(column);
            return c && c->isSet ? c : nullptr;
        }
    return nullptr;
}

std::vector<XCDateTime> windowDates(LoggerDataRecordList& list) {
    std::vector<XCDateTime> out;
    for (auto it = list.windowBegin(); it != list.windowEnd(); ++it)
        out.push_back(it->date);
    return out;
}

XCLoggerInfo infoOf(const std::vector<const wchar_t*>& names) {
    XCLoggerInfo info;
    for (const wchar_t* n : names)
        info.addVariable(XCWString(n));
    return info;
}

} // namespace

// Five names give four variables. The empty string is skipped, but "[]" loses its brackets and
// stays as an empty name at index 2. "[X" keeps its unpaired bracket, and the lookup is
// case-sensitive.
TEST(XCLoggerInfo, NamesInBracketsLoseThemAndEmptyNamesAddNothing) {
    XCLoggerInfo info = infoOf({L"[A.B]", L"C.D", L"", L"[]", L"[X"});
    ASSERT_EQ(4, info.variableCount());
    EXPECT_EQ(0, info.indexOfVariable(XCWString(L"A.B")));
    EXPECT_EQ(1, info.indexOfVariable(XCWString(L"C.D")));
    EXPECT_EQ(2, info.indexOfVariable(XCWString(L"")));
    EXPECT_EQ(3, info.indexOfVariable(XCWString(L"[X")));
    EXPECT_EQ(-1, info.indexOfVariable(XCWString(L"c.d")));
}

TEST(LoggerDataRecordList, RowsStayOrderedWindowsAreHalfOpenAndNearestPrefersTheEarlier) {
    XCLoggerInfo info = infoOf({L"A.B"});
    LoggerDataRecordList list(&info, 100);
    // Descending and repeated dates still give one ascending row per date.
    for (int m : {45, 30, 30, 0, 15, 60})
        ASSERT_NE(nullptr, list.findOrInsertRecord(at(2024, 3, 5, 10, 0) + minutes(m)));
    EXPECT_EQ(list.findOrInsertRecord(at(2024, 3, 5, 10, 30)),
              list.findOrInsertRecord(at(2024, 3, 5, 10, 30)));
    // Six inserts with 10:30 repeated leave five rows: 10:00, 10:15, 10:30, 10:45 and 11:00.
    ASSERT_EQ(5u, list.size());
    list.setInterval(minutes(60));
    // The begin is included and the end is not, so the existing 11:00 row stays out.
    list.selectWindow(at(2024, 3, 5, 10, 15), at(2024, 3, 5, 11, 0));
    EXPECT_EQ(
        (std::vector<XCDateTime>{at(2024, 3, 5, 10, 15), at(2024, 3, 5, 10, 30), at(2024, 3, 5, 10, 45)}),
        windowDates(list));
    EXPECT_EQ(3, list.windowCount());
    // The gap is measured between neighbouring rows and is not the 60-minute interval set above.
    // With a single row there is no neighbour, and the interval is the answer.
    EXPECT_EQ(minutes(15), list.minimumGap());
    list.selectWindow(at(2024, 3, 5, 11, 0), at(2024, 3, 5, 12, 0));
    EXPECT_EQ(minutes(60), list.minimumGap()); // a single row
    list.selectWindow(at(2024, 3, 5, 9, 0), at(2024, 3, 5, 12, 0));
    // 10:07:30 is 450 seconds from both 10:00 and 10:15, and the earlier row wins. 10:08 is 8
    // minutes from one and 7 from the other, so it moves on to 10:15. Dates before or after all
    // rows get the first or the last one.
    const struct {
        XCDateTime asked;
        XCDateTime found;
    } nearest[] = {
        {at(2024, 3, 5, 10, 7) + XCTimeSpan(0, 0, 0, 30, 0, 0), at(2024, 3, 5, 10, 0)}, // midway
        {at(2024, 3, 5, 10, 8), at(2024, 3, 5, 10, 15)},
        {at(2024, 3, 5, 10, 45), at(2024, 3, 5, 10, 45)},
        {at(2024, 3, 5, 8, 0), at(2024, 3, 5, 10, 0)},
        {at(2024, 3, 6, 0, 0), at(2024, 3, 5, 11, 0)},
        {at(2024, 3, 5, 10, 52), at(2024, 3, 5, 10, 45)},
    };
    for (const auto& c : nearest)
        EXPECT_EQ(c.found, list.findNearestRecord(c.asked)->date);
    list.selectWindow(at(2024, 3, 6, 0, 0), at(2024, 3, 7, 0, 0));
    // The list still holds five rows, but the search is bound to the window, and an empty window
    // yields end().
    EXPECT_EQ(list.end(), list.findNearestRecord(at(2024, 3, 6, 1, 0)));
}

class RecordSets : public RecordSetFixture {};

TEST_F(RecordSets, LoadsTheRecordsOfThePeriodFromTheMonthFiles) {
    Meter meter(L"METER");
    // Records end their 15-minute period: 23:15 holds 23:00 to 23:15.
    std::vector<std::pair<XCDateTime, std::vector<double>>> march, april;
    for (int m = 15; m <= 45; m += 15)
        march.push_back({at(2024, 3, 31, 23, 0) + minutes(m), {double(m)}});
    // These records end at 00:00 to 01:00 and carry 100, 115, 130, 145 and 160. The first one
    // covers 23:45 to 00:00 of the previous day.
    for (int m = 0; m <= 60; m += 15)
        april.push_back({at(2024, 4, 1, 0, 0) + minutes(m), {100.0 + m}});
    writeRecords(L"METER", {3}, march);
    writeRecords(L"METER", {3}, april);

    XCLoggerData set;
    // NOPE is no device and MISSING no variable, so both go. K8 is a real variable and keeps its
    // column even though the files hold no values for it.
    set.setInfo(infoOf({L"NOPE.K3", L"[METER.K3]", L"METER.MISSING", L"METER.K8"}));
    ASSERT_EQ(2, set.info().variableCount()); // unbound variables are dropped
    EXPECT_EQ(0, set.info().indexOfVariable(XCWString(L"METER.K3")));

    EXPECT_TRUE(set.setPeriod(at(2024, 3, 31, 23, 0), at(2024, 4, 1, 0, 30)));
    EXPECT_EQ(minutes(15), set.rawRecords().interval());
    LoggerDataRecordList& raw = *set.recordsForPeriod(minutes(15));
    const std::vector<XCDateTime> expected = {at(2024, 3, 31, 23, 0),  at(2024, 3, 31, 23, 15),
                                              at(2024, 3, 31, 23, 30), at(2024, 3, 31, 23, 45),
                                              at(2024, 4, 1, 0, 0),    at(2024, 4, 1, 0, 15)};
    EXPECT_EQ(expected, windowDates(raw));
    ASSERT_NE(nullptr, cellAt(raw, at(2024, 3, 31, 23, 45), 0));
    // A row dated in March comes from April's file, so loading must also look at the month in
    // which the last period ends.
    EXPECT_EQ(100.0, cellAt(raw, at(2024, 3, 31, 23, 45), 0)->value.getDouble()); // April's first record
    EXPECT_EQ(115.0, cellAt(raw, at(2024, 4, 1, 0, 0), 0)->value.getDouble());
    EXPECT_EQ(nullptr, cellAt(raw, at(2024, 4, 1, 0, 0), 1)); // K8 not in the file

    // Widening loads only the new end.
    EXPECT_TRUE(set.setPeriod(at(2024, 4, 1, 0, 0), at(2024, 4, 1, 1, 0)));
    EXPECT_EQ(at(2024, 3, 31, 23, 0), set.loadedBegin());
    EXPECT_EQ(8u, set.rawRecords().size());
    // The window still starts at the loaded begin, 23:00, and not at the 00:00 just asked for;
    // otherwise it would count four rows.
    EXPECT_EQ(8, set.rawRecords().windowCount());

    // Widening backwards reads the earlier months again only up to the
    // loaded begin; a period with no files fails.
    EXPECT_TRUE(set.setPeriod(at(2024, 3, 31, 22, 0), at(2024, 4, 1, 1, 0)));
    // No records exist between 22:00 and 23:00. The call succeeds, and reading March again adds no
    // duplicate rows.
    EXPECT_EQ(8u, set.rawRecords().size());
    XCLoggerData elsewhere;
    elsewhere.setInfo(infoOf({L"METER.K3"}));
    EXPECT_FALSE(elsewhere.setPeriod(at(2024, 2, 1, 0, 0), at(2024, 2, 2, 0, 0)));
    EXPECT_EQ(0u, elsewhere.rawRecords().size());
}

TEST_F(RecordSets, ARequestCannotGrowASetBeyondItsCellLimit) {
    Meter meter(L"BIG");
    std::vector<std::pair<XCDateTime, std::vector<double>>> records;
    for (int i = 1; i <= 10; ++i)
        records.push_back({at(2024, 5, 1, 0, 0) + minutes(15 * i), {double(i)}});
    writeRecords(L"BIG", {3}, records);
    XCLoggerData set;
    // The file has no K1 values, yet the column counts towards the limit: 8 cells / 2 columns = 4
    // rows.
    set.setInfo(infoOf({L"BIG.K3", L"BIG.K1"}));
    set.setCellLimit(8); // four rows of two cells
    // A truncated load reports failure but keeps what fitted, here the earliest rows 00:00 to
    // 00:45 of the ten on file.
    EXPECT_FALSE(set.setPeriod(at(2024, 5, 1, 0, 0), at(2024, 5, 2, 0, 0)));
    EXPECT_TRUE(set.truncated());
    EXPECT_EQ(4u, set.rawRecords().size());
    EXPECT_EQ(at(2024, 5, 1, 0, 45), std::prev(set.rawRecords().end())->date);

    // Reversed or invalid periods load nothing.
    XCLoggerData other;
    other.setInfo(infoOf({L"BIG.K3"}));
    EXPECT_FALSE(other.setPeriod(at(2024, 5, 2, 0, 0), at(2024, 5, 1, 0, 0)));
    // A default-constructed date counts as invalid.
    EXPECT_FALSE(other.setPeriod(XCDateTime(), at(2024, 5, 1, 0, 0)));
    EXPECT_EQ(0u, other.rawRecords().size());
}

TEST_F(RecordSets, AnHourOfQuarterHoursCondensesByAggregationKind) {
    Meter meter(L"AGG");
    std::vector<const wchar_t*> names;
    std::vector<std::wstring> texts;
    for (int kind : meterKinds())
        texts.push_back(L"AGG.K" + std::to_wstring(kind));
    // The pointers are taken only once texts is complete. Growing that vector moves its strings,
    // which could leave earlier c_str() pointers dangling.
    for (const std::wstring& t : texts)
        names.push_back(t.c_str());
    XCLoggerData set;
    set.setInfo(infoOf(names));
    ASSERT_EQ(static_cast<int>(meterKinds().size()), set.info().variableCount());
    set.lowerFirstPeriod(minutes(15));

    // Values 1, 2, 3, 4 in every column, except the power-factor columns.
    const double values[4] = {1, 2, 3, 4};
    // Indexed by kind - 132. Only the first two entries of each line are stored; the NAN entries
    // are padding.
    const double pf[][4] = {{0.98, -0.98, NAN, NAN}, {0.9, -0.9, NAN, NAN}, {0.9, -0.9, NAN, NAN}};
    for (int r = 0; r < 4; ++r) {
        // All four rows, 10:00 to 10:45, fall into the one hour that starts at 10:00.
        LoggerDataRecord* row =
            static_cast<LoggerDataRecord*>(set.findOrInsertRecord(at(2024, 3, 5, 10, 15 * r)));
        for (size_t c = 0; c < meterKinds().size(); ++c) {
            const int kind = meterKinds()[c];
            if (kind >= 132) {
                if (r < 2)
                    row->setDouble(static_cast<int>(c), pf[kind - 132][r]);
            } else {
                row->setDouble(static_cast<int>(c), values[r]);
            }
        }
    }
    LoggerDataRecordList* hour = set.recordsForPeriod(minutes(60));
    EXPECT_EQ(hour, set.recordsForPeriod(minutes(60))); // built once
    EXPECT_EQ(minutes(60), hour->interval());

    // From 1, 2, 3, 4 come the maximum 4, the minimum 1, the average 10 / 4 = 2.5 and the sum 10.
    // For kind 132 a plain mean of 0.98 and -0.98 would be 0; the expected 1.0 treats them as
    // lying 0.02 to either side of unity. Kind 10 is missing here because its values spread over
    // several rows, checked further down.
    const struct {
        int kind;
        bool isSet;
        double value;
    } expected[] = {
        {0, false, 0}, {1, true, 4},  {2, true, 1},  {3, true, 2.5},   {7, true, 4},      {8, true, 10},
        {9, true, 0},  {11, true, 1}, {12, true, 4}, {132, true, 1.0}, {133, true, -0.9}, {134, true, 0.9},
    };
    for (const auto& e : expected) {
        size_t c = 0;
        // The column is the position in meterKinds(), not the kind itself. The search has no end
        // check, so a kind added to the table must also be in that list.
        while (meterKinds()[c] != e.kind)
            ++c;
        const LoggerDataRecord::Cell* cell = cellAt(*hour, at(2024, 3, 5, 10, 0), static_cast<int>(c));
        ASSERT_EQ(e.isSet, cell != nullptr) << "kind " << e.kind;
        if (cell) {
            EXPECT_NEAR(e.value, cell->value.getDouble(), 1e-9) << "kind " << e.kind;
        }
    }
    // Discrete values keep their own dates (10:00 is also the hour's row).
    size_t discrete = 0;
    while (meterKinds()[discrete] != 10)
        ++discrete;
    ASSERT_NE(nullptr, cellAt(*hour, at(2024, 3, 5, 10, 0), static_cast<int>(discrete)));
    EXPECT_EQ(1.0, cellAt(*hour, at(2024, 3, 5, 10, 0), static_cast<int>(discrete))->value.getDouble());
    ASSERT_NE(nullptr, cellAt(*hour, at(2024, 3, 5, 10, 30), static_cast<int>(discrete)));
    EXPECT_EQ(3.0, cellAt(*hour, at(2024, 3, 5, 10, 30), static_cast<int>(discrete))->value.getDouble());
    // The hour list has a 10:30 row only because of the discrete column. Column 3 is kind 3, as
    // the first four kinds equal their positions.
    EXPECT_EQ(nullptr, cellAt(*hour, at(2024, 3, 5, 10, 30), 3)); // the average's cell only at the hour
    ASSERT_NE(nullptr, cellAt(*hour, at(2024, 3, 5, 10, 45), static_cast<int>(discrete)));
    EXPECT_EQ(4.0, cellAt(*hour, at(2024, 3, 5, 10, 45), static_cast<int>(discrete))->value.getDouble());

    // The summary of the hour condenses the same way.
    LoggerDataRecord* summary = set.summaryRecord(at(2024, 3, 5, 10, 0), at(2024, 3, 5, 11, 0));
    ASSERT_NE(nullptr, summary);
    EXPECT_EQ(at(2024, 3, 5, 10, 0), summary->date);
    EXPECT_EQ(2.5, summary->cell(3)->value.getDouble());
    // A range without rows gives null, not an empty record.
    EXPECT_EQ(nullptr, set.summaryRecord(at(2024, 3, 6, 0, 0), at(2024, 3, 7, 0, 0)));
}

TEST_F(RecordSets, PowerFactorsAndValuesThatAreNoNumbersCondenseSoundly) {
    Meter meter(L"PF");
    XCLoggerData set;
    // The order matters: column 0 is the power factor, and columns 1 to 3 are the maximum, average
    // and minimum that the case table lists.
    set.setInfo(infoOf({L"PF.K132", L"PF.K1", L"PF.K3", L"PF.K2"}));
    set.lowerFirstPeriod(minutes(15));
    // NAN is left out of both the sum and the count: {NAN, 3} averages to 3, not 1.5, and {-5,
    // NAN, -7} to -12 / 2 = -6. With nothing but NAN the cell stays unset. The negative values
    // also show that a maximum does not start from 0, which would beat -5.
    const struct {
        std::vector<double> pfValues;
        double pfAverage;
        std::vector<double> values; // max, average and min columns
        bool hasValue;
        double max, average, min;
    } cases[] = {
        {{0.5, 0.7}, 0.6, {NAN, 3}, true, 3, 3, 3},
        {{-0.5, -0.7}, -0.6, {NAN, NAN}, false, 0, 0, 0},
        {{0.98, -0.98}, 1.0, {-5, NAN, -7}, true, -5, -6, -7},
    };
    int day = 1;
    for (const auto& c : cases) {
        // The third case has three values but two power factors. Its last row leaves column 0
        // unset, and that must not disturb the average of the other two.
        for (size_t i = 0; i < std::max(c.pfValues.size(), c.values.size()); ++i) {
            LoggerDataRecord* row =
                static_cast<LoggerDataRecord*>(set.findOrInsertRecord(at(2024, 6, day, 10, 15 * int(i))));
            if (i < c.pfValues.size())
                row->setDouble(0, c.pfValues[i]);
            if (i < c.values.size())
                for (int col = 1; col <= 3; ++col)
                    row->setDouble(col, c.values[i]);
        }
        // Each case gets its own day, so no two cases share an hour.
        ++day;
    }
    LoggerDataRecordList* hours = set.recordsForPeriod(minutes(60));
    day = 1;
    for (const auto& c : cases) {
        const XCDateTime hour = at(2024, 6, day++, 10, 0);
        ASSERT_NE(nullptr, cellAt(*hours, hour, 0));
        EXPECT_NEAR(c.pfAverage, cellAt(*hours, hour, 0)->value.getDouble(), 1e-9);
        EXPECT_EQ(c.hasValue, cellAt(*hours, hour, 1) != nullptr);
        if (!c.hasValue)
            continue;
        EXPECT_EQ(c.max, cellAt(*hours, hour, 1)->value.getDouble());
        EXPECT_EQ(c.average, cellAt(*hours, hour, 2)->value.getDouble());
        EXPECT_EQ(c.min, cellAt(*hours, hour, 3)->value.getDouble());
    }
    // An empty set condenses to an empty list.
    XCLoggerData empty;
    empty.setInfo(infoOf({L"PF.K1"}));
    // The result is still a list, never null, so callers can ask for its size directly.
    EXPECT_EQ(0u, empty.recordsForPeriod(minutes(60))->size());
}

TEST_F(RecordSets, AFixedPeriodCountsFromTheRequestedBegin) {
    Meter meter(L"FIX");
    // Powers of two make each sum reveal which rows went into it.
    writeRecords(L"FIX", {8},
                 {{at(2024, 3, 5, 10, 5), {1}},
                  {at(2024, 3, 5, 10, 20), {2}},
                  {at(2024, 3, 5, 10, 35), {4}},
                  {at(2024, 3, 5, 10, 50), {8}}});
    XCLoggerData set;
    set.setInfo(infoOf({L"FIX.K8"}));
    // Row dates are the records' period starts: 9:50, 10:05, 10:20, 10:35.
    ASSERT_TRUE(set.setPeriod(at(2024, 3, 5, 10, 5), at(2024, 3, 5, 11, 0)));
    // This row lies before the requested begin and is set by hand to 16, so it cannot be mistaken
    // for the file's value of 1.
    set.rawRecords().findOrInsertRecord(at(2024, 3, 5, 9, 50))->setDouble(0, 16);
    LoggerDataRecordList* list = set.recordsForPeriod(minutes(30));
    // From the begin at 10:05 the half hours run 10:05 to 10:35, with 2 + 4 = 6, and from 10:35
    // on, with 8. The row at 9:50 lies before the begin and lands at 9:30, the half hour of the
    // clock, not at 9:35 as counting back from 10:05 would give.
    EXPECT_EQ((std::vector<XCDateTime>{at(2024, 3, 5, 9, 30), at(2024, 3, 5, 10, 5), at(2024, 3, 5, 10, 35)}),
              windowDates(*list));
    EXPECT_EQ(16.0, cellAt(*list, at(2024, 3, 5, 9, 30), 0)->value.getDouble());
    EXPECT_EQ(6.0, cellAt(*list, at(2024, 3, 5, 10, 5), 0)->value.getDouble());
    EXPECT_EQ(8.0, cellAt(*list, at(2024, 3, 5, 10, 35), 0)->value.getDouble());
}

TEST_F(RecordSets, GoBackColumnsCopyTheValuesOfTheEarlierPeriodAtTheirOwnDates) {
    Meter meter(L"GB");
    // The size of a value tells its year: 7 and 8 belong to 2022, 70 to 2023 and 700 to 2021.
    writeRecords(L"GB", {3}, {{at(2022, 1, 10, 0, 15), {7}}, {at(2022, 1, 10, 0, 30), {8}}});
    writeRecords(L"GB", {3}, {{at(2023, 1, 10, 0, 15), {70}}});
    writeRecords(L"GB", {3}, {{at(2021, 1, 10, 0, 15), {700}}});
    XCLoggerData set;
    set.setInfo(
        infoOf({L"GB.K3", L"GOBACK@1:GB.K3", L"GOBACK@2:GB.K3", L"GOBACK@1:GB.K3", L"GOBACK@0:GB.K3"}));
    // All five references bind, including the repeated one and the one with count 0, so column
    // numbers match the order of the names.
    ASSERT_EQ(5, set.info().variableCount());
    // The period is one year long, so a count of 1 reaches into 2022 and a count of 2 into 2021.
    EXPECT_TRUE(set.setPeriod(at(2023, 1, 1, 0, 0), at(2024, 1, 1, 0, 0)));
    LoggerDataRecordList& raw = *set.recordsForPeriod(set.rawRecords().interval());
    EXPECT_EQ((std::vector<XCDateTime>{at(2021, 1, 10, 0, 0), at(2022, 1, 10, 0, 0), at(2022, 1, 10, 0, 15),
                                       at(2023, 1, 10, 0, 0)}),
              windowDates(raw));
    // The begin moves back to the earliest copied row, 10 January 2021, rather than to the start
    // of that year.
    EXPECT_EQ(at(2021, 1, 10, 0, 0), set.requestedBegin());
    EXPECT_EQ(7.0, cellAt(raw, at(2022, 1, 10, 0, 0), 1)->value.getDouble());
    EXPECT_EQ(8.0, cellAt(raw, at(2022, 1, 10, 0, 15), 1)->value.getDouble());
    EXPECT_EQ(700.0, cellAt(raw, at(2021, 1, 10, 0, 0), 2)->value.getDouble());
    EXPECT_EQ(nullptr, cellAt(raw, at(2022, 1, 10, 0, 0), 3)); // a repeated reference fills only the first
    // The plain column stays empty at the earlier dates although the copied values come from the
    // same variable.
    EXPECT_EQ(nullptr, cellAt(raw, at(2022, 1, 10, 0, 0), 0));
    EXPECT_EQ(70.0, cellAt(raw, at(2023, 1, 10, 0, 0), 0)->value.getDouble());
    // Copied values are not moved to the requested year, so the 2023 row has nothing in the
    // go-back column.
    EXPECT_EQ(nullptr, cellAt(raw, at(2023, 1, 10, 0, 0), 1));
    // A count of 0 is refused and its column stays empty, also for the
    // devices' own loaders.
    for (const XCDateTime& d : windowDates(raw))
        EXPECT_EQ(nullptr, cellAt(raw, d, 4));
}
