/*
 * Each posted event takes one of two paths, chosen by m_saving under m_mutex: straight into the
 * file of its month, or into a bounded buffer that waits for saving to start. readPreferences
 * changes that switch and empties the buffer in one locked step, so waiting events reach the files
 * ahead of newer ones. The functions ending in Locked expect the caller to hold m_mutex.
 * setDataPath has to come before saving is switched on, because without a folder writeLocked
 * writes nothing and returns false.
 */
#include "events/system/XCSystemEventsServer.h"

#include <cwchar>
#include <memory>

#include "datafiles/DataFileRules.h"
#include "datafiles/XCSystemEventFile.h"
#include "events/system/SystemEvent.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"

// The folder is joined as it stands, so it must already end in its separator. With "data/" and a
// date in March 2024 the result is "data/2024/03/systemEvents 03-2024.eve"; the part built in name
// is 32 characters for a four-digit year, well within the 64.
XCWString systemEventFileName(const XCWString& dataPath, const XCDateTime& date) {
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"%04d/%02d/systemEvents %02d-%04d.eve", date.getYear(),
                  date.getMonth(), date.getMonth(), date.getYear());
    XCWString path(dataPath);
    path += name;
    return path;
}

XCSystemEventsServer& XCSystemEventsServer::instance() {
    XCSystemEventsServer* server = getInstance();
    if (server == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    return *server;
}

void XCSystemEventsServer::post(SystemEvent* event, const XCWString& text) {
    if (event == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    // Ownership is taken before anything that may throw, so the event is deleted on every way out.
    // Only its code and the text go further.
    std::unique_ptr<SystemEvent> owned(event);
    // Counts accepted posts, including events that are then buffered or dropped at the limit.
    ++m_posts;
    SaveSystemEvent(owned->code(), text);
}

XCDateTime XCSystemEventsServer::currentDate() const {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

void XCSystemEventsServer::SaveSystemEvent(int code, const XCWString& text) {
    // The stamp is taken before the lock, so waiting for another thread's file write does not move
    // the event's time.
    const XCDateTime now = currentDate();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_saving.load()) {
        XCString utf8;
        wideToUtf8(utf8, text);
        writeLocked(now, code, utf8);
        return;
    }
    // With 100 events waiting, the 101st still goes in and the 102nd does not: the oldest events
    // are kept and the newest are dropped.
    if (m_buffer.size() < kBufferLimit) {
        m_buffer.push_back(BufferedSystemEvent{now, code, text});
        return;
    }
    // Said once while the buffer stays full: with saving off for good (as
    // in the demo) every later event would repeat it, a few at each reload.
    if (m_limitSaid)
        return;
    m_limitSaid = true;
    logMessage(LogErr, L"SaveSystemEvent: limit of buffer has been reached! This system event and the "
                       L"later ones will be lost until system events are saved!!!");
}

void XCSystemEventsServer::setDataPath(const XCWString& dataPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataPath = dataPath;
}

XCWString XCSystemEventsServer::getDataPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataPath;
}

size_t XCSystemEventsServer::bufferedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer.size();
}

bool XCSystemEventsServer::readPreferences(const XmlNode* preferences) {
    XCWString save;
    if (preferences != nullptr)
        preferences->getChildText(save, L"saveSystemEvents", L"");
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null element leaves save empty, which switches saving off. The switch is set under the
    // lock so that a concurrent SaveSystemEvent either buffers before the flush below or writes
    // after it.
    m_saving = save == XCWString(L"T");
    if (m_saving.load())
        flushLocked();
    return true;
}

void XCSystemEventsServer::flushBuffer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    flushLocked();
}

// Needs m_mutex held, and therefore calls writeLocked: the public writeSystemEvent would lock the
// same non-recursive mutex again. Events go out with their stored dates, so one flush may write to
// several month files.
void XCSystemEventsServer::flushLocked() {
    for (const BufferedSystemEvent& event : m_buffer) {
        XCString utf8;
        wideToUtf8(utf8, event.text);
        writeLocked(event.date, event.code, utf8);
    }
    m_buffer.clear();
    // An emptied buffer can fill again, and that next time deserves its own log line.
    m_limitSaid = false;
}

bool XCSystemEventsServer::writeSystemEvent(const XCDateTime& date, int code, const XCString& utf8Text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return writeLocked(date, code, utf8Text);
}

// Needs m_mutex held. The file is opened and closed for every record, so no handle stays open
// between events or across a change of month or folder.
bool XCSystemEventsServer::writeLocked(const XCDateTime& date, int code, const XCString& utf8Text) {
    if (m_dataPath.isEmpty() || !date.isValid())
        return false;
    const XCWString path = systemEventFileName(m_dataPath, date);
    XCSystemEventFile file;
    if (!file.open(path, false)) {
        // Only a missing file (or one too short to hold its header, a
        // creation cut short) is created: one that exists but does not open
        // (a damaged header, no right) keeps its records.
        if (!createSystemEventFile(path, SystemEventFileHeader("SYSTEM EVENTS v2.70", 2000))) {
            // The creation was refused, so what is on disk tells the two causes apart: a file that
            // is there could not be opened, otherwise it could not be made.
            if (dataFileExists(path))
                logMessage(LogWarning, L"Can't open file '%ls' (file is too big?)!", path.data());
            else
                logMessage(LogWarning, L"Can't create file '%ls' (no write permision?)!", path.data());
            return false;
        }
        // Creating the file does not open it in this object, so the open is tried a second time.
        if (!file.open(path, false)) {
            logMessage(LogWarning, L"Can't open file '%ls' (file is too big?)!", path.data());
            return false;
        }
    }
    file.newRecord();
    file.setDate(date);
    file.setCode(code);
    if (!utf8Text.isEmpty())
        file.setAnnotation(utf8Text);
    const bool written = file.appendRecord() != 0;
    file.close();
    return written;
}
