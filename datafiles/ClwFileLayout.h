#pragma once

#include "datafiles/StdFileLayout.h"

// The description of a new CLW file. A CLW file has the header of an STD
// file, so the layout and its bytes are those of StdFileLayout.
class ClwFileLayout : public StdFileLayout {
public:
    using StdFileLayout::StdFileLayout;
};

// Creates a new CLW file with the layout's header and its empty index file.
// An existing data file is never overwritten (only one too short to hold a
// header). A failed header write deletes the new file. True on success.
bool writeClwFile(const XCWString& path, const ClwFileLayout& layout);
// Creates (or empties) the index file of a CLW file; true on success.
bool createClwIndexFile(const XCWString& dataPath);
// Deletes the data file, then its index file; true when the data file was
// deleted.
bool removeClwFile(const XCWString& path);
