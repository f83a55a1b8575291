#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class XCFile;

// The record periods of a month file whose device changed its store period
// within the month. The file's header names one period, the one it was
// begun with; the records stored after a change keep their own in a small
// text file beside it ("x.std" -> "x.pstd"), one run a line:
//
//   after <Unix seconds> every <seconds>
//
// A run holds for the records dated after its "after" date (the date of the
// file's last record when the period changed; every record of a file that
// had none). The file itself keeps its format, so a reader that knows only
// the header still reads every record; the readers of this system date each
// record by its own period (recordRowDate with the runs).
class RecordPeriodRuns {
public:
    struct Run {
        // Records dated after this date (Unix seconds) are of this period;
        // kEverything: every record of the file.
        int64_t after = 0;
        int32_t seconds = 0;
    };
    static constexpr int64_t kEverything = INT64_MIN;

    // The runs file of a month file: "p" inserted after the last "." of
    // its name, in its own folder.
    static XCWString pathFor(const XCWString& dataPath);

    // Reads the runs kept beside the month file; none when there is no such
    // file. A line that does not read is left out.
    void load(const XCWString& dataPath);
    void clear() { m_runs.clear(); }
    bool empty() const { return m_runs.empty(); }
    const std::vector<Run>& runs() const { return m_runs; }

    // The period of a record stored at `stored`: its run's, else the file's
    // own (`filePeriod`, the header's).
    XCTimeSpan periodOf(const XCDateTime& stored, const XCTimeSpan& filePeriod) const;
    // The earliest row a record stored at `stored` may have: the end of the
    // last record before its run (so that the first record of a longer
    // period never covers the shorter ones before it); invalid when none.
    XCDateTime earliestRowOf(const XCDateTime& stored) const;
    // The shortest and the longest period of the file's records, for the
    // searches that find a row's record by its date.
    XCTimeSpan shortest(const XCTimeSpan& filePeriod) const;
    XCTimeSpan longest(const XCTimeSpan& filePeriod) const;

    // Before a record of `period` dated `stamp` is appended to the open
    // month file at `dataPath` (whose header period is `filePeriod`, these
    // runs loaded with it): when the period in force at the file's end
    // differs, a run is added and the runs file replaced on disk (synced)
    // before the record goes in, and `holder` (the device or group) says it
    // once on the log and the standard error. Runs left beside a file that
    // holds no record (a month file begun anew) are removed first. False
    // when the runs could not be kept; the record is still to be stored.
    bool keepFor(XCFile& file, const XCWString& dataPath, const XCTimeSpan& filePeriod,
                 const XCDateTime& stamp, const XCTimeSpan& period, const XCWString& holder);

private:
    const Run* runOf(const XCDateTime& stored) const;
    bool save(const XCWString& dataPath) const;

    std::vector<Run> m_runs;
};
