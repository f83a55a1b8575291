/*
 * Turns system paths into bytes for the C library: wide text is checked for zero units, encoded as
 * UTF-8 and then mapped under the host root. The converters clear out first, so a false return
 * leaves it empty.
 */
#include "foundation/sys/WidePath.h"

#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"

bool widePathToUtf8(const XCWString& path, std::string& out) {
    out.clear();
    for (int32_t i = 0; i < path.length(); ++i)
        if (path.data()[i] == 0)
            return false;
    XCString utf8;
    wideToUtf8(utf8, path);
    out.assign(utf8.data(), static_cast<size_t>(utf8.length()));
    return true;
}

bool widePathToHost(const XCWString& path, std::string& out) {
    if (!widePathToUtf8(path, out))
        return false;
    out = XCHostPath::map(out);
    return true;
}

bool narrowPathToHost(const char* path, std::string& out) {
    out.clear();
    if (!path)
        return false;
    out = XCHostPath::map(path);
    return true;
}

bool pathClimbsUp(const std::string& utf8Path) {
    size_t start = 0;
    while (start <= utf8Path.size()) {
        size_t end = utf8Path.find('/', start);
        if (end == std::string::npos)
            end = utf8Path.size();
        // Only a whole component counts: "a/../b" is caught at start 2, end 4, while "a..b" and
        // "..." are not.
        if (end - start == 2 && utf8Path.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}
