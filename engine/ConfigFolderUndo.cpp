#include "engine/ConfigFolderUndo.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"

const char* const ConfigFolderUndo::kFolderName = ".import-undo";
const char* const ConfigFolderUndo::kListName = ".files";

namespace {

const size_t kProbeBlock = 65536;

XCWString wideOf(const std::string& text) {
    XCWString out;
    utf8ToWide(out, XCString(text.c_str()));
    return out;
}

// The relative paths of the regular files below folder + relative, the
// hidden undo folder and temporaries of saves left out.
void listFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
    DIR* dir = ::opendir((folder + relative).c_str());
    if (dir == nullptr)
        return;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (relative.empty() && name == ConfigFolderUndo::kFolderName))
            continue;
        const std::string path = relative + name;
        struct stat st {};
        if (::lstat((folder + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listFiles(folder, path + "/", out);
        else if (S_ISREG(st.st_mode) && name.find(".tmp-") == std::string::npos)
            out.push_back(path);
    }
    ::closedir(dir);
}

bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    XCAtomicFile out;
    bool ok = out.open(to, 0600);
    char block[8192];
    while (ok) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(block, static_cast<size_t>(n));
    }
    const int error = errno;
    ::close(in);
    if (!ok) {
        out.abandon();
        errno = error;
        return false;
    }
    return out.commit();
}

void removeTree(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        ::unlink(path.c_str());
        return;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = path + "/" + name;
        struct stat st {};
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            removeTree(child);
        else
            ::unlink(child.c_str());
    }
    ::closedir(dir);
    ::rmdir(path.c_str());
}

// Whether the folder takes `room` more bytes: a temporary file of that
// size is written and dropped.
bool takes(const std::string& folder, int64_t room) {
    XCAtomicFile probe;
    if (!probe.open(folder + ConfigFolderUndo::kFolderName + "/room", 0600))
        return false;
    const std::vector<char> zeros(kProbeBlock, 0);
    bool ok = true;
    for (int64_t left = room; ok && left > 0; left -= static_cast<int64_t>(kProbeBlock))
        ok = probe.write(zeros.data(),
                         left < static_cast<int64_t>(kProbeBlock) ? static_cast<size_t>(left) : kProbeBlock);
    const int error = errno;
    probe.abandon();
    errno = error;
    return ok;
}

// The kept files' relative paths, each ended by a NUL byte, written in one
// replacement so that the list is there whole or not at all.
bool writeList(const std::string& path, const std::set<std::string>& files) {
    std::string bytes;
    for (const std::string& file : files) {
        bytes += file;
        bytes += '\0';
    }
    XCAtomicFile out;
    return out.open(path, 0600) && out.write(bytes) && out.commit();
}

bool readList(const std::string& path, std::set<std::string>& files) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes;
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    files.clear();
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;
        const std::string file = bytes.substr(at, end - at);
        // Only paths inside the folder.
        if (!file.empty() && file[0] != '/' && file.find("..") == std::string::npos)
            files.insert(file);
        at = end + 1;
    }
    return true;
}

} // namespace

ConfigFolderUndo::LeftOver ConfigFolderUndo::applyLeftOver(const XCWString& folder) {
    std::string host;
    if (!widePathToHost(folder, host) || host.empty())
        return NoneLeft;
    if (host.back() != '/')
        host += "/";
    const std::string kept = host + kFolderName;
    struct stat st {};
    if (::lstat(kept.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return NoneLeft;
    ConfigFolderUndo undo;
    undo.m_folder = host;
    if (!readList(kept + "/" + kListName, undo.m_files)) {
        removeTree(kept);
        return Incomplete;
    }
    undo.m_begun = true;
    return undo.undo() ? PutBack : NotPutBack;
}

ConfigFolderUndo::~ConfigFolderUndo() {
    if (m_begun)
        keep();
}

bool ConfigFolderUndo::begin(const XCWString& folder, int64_t room, XCWString& why) {
    std::string host;
    if (!widePathToHost(folder, host) || host.empty()) {
        why = XCWString(L"the configuration folder is not known");
        return false;
    }
    if (host.back() != '/')
        host += "/";
    m_folder = host;
    m_files.clear();
    const std::string kept = m_folder + kFolderName;
    // Left by an import that a crash ended: what it kept is older than
    // the files now in force.
    removeTree(kept);
    errno = 0;
    bool ok = makeFolders(m_folder) && ::mkdir(kept.c_str(), 0700) == 0;
    std::vector<std::string> files;
    if (ok)
        listFiles(m_folder, std::string(), files);
    for (size_t i = 0; ok && i < files.size(); ++i) {
        const std::string target = kept + "/" + files[i];
        ok = makeFolders(target) && (::link((m_folder + files[i]).c_str(), target.c_str()) == 0 ||
                                     copyFile(m_folder + files[i], target));
        if (ok)
            m_files.insert(files[i]);
    }
    ok = ok && takes(m_folder, room) && writeList(kept + "/" + kListName, m_files);
    if (ok) {
        m_begun = true;
        return true;
    }
    const int error = errno;
    removeTree(kept);
    m_files.clear();
    why = XCWString(folder);
    why.append(L": ");
    why.append(systemErrorText(error));
    return false;
}

bool ConfigFolderUndo::undo() {
    if (!m_begun)
        return true;
    m_begun = false;
    const bool ok = putBackKept();
    removeKept();
    return ok;
}

bool ConfigFolderUndo::putBackKept() {
    bool ok = true;
    std::vector<std::string> now;
    listFiles(m_folder, std::string(), now);
    for (const std::string& file : now) {
        if (m_files.count(file) == 0 && ::unlink((m_folder + file).c_str()) != 0)
            ok = false;
    }
    const std::string kept = m_folder + kFolderName + "/";
    for (const std::string& file : m_files) {
        if (::rename((kept + file).c_str(), (m_folder + file).c_str()) == 0)
            continue;
        // An undo that a crash cut short has put this one back already.
        struct stat st {};
        if (errno == ENOENT && ::lstat((m_folder + file).c_str(), &st) == 0)
            continue;
        const XCWString name = wideOf(m_folder + file);
        logMessage(LogErr, L"The import could not put back '%ls'", name.data());
        ok = false;
    }
    return ok;
}

void ConfigFolderUndo::keep() {
    if (!m_begun)
        return;
    m_begun = false;
    removeKept();
}

void ConfigFolderUndo::removeKept() {
    // The list first: an undo folder without it is never applied.
    ::unlink((m_folder + kFolderName + "/" + kListName).c_str());
    removeTree(m_folder + kFolderName);
    m_files.clear();
}
