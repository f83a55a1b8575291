/*
 * Gives a benchmark its own temporary folder and reads its settings from the environment. The
 * constructor creates the base folder and a uniquely named one inside it; an empty path marks
 * failure, so ok() has to be checked before files are placed there. The destructor deletes the
 * whole tree.
 */
#include "BenchScratch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

int removeBenchEntry(const char* path, const struct stat*, int, struct FTW*) {
    // A nonzero result stops the walk, so the first entry that cannot be removed ends the cleanup.
    return ::remove(path);
}

bool makeBenchFolders(const std::string& path) {
    // Starts at 1 to step over the leading slash: /dev/shm makes /dev, then /dev/shm. Folders that
    // already exist are accepted.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

BenchScratch::BenchScratch(const std::string& base) {
    if (!makeBenchFolders(base))
        return;
    std::string pattern = base + "/telvaro-bench.XXXXXX";
    // mkdtemp replaces the six X in place, which is why it gets the string's own buffer.
    if (::mkdtemp(&pattern[0]))
        m_path = pattern;
}

BenchScratch::~BenchScratch() {
    if (!m_path.empty())
        ::nftw(m_path.c_str(), removeBenchEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool BenchScratch::write(const std::string& relative, const std::string& bytes) const {
    const std::string path = at(relative);
    const size_t slash = path.rfind('/');
    if (!makeBenchFolders(path.substr(0, slash)))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open or write leaves the stream in error, so this one test after the flush covers
    // them all.
    return static_cast<bool>(out.flush());
}

std::string benchFolderFromEnvironment(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

std::string fileSystemName(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994UL:
        return "tmpfs";
    case 0xEF53UL:
        return "ext4";
    case 0x58465342UL:
        return "xfs";
    case 0x9123683EUL:
        return "btrfs";
    case 0x794C7630UL:
        return "overlay";
    default: {
        char text[32];
        std::snprintf(text, sizeof(text), "fs 0x%lx", static_cast<unsigned long>(fs.f_type));
        return text;
    }
    }
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int benchNumberFromEnvironment(const char* variable, int fallback) {
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // The whole text must be a number from 1 to 999999: 12x, 0 and 1000000 all give the fallback.
    return (*end == '\0' && n > 0 && n < 1000000) ? static_cast<int>(n) : fallback;
}
