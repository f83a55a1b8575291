#include "datafiles/RecordStoreReport.h"

#include <cwchar>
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
    raiseDataStop(cause, holder, line);
}

void reportRecordStored(const XCWString& holder, const XCWString& path) {
    const XCWString scope = storeScope(path);
    XCWString line(L"Records stored again: ");
    line.append(storeVolumeOf(path));
    line.append(L" (");
    line.append(holder);
    line.append(L")");
    endDataStops(scope, line);
    XCWString held(L"Records stored again after the wall clock went back (");
    held.append(holder);
    held.append(L")");
    clearDataStop(XCWString(kHeldCause), holder, held);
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
    raiseDataStop(XCWString(kHeldCause), holder, line);
}

bool recordPrecedesFileEnd(XCFile& file, const XCDateTime& stamp) {
    if (!file.isOpen() || !stamp.isValid())
        return false;
    const XCDateTime& last = file.lastRecordDate();
    return last.isValid() && stamp < last;
}
