#pragma once

#include <functional>

#include "http/webtools/XCEventsCatalog.h"

class RemoteEventsSource;
class XCDriver;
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
                              XCHttpResponse& out) const override;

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
    typedef std::function<bool(XCDriver&, RemoteEventsSource&)> RemoteUse;
    // Runs use on the driver the key (name or id) finds and the events it
    // keeps of its server, the driver held meanwhile; false when none is
    // found or it mirrors no server.
    bool withRemoteEngine(const XCWString& key, const RemoteUse& use) const;
    bool withReferencedEngine(const XCWString& reference, const RemoteUse& use) const;

    XCEventServer& m_server;
};
