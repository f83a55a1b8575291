#pragma once

#include <cstddef>

// The resident pages of the program's code.
//
// The start runs much code that never runs again (every device model's
// registration, the loaders of every configuration file), and the kernel
// maps the pages around each page it faults in, so after the start most of
// the program's code and much of its libraries' stays resident although
// little of it is used. Dropping the pages of the code mappings once the
// start is done leaves only the code that runs afterwards resident: a page
// dropped here and used again comes back from the page cache on its next
// use (a minor fault, no read).
class XCCodePages {
public:
    // Drops the resident pages of every private, file-backed mapping that is
    // readable and executable and not writable (the program's and the
    // shared libraries' code, which is never written; data and relocated
    // tables are left alone). The number of mappings dropped; 0 when the
    // map of the process cannot be read.
    static size_t releaseResidentCode();

    // Whether a line of /proc/<pid>/maps names such a mapping; its start
    // and end address when it does.
    static bool isCodeMapping(const char* line, unsigned long& start, unsigned long& end);
};
