#pragma once

#include "datafiles/XCAnnotationFile.h"
#include "datafiles/XCTimedRecordFile.h"

// A timed record file whose records carry a 32-bit big-endian offset into
// a companion annotation file (XCAnnotationFile): the system-event files
// and the event record files.
//
// Appends store the pending annotation first (made durable before the
// record), so a record never names an entry that is not on disk. Deleting
// a period rebases the kept records' offsets so that the first annotated
// record names the entry right after the magic, and drops the companion's
// bytes before it. The two files cannot be replaced in one step, so the
// companion's replacement is first put beside it under a name that carries
// the record count of the new record file ("name.dat.r<count>"); the
// record file is then replaced, and last the companion. An opening that
// finds a replacement for its own record count finishes the move (a reader
// reads from it); one for another count is left over from a deletion that
// never replaced the record file, and a writer removes it.
class XCAnnotatedRecordFile : public XCTimedRecordFile {
public:
    ~XCAnnotatedRecordFile() override;

    int open(const XCWString& path, bool readOnly) override;
    void close() override;

    // Prepares an empty record at the end and forgets the pending text.
    int newRecord();
    // The record's date as whole seconds (UTC); false when the stamp cannot
    // hold it.
    bool setDate(const XCDateTime& date);
    XCDateTime getDate() const;
    // The record's text (UTF-8); written to the companion by appendRecord.
    void setAnnotation(const XCString& text);
    // The text of the record in the buffer; empty without one.
    const XCString& getAnnotation();
    uint32_t annotationOffset() const;

    XCAnnotationFile& annotationFile() { return m_annotations; }
    // The name of a companion replacement waiting for a record file of
    // `records` records.
    static XCWString pendingCompanionPath(const XCWString& recordPath, int records);

protected:
    XCAnnotatedRecordFile(const HeaderLayout& layout, int recordLength, int offsetField,
                          XCAnnotationFile::Variant variant);

    bool completeRecord(uint8_t* record) override;
    void beginDeletion() override;
    bool adjustKeptRecord(uint8_t* record) override;
    bool beforeReplace(int keptRecords) override;
    void afterReplace() override;

private:
    void settlePendingCompanion(const XCWString& path, bool readOnly);

    XCAnnotationFile m_annotations;
    const int m_offsetField;
    // The deletion in progress: the offset of the first kept entry, and the
    // companion replacement written for it.
    uint32_t m_rebaseFrom = 0;
    XCWString m_pendingCompanion;
    XCWString m_deletedPath;
};
