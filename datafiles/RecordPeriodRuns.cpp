/*
 * Remembers which record period applied to which stretch of a data file, once the period in force
 * differs from the one in its header. Each run holds a period in seconds and the second after
 * which it starts, and the list stays in ascending order. It lives in a small text file beside the
 * data file: load reads it, and keepFor extends and saves it. The look-ups read the list alone and
 * fall back on the header's period passed in by the caller.
 */
#include "datafiles/RecordPeriodRuns.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "datafiles/DataFileRules.h"
#include "datafiles/XCFile.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/DateTimeTexts.h"

namespace {

// The longest runs file read: far more runs than a month can hold at the
// shortest period a technician would set by hand.
const long kMaxRunsFileBytes = 64 * 1024;

int64_t wholeSeconds(const XCDateTime& date) {
    // Rounds down, also before 1970: 12.9 becomes 12 and -0.5 becomes -1.
    return static_cast<int64_t>(std::floor(date.toUnixTime()));
}

XCTimeSpan secondsSpan(int32_t seconds) {
    return XCTimeSpan(0, 0, 0, seconds, 0, 0);
}

} // namespace

XCWString RecordPeriodRuns::pathFor(const XCWString& dataPath) {
    return dataFileSiblingName(dataPath, L'p');
}

void RecordPeriodRuns::load(const XCWString& dataPath) {
    // Cleared before anything can fail, so a missing or unreadable runs file leaves no runs of an
    // earlier file behind.
    m_runs.clear();
    if (dataPath.isEmpty())
        return;
    FILE* in = fopenW(pathFor(dataPath), XCWString(L"r"));
    if (in == nullptr)
        return;
    char line[128];
    long read = 0;
    while (read < kMaxRunsFileBytes && std::fgets(line, sizeof line, in) != nullptr) {
        read += static_cast<long>(std::strlen(line));
        long long after = 0;
        int seconds = 0;
        // Holds the 15 characters that %15s may read plus the terminating NUL.
        char word[16];
        Run run;
        // Takes "after 1000 every 60". For "after none every 900" the %lld stops at the word, and
        // the second pattern is tried.
        if (std::sscanf(line, "after %lld every %d", &after, &seconds) == 2)
            run.after = after;
        else if (std::sscanf(line, "after %15s every %d", word, &seconds) == 2 && std::string(word) == "none")
            run.after = kEverything;
        else
            continue;
        // Runs follow each other in date order; one that does not is not
        // this file's.
        if (seconds <= 0 || (!m_runs.empty() && run.after <= m_runs.back().after))
            continue;
        run.seconds = seconds;
        m_runs.push_back(run);
    }
    std::fclose(in);
}

const RecordPeriodRuns::Run* RecordPeriodRuns::runOf(const XCDateTime& stored) const {
    if (m_runs.empty() || !stored.isValid())
        return nullptr;
    const int64_t date = wholeSeconds(stored);
    const Run* found = nullptr;
    for (const Run& run : m_runs) {
        // The second in run.after still belongs to the run before it. With runs "none every 900"
        // and "after 1000 every 60", a record at 1000 has 900 s and one at 1001 has 60 s. A date
        // before the first run gets null, which means the file's own period.
        if (run.after != kEverything && date <= run.after)
            break;
        found = &run;
    }
    return found;
}

XCTimeSpan RecordPeriodRuns::periodOf(const XCDateTime& stored, const XCTimeSpan& filePeriod) const {
    const Run* run = runOf(stored);
    return run != nullptr ? secondsSpan(run->seconds) : filePeriod;
}

XCDateTime RecordPeriodRuns::earliestRowOf(const XCDateTime& stored) const {
    const Run* run = runOf(stored);
    // Without a run, or with one that covers everything, there is no lower limit, and a default
    // date says so.
    if (run == nullptr || run->after == kEverything)
        return XCDateTime();
    return XCDateTime(static_cast<double>(run->after));
}

XCTimeSpan RecordPeriodRuns::shortest(const XCTimeSpan& filePeriod) const {
    int32_t seconds = filePeriod.getTotalSeconds();
    for (const Run& run : m_runs)
        if (seconds <= 0 || run.seconds < seconds)
            seconds = run.seconds;
    return secondsSpan(seconds > 0 ? seconds : 0);
}

XCTimeSpan RecordPeriodRuns::longest(const XCTimeSpan& filePeriod) const {
    int32_t seconds = filePeriod.getTotalSeconds();
    for (const Run& run : m_runs)
        if (run.seconds > seconds)
            seconds = run.seconds;
    return secondsSpan(seconds > 0 ? seconds : 0);
}

bool RecordPeriodRuns::save(const XCWString& dataPath) const {
    std::string host;
    if (!widePathToHost(pathFor(dataPath), host))
        return false;
    std::string text;
    for (const Run& run : m_runs) {
        char line[64];
        if (run.after == kEverything)
            std::snprintf(line, sizeof line, "after none every %d\n", static_cast<int>(run.seconds));
        else
            std::snprintf(line, sizeof line, "after %lld every %d\n", static_cast<long long>(run.after),
                          static_cast<int>(run.seconds));
        text += line;
    }
    // The whole list is written to a replacement that takes the name only at commit, so a failed
    // write does not leave half a list under it.
    XCAtomicFile out;
    return out.open(host, 0644) && out.write(text) && out.commit();
}

// Must be called before the record dated stamp is appended: the new run starts after the last
// record then in the file. True means the period is already known or was saved.
bool RecordPeriodRuns::keepFor(XCFile& file, const XCWString& dataPath, const XCTimeSpan& filePeriod,
                               const XCDateTime& stamp, const XCTimeSpan& period, const XCWString& holder) {
    // A file whose header names no period is dated by the holder's period
    // in force, whatever it was stored with: nothing to keep.
    if (filePeriod.getTotalSeconds() <= 0 || period.getTotalSeconds() <= 0 || !stamp.isValid())
        return true;
    const int records = file.recordCount();
    if (records <= 0 && !m_runs.empty()) {
        // Runs of a file that was moved aside or removed: the new file is
        // its header's.
        if (removeFileW(pathFor(dataPath)) != 0 && errno != ENOENT)
            return false;
        m_runs.clear();
    }
    // The period the next record would be given as things stand: the last run's, or the header's
    // when there are no runs. If it equals the wanted one, the usual case, no file is touched.
    const int32_t inForce = m_runs.empty() ? filePeriod.getTotalSeconds() : m_runs.back().seconds;
    if (inForce == period.getTotalSeconds())
        return true;
    Run run;
    run.seconds = period.getTotalSeconds();
    // Stays so when the file has no records or its last date is invalid: the run then covers the
    // whole file.
    run.after = kEverything;
    if (records > 0) {
        const XCDateTime last = file.lastRecordDate();
        if (last.isValid())
            run.after = wholeSeconds(last);
    }
    // Example: the last record is at 1000 and the period was changed to 60 s, then to 300 s before
    // another record came. Both runs start after 1000, so the 300 s run takes the place of the 60
    // s one.
    if (!m_runs.empty() && run.after <= m_runs.back().after) {
        // No record of the last run went in: that run is replaced.
        m_runs.pop_back();
        if (!m_runs.empty() && run.after <= m_runs.back().after)
            m_runs.pop_back();
    }
    // Added before saving, because save writes out the list as it stands.
    m_runs.push_back(run);
    const bool saved = save(dataPath);
    const std::wstring fromText = formatIso8601StdW(stamp);
    const wchar_t* from = fromText.c_str();
    // A runs file that cannot be written is said once while it lasts (a
    // record of every period tries again), and once more when it is kept.
    XCWString cause(L"record periods of ");
    cause.append(dataPath);
    XCWString line;
    if (saved) {
        logMessage(LogWarning,
                   L"Records of '%ls' from %ls are stored every %d s in '%ls', begun at %d s: each keeps its "
                   L"own period, listed in '%ls'.",
                   holder.data(), from, static_cast<int>(run.seconds), dataPath.data(),
                   static_cast<int>(filePeriod.getTotalSeconds()), pathFor(dataPath).data());
        warnW(L"Records of '%ls' from %ls are stored every %d s in '%ls', begun at %d s: each keeps its own "
              L"period, listed in '%ls'.\n",
              holder.data(), from, static_cast<int>(run.seconds), dataPath.data(),
              static_cast<int>(filePeriod.getTotalSeconds()), pathFor(dataPath).data());
        line = L"Records of '";
        line.append(holder);
        line.append(L"' keep their period again beside '");
        line.append(dataPath);
        line.append(L"'.");
        clearDataStop(cause, holder, line);
        return true;
    }
    const int error = errno;
    // If the unsaved run stayed, the next call would find its period in force and return true
    // without trying to write the file.
    m_runs.pop_back();
    wchar_t text[64];
    std::swprintf(text, 64, L"' (errno %d): they are answered at %d s.", error,
                  static_cast<int>(filePeriod.getTotalSeconds()));
    line = L"Records of '";
    line.append(holder);
    line.append(L"' from ");
    line.append(from);
    line.append(L", stored every ");
    wchar_t seconds[16];
    std::swprintf(seconds, 16, L"%d", static_cast<int>(run.seconds));
    line.append(seconds);
    line.append(L" s, cannot keep their period beside '");
    line.append(dataPath);
    line.append(text);
    raiseDataStop(cause, holder, line);
    return false;
}
