#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

// What the index files of the data files share: a file of fixed-size
// entries in ascending key order, no header. It keeps the descriptor, the
// entry count taken from the file size (a partial entry at the end does not
// count), the positions of the first and last readable entries and the raw
// bytes of the entry read last. The entry layout, its key and how the ends
// are found belong to each index kind.
class XCSortedIndexFile {
public:
    virtual ~XCSortedIndexFile();
    XCSortedIndexFile(const XCSortedIndexFile&) = delete;
    XCSortedIndexFile& operator=(const XCSortedIndexFile&) = delete;

    void close();
    // Open on a file, or on entries held in memory (holdEntries).
    bool isOpen() const { return m_fd >= 0 || m_held; }
    int count() const { return m_count; }
    // Makes the written entries durable (fdatasync); false when closed or
    // the system reports a failure.
    bool sync();
    // Syncs only once `limit` entries have been appended since the file was
    // last synced or replaced (an opening starts the count afresh: a writer
    // syncs the file it opens), so that no more than `limit` entries at its
    // end are ever at risk after a crash; true when nothing was due.
    bool syncWhenDue(int limit);

    // Replaces the file at indexPath with these bytes: written beside it and
    // renamed over it, so an interruption leaves either the old or the new
    // file whole.
    static bool replaceFile(const XCWString& indexPath, const std::vector<uint8_t>& bytes);

protected:
    explicit XCSortedIndexFile(int entrySize);

    // Finds the first and last entries again after the file changed.
    virtual bool rescan() = 0;
    // Forgets what the kind keeps beside the shared state; called on close.
    virtual void forgetEnds() {}

    // Opens the existing file (never creates it) and rescans it; false, and
    // closed, when either fails.
    bool openIndex(const XCWString& indexPath, bool readOnly);
    // Opens the same file read-write again and rescans it; false, and
    // closed, when that fails.
    bool reopenIndex();
    // Serves these bytes (whole entries in ascending key order) as the
    // index, read-only and without touching any file: a reader that found
    // the index file damaged works from entries it rebuilt itself, since
    // only the writer may replace the file. False, and closed, when the
    // rescan fails.
    bool holdEntries(const XCWString& indexPath, std::vector<uint8_t> bytes);
    // Takes the entry count from the file size and forgets the ends and the
    // cached entry; false when the size cannot be read or is out of range.
    bool countEntries();
    // The raw bytes of entry i; false when closed, out of range or short.
    // Entries are read a block at a time and the block read last is kept
    // until the file changes.
    bool readBytes(int i, uint8_t* bytes);
    // Writes one entry after the last whole one. A failed write is cut off
    // again so it cannot shift the next entry; when even that fails the
    // index is closed.
    bool appendBytes(const uint8_t* bytes);
    // Replaces the whole file with these bytes and opens it again; the
    // caller rescans. Closed when the new file cannot be opened.
    bool replaceAndReopen(const std::vector<uint8_t>& bytes);

    // Index of the entry matching a key between the first and last entries:
    // mode 1 at or before, 2 at or after, 3 nearest (only when distanceAt
    // is given), any other mode only an exact match; -1 when none.
    // firstCompare / lastCompare compare the first / last entry with the
    // key; compareAt reads entry i and compares it (false when unreadable);
    // distanceAt gives the time distance of entry i from the key.
    int searchEntries(int firstCompare, int lastCompare, int mode,
                      const std::function<bool(int, int&)>& compareAt,
                      const std::function<bool(int, double&)>& distanceAt) const;

    const int m_entrySize;
    XCWString m_path;
    int m_fd = -1;
    bool m_readOnly = false;
    int m_count = 0;
    int m_firstIndex = -1;
    int m_lastIndex = -1;

private:
    // The entries held by holdEntries; m_held tells they are in use.
    std::vector<uint8_t> m_heldBytes;
    bool m_held = false;

    // Entries appended since the file was last made durable.
    int m_unsynced = 0;

    // The block of entries read last: m_cachedCount entries from
    // m_cachedIndex on (none while m_cachedIndex is -1).
    int m_cachedIndex = -1;
    int m_cachedCount = 0;
    std::vector<uint8_t> m_cached;
};
