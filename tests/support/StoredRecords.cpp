#include "support/StoredRecords.h"

#include <ctime>
#include <unistd.h>

#include "support/RunProgram.h"
#include "support/WaitUntil.h"

std::string storedRecordReader() {
    return std::string(TELVARO_PEERS_DIR) + "/virtual_file.py";
}

size_t dumpedRecordCount(const std::string& dump) {
    size_t records = 0;
    for (size_t at = dump.find("\nrecord "); at != std::string::npos; at = dump.find("\nrecord ", at + 1))
        ++records;
    return records;
}

std::string currentMonthStdFile(const std::string& device) {
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    char folder[32], month[16];
    std::strftime(folder, sizeof folder, "mnt/f1/Data/%Y/%m/", &utc);
    std::strftime(month, sizeof month, " %m-%Y.std", &utc);
    return std::string(folder) + device + month;
}

bool waitForStoredRecords(const std::string& path, size_t count, int timeoutMs) {
    const std::string reader = storedRecordReader();
    return waitUntil(
        [&] {
            return ::access(path.c_str(), R_OK) == 0 &&
                   dumpedRecordCount(runProgram({"/usr/bin/python3", reader, "dump", path}).output) >= count;
        },
        timeoutMs);
}
