#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class SystemEvent;
class XmlNode;

// The recorder of the system events: it stamps each posted event with the
// current UTC time and appends it, with its text in the companion
// annotation file, to the system-event file of that month under the data
// folder ("<data>YYYY/MM/systemEvents MM-YYYY.eve"). Until the
// application's preferences say that system events are saved, posted
// events wait in a buffer of at most 101 (later ones are lost, said once
// until the buffer is emptied);
// once saving starts they reach the files of their own months, oldest
// first.
//
// Events are posted from many threads; one lock covers the buffer and the
// appends, so two events never compete for the same record.
class XCSystemEventsServer : public XCInstancePointer<XCSystemEventsServer> {
public:
    static constexpr size_t kBufferLimit = 101;

    XCSystemEventsServer() : XCInstancePointer(this) {}
    virtual ~XCSystemEventsServer() = default;

    // The recorder; throws Domain::CoreExceptionNS::CoreException (code 0)
    // when there is none.
    static XCSystemEventsServer& instance();

    // Records the event with the text and deletes it; throws
    // Domain::CoreExceptionNS::CoreException (code 0) for a null event.
    virtual void post(SystemEvent* event, const XCWString& text);

    // Writes the event stamped now, or buffers it while not saving.
    void SaveSystemEvent(int code, const XCWString& text);

    // The folder the month folders lie in (system form, ending in "/"); the
    // engine sets it whenever it has read its set-up.
    void setDataPath(const XCWString& dataPath);
    XCWString getDataPath() const;

    // Reads "saveSystemEvents" of the application's "preferences" element
    // (null: not saving); saving is on exactly when it is "T", and then the
    // buffered events are written. True.
    bool readPreferences(const XmlNode* preferences);
    // Writes every buffered event and empties the buffer.
    void flushBuffer();
    bool isRecording() const { return m_saving.load(); }
    bool isSaving() const { return m_saving.load(); }

    // Appends one record to the month file of the date; true on success. A
    // file that does not exist is created; one that exists but does not
    // open is kept as it is and the event is lost.
    bool writeSystemEvent(const XCDateTime& date, int code, const XCString& utf8Text);

    unsigned long getPostCount() const { return m_posts.load(); }
    size_t bufferedCount() const;

protected:
    // The date an event is stamped with: now, in UTC.
    virtual XCDateTime currentDate() const;

private:
    struct BufferedSystemEvent {
        XCDateTime date;
        int code;
        XCWString text;
    };
    bool writeLocked(const XCDateTime& date, int code, const XCString& utf8Text);
    void flushLocked();

    mutable std::mutex m_mutex;
    std::atomic<bool> m_saving{false};
    std::atomic<unsigned long> m_posts{0};
    std::deque<BufferedSystemEvent> m_buffer;
    // The buffer's limit was said since it was last emptied.
    bool m_limitSaid = false;
    XCWString m_dataPath;
};

// The month file of a date: "%ls%04d/%02d/systemEvents %02d-%04d.eve" with
// the data folder, year, month, month, year.
XCWString systemEventFileName(const XCWString& dataPath, const XCDateTime& date);
