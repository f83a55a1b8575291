#pragma once

#include <string>

// The calls that decide what a power cut leaves of a journal and of the
// files it describes: the flush of a file's bytes, the flush of a folder's
// names, and a rename that never replaces what stands at the new name.
//
// They go through here so that a test can stand for the disk: a watcher,
// when one is installed, is told of each flush once it succeeded and of
// each rename before it is made, and so knows at every moment which bytes
// a power cut would keep. Paths are host paths (already mapped under the
// host root).
class XCDiskCalls {
public:
    // fdatasync, going on after an interruption. False (errno set) when the
    // bytes could not be made durable.
    static bool syncData(int fd);

    // fsync of the folder, which makes the names created, renamed or
    // removed in it durable. False (errno set) when it cannot be.
    static bool syncFolder(const std::string& hostFolder);

    // Renames the file; fails with EEXIST, changing nothing, when a file
    // stands at the new name (also on file systems without an atomic
    // no-replace rename, where a hard link or a look first stands for
    // it). 0 on success, -1 with errno.
    static int renameNoReplace(const std::string& hostFrom, const std::string& hostTo);

    // What a test installs to see the calls; its calls come on the thread
    // that makes the call.
    class Watcher {
    public:
        virtual ~Watcher();
        // The bytes of fd written so far are durable.
        virtual void synced(int fd) = 0;
        // A rename of `from` to `to` is about to be made.
        virtual void renaming(const std::string& from, const std::string& to) = 0;
    };
    // Installs the watcher; null removes it. The caller keeps it alive
    // while installed.
    static void setWatcher(Watcher* watcher);
};
