#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The companion file of a record file that keeps the records' free texts
// (annotations): a magic text, then entries, each a 16-bit big-endian
// length n (text bytes plus the terminating zero) followed by the n bytes.
// A record stores the offset of its entry's length field; offset 0 (inside
// the magic) means no annotation. The magic is written at creation and never
// checked. The companion of "x/name.suc" is "x/name.dat".
//
// The file is opened lazily, by the first append or read after setPath,
// and created by the first append when it does not exist. One text is
// cached: a second read of the same offset does not touch the file.
class XCAnnotationFile {
public:
    enum Variant {
        // "SYSTEM EVENTS ANNOTATION v2.70", 30 bytes without terminator.
        SystemEventsVariant,
        // "ANNOTATIONv2.70" and a zero byte, 16 bytes.
        EventsVariant
    };
    // The longest text an entry holds: its length field counts the
    // terminating zero and must stay below 65,536.
    static constexpr int32_t kMaxTextBytes = 65534;

    explicit XCAnnotationFile(Variant variant);
    ~XCAnnotationFile();
    XCAnnotationFile(const XCAnnotationFile&) = delete;
    XCAnnotationFile& operator=(const XCAnnotationFile&) = delete;

    // The companion path: everything after the last "." of the file name
    // replaced by "dat"; a name without "." gets "dat" appended.
    static XCWString companionPath(const XCWString& recordPath);
    // The length of the text cut to at most `limit` bytes without splitting
    // a UTF-8 sequence.
    static int32_t utf8CutLength(const char* text, int32_t length, int32_t limit);

    // Closes the file, takes the companion path of the record file and the
    // read-only flag, and forgets the pending text.
    void setPath(const XCWString& recordPath, bool readOnly);
    // Reads the texts from another file than the companion (a replacement
    // that has not taken the companion's place yet); closes the file.
    void useFile(const XCWString& path);
    const XCWString& getPath() const { return m_path; }
    int32_t magicLength() const;
    const char* magic() const;

    // Opens the existing file (read-only or read-write by the flag).
    bool open();
    // Creates the file with its magic when it does not exist (an existing
    // file is never truncated); a failed write removes it again.
    bool create();
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // The text of the record being written; reset forgets it.
    void setText(const XCString& text);
    void reset();
    bool hasPendingText() const { return m_pending && !m_text.isEmpty(); }
    // Appends the pending text (cut to kMaxTextBytes at a UTF-8 boundary)
    // and makes it durable. The entry's offset, or 0 when the file is
    // read-only, nothing is pending, or the file cannot be opened, created
    // or written; a failed write leaves no partial entry behind.
    uint32_t append();
    // The text of the entry at the offset; empty for 0, for an offset past
    // the end or inside the magic, or for an entry cut short.
    const XCString& read(uint32_t offset);

    // Writes, beside `target`, the magic followed by every byte from
    // `offset` to the end, and puts it in place of `target` atomically, so
    // the entry at `offset` moves to the end of the magic. False, and
    // `target` unchanged, on failure. Used by the record files' deletion
    // with a target of their own choosing (see XCAnnotatedRecordFile).
    bool writeFrom(uint32_t offset, const XCWString& target);
    // The same with the companion itself as the target.
    bool removeBefore(uint32_t offset);

private:
    bool ensureOpen();

    const Variant m_variant;
    XCWString m_path;
    int m_fd = -1;
    bool m_readOnly = false;
    bool m_pending = false;
    XCString m_text;
    uint32_t m_cachedOffset = 0;
};
