#include "drivers/framework/StdRecordSearch.h"

#include "datafiles/XCStdFile.h"

int findFirstStdRecordAtOrAfter(XCStdFile& file, const XCDateTime& date) {
    if (file.recordCount() <= 0)
        return -1;
    // The index search answers "at or after" only between the first and the
    // last record; the ends are settled here.
    if (date <= file.firstRecordDate())
        return 0;
    if (file.lastRecordDate() < date)
        return -1;
    return file.findRecord(date, 2);
}
