#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;

// One event of another server in a remote event record set: its reference
// text and, once resolved, the remote-engine driver that serves it, held
// with a use permit (XCDriver::acquireUse) from resolution until release.
class XCRemoteEventLoggerInfoVar {
public:
    explicit XCRemoteEventLoggerInfoVar(const XCWString& reference);
    virtual ~XCRemoteEventLoggerInfoVar();

    // Finds the driver of the reference and takes a use of it; false when
    // there is none or no use could be had in time.
    bool resolve();
    bool isResolved() const { return m_driver != nullptr; }
    // Gives the use and the driver back.
    void release();

    const XCWString& reference() const { return m_reference; }
    XCDriver* driver() const { return m_driver; }

private:
    XCWString m_reference;
    XCDriver* m_driver;
};

// The events of a remote event record set: an ordered list of owned
// entries, no two with equal reference texts.
class XCRemoteEventLoggerInfo {
public:
    typedef std::vector<std::unique_ptr<XCRemoteEventLoggerInfoVar>>::const_iterator const_iterator;

    XCRemoteEventLoggerInfo();
    XCRemoteEventLoggerInfo(const XCRemoteEventLoggerInfo&) = delete;
    XCRemoteEventLoggerInfo& operator=(const XCRemoteEventLoggerInfo&) = delete;
    virtual ~XCRemoteEventLoggerInfo();

    // Appends the reference unless it is listed. A reference that is a
    // remote engine's id alone stands for none of its events: the engine is
    // asked for the period all the same (and says what it cannot read).
    void addEvent(const XCWString& reference);
    // Clears, then copies every reference, unresolved: each copy takes its
    // own use when it is resolved.
    void assign(const XCRemoteEventLoggerInfo& other);
    // Resolves every entry; entries without a driver are removed.
    void resolveDrivers();
    // Hands every driver back.
    void releaseDrivers();
    // Releases and deletes every entry.
    void clear();

    int eventCount() const { return static_cast<int>(m_events.size()); }
    const_iterator begin() const { return m_events.begin(); }
    const_iterator end() const { return m_events.end(); }

private:
    std::vector<std::unique_ptr<XCRemoteEventLoggerInfoVar>> m_events;
};
