#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class LoggerDataRecordList;
class XCHttpResponse;
class XCStdFile;
class XCXmlTable;

// Operations of the table family that the file-header, waveform and
// harmonics tables share: the property rows of a device's month event
// file, which STD header variables the file-header table lists, packed
// header times, header ratios, the record-to-record toolbar and the
// harmonics table information.

// A date and time unpacked from a header value.
struct HeaderDateTime {
    int day = 0;
    int month = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The five PROPERTY and VALUE rows of the device's month file of the kind
// "eva", "eve" or "pof", for the month of the table's earliest data time:
// the header name, the version, two fixed numbers and the record count.
// deviceName is UTF-8. 1 when written; 0 without a column, without an
// earliest data time, for a device name that could lead out of the data
// folder, an unknown kind or a file that does not open.
int writeEventFileProperties(XCXmlTable& table, XCHttpResponse& response, const char* deviceName,
                             const char* kind);
// The path of the device's month file with the extension in the data
// folder: "<data folder><yyyy>/<mm>/<device> <mm>-<yyyy>.<extension>";
// false for a device name that could lead out of the folder.
bool monthDataFilePath(const XCWString& device, const XCDateTime& month, const wchar_t* extension,
                       XCWString& out);
// The five identification rows of a data file (PROPERTY and VALUE, id 0):
// its name and version texts, then three counts; false when a row's start
// could not be written (the rows end there).
bool writeFileIdentificationRows(XCHttpResponse& response, const char* name, const char* version, int third,
                                 int fourth, int fifth);
// Whether the file-header table lists the header variable of the code
// (bits 12 to 15 cleared) and the type bits (the value & 0xF000).
bool isListedHeaderCode(int code, int typeBits);
// A packed time of day (hour in bits 12 to 15, minute in 6 to 11, second in
// 0 to 5) with the given year; day and month 0. The fields are not limited
// to their usual ranges.
void unpackHeaderTime(double value, int year, HeaderDateTime& out);
// The divisor B of scaleByHeaderRatio.
double headerRatioDivisor(const XCStdFile& file);
// value × A / B with A the header variable 316 (1 without it) and B the
// header variable 317, else 377 / 10, else 10. A divisor of 0 leaves the
// value unscaled.
double scaleByHeaderRatio(const XCStdFile& file, double value);
// "<toolbar>" with the back and next buttons to the record times before
// and after the shown record and the go-to button at the first record of
// the list's window; only with TOOLBAR (1), 0 otherwise.
int writeToolbarWithRecordDates(XCXmlTable& table, XCHttpResponse& response, LoggerDataRecordList& records,
                                const XCDateTime& previousTime, const XCDateTime& nextTime);
// The harmonics table's "<tableInfo>": the harmonic-order header, then the
// columns' headers with units; only with TABLEINFO (1), 0 otherwise.
int writeHarmonicsTableInfo(XCXmlTable& table, XCHttpResponse& response);
// The "<tableInfo>" of the tables of one instant: a first header of the id
// and caption elements (locked, as wide as one column), then the columns'
// headers with units; only with TABLEINFO (1), 0 otherwise.
int writeInstantTableInfo(XCXmlTable& table, XCHttpResponse& response, const char* id, const char* caption);
