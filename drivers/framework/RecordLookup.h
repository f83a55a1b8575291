#pragma once

#include <cstddef>

class XCDateTime;
class XCDriver;

// Record look-ups by date over a driver's monthly files, for the
// history services that step from a date to the nearest, previous or next
// stored record. Times are period starts: a record's date (the end of its
// period) minus the record period of its file (header item 310, 0 without
// one). The STD look-ups also read the VIRTUAL files that devices storing
// pairs of code and value keep under the same names (record period from
// the file's header). Each look-up searches the month of the date and at most eleven
// months before and after it; files are opened read-only and closed again.
// Each returns true and writes the time, or returns false and sets out to
// the invalid date-time.

// The record nearest to the date; on equal distance the earlier one.
bool findNearestStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
// The latest record that starts before the date (records of the month
// before included, the last one too).
bool findPreviousStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
// The earliest record that starts after the date.
bool findNextStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);

// The same over TVF and TVV files, whose record period is that of each
// file's first record.
bool findNearestTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
bool findPreviousTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
bool findNextTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
bool findNearestTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
bool findPreviousTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);
bool findNextTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind);

// The same over STD-layout files whose records carry a channel (1 to 16,
// from record variable 342); only records of channels 1 to 4 whose bit
// (channel - 1) is set in the mask count, and their times are their stored
// dates. The local variant reads file drivers' STD files whatever the kind.
bool findNearestChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                                  unsigned kind);
bool findPreviousChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                                   unsigned kind);
bool findNextChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                               unsigned kind);

// The data-file path of a device or file driver (its getDataFilePath); for
// no driver or any other kind of driver "???", which names no file.
void getDriverDataFilePath(XCDriver* driver, wchar_t* buffer, size_t size, const XCDateTime& month,
                           unsigned kind);
