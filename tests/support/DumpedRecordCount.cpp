/*
 * Each match includes the newline before it, which a first line lacks.
 */
#include "support/DumpedRecordCount.h"

size_t dumpedRecordCount(const std::string& dump) {
    size_t records = 0;
    for (size_t at = dump.find("\nrecord "); at != std::string::npos; at = dump.find("\nrecord ", at + 1))
        ++records;
    return records;
}
