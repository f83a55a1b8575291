#pragma once

// The permission bits a new file gets. A file made with open(O_CREAT) has
// its bits cut by the process's umask; a file made as a temporary (mode
// 0600) and given its bits with fchmod does not, so every such call asks
// here first and a new file follows the umask the service was started with
// (UMask= of its unit) as any other file the process creates.
class XCFileMode {
public:
    // The process's file-creation mask, read without changing it (umask()
    // would set it, for a moment, for every thread of the process). When the
    // kernel does not tell it, 077: a new file is then its owner's alone.
    static unsigned currentUmask();

    // mode with the bits of the process's umask taken away.
    static unsigned forNewFile(unsigned mode);
};
