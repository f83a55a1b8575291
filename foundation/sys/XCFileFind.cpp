#include "foundation/sys/XCFileFind.h"

#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

XCFileFind::XCFileFind() : m_dir(nullptr), m_hasNext(false) {}

XCFileFind::~XCFileFind() {
    close();
}

void XCFileFind::close() {
    if (m_dir) {
        ::closedir(m_dir);
        m_dir = nullptr;
    }
    m_next = XCWString();
    m_hasNext = false;
}

bool XCFileFind::findFile(const wchar_t* pathWithPattern) {
    return findFile(XCWString(pathWithPattern ? pathWithPattern : L""));
}

bool XCFileFind::findFile(const XCWString& pathWithPattern) {
    close();
    m_name = XCWString();
    const int32_t slash = pathWithPattern.reverseFind(L'/');
    XCWString directory;
    XCWString pattern;
    if (slash >= 0) {
        directory.assignLeft(pathWithPattern, slash);
        pattern.assignTail(pathWithPattern, slash + 1);
    } else {
        pattern = pathWithPattern;
    }
    m_directory = directory;

    std::string dirUtf8;
    std::string patternUtf8;
    if (!widePathToUtf8(directory, dirUtf8) || !widePathToUtf8(pattern, patternUtf8))
        return false;
    m_pattern.assignChars(patternUtf8.data(), static_cast<int32_t>(patternUtf8.size()));
    // A path without "/" gives an empty directory, which cannot be opened.
    if (dirUtf8.empty() || pathClimbsUp(dirUtf8))
        return false;

    std::string hostDir;
    if (!widePathToHost(directory, hostDir))
        return false;
    m_dir = ::opendir(hostDir.c_str());
    if (!m_dir)
        return false;
    readAhead();
    return m_hasNext;
}

bool XCFileFind::matches(const char* name) const {
    return ::fnmatch(m_pattern.data(), name, FNM_NOESCAPE) == 0;
}

bool XCFileFind::findNextFile() {
    if (!m_dir || !m_hasNext)
        return false;
    m_name = m_next;
    readAhead();
    return m_hasNext;
}

bool XCFileFind::hasMoreMatches() {
    return m_dir && m_hasNext;
}

void XCFileFind::readAhead() {
    m_hasNext = false;
    while (const dirent* entry = ::readdir(m_dir)) {
        if (matches(entry->d_name)) {
            XCString name(entry->d_name);
            utf8ToWide(m_next, name);
            m_hasNext = true;
            return;
        }
    }
}

XCWString XCFileFind::getFilePath() const {
    XCWString path(m_directory);
    path.appendChar(L'/');
    path.append(m_name);
    return path;
}

XCWString XCFileFind::getFileTitle() const {
    const int32_t dot = m_name.reverseFind(L'.');
    if (dot < 0)
        return m_name;
    XCWString title;
    title.assignLeft(m_name, dot);
    return title;
}

bool XCFileFind::isDots() const {
    return m_name.equals(L".") || m_name.equals(L"..");
}

bool XCFileFind::isDirectory() const {
    std::string host;
    if (!widePathToHost(getFilePath(), host))
        return false;
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::wstring> findPlainFileNames(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> out;
    XCFileFind find;
    if (!find.findFile(XCWString((folder + L"/" + pattern).c_str())))
        return out;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots() || find.isDirectory())
            continue;
        const XCWString name = find.getFileName();
        out.emplace_back(name.data(), static_cast<size_t>(name.length()));
    } while (more);
    return out;
}
