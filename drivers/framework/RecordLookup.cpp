#include "drivers/framework/RecordLookup.h"

#include <cwchar>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/time/XCDateTime.h"

namespace {

const size_t kPathSize = 1024;
// Months searched on each side of the date's month.
const int kMonthsAround = 11;

// One month's file, open read-only, with its record period.
class MonthFile {
public:
    MonthFile() : file(true) {}
    // True when the file opens and holds a record.
    bool open(XCDriver* driver, const XCDateTime& month, unsigned kind) {
        if (!month.isValid())
            return false;
        wchar_t path[kPathSize];
        getDriverDataFilePath(driver, path, kPathSize, month, kind);
        if (!path[0] || !file.open(XCWString(path), true))
            return false;
        period = file.getPeriod();
        return file.recordCount() > 0;
    }
    int count() { return file.recordCount(); }
    // The period start of record i; false when it cannot be read.
    bool startOf(int i, XCDateTime& out) {
        XCDateTime date;
        if (i < 0 || i >= count() || !file.readRecord(i) || !file.getRecordDate(date) || !date.isValid())
            return false;
        out = date - period;
        return true;
    }
    // The latest record starting before the date (or at it, when inclusive);
    // damaged records are passed over.
    bool latestBefore(const XCDateTime& date, bool inclusive, XCDateTime& out) {
        int i = findFirstStdRecordAtOrAfter(file, date + period);
        for (int j = i < 0 ? count() - 1 : i; j >= 0; --j) {
            XCDateTime start;
            if (startOf(j, start) && (start < date || (inclusive && start == date))) {
                out = start;
                return true;
            }
        }
        return false;
    }
    // The earliest record starting after the date (or at it, when inclusive).
    bool earliestAfter(const XCDateTime& date, bool inclusive, XCDateTime& out) {
        int i = findFirstStdRecordAtOrAfter(file, date + period);
        if (i < 0)
            return false;
        for (int n = count(); i < n; ++i) {
            XCDateTime start;
            if (startOf(i, start) && (date < start || (inclusive && start == date))) {
                out = start;
                return true;
            }
        }
        return false;
    }

private:
    XCStdFile file;
    XCTimeSpan period;
};

// Searches the month after the date's (a record ending there can start in
// it), the date's month and eleven months back.
bool searchBack(XCDriver* driver, const XCDateTime& date, bool inclusive, unsigned kind, XCDateTime& out) {
    for (int offset = 1; offset >= -kMonthsAround; --offset) {
        MonthFile month;
        if (month.open(driver, dataFileMonth(date, offset), kind) && month.latestBefore(date, inclusive, out))
            return true;
    }
    return false;
}

bool searchForward(XCDriver* driver, const XCDateTime& date, bool inclusive, unsigned kind, XCDateTime& out) {
    for (int offset = 0; offset <= kMonthsAround; ++offset) {
        MonthFile month;
        if (month.open(driver, dataFileMonth(date, offset), kind) && month.earliestAfter(date, inclusive, out))
            return true;
    }
    return false;
}

// The distance in microseconds.
long long distance(const XCDateTime& a, const XCDateTime& b) {
    const long long ua = static_cast<long long>(a.toUnixSeconds()) * 1000000 + a.getMicroseconds();
    const long long ub = static_cast<long long>(b.toUnixSeconds()) * 1000000 + b.getMicroseconds();
    return ua > ub ? ua - ub : ub - ua;
}

bool answer(bool found, const XCDateTime& time, XCDateTime& out) {
    out = found ? time : XCDateTime();
    return found;
}

} // namespace

void getDriverDataFilePath(XCDriver* driver, wchar_t* buffer, size_t size, const XCDateTime& month,
                           unsigned kind) {
    if (!buffer || size == 0)
        return;
    if (XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(driver)) {
        device->getDataFilePath(buffer, size, month, kind);
        return;
    }
    std::swprintf(buffer, size, L"???");
}

bool findNearestStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    XCDateTime before;
    XCDateTime after;
    const bool hasBefore = date.isValid() && searchBack(driver, date, true, kind, before);
    const bool hasAfter = date.isValid() && searchForward(driver, date, true, kind, after);
    if (hasBefore && hasAfter)
        return answer(true, distance(before, date) <= distance(after, date) ? before : after, out);
    return answer(hasBefore || hasAfter, hasBefore ? before : after, out);
}

bool findPreviousStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    XCDateTime found;
    return answer(date.isValid() && searchBack(driver, date, false, kind, found), found, out);
}

bool findNextStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    XCDateTime found;
    return answer(date.isValid() && searchForward(driver, date, false, kind, found), found, out);
}
