#pragma once

#include <memory>

class EventLoggerDataRecordList;
class XCDateTime;
class XCGuid;

// A configured event of this server as the event record sets see it: it
// reads its monthly event files for a period and adds one record per
// activation, deactivation and acknowledgement
// (EventLoggerDataRecordList::addRecord). The event engine, above the record
// sets, implements it and installs the directory that finds events by GUID.
class EventRecordSource {
public:
    virtual ~EventRecordSource() = default;
    // True when the event's records of [from, to) could be read.
    virtual bool readRecords(EventLoggerDataRecordList& records, const XCDateTime& from, const XCDateTime& to,
                             bool withAnnotations) = 0;
};

// Finds configured events by GUID. An event handed out stays alive while
// the caller holds it, even when the application is reloaded meanwhile.
class EventRecordDirectory {
public:
    virtual ~EventRecordDirectory() = default;
    // Null when no configured event has the GUID.
    virtual std::shared_ptr<EventRecordSource> findEventById(const XCGuid& id) = 0;
};

// Installs the event engine's directory (null removes it). Process-wide.
void installEventRecordDirectory(std::shared_ptr<EventRecordDirectory> directory);
// The event of the installed directory; null without a directory or event.
std::shared_ptr<EventRecordSource> findEventRecordSource(const XCGuid& id);
