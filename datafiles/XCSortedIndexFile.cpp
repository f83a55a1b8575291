/*
 * Gives access to an index of fixed-size, sorted entries that lies either in an open file or in
 * memory. openIndex and holdEntries set up one of the two sources and then call rescan, which the
 * derived class supplies. Reads go through a block cache in the file case. searchEntries knows
 * nothing of the key format: the caller passes functions that compare an entry with the key and
 * measure its distance, and m_firstIndex and m_lastIndex must be set beforehand.
 */
#include "datafiles/XCSortedIndexFile.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"

namespace {
// Entries read at once: a walk through the records of a month then costs
// one read of the index per block instead of one per record.
const int kIndexEntriesPerRead = 256;
} // namespace

XCSortedIndexFile::XCSortedIndexFile(int entrySize)
    : m_entrySize(entrySize), m_cached(static_cast<size_t>(entrySize) * kIndexEntriesPerRead) {}

XCSortedIndexFile::~XCSortedIndexFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void XCSortedIndexFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_held = false;
    // Swapping with an empty vector releases the memory, which clear() would not have to do.
    std::vector<uint8_t>().swap(m_heldBytes);
    m_count = 0;
    m_unsynced = 0;
    // A cached index of -1 is enough to disable the cache; readBytes then ignores the old count.
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
    forgetEnds();
}

bool XCSortedIndexFile::sync() {
    if (m_fd < 0 || !syncDataFile(m_fd))
        return false;
    // Reset only after success, so a failed sync stays due.
    m_unsynced = 0;
    return true;
}

bool XCSortedIndexFile::syncWhenDue(int limit) {
    // With a limit of 10, nine unsynced appends return true without touching the disk, and the
    // tenth forces a sync.
    return m_unsynced < limit || sync();
}

bool XCSortedIndexFile::replaceFile(const XCWString& indexPath, const std::vector<uint8_t>& bytes) {
    std::string host;
    if (!widePathToHost(indexPath, host))
        return false;
    XCAtomicFile file;
    if (!file.open(host, 0600))
        return false;
    if (!bytes.empty())
        file.write(bytes.data(), bytes.size());
    return file.commit();
}

bool XCSortedIndexFile::openIndex(const XCWString& indexPath, bool readOnly) {
    // The copy lets a caller pass a reference to m_path itself.
    const XCWString path = indexPath;
    close();
    m_path = path;
    m_readOnly = readOnly;
    // Neither mode asks for creation, so a missing index makes the open fail.
    m_fd = readOnly ? openFileW(m_path, O_RDONLY, 0400) : openFileW(m_path, O_RDWR, 0600);
    if (m_fd < 0 || !rescan()) {
        close();
        return false;
    }
    return true;
}

bool XCSortedIndexFile::holdEntries(const XCWString& indexPath, std::vector<uint8_t> bytes) {
    const XCWString path = indexPath;
    close();
    m_path = path;
    m_readOnly = true;
    m_heldBytes = std::move(bytes);
    // Must be set before rescan, because countEntries and readBytes choose their source by it. The
    // descriptor stays -1, so appendBytes and sync refuse.
    m_held = true;
    if (!rescan()) {
        close();
        return false;
    }
    return true;
}

bool XCSortedIndexFile::reopenIndex() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Asks for read-write access without looking at m_readOnly, so this is for read-write indexes
    // only.
    m_fd = openFileW(m_path, O_RDWR, 0600);
    if (m_fd < 0 || !rescan()) {
        close();
        return false;
    }
    return true;
}

bool XCSortedIndexFile::countEntries() {
    m_firstIndex = m_lastIndex = m_cachedIndex = -1;
    m_count = 0;
    int64_t size = 0;
    if (m_held) {
        size = static_cast<int64_t>(m_heldBytes.size());
    } else {
        struct stat st;
        if (m_fd < 0 || fstat(m_fd, &st) != 0)
            return false;
        size = st.st_size;
    }
    if (size / m_entrySize > 0x7FFFFFFF)
        return false;
    // The division drops a partial last entry: 40 bytes of 16-byte entries count as 2.
    m_count = static_cast<int>(size / m_entrySize);
    return true;
}

bool XCSortedIndexFile::readBytes(int i, uint8_t* bytes) {
    if (!isOpen() || i < 0 || i >= m_count)
        return false;
    if (m_held) {
        std::memcpy(bytes, m_heldBytes.data() + static_cast<size_t>(i) * static_cast<size_t>(m_entrySize),
                    static_cast<size_t>(m_entrySize));
        return true;
    }
    if (m_cachedIndex < 0 || i < m_cachedIndex || i >= m_cachedIndex + m_cachedCount) {
        // The block starting at the entry, never past the entries counted:
        // bytes behind them may be an entry being written.
        m_cachedIndex = -1;
        // The cache is invalidated before the read, so a failed read cannot leave half-filled
        // bytes to be served later.
        m_cachedCount = 0;
        // With 300 entries counted, a read of entry 100 loads the 200 entries from 100 to 299.
        // Since blocks start at the requested entry, stepping backwards past the start causes a
        // new read.
        const int n = m_count - i < kIndexEntriesPerRead ? m_count - i : kIndexEntriesPerRead;
        if (!readFullyAt(m_fd, static_cast<int64_t>(i) * m_entrySize, m_cached.data(),
                         static_cast<size_t>(n) * static_cast<size_t>(m_entrySize)))
            return false;
        m_cachedIndex = i;
        m_cachedCount = n;
    }
    std::memcpy(bytes,
                m_cached.data() + static_cast<size_t>(i - m_cachedIndex) * static_cast<size_t>(m_entrySize),
                static_cast<size_t>(m_entrySize));
    return true;
}

bool XCSortedIndexFile::appendBytes(const uint8_t* bytes) {
    if (m_fd < 0)
        return false;
    m_cachedIndex = -1;
    // The position comes from the count, not from the file's end, so a partial entry left at the
    // end is overwritten. m_count itself is not raised here; until the caller does so, readBytes
    // will not reach the new entry.
    const off_t at = static_cast<off_t>(m_count) * m_entrySize;
    if (lseek(m_fd, at, SEEK_SET) < 0 ||
        !XCAtomicFile::writeFully(m_fd, bytes, static_cast<size_t>(m_entrySize))) {
        // Cuts off whatever part was written; if even that fails, the index is closed so that
        // nobody goes on using it.
        if (ftruncate(m_fd, at) != 0)
            close();
        return false;
    }
    ++m_unsynced;
    return true;
}

bool XCSortedIndexFile::replaceAndReopen(const std::vector<uint8_t>& bytes) {
    if (!replaceFile(m_path, bytes))
        return false;
    // The old descriptor still refers to the file that was replaced, so the path has to be opened
    // anew. Count and end indexes are not refreshed here.
    const int fd = openFileW(m_path, O_RDWR, 0600);
    if (fd < 0) {
        close();
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    m_cachedIndex = -1;
    // The replacement was written out in full before its rename.
    m_unsynced = 0;
    return true;
}

int XCSortedIndexFile::searchEntries(int firstCompare, int lastCompare, int mode,
                                     const std::function<bool(int, int&)>& compareAt,
                                     const std::function<bool(int, double&)>& distanceAt) const {
    if (m_firstIndex < 0 || m_lastIndex < 0)
        return -1;
    if (firstCompare > 0)
        return mode == 1 ? m_firstIndex : -1;
    if (lastCompare < 0)
        return mode == 2 ? m_lastIndex : -1;

    // Halves the range until lo and hi are neighbours. With entries 0 to 7 and a key between 4 and
    // 5, mid runs through 3, 5 and 4 and leaves lo = 4, hi = 5. An entry that cannot be compared
    // ends the search.
    int lo = m_firstIndex;
    int hi = m_lastIndex;
    int mid = lo;
    int c = 0;
    while (hi - lo > 1) {
        // This form cannot overflow, unlike lo + hi with counts near the int limit.
        mid = lo + (hi - lo) / 2;
        if (!compareAt(mid, c))
            return -1;
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid;
        else
            hi = mid;
    }
    // The loop never compares the first and last entries, so an exact match there is found only by
    // these two tests.
    if (compareAt(lo, c) && c == 0)
        return lo;
    if (compareAt(hi, c) && c == 0)
        return hi;

    if (mode == 1) {
        // Tried from the highest index down, so the latest entry not after the key wins: entry 4
        // in the example above. Mode 2 goes upwards and gives 5. Entries that fail to compare are
        // passed over.
        for (int i : {hi, mid, lo})
            if (compareAt(i, c) && c <= 0)
                return i;
    } else if (mode == 2) {
        for (int i : {lo, mid, hi})
            if (compareAt(i, c) && c >= 0)
                return i;
    } else if (mode == 3 && distanceAt) {
        int best = -1;
        double bestDistance = 0.0;
        double distance = 0.0;
        for (int i : {lo, mid, hi}) {
            if (!distanceAt(i, distance))
                continue;
            // The strict comparison lets the earlier entry win when two are equally far from the
            // key.
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    return -1;
}
