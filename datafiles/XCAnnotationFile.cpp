/*
 * Keeps texts as length-prefixed entries behind a fixed magic and hands out their offsets. setPath
 * just remembers the name; append and read open the file when they first need it, and append
 * creates a missing one. m_text serves both as the pending text and as the read cache, and
 * m_cachedOffset tells which entry it holds, 0 for none. Dropping the oldest entries writes a new
 * file that then takes the target's place.
 */
#include "datafiles/XCAnnotationFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "datafiles/DataFileRules.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"

namespace {

const char kSystemEventsAnnotationMagic[] = "SYSTEM EVENTS ANNOTATION v2.70";
const char kEventsAnnotationMagic[] = "ANNOTATIONv2.70"; // written with its zero byte

// -1 on failure, which append rejects as shorter than the magic and writeFrom tests for itself.
int64_t annotationFileSize(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

XCAnnotationFile::XCAnnotationFile(Variant variant) : m_variant(variant) {}

XCAnnotationFile::~XCAnnotationFile() {
    close();
}

XCWString XCAnnotationFile::companionPath(const XCWString& recordPath) {
    const int32_t dot = recordPath.reverseFind(L'.');
    const int32_t slash = recordPath.reverseFind(L'/');
    XCWString result;
    // A dot before the last slash belongs to a folder: "a.b/x.suc" becomes "a.b/x.dat", but
    // "a.b/name" becomes "a.b/namedat".
    if (dot < 0 || dot < slash)
        result = recordPath;
    else
        result.assignLeft(recordPath, dot + 1);
    result += L"dat";
    return result;
}

int32_t XCAnnotationFile::utf8CutLength(const char* text, int32_t length, int32_t limit) {
    if (length <= limit)
        return length;
    // text[limit] is the first byte that does not fit; it exists because length > limit. With
    // "abc" followed by a 3-byte character and a limit of 4, text[4] is a continuation byte, so
    // the cut moves back to 3.
    int32_t cut = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // sequence that does not fit, and cut before it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// Both the number of bytes create writes and the lowest offset an entry can have.
int32_t XCAnnotationFile::magicLength() const {
    return m_variant == SystemEventsVariant ? 30 : 16;
}

const char* XCAnnotationFile::magic() const {
    return m_variant == SystemEventsVariant ? kSystemEventsAnnotationMagic : kEventsAnnotationMagic;
}

void XCAnnotationFile::setPath(const XCWString& recordPath, bool readOnly) {
    close();
    m_path = companionPath(recordPath);
    m_readOnly = readOnly;
    m_pending = false;
    m_text = XCString();
    m_cachedOffset = 0;
}

void XCAnnotationFile::useFile(const XCWString& path) {
    close();
    m_path = path;
    // Offsets cached from the former file would otherwise be answered with its texts.
    m_cachedOffset = 0;
}

bool XCAnnotationFile::open() {
    close();
    if (m_path.isEmpty())
        return false;
    m_fd = m_readOnly ? openFileW(m_path, O_RDONLY, 0400) : openFileW(m_path, O_RDWR, 0600);
    return m_fd >= 0;
}

bool XCAnnotationFile::create() {
    close();
    if (m_path.isEmpty() || m_readOnly)
        return false;
    const int fd = createDataFile(m_path, magicLength());
    if (fd < 0)
        return false;
    if (!XCAtomicFile::writeFully(fd, magic(), static_cast<size_t>(magicLength())) || !syncDataFile(fd)) {
        ::close(fd);
        // A file left without its full magic would be refused by later appends, so it is not kept.
        removeFileW(m_path);
        return false;
    }
    m_fd = fd;
    return true;
}

void XCAnnotationFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void XCAnnotationFile::setText(const XCString& text) {
    m_text = text;
    m_pending = true;
}

// m_pending stays as it is; the empty text alone makes append store nothing.
void XCAnnotationFile::reset() {
    m_text = XCString();
    m_cachedOffset = 0;
}

bool XCAnnotationFile::ensureOpen() {
    return m_fd >= 0 || open();
}

uint32_t XCAnnotationFile::append() {
    // Cleared first and set again at the very end, so after a failure the text is not taken for a
    // stored entry.
    m_cachedOffset = 0;
    if (m_readOnly || !m_pending || m_text.isEmpty())
        return 0;
    if (!ensureOpen() && !create())
        return 0;
    // The largest entry takes 65,534 + 3 = 65,537 bytes, so the upper bound below keeps the end of
    // the entry within 32 bits as well as its start.
    const int64_t end = annotationFileSize(m_fd);
    // An offset must fit the record's 32-bit field and never point into
    // the magic (a companion cut shorter than its magic).
    if (end < magicLength() || end > 0xFFFFFFFFLL - 65537)
        return 0;
    const char* bytes = m_text.data();
    // read takes the bytes as a zero-terminated string, so the text is cut at its first zero byte
    // here too.
    int32_t length = static_cast<int32_t>(strnlen(bytes, static_cast<size_t>(m_text.length())));
    length = utf8CutLength(bytes, length, kMaxTextBytes);
    if (length == 0)
        return 0;
    std::vector<uint8_t> entry(static_cast<size_t>(length) + 3);
    // The length counts the terminator: "abc" is stored as 00 04 61 62 63 00.
    const uint32_t n = static_cast<uint32_t>(length) + 1;
    entry[0] = static_cast<uint8_t>(n >> 8);
    entry[1] = static_cast<uint8_t>(n & 0xFF);
    std::memcpy(entry.data() + 2, bytes, static_cast<size_t>(length));
    entry.back() = 0;
    // A newly opened descriptor stands at 0, where a write would overwrite the magic, so the
    // position is set explicitly.
    if (lseek(m_fd, static_cast<off_t>(end), SEEK_SET) != static_cast<off_t>(end) ||
        !XCAtomicFile::writeFully(m_fd, entry.data(), entry.size()) || !syncDataFile(m_fd)) {
        // No half entry stays behind to be mistaken for the next one.
        const int cut = ftruncate(m_fd, static_cast<off_t>(end));
        static_cast<void>(cut);
        return 0;
    }
    // The cache takes the text as stored, perhaps cut, so that reading this offset back gives what
    // is on disk.
    m_text.assignChars(bytes, length);
    m_cachedOffset = static_cast<uint32_t>(end);
    return m_cachedOffset;
}

const XCString& XCAnnotationFile::read(uint32_t offset) {
    if (offset != 0 && offset == m_cachedOffset)
        return m_text;
    // Emptied up front so that the early returns hand out an empty text. The buffer is shared with
    // setText: reading another offset between setText and append replaces the pending text.
    m_text = XCString();
    m_cachedOffset = 0;
    if (offset < static_cast<uint32_t>(magicLength()) || !ensureOpen())
        return m_text;
    uint8_t head[2];
    if (!readFullyAt(m_fd, offset, head, sizeof head))
        return m_text;
    const size_t n = static_cast<size_t>(head[0]) << 8 | head[1];
    // The extra zero byte terminates the text even when the entry lacks its own terminator.
    std::vector<char> bytes(n + 1, 0);
    if (n > 0 && !readFullyAt(m_fd, static_cast<int64_t>(offset) + 2, bytes.data(), n))
        return m_text;
    m_text = XCString(bytes.data());
    // An empty text is not cached, so the same offset goes to the file again next time.
    if (!m_text.isEmpty())
        m_cachedOffset = offset;
    return m_text;
}

bool XCAnnotationFile::writeFrom(uint32_t offset, const XCWString& target) {
    if (offset < static_cast<uint32_t>(magicLength()) || !ensureOpen())
        return false;
    std::string host;
    if (!widePathToHost(target, host))
        return false;
    const int64_t size = annotationFileSize(m_fd);
    if (size < 0)
        return false;
    // A companion cut shorter than the offset keeps only its magic.
    const int64_t from = std::min<int64_t>(offset, size);
    XCAtomicFile out;
    std::vector<uint8_t> buffer(4096);
    // Copies in pieces of at most 4096 bytes, so memory use does not grow with the companion.
    const auto copy = [this, &out, &buffer](int64_t from, int64_t to) {
        for (int64_t pos = from; pos < to;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(to - pos, 4096));
            if (!readFullyAt(m_fd, pos, buffer.data(), n) || !out.write(buffer.data(), n))
                return false;
            pos += static_cast<int64_t>(n);
        }
        return true;
    };
    // The commit is reached only after both copies succeeded. With a 30-byte magic, offset 1030
    // and a size of 1500, the new file has 30 + 470 = 500 bytes and the entry moves to 30.
    return out.open(host, 0600) && copy(0, magicLength()) && copy(from, size) && out.commit();
}

bool XCAnnotationFile::removeBefore(uint32_t offset) {
    if (m_readOnly)
        return false;
    const bool done = writeFrom(offset, m_path);
    // The descriptor may refer to the replaced file and the cached offset to a position in it, so
    // both are dropped.
    close();
    m_cachedOffset = 0;
    return done;
}
