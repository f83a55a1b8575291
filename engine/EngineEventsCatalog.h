#pragma once

#include "http/webtools/XCEventsCatalog.h"

class XCEventServer;

// The user services' view of the events: the configured events of the
// engine's event server and their record files. Remote engines are not
// known yet, so their lists are empty and their look-ups fail.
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
    bool writeRemoteEventRecordsXml(const XCWString& engineId, const XCWString& eventName,
                                    const XCDateTime& begin, const XCDateTime& end,
                                    XCString& out) const override;

private:
    XCEventServer& m_server;
};
