#pragma once

#include <cstddef>
#include <string>

// The number of records in the dump of a data file printed by a peer reader
// (tests/peers/virtual_file.py, std_file.py ... "dump"): its lines that
// begin with "record " after the first line.
size_t dumpedRecordCount(const std::string& dump);
