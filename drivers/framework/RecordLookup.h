#pragma once

#include <cstddef>
#include <vector>

#include "foundation/text/XCStringT.h"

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

// The channel selector a variable of the quality files chooses, from its
// name: "VEVQ" and a number 1 to 3 adds that channel's bit (1, 2, 4);
// "FOXV" and "FOXA" (waveform captures), and "FOX3VN", "FOX3AN" and
// "FOX3AEL", give 8; "FOX3V" or "FOX3A" and a number 1 to 3 add its bit.
// Any other name leaves the selector as it is.
unsigned recordChannelOfVariable(const XCWString& name, unsigned channel);

// Record times around a date over the history files of the referenced
// variables ([scope@qualifier:]device.variable): the files each variable's
// device keeps its records in (the name they bear is the device's
// getVariableFileName: its own name, or the name of a part of it that keeps
// files of its own, as a radio manager's sensors do) are searched once for
// every kind of file the variables stored there name (the variables'
// history flags: 0x1 STD, 0x2 EVQ, 0x4 H24, 0x8 STP, 0x10 EVE, 0x20 WAT,
// 0x40 TVF, 0x80 TVV, 0x100 CMT), the EVQ and CMT files by the channels the
// variables choose. nearest is the record time closest to the
// date (of two equally close, the one found first); with neighbours,
// previous and next are the record times closest before and after it.
// Unknown devices and variables add nothing; every out-time is invalid
// when nothing is found.
void findRecordTimesAround(const std::vector<XCWString>& references, const XCDateTime& date,
                           bool withNeighbours, XCDateTime& nearest, XCDateTime& previous, XCDateTime& next);

// The data-file path of a device or file driver (its getDataFilePath); for
// no driver or any other kind of driver "???", which names no file.
void getDriverDataFilePath(XCDriver* driver, wchar_t* buffer, size_t size, const XCDateTime& month,
                           unsigned kind);
