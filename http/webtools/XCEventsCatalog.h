#pragma once

#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCDateTime;
class XmlDocument;
class XCHttpResponse;
class XmlNode;

// What the user services need to know of the configured events of this
// server and of the events of the remote engines: names, groups and records.
// The engine installs the implementation over its event server and its
// remote-engine drivers; while none is installed the server has no events
// and no remote engines, and the answers hold empty lists.
class XCEventsCatalog : public XCInstancePointer<XCEventsCatalog> {
public:
    struct LocalEvent {
        XCGuid id;
        XCWString name;
        // The GUID texts (upper case) and names of the event's groups.
        std::vector<XCWString> groupIds;
        std::vector<XCWString> groupNames;
    };

    // Every configured event, in the event server's order.
    virtual std::vector<LocalEvent> localEvents() const = 0;
    virtual bool findEventByName(const XCWString& name, LocalEvent& out) const = 0;
    virtual bool findEventById(const XCGuid& id, LocalEvent& out) const = 0;
    // Writes the event's records of [begin, end) as "record" elements
    // ("eventId", "annotation", "value", "date") as they are read; false
    // when it has none to give.
    virtual bool writeEventRecordsXml(const XCWString& name, const XCDateTime& begin, const XCDateTime& end,
                                      XCHttpResponse& out) const = 0;

    // The ids of the remote-engine drivers, in the global driver order.
    virtual std::vector<XCWString> remoteEngineIds() const = 0;
    // The id of the remote-engine driver the key (name or id) finds; false
    // when it finds none or another kind of driver.
    virtual bool findRemoteEngine(const XCWString& key, XCWString& engineId) const = 0;
    // The engine's events under a root "events", one child per event with
    // its "id"; filters (empty: all) restrict them to a group or an event.
    virtual bool writeRemoteEventsInfo(const XCWString& engineId, const XCWString& groupFilter,
                                       const XCWString& eventFilter, XmlDocument& out) const = 0;
    // Appends the engine's event groups to the element.
    virtual bool addRemoteEventsGroups(const XCWString& engineId, XmlNode* groups) const = 0;
    // The name of a remote event by its reference; empty when unknown.
    virtual XCWString remoteEventName(const XCWString& reference) const = 0;
    // The name of a remote events group by its local id; empty when unknown.
    virtual XCWString remoteEventsGroupName(const XCWString& reference) const {
        (void)reference;
        return XCWString();
    }
    // As writeEventRecordsXml for the event of that name on the engine.
    virtual bool writeRemoteEventRecordsXml(const XCWString& engineId, const XCWString& eventName,
                                            const XCDateTime& begin, const XCDateTime& end,
                                            XCString& out) const = 0;

protected:
    XCEventsCatalog() : XCInstancePointer<XCEventsCatalog>(this) {}
    virtual ~XCEventsCatalog() = default;
};
