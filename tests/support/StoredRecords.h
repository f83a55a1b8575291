#pragma once

#include <cstddef>
#include <string>

// The records of the data files a daemon under test stores, read by the
// independent peer reader (tests/peers/virtual_file.py "dump").

// The path of the peer reader of data files (virtual_file.py).
std::string storedRecordReader();

// The number of records in a dump printed by a peer reader: its lines that
// begin with "record " after the first line.
size_t dumpedRecordCount(const std::string& dump);

// The host-root relative path of a device's STD file of the current month
// (UTC): "mnt/f1/Data/YYYY/MM/<device> MM-YYYY.std".
std::string currentMonthStdFile(const std::string& device);

// Waits until the data file at path (absolute) holds at least count
// records; false when timeoutMs passed first.
bool waitForStoredRecords(const std::string& path, size_t count, int timeoutMs);
