#include "datafiles/ClwFileLayout.h"

// The index of a CLW file lies where an STD file's does, and both start
// empty, so the STD writer creates the same files.

bool writeClwFile(const XCWString& path, const ClwFileLayout& layout) {
    return writeStdFile(path, layout);
}

bool createClwIndexFile(const XCWString& dataPath) {
    return createStdIndexFile(dataPath);
}

bool removeClwFile(const XCWString& path) {
    return removeStdFile(path);
}
