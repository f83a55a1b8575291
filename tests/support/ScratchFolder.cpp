/*
 * Gives a test its own folder under /tmp and helpers that work on paths inside it. The other
 * members turn a relative path into a full one through at(), and the destructor deletes the tree
 * in two walks. Failing to make the folder or to write a file throws, while the queries answer a
 * missing entry with false, -1 or empty text.
 */
#include "support/ScratchFolder.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    // A test may have taken a folder's write bit away. Only folders are
    // touched: a mode change on a symbolic link would reach its target,
    // which may lie outside the scratch folder (a test links sources in).
    if (type == FTW_DP)
        ::chmod(path, 0700);
    ::remove(path);
    // Zero keeps nftw walking, so an entry that cannot be removed does not stop the rest.
    return 0;
}

} // namespace

ScratchFolder::ScratchFolder() {
    char tmpl[] = "/tmp/telvaro-test-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

ScratchFolder::~ScratchFolder() {
    // Folders first made writable again so their entries can go.
    ::nftw(
        m_path.c_str(),
        [](const char* p, const struct stat* st, int type, struct FTW*) {
            // This walk meets a folder before its contents and reports it as FTW_D; the second,
            // with FTW_DEPTH, reports it as FTW_DP after them, when it can be empty and so
            // removable.
            if (type == FTW_D)
                ::chmod(p, 0700);
            (void)st;
            return 0;
        },
        32, FTW_PHYS);
    ::nftw(m_path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

std::string ScratchFolder::at(const std::string& relative) const {
    return m_path + "/" + relative;
}

void ScratchFolder::makeDirs(const std::string& relative) const {
    const std::string full = at(relative);
    // Each pass ends the path at the next slash: "a/b" makes a, then a/b once find returns npos
    // and substr takes the whole. A folder that exists already just makes mkdir fail, which is
    // ignored.
    for (size_t pos = m_path.size() + 1; pos != std::string::npos;) {
        pos = full.find('/', pos + 1);
        ::mkdir(full.substr(0, pos).c_str(), 0755);
    }
}

void ScratchFolder::write(const std::string& relative, const std::string& bytes, unsigned mode) const {
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos)
        makeDirs(relative.substr(0, slash));
    const std::string full = at(relative);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // tested next.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + full);
    ::chmod(full.c_str(), mode);
}

std::string ScratchFolder::read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ScratchFolder::exists(const std::string& relative) const {
    struct stat st {};
    return ::lstat(at(relative).c_str(), &st) == 0;
}

bool ScratchFolder::isDirectory(const std::string& relative) const {
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder does not count as one.
    return ::lstat(at(relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ScratchFolder::mode(const std::string& relative) const {
    struct stat st {};
    if (::lstat(at(relative).c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}
