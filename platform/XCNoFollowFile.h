#pragma once

#include <cstddef>
#include <string>

// Small files at fixed system paths in folders that others may write (the
// display file in "/tmp"): read without following a link, and replaced by a
// new file written beside the target and renamed over it, so a link planted
// at the path is replaced itself and the file it points at is never
// written. Paths are system paths, put under the host root here.
class XCNoFollowFile {
public:
    // At most limit bytes of the regular file at the path; false for a
    // missing file, a link or anything but a regular file.
    static bool read(const char* systemPath, size_t limit, std::string& out);

    // At most limit bytes of the file at the path, links followed (for host
    // files that may be links, such as a version file); false when it cannot
    // be opened or is no regular file.
    static bool readBounded(const char* systemPath, size_t limit, std::string& out);

    // Writes the bytes into a new file beside the target (created
    // exclusively), checks every write, gives it the mode less the
    // process's umask and renames it
    // over the path. False (the target unchanged, the new file removed) when
    // any step fails.
    static bool replace(const char* systemPath, const std::string& bytes, unsigned mode);
};
