#pragma once

class RecordPeriodRuns;
class XCDateTime;
class XCTimeSpan;

// What the date of a stored record marks: the end of the period it closes
// (a store tick's record, as written by the devices and the groups) or the
// start of its period (a record copied from another server's answer, whose
// rows are already dated so).
enum class RecordDateMark { PeriodEnd, PeriodStart };

// The date a periodic record is answered at: the start of the period it
// was stored for. Every history reader turns a record's date into its row
// through this one rule, so a record is answered at the same date whatever
// reads it and whatever its period.
//
// The date is taken to the whole second, its seconds cut down to a
// multiple of `stepSeconds` (a record written a few seconds late by a
// meter's clock still lands on its period), then, for a date at the
// period's end, moved back by the period. The cut keeps to the period's
// own grid: it is the largest step that divides both `stepSeconds` and the
// period, so a record of a period that is not a multiple of the step (6 s,
// 7 s) keeps its exact second and two records never share a row. A zero
// period (a record dated by its own time, not closing a period) is only
// cut. The invalid date for an invalid one.
XCDateTime recordRowDate(const XCDateTime& stored, const XCTimeSpan& period, int stepSeconds = 5,
                         RecordDateMark mark = RecordDateMark::PeriodEnd);

// The same for a record date held as Unix time.
XCDateTime recordRowDate(double storedUnixTime, const XCTimeSpan& period, int stepSeconds = 5,
                         RecordDateMark mark = RecordDateMark::PeriodEnd);

// The row of a record of a month file, dated at its period's end, by the
// period it was stored for: its run's (RecordPeriodRuns) where the holder's
// period changed within the month, else `filePeriod`, the file's own. The
// first record of a longer period never goes back past the record before
// it, so it covers only what it was stored for and two records never share
// a row.
XCDateTime recordRowDate(const XCDateTime& stored, const RecordPeriodRuns& runs, const XCTimeSpan& filePeriod,
                         int stepSeconds = 5);
XCDateTime recordRowDate(double storedUnixTime, const RecordPeriodRuns& runs, const XCTimeSpan& filePeriod,
                         int stepSeconds = 5);
