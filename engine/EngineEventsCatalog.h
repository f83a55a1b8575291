#pragma once

#include <functional>

#include "http/webtools/XCEventsCatalog.h"

class XCDriverVirtualEngine;
class XCEventServer;

// The user services' view of the events: the configured events of the
// engine's event server and their record files, and the events information
// the remote-engine drivers keep of their servers.
class EngineEventsCatalog : public XCEventsCatalog {
public:
    explicit EngineEventsCatalog(XCEventServer& server);
    ~EngineEventsCatalog() override;

    std::vector<LocalEvent> localEvents() const override;
    bool findEventByName(const XCWString& name, LocalEvent& out) const override;
    bool findEventById(const XCGuid& id, LocalEvent& out) const override;
    bool writeEventRecordsXml(const XCWString& name, const XCDateTime& begin, const XCDateTime& end,
                              XCString& out) const override;

    std::vector<XCWString> remoteEngineIds() const override;
    bool findRemoteEngine(const XCWString& key, XCWString& engineId) const override;
    bool writeRemoteEventsInfo(const XCWString& engineId, const XCWString& groupFilter,
                               const XCWString& eventFilter, XmlDocument& out) const override;
    bool addRemoteEventsGroups(const XCWString& engineId, XmlNode* groups) const override;
    XCWString remoteEventName(const XCWString& reference) const override;
    XCWString remoteEventsGroupName(const XCWString& reference) const override;
    bool writeRemoteEventRecordsXml(const XCWString& engineId, const XCWString& eventName,
                                    const XCDateTime& begin, const XCDateTime& end,
                                    XCString& out) const override;

private:
    // Runs use on the remote-engine driver the key (name or id) finds,
    // held meanwhile; false when none is found.
    bool withRemoteEngine(const XCWString& key, const std::function<bool(XCDriverVirtualEngine&)>& use) const;
    bool withReferencedEngine(const XCWString& reference,
                              const std::function<bool(XCDriverVirtualEngine&)>& use) const;

    XCEventServer& m_server;
};
