/*
 * Creates, checks, backs up, repairs and replaces the binary data files and the index files beside
 * them. Creation runs from createDataFileWithHeader through createDataFile to createOnce, and
 * errno carries the reason of a failure up that path. A rewrite gathers the kept ranges with
 * copyFileRange in an XCAtomicFile, which commitDataRewrite then puts in place. After an append
 * cut short, endOfIndexedRecords finds where the whole records end and cutRecordCutShort truncates
 * there. Nothing is remembered between calls.
 */
#include "datafiles/DataFileRules.h"

#include "foundation/sys/XCAtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/logMessage.h"

uint8_t writeSumByte(uint8_t* block, size_t size, int mode) {
    if ((mode != 0 && mode != 1) || size == 0)
        return 0;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < size; ++i)
        sum = static_cast<uint8_t>(sum + block[i]);
    // The bytes 01 02 sum to 3, so the check byte becomes FC. It must be written after all the
    // other bytes are final.
    block[size - 1] = static_cast<uint8_t>(~sum);
    return block[size - 1];
}

bool checkSumByte(const uint8_t* block, size_t size, int mode) {
    if ((mode != 0 && mode != 1) || size == 0)
        return false;
    // Starting at 1 makes a valid block wrap to 0: a sum plus its complement is 255, and the 1
    // completes 256. For 01 02 FC that is 1 + 1 + 2 + 252.
    uint8_t sum = 1;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + block[i]);
    return sum == 0;
}

namespace {

// The size in 64 bits: on a 32-bit host a long would cut the size of a file
// of 4 GiB and more to its low bits, and such a file could then pass for one
// too short to hold a header and be replaced.
int64_t existingFileSize(const XCWString& path) {
    std::string host;
    struct stat st;
    if (!widePathToHost(path, host) || lstat(host.c_str(), &st) != 0)
        return -1;
    // Something that is not a regular file gets -2 rather than -1, so that dataFileExists still
    // sees the name as taken while createOnce refuses to replace it.
    if (!S_ISREG(st.st_mode))
        return -2;
    return static_cast<int64_t>(st.st_size);
}

int createOnce(const XCWString& path, long minimumSize) {
    // O_EXCL makes the test for an existing file and the creation one step, so a file that appears
    // in between is not truncated.
    int fd = openFileW(path, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    // Only a file too short to hold a header may be replaced.
    const int64_t size = existingFileSize(path);
    if (size < 0 || size >= minimumSize) {
        // A whole file that its writer met again here after it did not open
        // (a read-only card, no right to write): the reason is why it does
        // not open, not that it exists.
        const int fd = size < 0 ? -1 : openFileW(path, O_RDWR, 0600);
        const int reason = fd < 0 && size >= 0 ? errno : EEXIST;
        if (fd >= 0)
            ::close(fd);
        // Set after the close, which may change errno itself.
        errno = reason;
        return -1;
    }
    return openFileW(path, O_RDWR | O_TRUNC, 0600);
}

} // namespace

int createDataFile(const XCWString& path, long minimumSize) {
    int fd = createOnce(path, minimumSize);
    if (fd >= 0 || errno == EEXIST)
        return fd;
    // Reached for every failure but EEXIST, not just a missing folder; when the folder was not the
    // cause, the second attempt reports the reason again.
    createParentDirectories(path);
    return createOnce(path, minimumSize);
}

bool createDataFileWithHeader(const XCWString& path, const uint8_t* header, size_t length, long minimumSize) {
    const int fd = createDataFile(path, minimumSize);
    if (fd < 0)
        return false;
    bool written = XCAtomicFile::writeFully(fd, header, length) && syncDataFile(fd);
    // A failed close counts as a failed write, since some file systems report a write error only
    // there.
    if (::close(fd) != 0)
        written = false;
    if (!written)
        removeFileW(path);
    return written;
}

XCWString dataFileSiblingName(const XCWString& path, wchar_t mark) {
    int32_t dot = path.reverseFind(L'.');
    int32_t slash = path.reverseFind(L'/');
    XCWString result;
    // A dot before the last slash belongs to a folder: "/a.b/data" becomes "/a.b/datai", not a
    // path in another folder.
    if (dot < 0 || dot < slash) {
        result = path;
        result.appendChar(mark);
        return result;
    }
    result.assignLeft(path, dot + 1);
    result.appendChar(mark);
    XCWString tail;
    tail.assignTail(path, dot + 1);
    result.append(tail);
    return result;
}

XCWString dataFileIndexName(const XCWString& path) {
    return dataFileSiblingName(path, L'i');
}

bool dataFileExists(const XCWString& path) {
    return existingFileSize(path) != -1;
}

bool backupDataFile(const XCWString& path) {
    if (path.isEmpty())
        return false;
    XCWString candidate;
    // For "x.std" the candidates are "x.st1" to "x.st9". The loop leaves the chosen name in
    // candidate: the first free one, or "x.st9", deleted just before so that the rename finds it
    // free.
    for (wchar_t digit = L'1'; digit <= L'9'; ++digit) {
        candidate.assignLeft(path, path.length() - 1);
        candidate.appendChar(digit);
        if (!dataFileExists(candidate))
            break;
        if (digit == L'9')
            removeFileW(candidate);
    }
    removeFileW(dataFileIndexName(path));
    if (renameFileW(path, candidate) == 0)
        return true;
    return errno == ENOENT;
}

bool readFullyAt(int fd, int64_t offset, void* buffer, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own position alone, so reads do not disturb a later
        // append. It may return fewer bytes than asked, hence the loop; 0 means the file ended
        // before the range did.
        ssize_t n = pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool copyFileRange(int fd, int64_t offset, int64_t size, XCAtomicFile& out, std::vector<uint8_t>& buffer) {
    if (size < 0)
        return false;
    // The whole range is held in memory at once, so a caller with a large range should split it.
    // Reusing one buffer saves an allocation per range.
    buffer.resize(static_cast<size_t>(size));
    return readFullyAt(fd, offset, buffer.data(), buffer.size()) && out.write(buffer.data(), buffer.size());
}

namespace {

std::string hostFolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Syncing the folder makes the removal of a name in it durable; syncing a file does not cover
    // its folder entry.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool syncDataFile(int fd) {
    int r;
    do
        r = ::fdatasync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

int removeStaleRewrites(const XCWString& dataPath) {
    std::string host;
    if (!widePathToHost(dataPath, host))
        return 0;
    const int removed = XCAtomicFile::removeStaleTemporaries(hostFolderOf(host));
    if (removed > 0)
        logMessage(LogWarning, L"Removed %d temporary files of interrupted rewrites beside '%ls'", removed,
                   dataPath.data());
    return removed;
}

bool commitDataRewrite(XCAtomicFile& out, const XCWString& dataPath, bool withIndex) {
    if (withIndex) {
        std::string host;
        if (!widePathToHost(dataPath, host)) {
            out.abandon();
            return false;
        }
        // An index that is already missing is as good as removed. Any other failure stops here,
        // before the commit, with the old data file still in place.
        if (removeFileW(dataFileIndexName(dataPath)) != 0 && errno != ENOENT) {
            out.abandon();
            return false;
        }
        syncFolder(hostFolderOf(host));
    }
    return out.commit();
}

int64_t endOfIndexedRecords(int count, int64_t headerLength, int64_t fileSize,
                            const std::function<int64_t(int)>& recordEnd,
                            const std::function<bool(int, uint32_t&)>& entryPosition) {
    if (count <= 0)
        return headerLength;
    // Catches an index that belongs to other records before its last entry is trusted.
    if (recordEnd(0) < 0)
        return -1;
    const int64_t end = recordEnd(count - 1);
    // The usual case: the last entry's record ends exactly at the end of the file, and no scan is
    // needed.
    if (end == fileSize)
        return end;
    int last = -1;
    uint32_t lastPosition = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t position = 0;
        if (!entryPosition(i, position))
            return -1;
        // With positions 34, 90 and 62 the second entry wins, although the third is last in the
        // index. The test of last lets the first entry in even at position 0.
        if (last < 0 || position > lastPosition) {
            last = i;
            lastPosition = position;
        }
    }
    return recordEnd(last);
}

void cutRecordCutShort(int fd, int64_t at, int64_t fileSize, const wchar_t* kind, const XCWString& path) {
    // Without this test ftruncate would lengthen a file shorter than at, filling it with zero
    // bytes.
    if (at >= fileSize)
        return;
    if (ftruncate(fd, static_cast<off_t>(at)) == 0)
        logMessage(LogWarning, L"Cut %lld bytes of a record cut short off %ls file '%ls'",
                   static_cast<long long>(fileSize - at), kind, path.data());
    else
        logMessage(LogErr, L"Could not cut a record cut short off %ls file '%ls' (error %d)!", kind,
                   path.data(), errno);
}
