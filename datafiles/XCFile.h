#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCDateTime;

// The abstract base of every binary data file: one monthly file of a
// driver, opened by path. Holders use it to open the file, ask for its
// first and last record dates and its record count, and delete a period;
// record access belongs to each concrete class.
//
// A data-file object belongs to the one thread that uses it; nothing is
// locked. Writers and readers open separate objects on the same path.
class XCFile {
public:
    XCFile() = default;
    XCFile(const XCFile&) = delete;
    XCFile& operator=(const XCFile&) = delete;
    virtual ~XCFile();

    // Opens an existing file (never creates one) and checks its header; a
    // file already open is closed first. 1 on success, 0 on failure.
    virtual int open(const XCWString& path, bool readOnly) = 0;
    // Closes the file and forgets what was read from it; nothing when the
    // file is not open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Date of the first / last record; the invalid date-time when there is
    // none. The reference stays valid until the next call on the file.
    virtual const XCDateTime& firstRecordDate() = 0;
    virtual const XCDateTime& lastRecordDate() = 0;
    virtual int recordCount() = 0;
    // Removes the records of a period; 1 on success, 0 on failure.
    virtual int deleteRecords(const XCDateTime& from, const XCDateTime& to) = 0;
};
