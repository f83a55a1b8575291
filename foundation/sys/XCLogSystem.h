#pragma once

#include <cstdint>
#include <memory>

#include "foundation/sys/CMutex.h"
#include "foundation/text/XCStringT.h"

// The system's one log: a process-wide log system passes each message of
// logMessage (foundation/sys/logMessage.h) along a chain of handlers that
// write it to standard error, to the log file "<log folder>log.txt", or to
// both.
//
// The process-wide system is replaced as a whole by initLogSystem. A new
// system is built and configured completely before it is published, and a
// thread that is logging keeps the system it started with alive until its
// message is written, so reconfiguring while other threads log never touches
// a destroyed handler. A published system is never changed.
class XCLogSystem {
public:
    // Handler base: a level, the next handler and an enabled flag. It writes
    // nothing itself; the head of every chain is one of these at LogNone.
    class XCLogMessage {
    public:
        explicit XCLogMessage(int32_t level = 8);
        virtual ~XCLogMessage();
        XCLogMessage(const XCLogMessage&) = delete;
        XCLogMessage& operator=(const XCLogMessage&) = delete;

        // Writes one message; the base writes nothing.
        virtual void write(const XCWString& text, int32_t level);

        // Links the handler after this one, which then owns it, and returns
        // it. When this one already has a successor the handler is deleted
        // and Domain::CoreExceptionNS::CoreException with code 2 is thrown.
        XCLogMessage* setNext(XCLogMessage* handler);

        // Walks the chain from this handler while handlers are enabled; each
        // handler whose level is not LogNone and not greater than the
        // message's level writes the message.
        void dispatch(const XCWString& text, int32_t level);
        // Whether dispatch from this handler would have a handler write a
        // message of this level.
        bool takes(int32_t level) const;

        // Builds the chain after this handler (which must have none yet) for
        // a level name and an output type: "CONSOLE", "FILE" or "BOTH"; any
        // other type, null included, links no handler. A file handler writes
        // to the process-wide log folder followed by "log.txt". Sets this
        // handler enabled and returns the level found for the name.
        int32_t configure(const wchar_t* levelName, const wchar_t* outType);

        bool isEnabled() const { return m_enabled; }
        void setEnabled(bool enabled) { m_enabled = enabled; }
        int32_t getLevel() const { return m_level; }
        XCLogMessage* getNext() const { return m_next; }

    protected:
        int32_t m_level;
        XCLogMessage* m_next;
        bool m_enabled;
    };

    // Console handler: the text, then a line feed, to standard error as
    // UTF-8, in two writes without a lock.
    class XCLogStdOutMessage : public XCLogMessage {
    public:
        explicit XCLogStdOutMessage(int32_t level);
        void write(const XCWString& text, int32_t level) override;
    };

    // File handler: one line per message, appended to the log file under
    // the handler's mutex, so lines of several threads never interleave.
    class XCLogFileMessage : public XCLogMessage {
    public:
        // Reports its level on standard error.
        explicit XCLogFileMessage(int32_t level);
        // Closes the file and the system log.
        ~XCLogFileMessage() override;

        // The log file path, in the system's own form ("/var/log/log.txt").
        void setPath(const XCWString& path);
        const XCWString& getPath() const { return m_path; }

        // Opens the path for appending (through the host root), creating it
        // with mode 0640 when missing; called while the handler is set up,
        // before any message reaches it. A file already open is closed first.
        // False when it cannot be opened: every write then fails and reports
        // a bad file descriptor on standard error.
        bool open();

        // Appends "dd/mm/yyyy hh:mm:ss LEVEL  : text\r\n" in UTF-8, with the
        // local date and time, in one write call. A failed write is reported
        // on standard error and the message is dropped.
        void write(const XCWString& text, int32_t level) override;

    private:
        CMutex m_mutex;
        XCWString m_path;
        int m_fd;
    };

    // Enabled, with a head handler at LogNone and no chain. Resets the
    // process-wide log folder to "/var/log/".
    XCLogSystem();
    virtual ~XCLogSystem();
    XCLogSystem(const XCLogSystem&) = delete;
    XCLogSystem& operator=(const XCLogSystem&) = delete;

    // Builds the handler chain on the head, takes over the head's enabled
    // flag and logs the notice "Logger (re)initialization: ..." at LogDebug
    // through this system. Only for a system that is not yet in use by other
    // threads; a second call throws (the head already has a successor).
    void configure(const wchar_t* levelName, const wchar_t* outType);

    // Passes one message along the chain; nothing when the system is not
    // enabled.
    void dispatch(const XCWString& text, int32_t level);
    // Whether dispatch would write a message of this level anywhere: a
    // message none takes need not be formatted.
    bool takes(int32_t level) const { return m_enabled && m_head.takes(level); }

    bool isEnabled() const { return m_enabled; }
    XCLogMessage& getHead() { return m_head; }

private:
    bool m_enabled;
    XCLogMessage m_head;
};

// The process-wide log system; when none exists yet, first makes the
// default one as initLogSystem(L"ALERT", L"CONSOLE", nullptr) does. The
// holder keeps it alive while it uses it.
std::shared_ptr<XCLogSystem> getLogSystem();

// Replaces the process-wide log system: a new system, the log folder reset
// to "/var/log/" or, when folder is not null, a copy of folder (it must end
// with "/": the file name is appended directly), then configured with the
// level name and output type and published. The old system goes away once
// no thread uses it any more.
void initLogSystem(const wchar_t* levelName, const wchar_t* outType, const wchar_t* folder);

// The level of a level name: the first of the table names "NONE   ",
// "EMERG  ", "ALERT  ", "CRIT   ", "ERR    ", "WARNING", "NOTICE ", "INFO   ",
// "DEBUG  " (in this order) that starts with the given name, each character
// of which is cut to one byte; case counts. Null, no match and the empty
// name (the first entry) give LogNone.
int32_t parseLogLevel(const wchar_t* levelName);

// The colour (24-bit RGB) of a log line: the first table name, with its
// blanks, found in the text in table order gives red (0xFF0000) for EMERG,
// ALERT, CRIT and ERR, yellow (0xFFFF00) for WARNING and 0 for the others;
// no name found, or a null text, gives 0.
uint32_t getLogLineColour(const wchar_t* text);

// Opens the system log with the ident "tvs", LOG_PID | LOG_CONS and
// LOG_USER; nothing is ever sent to it. Always true.
bool openSyslog();
