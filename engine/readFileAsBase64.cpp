/*
 * Reads a file whole and stores its bytes as Base64 text, and builds the two-folder picture lookup
 * on top of that. Only the file name is checked for steps out of the folder; the folder itself is
 * taken as the caller gives it. On failure the output text is left as it was.
 */
#include "engine/readFileAsBase64.h"

#include <cstdio>
#include <vector>

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/FileSystemCalls.h"

namespace {

// Both slash kinds end a component here, so "a\..\b" is refused just like "a/../b".
bool staysInFolder(const XCWString& name) {
    const int32_t length = name.length();
    if (length == 0 || name.at(0) == L'/' || name.at(0) == L'\\')
        return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        // A pretended separator after the last character closes the final component, so a name
        // ending in ".." is caught by the same test.
        const wchar_t c = i < length ? name.at(static_cast<uint32_t>(i)) : L'/';
        if (i < length && c < 0x20)
            return false;
        if (c == L'/' || c == L'\\') {
            if (i - start == 2 && name.at(static_cast<uint32_t>(start)) == L'.' &&
                name.at(static_cast<uint32_t>(start + 1)) == L'.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

} // namespace

bool readFileAsBase64(XCString& out, const XCWString& fileName, const XCWString& folder) {
    if (!staysInFolder(fileName))
        return false;
    XCWString base = folder;
    if (base.isEmpty()) {
        const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
        if (setup == nullptr)
            return false;
        base = setup->getResourcesPath();
    }
    FILE* file = fopenW(concat(base, fileName), XCWString(L"rb"));
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // The upper bound keeps the size within the int32_t that the encoder takes. Each step runs
    // only if the one before it worked.
    ok = ok && size >= 0 && size < 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0;
    std::vector<unsigned char> bytes(ok ? static_cast<size_t>(size) : 0);
    // An empty file skips the read and still succeeds.
    if (ok && size > 0)
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok)
        return false;
    out.assignBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

bool loadImageAsBase64(XCString& out, const XCWString& fileName) {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    // The "../" steps may stand here because they are in the folder argument, not in the checked
    // name.
    if (readFileAsBase64(out, fileName, concat(setup->getImagesPath(), L"../../Customize/Images/")))
        return true;
    return readFileAsBase64(out, fileName, setup->getResourcesPath());
}
