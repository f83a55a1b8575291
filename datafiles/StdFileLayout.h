#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValue.h"

// The description of a new STD file: name, version, header variables with
// their values and record variable codes, in the order added.
class StdFileLayout {
public:
    // Name and version are cut to 10 and 6 bytes. With withDate the layout
    // gets the header variable 300 (year base 2000, code 0x512C) and the
    // record variable 313 (record date, code 0x1139).
    StdFileLayout(const char* name, const char* version, bool withDate);

    // Appends identifier | stdHeaderTypeCodeBits(typeIndex) with a copy of
    // the value; an unknown index throws and leaves the layout unchanged.
    void addHeaderVariable(int typeIndex, int identifier, const XCValue& value);
    void addHeaderDouble(int typeIndex, int identifier, double value);
    // Appends identifier | stdTypeCodeBits(typeIndex).
    void addRecordVariable(int typeIndex, int identifier);

    // The header bytes of the layout (header length, record length, codes,
    // values, check byte).
    std::vector<uint8_t> buildHeader() const;
    // Writes the header with one write; true when every byte was written.
    bool writeHeader(int fd) const;

    uint8_t name[10];
    uint8_t version[6];
    std::vector<std::pair<uint16_t, XCValue>> headerVariables;
    std::vector<uint16_t> recordCodes;
};

// Smallest header: no variables.
constexpr int kStdMinHeaderLength = 28;

// Creates a new STD file with the layout's header and its empty index file.
// An existing data file is never overwritten (only one too short to hold a
// header). A failed header write deletes the new file. True on success.
bool writeStdFile(const XCWString& path, const StdFileLayout& layout);
// Creates (or empties) the index file of a data file; true on success.
bool createStdIndexFile(const XCWString& dataPath);
// The index file's path.
XCWString stdIndexFileName(const XCWString& dataPath);
// Deletes the data file, then its index file; true when the data file was
// deleted.
bool removeStdFile(const XCWString& path);
