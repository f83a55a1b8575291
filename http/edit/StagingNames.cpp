/*
 * Checks names and folder texts from a request before they become paths, and writes staged files.
 * Both checks share one scan for control characters and ".." and then add their own rule on
 * separators. writeStagedBytes does not run them, so callers check first.
 */
#include "http/edit/StagingNames.h"

#include <string>

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"

namespace {

bool holdsControlOrClimb(const XCWString& text) {
    const wchar_t* p = text.data();
    const wchar_t* end = p + text.length();
    for (const wchar_t* c = p; c < end; ++c) {
        if (*c < 0x20 || *c == 0x7f)
            return true;
        // Two dots in a row are refused anywhere, so "a..b" fails while "12.Pump" passes.
        if (*c == L'.' && c + 1 < end && c[1] == L'.')
            return true;
    }
    return false;
}

} // namespace

bool isStagingNamePart(const XCWString& text) {
    if (holdsControlOrClimb(text))
        return false;
    for (const wchar_t* c = text.data(); c < text.data() + text.length(); ++c)
        if (*c == L'/')
            return false;
    return true;
}

bool isStagingFolderText(const XCWString& text) {
    if (holdsControlOrClimb(text))
        return false;
    // The length test comes first because at(0) needs a character.
    return text.length() == 0 || (text.at(0) != L'/' && text.at(0) != L'\\');
}

bool writeStagedBytes(const XCWString& path, const XCString& bytes) {
    if (path.isEmpty() || !createParentDirectories(path))
        return false;
    XCString narrow;
    wideToUtf8(narrow, path);
    XCAtomicFile file;
    // Commit is reached only after a complete write; mode 0600 limits access to the owner.
    return file.open(XCHostPath::map(narrow.data()), 0600) &&
           file.write(bytes.data(), static_cast<size_t>(bytes.length())) && file.commit();
}
