#include "engine/DataFolderMaintenance.h"

#include <cstdint>
#include <map>

#include <sys/statvfs.h>

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCHostPath.h"

namespace {

// The number a folder name stands for when it is made of 1 to 4 decimal
// digits; -1 for any other name.
int folderNumber(const XCWString& name) {
    const int32_t length = name.length();
    if (length < 1 || length > 4)
        return -1;
    int value = 0;
    for (int32_t i = 0; i < length; ++i) {
        const wchar_t c = name.at(static_cast<uint32_t>(i));
        if (c < L'0' || c > L'9')
            return -1;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// The sub-folders of folder (ending with a separator) whose names are
// numbers from low to high, by number. Links are not folders.
std::map<int, XCWString> numberedFolders(const XCWString& folder, int low, int high) {
    std::map<int, XCWString> found;
    XCFileFind find;
    if (!find.findFile(concat(folder, L"*")))
        return found;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots() || !find.isDirectory())
            continue;
        const int number = folderNumber(find.getFileName());
        if (number >= low && number <= high)
            found.emplace(number, concat(find.getFilePath(), L"/"));
    } while (more);
    return found;
}

const XCWString dataFolder() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return XCWString();
    const XCWString& path = setup->getDataPath();
    if (path.endsWith(L"/") || path.endsWith(L"\\"))
        return path;
    return concat(path, L"/");
}

} // namespace

bool hasEnoughDiskSpace() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return true;
    const int64_t minimum = setup->getDiskFreeSpace();
    XCString utf8;
    wideToUtf8(utf8, setup->getDataPath());
    struct statvfs info {};
    if (::statvfs(XCHostPath::map(utf8.data()).c_str(), &info) != 0)
        return true;
    const uint64_t freeBytes = static_cast<uint64_t>(info.f_bsize) * static_cast<uint64_t>(info.f_bavail);
    if (minimum < 0)
        return true;
    return freeBytes > static_cast<uint64_t>(minimum);
}

bool isDiskMinimumBeyondFileSystem() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    const int64_t minimum = setup->getDiskFreeSpace();
    if (minimum < 0)
        return false;
    XCString utf8;
    wideToUtf8(utf8, setup->getDataPath());
    struct statvfs info {};
    if (::statvfs(XCHostPath::map(utf8.data()).c_str(), &info) != 0)
        return false;
    const uint64_t totalBytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_blocks);
    return static_cast<uint64_t>(minimum) > totalBytes;
}

bool removeOldestDataMonth() {
    const XCWString data = dataFolder();
    if (data.isEmpty())
        return true;
    XCDateTime now;
    now.setToNowUtc();
    const int currentMonth = now.getYear() * 12 + (now.getMonth() - 1);

    for (const auto& year : numberedFolders(data, 1, 9999)) {
        const std::map<int, XCWString> months = numberedFolders(year.second, 1, 12);
        if (months.empty())
            continue; // an empty year, or one holding other things: left alone
        const auto& oldest = *months.begin();
        if (year.first * 12 + (oldest.first - 1) >= currentMonth)
            return false;
        removeDirectoryTree(oldest.second, true, true);
        removeDirectoryIfEmpty(year.second.data());
        return true;
    }
    return true;
}
