#pragma once

#include <cstddef>
#include <string>

// Replaces a file atomically: the new content goes into a temporary file
// beside the target, every write is checked, the data is flushed to disk
// and the temporary file is renamed over the target. A reader sees either
// the old file or the complete new one, never a truncated one, and a failed
// write leaves the old file as it was.
//
// Paths are host paths (already mapped under the host root).
class XCAtomicFile {
public:
    XCAtomicFile();
    // Abandons an uncommitted replacement: the temporary file is removed.
    ~XCAtomicFile();
    XCAtomicFile(const XCAtomicFile&) = delete;
    XCAtomicFile& operator=(const XCAtomicFile&) = delete;

    // Starts the replacement of the file at hostPath. The new file gets the
    // permission bits of an existing target, otherwise `mode` less the
    // process's umask (as open(O_CREAT) gives them). A symbolic
    // link at the path is kept and the file it points at replaced. False
    // when the temporary file cannot be created (a missing folder, no
    // right).
    bool open(const std::string& hostPath, unsigned mode = 0600);

    // Writes all bytes. False (and the replacement fails) when not all of
    // them could be written.
    bool write(const void* data, size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }

    // Flushes, closes and renames the temporary file over the target. False
    // when anything failed since open; the target is then unchanged.
    bool commit();

    // Drops the replacement; the target is unchanged.
    void abandon();

    // Writes all bytes to the descriptor, going on after short writes and
    // interruptions. False when the descriptor takes no more.
    static bool writeFully(int fd, const void* data, size_t size);

    // Removes the temporary files (".<name>.tmp-XXXXXX") that replacements
    // interrupted by a crash left in the folder (a host path). A temporary
    // file holds an exclusive lock while its replacement runs, so one still
    // being written, by this process or another, is never touched; links
    // and other non-files are left alone. The number removed.
    static int removeStaleTemporaries(const std::string& hostFolder);

    bool isOpen() const { return m_fd >= 0; }
    // True while every call since open succeeded.
    bool isOk() const { return m_ok; }

private:
    int m_fd;
    bool m_ok;
    std::string m_target;
    std::string m_temp;
};
