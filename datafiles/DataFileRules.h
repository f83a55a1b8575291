#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

// File-handling rules shared by the binary data files.

// Check byte: the last byte of a header, record or block is the one's
// complement of the 8-bit sum of the bytes before it. Modes 0 and 1 use that
// sum; any other mode writes nothing (returns 0) and finds every block
// invalid. `size` counts the whole block, check byte included.
uint8_t writeSumByte(uint8_t* block, size_t size, int mode);
bool checkSumByte(const uint8_t* block, size_t size, int mode);

// Creates a new data file read-write with permission 0600, creating missing
// directories and trying once more when the first attempt fails. An existing
// file is never truncated: the call fails for it, except for a file shorter
// than `minimumSize`, which cannot hold a complete header (a creation cut
// short) and is replaced. The descriptor, or -1 with errno: EEXIST for an
// existing file that opens, else why it does not (EROFS on a read-only
// card), so that a writer that met its file again here tells the true
// reason.
int createDataFile(const XCWString& path, long minimumSize);

// Creates a new data file as createDataFile does and writes its header,
// synced to the disk before it counts; a header that cannot be written or
// synced leaves no file behind.
bool createDataFileWithHeader(const XCWString& path, const uint8_t* header, size_t length, long minimumSize);

// A file kept beside a data file: `mark` inserted after the last "." of the
// file name ("x.std" -> "x.istd" for 'i'); a name without a dot gets the
// mark appended. Only the last path component is searched, so the file
// always lies in the data file's own folder.
XCWString dataFileSiblingName(const XCWString& path, wchar_t mark);

// The index file of a data file: its sibling marked 'i'.
XCWString dataFileIndexName(const XCWString& path);

// Moves a data file aside before it is replaced: to the first of the names
// with the last character replaced by 1 to 9 that does not exist, or, when
// all nine exist, to the name ending in 9 after deleting that file. The index
// file of the path is deleted first. True when the move succeeded or the
// file did not exist.
bool backupDataFile(const XCWString& path);

// Whether a file exists at the path (lstat on the host path).
bool dataFileExists(const XCWString& path);

// Reads exactly `size` bytes at `offset`; false on a short read or error.
bool readFullyAt(int fd, int64_t offset, void* buffer, size_t size);

class XCAtomicFile;

// Makes the written bytes of the file durable (fdatasync); an append is
// acknowledged only after it. False when the system reports a failure.
bool syncDataFile(int fd);

// Removes the temporary files that rewrites interrupted by a crash left in
// the data file's folder; called when a data file is opened for writing.
// The number removed (logged when not 0).
int removeStaleRewrites(const XCWString& dataPath);

// Puts the rewritten data file in place of the old one. The old index is
// removed (and its removal made durable) before the rename, so no moment
// pairs the new data file with the old index: a crash leaves the old or
// the new data file without an index, which the next opening rebuilds.
// withIndex false for a format without an index. False, the replacement
// abandoned, when the index cannot be removed or the commit fails.
bool commitDataRewrite(XCAtomicFile& out, const XCWString& dataPath, bool withIndex);

// Copies `size` bytes at `offset` of the file into the replacement being
// written, through the caller's buffer; false on a short read or write. The
// period deletions of the data files rebuild a file with it.
bool copyFileRange(int fd, int64_t offset, int64_t size, XCAtomicFile& out, std::vector<uint8_t>& buffer);

// Where the records an index names end in its data file: the end of the
// record with the largest position. Records are appended at the end, so
// that is the record of the last entry as a rule; the entries are searched
// for the largest position only when it is not. `recordEnd(i)` is the end
// of the record entry i names, or -1 when that record does not carry the
// entry's key; `entryPosition(i, position)` reads an entry's position. The
// first entry is checked too. -1 when the index does not describe the
// records; `headerLength` for an empty index.
int64_t endOfIndexedRecords(int count, int64_t headerLength, int64_t fileSize,
                            const std::function<int64_t(int)>& recordEnd,
                            const std::function<bool(int, uint32_t&)>& entryPosition);

// Cuts a record cut short off the end of a data file opened for writing
// (at `at`, the end of the last whole record) and logs it with the kind of
// file ("STD", "CLW") and its path.
void cutRecordCutShort(int fd, int64_t at, int64_t fileSize, const wchar_t* kind, const XCWString& path);
