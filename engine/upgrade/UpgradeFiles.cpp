/*
 * Helpers that the configuration upgraders use to list folders, check names, edit XML children and
 * rename or remove files. Wide strings are converted to the project's string type at the border of
 * each file call. Failures come back as false or as an empty result, so the callers decide whether
 * to go on.
 */
#include "engine/upgrade/UpgradeFiles.h"

#include <algorithm>

#include <sys/stat.h>

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"

// The list is complete before it is returned, so a caller may delete or rename the files while
// looping over it.
std::vector<UpgradeEntry> listUpgradeFolder(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<UpgradeEntry> entries;
    XCFileFind find;
    if (!find.findFile(toXC(folder + pattern)))
        return entries;
    bool more = true;
    while (more) {
        // The result tells whether another entry follows, not whether this one is valid. The entry
        // is therefore still handled when it is false, or the last match would be lost.
        more = find.findNextFile();
        if (find.isDots())
            continue;
        UpgradeEntry entry;
        entry.name = fromXC(find.getFileName());
        entry.directory = find.isDirectory();
        entries.push_back(entry);
    }
    // Name order, so that lists and groups built from a folder come out the
    // same on every file system.
    std::sort(entries.begin(), entries.end(),
              [](const UpgradeEntry& a, const UpgradeEntry& b) { return a.name < b.name; });
    return entries;
}

// Stricter than a path check needs to be: ".." is refused anywhere, so "a..b" fails too.
bool isFolderLocalName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L".." || name.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : name) {
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// The root test lets callers use getRoot() without a check of their own.
bool loadUpgradeDocument(XmlDocument& document, const std::wstring& path) {
    return document.load(path.c_str()) && document.hasRoot();
}

std::wstring childTextOf(const XmlNode& node, const wchar_t* path) {
    XCWString text;
    node.getChildText(text, path, L"");
    return fromXC(text);
}

// Only the first child of that name is changed; later ones with the same name keep their text.
void setOwnChild(XmlNode& node, const wchar_t* name, const std::wstring& text) {
    for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it) {
        if ((*it)->getName().equals(name)) {
            (*it)->setText(text.c_str());
            return;
        }
    }
    appendTextChild(node, name, text);
}

XmlNode* appendTextChild(XmlNode& node, const wchar_t* name, const std::wstring& text) {
    XmlNode* child = node.addChild(name);
    child->setText(text.c_str());
    return child;
}

std::wstring newGuidText() {
    XCGuid guid;
    guid.generate();
    // Room for the longest usual form, 38 characters with braces, and the terminator.
    wchar_t buffer[40];
    guid.toTextW(buffer, sizeof buffer / sizeof buffer[0]);
    return std::wstring(buffer);
}

bool renameWithoutOverwrite(const std::wstring& from, const std::wstring& to) {
    if (from == to)
        return false;
    // A POSIX rename replaces an existing target silently, hence the test beforehand.
    if (upgradePathExists(to))
        return false;
    return renameFileW(toXC(from), toXC(to)) == 0;
}

bool removeUpgradeFile(const std::wstring& path) {
    return removeFileW(toXC(path)) == 0;
}

bool upgradePathExists(const std::wstring& path) {
    XCString utf8;
    wideToUtf8(utf8, toXC(path));
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing and its name is not
    // reused. The path is mapped here because the system is called directly.
    return ::lstat(XCHostPath::map(utf8.data()).c_str(), &st) == 0;
}
