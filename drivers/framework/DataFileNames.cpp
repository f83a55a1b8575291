#include "drivers/framework/DataFileNames.h"

#include <cwchar>

#include "drivers/framework/DriverSettings.h"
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
