/*
 * Applies the shared running-total search to virtual files by turning the no-value mark into NaN
 * and supplying callbacks that open an earlier month, read a record and fetch a value. The
 * callbacks work on one current file, which starts as the caller's and becomes a local one once an
 * earlier month is asked for.
 */
#include "datafiles/VirtualFileRunningTotals.h"

#include <cmath>

#include "datafiles/XCVirtualFile.h"
#include "model/values/RunningTotal.h"

double virtualFileReading(const XCVirtualFile& file, int32_t identifier) {
    const double value = file.getValue(identifier);
    return value == XCVirtualFile::kNoValue ? NAN : value;
}

std::vector<double> virtualFileReadingsBefore(XCVirtualFile& file, int first,
                                              const std::vector<int32_t>& identifiers, int months,
                                              const std::function<XCWString(int back)>& monthPath) {
    std::vector<double> readings(identifiers.size(), NAN);
    if (identifiers.empty())
        return readings;
    XCVirtualFile earlier;
    // The callbacks follow this pointer, so once a month has been opened, records and readings
    // come from that file and no longer from the caller's.
    XCVirtualFile* open = &file;
    RunningTotalFiles files;
    files.openMonthBefore = [&](int back) {
        const XCWString path = monthPath(back);
        open = &earlier;
        if (path.isEmpty() || earlier.open(path, true) != 1)
            return -1;
        return earlier.recordCount();
    };
    files.readRecord = [&](int index) { return open->readRecord(index); };
    files.reading = [&](size_t k) { return virtualFileReading(*open, identifiers[k]); };
    findRunningTotalReadingsBefore(files, first, months, readings);
    return readings;
}
