#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XmlNode;

// What a driver that mirrors another server keeps of that server's events
// and events groups, under local ids ("<driver id>.<remote id>") and names.
// The engine's events catalogue reaches it through XCDriver::remoteEvents,
// so the services never name the driver's class.
class RemoteEventsSource {
public:
    virtual ~RemoteEventsSource() = default;

    // The name of the group (event) of that local id; empty when none.
    virtual XCWString getEventGroupName(const XCWString& id) = 0;
    virtual XCWString getEventName(const XCWString& id) = 0;
    // Appends an "event" ("id", "name", "eventsGroups") per event,
    // restricted to the group and to the event of those local names (empty:
    // all); false when a name is not known or nothing is kept.
    virtual bool writeEventsInfo(XmlNode* out, const XCWString& groupName, const XCWString& eventName) = 0;
    // Appends the groups.
    virtual void writeEventsGroups(XmlNode* out) = 0;
    // Appends to out a "record" element per stored record of [from, to) of
    // the event of that remote name; false when nothing could be read.
    virtual bool writeRemoteEventRecords(const XCDateTime& from, const XCDateTime& to,
                                         const XCWString& eventName, XCString& out) = 0;
};
