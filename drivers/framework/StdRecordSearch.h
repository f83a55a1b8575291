#pragma once

class XCDateTime;
class XCStdFile;

// The index of the first record of an open STD file dated at or after the
// date; -1 when every record is earlier or the file holds none. Dates
// before the first record give the first one.
int findFirstStdRecordAtOrAfter(XCStdFile& file, const XCDateTime& date);
