/*
 * Ties the records of a timed record file to the texts in its companion through an offset field
 * that is filled in when a record is completed. A deletion runs through hooks: beginDeletion
 * clears the state, adjustKeptRecord moves the kept offsets, beforeReplace writes the shortened
 * companion under a pending name and afterReplace renames it into place. m_rebaseFrom,
 * m_pendingCompanion and m_deletedPath carry the state from one hook to the next. Opening a file
 * also settles what an interrupted deletion left behind.
 */
#include "datafiles/XCAnnotatedRecordFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/logMessage.h"

namespace {

// The file-name part of a host path, and its folder.
std::string annotatedBaseName(const std::string& host) {
    const size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string annotatedFolder(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a.dat" the slash is at 0 and cutting there would leave an empty folder name, hence the
    // case for the root.
    return slash == 0 ? std::string("/") : host.substr(0, slash);
}

} // namespace

XCAnnotatedRecordFile::XCAnnotatedRecordFile(const HeaderLayout& layout, int recordLength, int offsetField,
                                             XCAnnotationFile::Variant variant)
    : XCTimedRecordFile(layout, recordLength, 2000, false), m_annotations(variant),
      m_offsetField(offsetField) {}

XCAnnotatedRecordFile::~XCAnnotatedRecordFile() {
    m_annotations.close();
}

XCWString XCAnnotatedRecordFile::pendingCompanionPath(const XCWString& recordPath, int records) {
    XCWString path = XCAnnotationFile::companionPath(recordPath);
    // Room for ".r", the up to 11 characters of an int and the terminator.
    wchar_t suffix[24];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".r%d", records);
    path += suffix;
    return path;
}

int XCAnnotatedRecordFile::open(const XCWString& path, bool readOnly) {
    // Closes the former companion and drops its text even when the record file then fails to open.
    m_annotations.setPath(XCWString(), readOnly);
    if (!XCTimedRecordFile::open(path, readOnly))
        return 0;
    m_annotations.setPath(path, readOnly);
    // Needs the record count, so it has to follow the opening of the record file.
    settlePendingCompanion(path, readOnly);
    return 1;
}

void XCAnnotatedRecordFile::close() {
    m_annotations.close();
    XCTimedRecordFile::close();
}

void XCAnnotatedRecordFile::settlePendingCompanion(const XCWString& path, bool readOnly) {
    const XCWString pending = pendingCompanionPath(path, recordCount());
    if (dataFileExists(pending)) {
        if (readOnly || renameFileW(pending, XCAnnotationFile::companionPath(path)) != 0)
            m_annotations.useFile(pending);
        else
            logMessage(LogWarning, L"Finished replacing the annotations of '%ls'", path.data());
    }
    if (readOnly)
        return;
    // Replacements for another record count belong to deletions that never
    // replaced the record file: the companion in place is the right one.
    std::string host;
    if (!widePathToHost(XCAnnotationFile::companionPath(path), host))
        return;
    // For "/d/ev.suc" the prefix is "ev.dat.r".
    const std::string prefix = annotatedBaseName(host) + ".r";
    DIR* dir = opendir(annotatedFolder(host).c_str());
    if (dir == nullptr)
        return;
    // Names are collected first and unlinked after closedir, so the folder does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || name[prefix.size()] == 0)
            continue;
        const char* digits = name + prefix.size();
        // Nothing but digits may follow the prefix: "ev.dat.r12" qualifies, "ev.dat.r12.bak"
        // stays.
        if (std::strspn(digits, "0123456789") == std::strlen(digits))
            stale.push_back(annotatedFolder(host) + "/" + name);
    }
    closedir(dir);
    for (const std::string& file : stale)
        if (::unlink(file.c_str()) == 0)
            logMessage(LogWarning, L"Removed the unused annotation replacement '%s'", file.c_str());
}

// The reset keeps the text of the previous record out of the new one, so setAnnotation has to come
// after this call.
int XCAnnotatedRecordFile::newRecord() {
    m_annotations.reset();
    return XCTimedRecordFile::newRecord();
}

bool XCAnnotatedRecordFile::setDate(const XCDateTime& date) {
    // Rounds down: 12:00:05.9 is stored as 12:00:05.
    return date.isValid() && setRecordTime(std::floor(date.toUnixTime())) != 0;
}

XCDateTime XCAnnotatedRecordFile::getDate() const {
    XCDateTime date;
    getRecordDate(date);
    return date;
}

void XCAnnotatedRecordFile::setAnnotation(const XCString& text) {
    if (recordBytes() == nullptr)
        return;
    m_annotations.setText(text);
    markRecordChanged();
}

uint32_t XCAnnotatedRecordFile::annotationOffset() const {
    const uint8_t* record = recordBytes();
    return record == nullptr ? 0 : readBe32(record + m_offsetField);
}

// The reference is to the companion's single text buffer, so a later read or setAnnotation changes
// what it shows.
const XCString& XCAnnotatedRecordFile::getAnnotation() {
    return m_annotations.read(annotationOffset());
}

bool XCAnnotatedRecordFile::completeRecord(uint8_t* record) {
    // A text that cannot be stored leaves the record without one.
    writeBe32(record + m_offsetField, m_annotations.hasPendingText() ? m_annotations.append() : 0);
    return true;
}

void XCAnnotatedRecordFile::beginDeletion() {
    // 0 means that no annotated record was kept yet; a value left from an earlier deletion would
    // be taken for the first kept offset.
    m_rebaseFrom = 0;
    m_pendingCompanion = XCWString();
    m_deletedPath = getPath();
}

// Returns whether the record's bytes were changed. The first annotated record passed in sets the
// base for the later ones. With a magic of 30 bytes and a first kept offset of 1030, that offset
// becomes 30 and an offset of 1100 becomes 100.
bool XCAnnotatedRecordFile::adjustKeptRecord(uint8_t* record) {
    const uint32_t offset = readBe32(record + m_offsetField);
    const uint32_t magic = static_cast<uint32_t>(m_annotations.magicLength());
    // 0 is no text; an offset inside the magic names none either.
    if (offset < magic)
        return false;
    if (m_rebaseFrom == 0)
        m_rebaseFrom = offset;
    // An entry before the first kept one is dropped with the companion's
    // bytes before it.
    const uint32_t rebased = offset >= m_rebaseFrom ? offset - m_rebaseFrom + magic : 0;
    if (rebased == offset)
        return false;
    writeBe32(record + m_offsetField, rebased);
    return true;
}

bool XCAnnotatedRecordFile::beforeReplace(int keptRecords) {
    // Nothing to cut off: either no kept record has a text (0), or the first kept entry already
    // follows the magic.
    if (m_rebaseFrom <= static_cast<uint32_t>(m_annotations.magicLength()))
        return true;
    // Without a companion the offsets name nothing either way.
    if (!dataFileExists(XCAnnotationFile::companionPath(m_deletedPath)))
        return true;
    m_pendingCompanion = pendingCompanionPath(m_deletedPath, keptRecords);
    return m_annotations.writeFrom(m_rebaseFrom, m_pendingCompanion);
}

void XCAnnotatedRecordFile::afterReplace() {
    // The open descriptor still refers to the old file; closing it makes the next access open the
    // companion by its name again.
    m_annotations.close();
    // When the rename fails the next opening finishes it.
    if (!m_pendingCompanion.isEmpty())
        renameFileW(m_pendingCompanion, XCAnnotationFile::companionPath(m_deletedPath));
    m_pendingCompanion = XCWString();
}
