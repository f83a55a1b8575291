/*
 * Wraps the C library's file calls for wide paths: the plain wrappers turn a path into its host
 * path and pass that on, and a path that cannot be converted fails before the call is made. The
 * tree, prefix rename and emptiness functions list directories through one shared loop, which
 * hands each entry to a lambda, and leave the actual work to the small wrappers. The tree copy and
 * the makers of private files and directories first have missing parents made. Functions for
 * shared folders also check the type and owner of what they find.
 */
#include "foundation/sys/FileSystemCalls.h"

#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/XCFileFind.h"
#include "platform/XCHostPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool endsWithSeparator(const XCWString& path) {
    return path.length() > 0 &&
           (path.data()[path.length() - 1] == L'/' || path.data()[path.length() - 1] == L'\\');
}

XCWString withSeparator(const XCWString& path) {
    XCWString out(path);
    if (!endsWithSeparator(out))
        out.appendChar(L'/');
    return out;
}

// The search pattern that lists every entry of the directory.
XCWString listPattern(const XCWString& directory) {
    XCWString pattern(directory);
    pattern += endsWithSeparator(directory) ? L"*" : L"/*";
    return pattern;
}

// Follows symbolic links, so a link to a directory counts as one.
bool isDirectoryHost(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int removeDirectoryW(const XCWString& path) {
    std::string host;
    if (!widePathToHost(path, host)) {
        // No system call has run at this point, so errno is set by hand for callers that read it
        // after a -1.
        errno = ENOENT;
        return -1;
    }
    return ::rmdir(host.c_str());
}

// Calls visit(find) for every entry the pattern matches; visit returns
// false to stop early.
template <typename Visit> void forEachEntry(const XCWString& pattern, Visit visit) {
    XCFileFind find;
    if (!find.findFile(pattern))
        return;
    bool more;
    do {
        // The step comes before the visit because it makes an entry current; its result tells
        // whether another follows, so the last entry is still visited after a false.
        more = find.findNextFile();
        if (!visit(find))
            return;
    } while (more);
}

bool hasControlOrSlash(const wchar_t* text) {
    // The cast makes a negative wchar_t a large number, so it does not pass for a control
    // character.
    for (const wchar_t* p = text; *p; ++p)
        if (*p == L'/' || static_cast<uint32_t>(*p) < 0x20 || *p == 0x7F)
            return true;
    return false;
}

} // namespace

FILE* fopenW(const XCWString& path, const XCWString& mode) {
    std::string host;
    std::string narrowMode;
    if (!widePathToHost(path, host) || !widePathToUtf8(mode, narrowMode)) {
        errno = ENOENT;
        return nullptr;
    }
    return ::fopen(host.c_str(), narrowMode.c_str());
}

int openFileW(const XCWString& path, int flags, unsigned mode) {
    std::string host;
    if (!widePathToHost(path, host)) {
        errno = ENOENT;
        return -1;
    }
    return ::open(host.c_str(), flags, static_cast<mode_t>(mode));
}

int renameFileW(const XCWString& from, const XCWString& to) {
    std::string hostFrom, hostTo;
    if (!widePathToHost(from, hostFrom) || !widePathToHost(to, hostTo)) {
        errno = ENOENT;
        return -1;
    }
    return ::rename(hostFrom.c_str(), hostTo.c_str());
}

bool moveFileAsideW(const XCWString& path, const wchar_t* suffix, XCWString& keptAs) {
    std::string hostFrom;
    if (!widePathToHost(path, hostFrom))
        return false;
    const int kMostNames = 100;
    // With the suffix ".bad", "a.cfg" is tried as "a.cfg.bad", then "a.cfg.bad.2", and so on up to
    // "a.cfg.bad.100".
    for (int n = 1; n <= kMostNames; ++n) {
        XCWString name(path);
        name.append(suffix);
        if (n > 1) {
            wchar_t number[16];
            std::swprintf(number, sizeof number / sizeof number[0], L".%d", n);
            name.append(number);
        }
        std::string hostTo;
        if (!widePathToHost(name, hostTo))
            return false;
        // A hard link takes the new name only while it is free; the old
        // name is then dropped. A file system without hard links gets a
        // rename after a look that the name is free.
        if (::link(hostFrom.c_str(), hostTo.c_str()) == 0) {
            ::unlink(hostFrom.c_str());
            keptAs = name;
            return true;
        }
        if (errno == EEXIST)
            continue;
        // These three errors are taken to mean that no hard link can be made here, which the
        // rename below may still get round; any other error ends the attempt.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV)
            return false;
        struct stat info {};
        // lstat sees the name itself, so even a link that points nowhere counts as taken.
        if (::lstat(hostTo.c_str(), &info) == 0)
            continue;
        if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0)
            return false;
        keptAs = name;
        return true;
    }
    return false;
}

int removeFileW(const XCWString& path) {
    std::string host;
    if (!widePathToHost(path, host)) {
        errno = ENOENT;
        return -1;
    }
    return ::remove(host.c_str());
}

bool copyFileW(const XCWString& source, const XCWString& destination) {
    std::string hostSource, hostDestination;
    if (!widePathToHost(source, hostSource) || !widePathToHost(destination, hostDestination))
        return false;
    const int in = ::open(hostSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    XCAtomicFile out;
    bool ok = out.open(hostDestination, 0600);
    char block[8192];
    while (ok) {
        const ssize_t n = ::read(in, block, sizeof block);
        // A read interrupted by a signal has failed without losing data and is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            ok = out.write(block, static_cast<size_t>(n));
    }
    ::close(in);
    // A read or write error drops the unfinished copy, so the destination keeps its old content.
    if (!ok) {
        out.abandon();
        return false;
    }
    return out.commit();
}

bool createParentDirectories(const XCWString& path) {
    std::string utf8;
    if (!widePathToUtf8(path, utf8))
        return false;
    const size_t slash = utf8.rfind('/');
    if (slash == std::string::npos)
        return true;
    // The slash stays on the end so that the loop also reaches the last directory: "/a/b/c.txt"
    // gives "/a/b/", and without a host root "/a" and then "/a/b" are made. The search starts at 1
    // to skip the root.
    const std::string host = XCHostPath::map(utf8.substr(0, slash + 1));
    // Every prefix that ends before a "/" is one directory to make.
    for (size_t pos = host.find('/', 1); pos != std::string::npos; pos = host.find('/', pos + 1)) {
        if (host[pos - 1] == '/')
            continue; // "//" names the same directory once
        const std::string folder = host.substr(0, pos);
        // An existing directory can also make mkdir fail with another error, such as on a
        // read-only file system, hence the second look. A plain file at the name gives EEXIST and
        // passes here, but the next mkdir or the final check then fails.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST && !isDirectoryHost(folder))
            return false;
    }
    return isDirectoryHost(host);
}

bool createPrivateDirectory(const XCWString& path) {
    std::string host;
    if (!createParentDirectories(path) || !widePathToHost(path, host))
        return false;
    // With a trailing slash, lstat would follow a link to a directory instead of showing the link
    // itself.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(host.c_str()) != 0)
        return false;
    if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST was let through above, so what now stands at the name is looked at afresh, again
    // without following a link.
    if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // An existing folder may have a wider mode, and the umask may have narrowed a new one.
    return ::chmod(host.c_str(), 0700) == 0;
}

int createPrivateFileW(const XCWString& folder, const wchar_t* prefix, XCWString& path) {
    path = XCWString();
    const XCWString name = concat(withSeparator(folder), XCWString(prefix != nullptr ? prefix : L""));
    std::string host;
    if (!createParentDirectories(name) || !widePathToHost(name, host))
        return -1;
    // mkostemp writes the chosen characters over the six X in place, so it needs a writable,
    // zero-terminated buffer.
    std::vector<char> buffer(host.begin(), host.end());
    for (char c : std::string("XXXXXX"))
        buffer.push_back(c);
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The system path: the folder as given and the name mkstemp chose.
    XCWString chosen;
    // The last 7 bytes are the six chosen characters and the terminator. They are joined to name,
    // not to the buffer's text, because the buffer holds the host path.
    chosen.assignFromNarrow(buffer.data() + buffer.size() - 7);
    path = concat(name, chosen);
    return fd;
}

int openHostFileInSharedFolder(const char* systemPath) {
    // Without O_NONBLOCK, opening a FIFO left at this name would wait for a writer; this way it
    // opens and the type check below turns it away.
    const int fd =
        ::open(XCHostPath::map(systemPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool copyDirectoryTree(const XCWString& source, const XCWString& destination) {
    const XCWString from = withSeparator(source);
    const XCWString to = withSeparator(destination);
    // When to ends with "/", its directory part is the whole path, so this makes the destination
    // itself and not just its parents.
    if (!createParentDirectories(to))
        return false;
    bool ok = true;
    forEachEntry(listPattern(from), [&](const XCFileFind& find) {
        if (find.isDots())
            return true;
        const XCWString name = find.getFileName();
        const bool copied = find.isDirectory() ? copyDirectoryTree(concat(from, name), concat(to, name))
                                               : copyFileW(concat(from, name), concat(to, name));
        // The copy has already run by now, so an earlier failure lowers the result but does not
        // keep later entries from being copied.
        ok = ok && copied;
        return true;
    });
    return ok;
}

int removeDirectoryTree(const XCWString& directory, bool recurse, bool removeFiles) {
    forEachEntry(listPattern(directory), [&](const XCFileFind& find) {
        if (find.isDots())
            return true;
        const XCWString path = find.getFilePath();
        if (find.isDirectory()) {
            if (recurse) {
                // The contents go first, since rmdir takes only an empty directory. With
                // removeFiles off, this prunes empty branches and leaves directories that still
                // hold files.
                removeDirectoryTree(path, true, removeFiles);
                removeDirectoryW(path);
            }
        } else if (removeFiles) {
            removeFileW(path);
        }
        return true;
    });
    // The result is ignored on purpose: a directory with entries left is refused by rmdir and
    // stays.
    removeDirectoryW(directory);
    return 0;
}

bool renamePrefixedFiles(const wchar_t* directory, const wchar_t* oldPrefix, const wchar_t* newPrefix) {
    if (!directory || !oldPrefix || !newPrefix || hasControlOrSlash(oldPrefix) ||
        hasControlOrSlash(newPrefix))
        return false;
    const XCWString folder(directory);
    XCWString pattern(folder);
    pattern += oldPrefix;
    pattern += L"*.*";
    const size_t prefixLength = std::wcslen(oldPrefix);
    bool ok = true;
    forEachEntry(pattern, [&](const XCFileFind& find) {
        const XCWString name = find.getFileName();
        XCWString target(folder);
        target += newPrefix;
        // The tail starts behind the old prefix: with "ab" and "x", "ab12.txt" becomes "x12.txt".
        target.append(XCWString().assignTail(name, static_cast<int32_t>(prefixLength)));
        if (renameFileW(concat(folder, name), target) != 0 && errno != ENOENT)
            ok = false;
        return true;
    });
    return ok;
}

bool removeDirectoryIfEmpty(const wchar_t* directory) {
    if (!directory || !directory[0])
        return false;
    const XCWString path(directory);
    bool empty = true;
    forEachEntry(listPattern(path), [&](const XCFileFind& find) {
        // The first entry other than "." and ".." sets empty to false, and returning that same
        // value stops the listing.
        empty = find.isDots();
        return empty;
    });
    if (!empty)
        return false;
    // rmdir has the last word: an entry added since the listing makes it fail, and nothing is
    // lost.
    return removeDirectoryW(path) == 0;
}
