#include "drivers/framework/DataFileNames.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/time/XCDateTime.h"

namespace {

struct KindExtensions {
    unsigned kind;
    const wchar_t* data;
    const wchar_t* index;
};

const KindExtensions kExtensions[] = {
    {0, L"std", L"istd"},      {1, L"evq", L"ievq"},  {2, L"h24", L"ih24"},  {3, L"stp", L"istp"},
    {4, L"eve", L"ieve"},      {5, L"wat", L"iwat"},  {7, L"hst", L"ihst"},  {8, L"cwf", L"icwf"},
    {9, L"eva", L"ieva"},      {10, L"pof", L"ipof"}, {11, L"suc", L"dat"},  {12, L"pkc", L"ipkc"},
    {14, L"mekes", L"imekes"}, {15, L"tvf", L"istd"}, {16, L"tvv", L"istd"}, {17, L"cmt", L"icmt"},
    {19, L"log", L"ilog"},
};

const KindExtensions& extensionsOf(unsigned kind) {
    for (const KindExtensions& entry : kExtensions)
        if (entry.kind == kind)
            return entry;
    return kExtensions[0];
}

} // namespace

const wchar_t* dataFileExtension(unsigned kind) {
    return extensionsOf(kind).data;
}

const wchar_t* indexFileExtension(unsigned kind) {
    return extensionsOf(kind).index;
}

bool isSafeDataFileName(const XCWString& name) {
    const wchar_t* text = name.data();
    if (!text || !*text)
        return false;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'/' || *p == L'\\' || *p < 0x20 || *p == 0x7F)
            return false;
        if (p[0] == L'.' && p[1] == L'.')
            return false;
    }
    return true;
}

bool formatDataFilePath(wchar_t* buffer, size_t size, const XCWString& folder, const XCWString& name,
                        const XCDateTime& month, const wchar_t* extension) {
    if (!buffer || size == 0)
        return false;
    buffer[0] = L'\0';
    if (folder.isEmpty() || !isSafeDataFileName(name) || !month.isValid() || !extension)
        return false;
    const int year = month.getYear();
    const int monthNumber = month.getMonth();
    const int written = std::swprintf(buffer, size, L"%ls%04d/%02d/%ls %02d-%04d.%ls", folder.data(), year,
                                      monthNumber, name.data(), monthNumber, year, extension);
    if (written < 0 || static_cast<size_t>(written) >= size) {
        // A path cut short could name another file: none at all instead.
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

XCDateTime dataFileMonth(const XCDateTime& date, int offset) {
    const int index = date.getYear() * 12 + (date.getMonth() - 1) + offset;
    return XCDateTime(index / 12, index % 12 + 1, 1, 0, 0, 0, 0, 0);
}

XCWString currentDataFolder() {
    DriverSettings* setup = DriverSettings::getInstance();
    return setup ? setup->getDataPath() : XCWString();
}

std::vector<std::pair<int, std::wstring>> numberedSubfolders(const std::wstring& folder) {
    std::vector<std::pair<int, std::wstring>> out;
    XCFileFind find;
    if (!find.findFile(XCWString((folder + L"*").c_str())))
        return out;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots() || !find.isDirectory())
            continue;
        const XCWString found = find.getFileName();
        const std::wstring name(found.data(), static_cast<size_t>(found.length()));
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        out.emplace_back(static_cast<int>(std::wcstol(name.c_str(), nullptr, 10)), name);
    } while (more);
    return out;
}

bool dataFileExists(const std::wstring& path) {
    FILE* file = fopenW(XCWString(path.c_str()), XCWString(L"r"));
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool retireDataFile(const std::wstring& folder, const std::wstring& name) {
    std::wstring target;
    for (int n = 0; n < 100; ++n) {
        wchar_t prefix[16];
        std::swprintf(prefix, 16, L"__del%02d__", n);
        target = folder + L"/" + prefix + name;
        if (!dataFileExists(target))
            break;
        if (n == 99)
            removeFileW(XCWString(target.c_str()));
    }
    return renameFileW(XCWString((folder + L"/" + name).c_str()), XCWString(target.c_str())) == 0;
}

int renameMonthDataFiles(const XCWString& from, const XCWString& to) {
    if (!isSafeDataFileName(from) || !isSafeDataFileName(to) || from == to)
        return 0;
    const XCWString folder = currentDataFolder();
    if (folder.isEmpty())
        return 0;
    const std::wstring data(folder.data(), static_cast<size_t>(folder.length()));
    const std::wstring oldName(from.data(), static_cast<size_t>(from.length()));
    const std::wstring newName(to.data(), static_cast<size_t>(to.length()));
    int renamed = 0;
    for (const auto& year : numberedSubfolders(data)) {
        for (const auto& month : numberedSubfolders(data + year.second + L"/")) {
            const std::wstring monthFolder = data + year.second + L"/" + month.second + L"/";
            wchar_t stamp[24];
            std::swprintf(stamp, 24, L" %02d-%04d", month.first, year.first);
            const std::wstring head = oldName + stamp;
            for (const std::wstring& file : findPlainFileNames(monthFolder)) {
                if (file.compare(0, head.size(), head) != 0 || file.size() <= head.size() ||
                    file[head.size()] != L'.')
                    continue;
                const std::wstring target = monthFolder + newName + stamp + file.substr(head.size());
                if (dataFileExists(target))
                    continue;
                if (renameFileW(XCWString((monthFolder + file).c_str()), XCWString(target.c_str())) == 0)
                    ++renamed;
            }
        }
    }
    return renamed;
}
