#include "platform/XCCodePages.h"

#include <cstdio>
#include <cstring>

#include <sys/mman.h>

bool XCCodePages::isCodeMapping(const char* line, unsigned long& start, unsigned long& end) {
    char perms[8] = {0};
    unsigned long offset = 0;
    unsigned long inode = 0;
    char device[32] = {0};
    if (line == nullptr ||
        std::sscanf(line, "%lx-%lx %7s %lx %31s %lu", &start, &end, perms, &offset, device, &inode) != 6)
        return false;
    // Code of a file (inode 0 is an anonymous mapping or the kernel's vdso):
    // read and execute, not write, private.
    return inode != 0 && end > start && std::strcmp(perms, "r-xp") == 0;
}

size_t XCCodePages::releaseResidentCode() {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return 0;
    size_t released = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (isCodeMapping(line, start, end) &&
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            ++released;
    }
    std::fclose(maps);
    return released;
}
