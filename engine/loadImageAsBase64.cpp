/*
 * Turns an image file, looked up in two installation folders in turn, into Base64 text. The name
 * is checked first because it is joined to the folder paths unchanged. The file is then read whole
 * into memory and encoded in one step.
 */
#include "engine/loadImageAsBase64.h"

#include <cstdio>
#include <vector>

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/FileSystemCalls.h"

namespace {

// Checks the name segment by segment. The terminating zero closes the last segment too, so "a/.."
// is refused while "a..b" passes.
bool isConfinedName(const XCWString& name) {
    if (name.isEmpty() || name.at(0) == L'/')
        return false;
    const wchar_t* p = name.data();
    const wchar_t* segment = p;
    for (;; ++p) {
        if (*p != 0 && *p < 0x20)
            return false;
        if (*p == L'/' || *p == 0) {
            if (p - segment == 2 && segment[0] == L'.' && segment[1] == L'.')
                return false;
            if (*p == 0)
                return true;
            segment = p + 1;
        }
    }
}

bool readWholeFile(const XCWString& path, std::vector<char>& bytes) {
    FILE* file = fopenW(path, XCWString(L"rb"));
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[0x8000];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short read means end of file or an error, and ferror tells which. A file of exactly
        // 32768 bytes takes a second read, which returns 0.
        if (n < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

} // namespace

bool loadImageAsBase64(XCString& out, const XCWString& name) {
    out = "";
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr || !isConfinedName(name))
        return false;
    std::vector<char> bytes;
    // An empty file in the images folder counts as found, so the resources folder is not tried.
    if (!readWholeFile(setup->getImagesPath() + name, bytes) &&
        !readWholeFile(setup->getResourcesPath() + name, bytes))
        return false;
    out.assignBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}
