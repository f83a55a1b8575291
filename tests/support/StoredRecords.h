#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The records of the data files a daemon under test stores, read by the
// independent peer readers (tests/peers/virtual_file.py "dump" and the
// like). A daemon stores each record in the file of the record's own month,
// so a run that meets the turn of a month writes two files of one device:
// these read every month file of a name, never the one of a month taken
// from the clock.

// The path of the peer reader of data files (virtual_file.py).
std::string storedRecordReader();

// The number of records in a dump printed by a peer reader: its lines that
// begin with "record " after the first line.
size_t dumpedRecordCount(const std::string& dump);

// The month files of a name (a device, a group, an event, "systemEvents")
// under a host root, "<root>/mnt/f1/Data/YYYY/MM/<name> MM-YYYY.<extension>",
// oldest month first.
std::vector<std::string> storedMonthFiles(const std::string& root, const std::string& name,
                                          const std::string& extension);

// The dumps of those files one after the other, each by the reader command
// with the file's path appended; "" while there is none. A file's dump is
// read again only once the file has changed since it was last read.
std::string storedMonthsDump(const std::string& root, const std::string& name, const std::string& extension,
                             const std::vector<std::string>& reader);

// The dump of a device's STD records over all its month files (virtual_file.py).
std::string storedRecordsDump(const std::string& root, const std::string& device);

// Waits until a device's STD files under the host root hold at least count
// records in all; false when timeoutMs passed first.
bool waitForStoredRecords(const std::string& root, const std::string& device, size_t count, int timeoutMs);

// The system events of every month's file ("systemEvents MM-YYYY.eve"),
// oldest first, as the independent reader (event_file.py) dumps them, one a
// line: "record VALID DATE TIME CODE OFFSET TEXT".
std::string storedSystemEventsDump(const std::string& root);

// The state values of the valid records of an event record file's dump by
// the independent reader (event_file.py "dump suc"), in file order, one
// character each ("121": on, off, on).
std::string eventDumpStates(const std::string& dump);

// The state values of the valid records of an event's record files
// ("<event> MM-YYYY.suc") of every month, oldest first and in file order
// (eventDumpStates); their dump goes to dump when given.
std::string storedEventStates(const std::string& root, const std::string& event, std::string* dump = nullptr);
