#include "foundation/text/XCStringTableFile.h"

#include "foundation/codec/Crc16Modbus.h"
#include "foundation/sys/CMutex.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/TextIds.h"
#include "platform/XCHostPath.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kWithoutLimit = 0xFFFFFFFFu;
const int32_t kAbsentOffset = -1;
const uint16_t kAbsentLength = 0xFFFF;

// Reads exactly n bytes unless the file ends or fails first.
bool readFully(int fd, uint8_t* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, buffer + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool readAt(int fd, int32_t offset, uint16_t length, XCString& out) {
    if (offset < 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    size_t done = 0;
    while (done < length) {
        const ssize_t r = ::pread(fd, buffer.data() + done, length - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    out.assignChars(buffer.data(), length);
    return true;
}

bool hasText(int32_t offset, uint16_t length) {
    return offset != kAbsentOffset && length != kAbsentLength;
}

bool isSingleBlank(const XCString& s) {
    return s.length() == 1 && s.data()[0] == ' ';
}

void closeFile(std::atomic<int>& fd) {
    const int old = fd.exchange(-1);
    if (old >= 0)
        ::close(old);
}

// One parsed index: the id, offset and length of every record, in file order.
struct IndexRecord {
    uint16_t id;
    int32_t offset;
    uint16_t length;
};

enum class IndexResult { Ok, Empty, Failed };

// Reads the count, the records and the check value from the start of the
// file; the check covers every byte before it.
IndexResult readIndex(int fd, std::vector<IndexRecord>& records) {
    uint8_t head[2];
    if (!readFully(fd, head, sizeof head))
        return IndexResult::Failed;
    const size_t n = static_cast<size_t>(head[0]) << 8 | head[1];
    if (n == 0)
        return IndexResult::Empty;
    std::vector<uint8_t> index(8 * n + 2);
    if (!readFully(fd, index.data(), index.size()))
        return IndexResult::Failed;
    uint16_t crc = crc16Modbus(head, sizeof head);
    crc = crc16Modbus(index.data(), 8 * n, crc);
    const uint16_t stored = static_cast<uint16_t>(index[8 * n] | index[8 * n + 1] << 8);
    if (crc != stored)
        return IndexResult::Failed;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &index[8 * i];
        IndexRecord r;
        r.id = static_cast<uint16_t>(p[0] << 8 | p[1]);
        r.offset =
            static_cast<int32_t>(static_cast<uint32_t>(p[2]) << 24 | static_cast<uint32_t>(p[3]) << 16 |
                                 static_cast<uint32_t>(p[4]) << 8 | p[5]);
        r.length = static_cast<uint16_t>(p[6] << 8 | p[7]);
        records.push_back(r);
    }
    return IndexResult::Ok;
}

int openTable(const char* path) {
    const std::string hostPath = XCHostPath::map(path);
    int fd;
    do {
        fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

struct XCStringTableFile::Impl {
    // Where an id's text lies in each file (a member type: the class has
    // external linkage, so its fields cannot be of a file-local type).
    struct Entry {
        int32_t offset1 = kAbsentOffset;
        uint16_t length1 = kAbsentLength;
        int32_t offset2 = kAbsentOffset;
        uint16_t length2 = kAbsentLength;
        bool fromSecond = false; // the second file's values were set
    };
    std::map<uint16_t, Entry> entries;
    // Atomic so that the lookup may test for a loaded table without the lock.
    std::atomic<int> fd1{-1};
    std::atomic<int> fd2{-1};
    // Serialises loading and lookups; taken without limit.
    CMutex mutex;

    void clear() {
        closeFile(fd1);
        closeFile(fd2);
        entries.clear();
    }
};

XCStringTableFile::XCStringTableFile() : m_impl(new Impl) {}

XCStringTableFile::~XCStringTableFile() {
    m_impl->clear();
}

XCStringTableFile& XCStringTableFile::instance() {
    static XCStringTableFile table;
    return table;
}

void XCStringTableFile::clear() {
    CSyncLock lock(&m_impl->mutex);
    lock.lock(kWithoutLimit);
    m_impl->clear();
}

bool XCStringTableFile::load(const char* path, const char* secondPath) {
    Impl& d = *m_impl;
    CSyncLock lock(&d.mutex);
    if (!lock.lock(kWithoutLimit))
        return false;
    d.clear();
    if (!path)
        return false;

    const int fd = openTable(path);
    if (fd < 0)
        return false;
    std::vector<IndexRecord> records;
    const IndexResult first = readIndex(fd, records);
    if (first != IndexResult::Ok) {
        ::close(fd);
        return first == IndexResult::Empty;
    }
    for (const IndexRecord& r : records) {
        Impl::Entry e;
        e.offset1 = r.offset;
        e.length1 = r.length;
        d.entries.emplace(r.id, e); // a repeated id keeps its first record
    }
    d.fd1.store(fd);

    if (secondPath && std::strcmp(secondPath, path) != 0) {
        const int fd2 = openTable(secondPath);
        if (fd2 >= 0) {
            std::vector<IndexRecord> second;
            if (readIndex(fd2, second) == IndexResult::Ok) {
                for (const IndexRecord& r : second) {
                    Impl::Entry& e = d.entries[r.id];
                    if (!e.fromSecond) {
                        e.offset2 = r.offset;
                        e.length2 = r.length;
                        e.fromSecond = true;
                    }
                }
                d.fd2.store(fd2);
            } else {
                ::close(fd2);
            }
        }
    }
    return true;
}

bool XCStringTableFile::getString(XCString& out, int32_t id) const {
    Impl& d = *m_impl;
    if (d.fd1.load() < 0 || id < 0 || id > 0xFFFF) {
        makeStringId(id, out);
        return false;
    }
    // The lock covers the index and both files: a reload closes and replaces
    // them.
    CSyncLock lock(&d.mutex);
    if (!lock.lock(kWithoutLimit)) {
        makeStringId(id, out);
        return false;
    }
    const auto it = d.entries.find(static_cast<uint16_t>(id));
    if (it == d.entries.end()) {
        makeStringId(id, out);
        return false;
    }
    const Impl::Entry& e = it->second;
    const int fd1 = d.fd1.load();
    if (fd1 >= 0 && hasText(e.offset1, e.length1) && readAt(fd1, e.offset1, e.length1, out) &&
        !isSingleBlank(out))
        return true;
    const int fd2 = d.fd2.load();
    if (fd2 >= 0 && hasText(e.offset2, e.length2) && readAt(fd2, e.offset2, e.length2, out))
        return true;
    makeStringId(id, out);
    return false;
}

bool XCStringTableFile::missingIdTextW(XCWString& out, int32_t id) {
    makeStringIdW(id, out);
    return false;
}
