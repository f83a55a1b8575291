#include "datafiles/RecordStoreReport.h"

#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "datafiles/XCFile.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCHostPath.h"

namespace {

const wchar_t* const kStoreCause = L"records\t";
const wchar_t* const kHeldCause = L"held\t";

XCWString storeScope(const XCWString& path) {
    XCWString scope(kStoreCause);
    scope.append(storeVolumeOf(path));
    scope.append(L"\t");
    return scope;
}

// A file among the holders of a store fault, told from the devices and
// groups that hold it too (their names never begin with a tab).
XCWString fileHolder(const XCWString& path) {
    XCWString holder(L"\tfile\t");
    holder.append(path);
    return holder;
}

// The hold after a step back, as the status tells it and at the pace it
// is told again: the last stored record of each holder that holds (invalid
// when only its file's later records are known), and the wall-clock time
// of the record held when the hold was last told.
struct Holds {
    std::mutex mutex;
    std::map<std::wstring, XCDateTime> lastStored;
    XCDateTime lastTold;
};

Holds& holds() {
    static Holds instance;
    return instance;
}

std::wstring holdKey(const XCWString& holder) {
    return std::wstring(holder.data() != nullptr ? holder.data() : L"");
}

// The holder of a store fault as the holder of one series of files: the
// holder's name and its file's name without the month part ("M.S1" of
// "/mnt/f1/Data/2026/03/M.S1 03-2026.tvf"). A driver that stores for
// others (a radio manager for each of its sensors) holds each of its files'
// faults apart, so that a store into one file never ends what another met,
// while a device's own next month still ends what its month before met.
XCWString seriesHolder(const XCWString& holder, const XCWString& path) {
    const std::wstring text(path.data() != nullptr ? path.data() : L"");
    const size_t slash = text.rfind(L'/');
    std::wstring file = slash == std::wstring::npos ? text : text.substr(slash + 1);
    // " MM-YYYY" followed by the extension's dot.
    for (size_t at = file.size(); at-- > 0;) {
        if (at + 9 > file.size() || file[at] != L' ' || file[at + 3] != L'-' || file[at + 8] != L'.')
            continue;
        bool digits = true;
        for (size_t k : {1, 2, 4, 5, 6, 7})
            digits = digits && file[at + k] >= L'0' && file[at + k] <= L'9';
        if (digits) {
            file.erase(at);
            break;
        }
    }
    XCWString key(holder);
    key.append(L"\t");
    key.append(XCWString(file.c_str()));
    return key;
}

} // namespace

XCWString storeVolumeOf(const XCWString& path) {
    std::string system;
    if (!widePathToUtf8(path, system) || system.empty() || system[0] != '/')
        return path;
    // The deepest folder of the path that exists, then up while the parent
    // lies on the same file system; never above the system's "/".
    struct stat st {};
    std::string folder = system;
    for (;;) {
        const size_t slash = folder.rfind('/');
        folder = slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
        if (folder == "/" || ::stat(XCHostPath::map(folder.c_str()).c_str(), &st) == 0)
            break;
    }
    if (folder != "/" && ::stat(XCHostPath::map(folder.c_str()).c_str(), &st) == 0) {
        const dev_t device = st.st_dev;
        while (folder != "/") {
            const size_t slash = folder.rfind('/');
            const std::string parent = slash == 0 ? std::string("/") : folder.substr(0, slash);
            struct stat up {};
            if (::stat(XCHostPath::map(parent.c_str()).c_str(), &up) != 0 || up.st_dev != device)
                break;
            folder = parent;
        }
    }
    XCWString volume;
    utf8ToWide(volume, XCString(folder.c_str()));
    return volume;
}

XCWString recordDateText(const XCDateTime& date) {
    if (!date.isValid())
        return XCWString(L"no date");
    wchar_t text[40];
    std::swprintf(text, 40, L"%04d-%02d-%02d %02d:%02d:%02d UTC", date.getYear(), date.getMonth(),
                  date.getDay(), date.getHour(), date.getMinute(), date.getSecond());
    return XCWString(text);
}

void reportRecordNotStored(const XCWString& holder, const XCWString& path, int error) {
    const XCWString reason = systemErrorText(error);
    XCWString cause = storeScope(path);
    cause.append(reason);
    XCWString line(L"Records not stored: ");
    line.append(path);
    line.append(L": ");
    line.append(reason);
    line.append(L" (");
    line.append(holder);
    line.append(L"); live values go on, records are stored again once the folder takes them");
    // The cause (the volume and the reason: a full or read-only card is one
    // line whatever the number of devices) is held by the device's series of
    // files and by its file, so that a store by either ends it and a store
    // by anything else on the volume (another sensor of the same manager
    // included) does not.
    raiseDataStop(cause, seriesHolder(holder, path), line);
    raiseDataStop(cause, fileHolder(path), line);
}

void reportRecordStored(const XCWString& holder, const XCWString& path) {
    const XCWString scope = storeScope(path);
    XCWString line(L"Records stored again: ");
    line.append(path);
    line.append(L" (");
    line.append(holder);
    line.append(L")");
    endDataStopsHeldBy(scope, {seriesHolder(holder, path), fileHolder(path)}, line);
    XCWString held(L"Records stored again after the wall clock went back (");
    held.append(holder);
    held.append(L")");
    clearDataStop(XCWString(kHeldCause), holder, held);
    Holds& all = holds();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.lastStored.erase(holdKey(holder));
}

void reportRecordHeld(const XCWString& holder, const XCDateTime& stamp, const XCDateTime& last) {
    XCWString line(L"Wall clock behind the records: ");
    line.append(holder);
    line.append(L" holds its record of ");
    line.append(recordDateText(stamp));
    if (last.isValid()) {
        line.append(L", its last stored record is of ");
        line.append(recordDateText(last));
    } else {
        line.append(L", its file has later records");
    }
    line.append(L"; records are held until the clock passes it, so that no period is counted twice");
    const XCWString cause(kHeldCause);
    const bool began = raiseDataStop(cause, holder, line);
    Holds& all = holds();
    std::unique_lock<std::mutex> lock(all.mutex);
    XCDateTime& known = all.lastStored[holdKey(holder)];
    if (last.isValid() && (!known.isValid() || known < last))
        known = last;
    // Told when it begins, then again once the clock has moved on by an hour
    // from the record last told (either way: a further step back is a new
    // moment to tell it) for as long as it lasts, so that a clock set far
    // back is not one line lost in the log while nothing is stored.
    if (began || !all.lastTold.isValid() || !stamp.isValid()) {
        all.lastTold = stamp;
        return;
    }
    const long long moved = std::llabs(static_cast<long long>(stamp.toUnixSeconds()) -
                                       static_cast<long long>(all.lastTold.toUnixSeconds()));
    if (moved < kHoldRetellSeconds)
        return;
    all.lastTold = stamp;
    lock.unlock();
    retellDataStop(cause, line);
}

RecordsHeldState recordsHeldState() {
    RecordsHeldState state;
    const std::vector<XCWString> holders = dataStopHolders(XCWString(kHeldCause));
    Holds& all = holds();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const XCWString& holder : holders) {
        ++state.holders;
        const auto found = all.lastStored.find(holdKey(holder));
        if (found != all.lastStored.end() && found->second.isValid() &&
            (!state.until.isValid() || state.until < found->second))
            state.until = found->second;
    }
    return state;
}

bool recordPrecedesFileEnd(XCFile& file, const XCDateTime& stamp) {
    if (!file.isOpen() || !stamp.isValid())
        return false;
    const XCDateTime& last = file.lastRecordDate();
    return last.isValid() && stamp < last;
}
