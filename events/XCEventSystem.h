#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCEventDriver;
class XCEventsGroup;
class XCGuid;
class XCTimeTable;
class XmlDocument;
class XmlNode;

// What the event server loaded: the events, the events groups and the time
// tables, with their lookups, and the RSS channel of event state changes,
// published as an RSS 2.0 feed. The feed and its channel document live in
// the "html/" folder that the static-file handler serves (under the shared
// folder), so the link of the index page reaches the feed.
class XCEventSystem : public XCInstancePointer<XCEventSystem> {
public:
    // What the channel's link, language and generator are made of; set by
    // the engine before it loads the RSS preferences.
    struct RssSite {
        XCWString url;
        int httpPort = 80;
        XCWString languageCode;
        XCWString programName;
    };

    XCEventSystem();
    virtual ~XCEventSystem();

    XCEventDriver* findEventById(const XCGuid& id) const;
    XCEventDriver* findEventByName(const XCWString& name) const;
    XCEventsGroup* findGroupByGuid(const XCGuid& id) const;
    // The first table in load order whose id or name is the text.
    XCTimeTable* findTimeTable(const XCWString& text) const;

    // Day, week and calendar tables from the time-tables document; a week
    // or calendar table that names itself or closes a cycle of tables is
    // refused (logged) with every other table of the cycle. True.
    bool loadTimeTables(const XmlDocument& document);
    // The built-in groups, then the configured groups and events. True.
    bool loadGroupsAndEvents(const XmlDocument& document);
    // The parking group in the parking variant. True.
    bool addParkingGroup(const XmlDocument* document, bool parkingVariant);
    // Deletes events, tables and groups; the RSS state stays.
    void clear();
    // Sorts events and groups by name (the event server does it after a
    // load).
    void sortByName();

    const std::vector<XCEventDriver*>& events() const { return m_events; }
    const std::vector<XCEventsGroup*>& groups() const { return m_groups; }
    const std::list<XCTimeTable*>& timeTables() const { return m_timeTables; }

    // ---- RSS ----

    void setRssSite(const RssSite& site);
    // The "rss" preferences element (or null): "active" ("T"), "items".
    bool loadRssConfig(const XmlNode* element);
    void addRssItem(const XCWString& title, const XCWString& description, const XCDateTime& date, int type);
    bool isRssActive() const { return m_rssActive.load(); }
    int maximumItems() const { return m_maxItems; }
    // The system paths of the feed and of its channel document.
    static XCWString rssFeedPath();
    static XCWString rssChannelPath();

private:
    void createRssChannel();
    XCWString channelLink() const;
    // Replaces the file atomically; false when it could not be written.
    static bool replaceFile(const XCWString& systemPath, const std::string& bytes);
    bool saveChannel();
    void writeRssFile();
    bool reachesItself(XCTimeTable* start) const;
    void refuseTimeTableCycles();

    std::mutex m_rssMutex;
    int m_maxItems = 20;
    int m_itemCount = 0;
    std::atomic<bool> m_rssActive{false};
    std::unique_ptr<XmlDocument> m_channel;
    RssSite m_site;

    std::vector<XCEventDriver*> m_events;
    std::list<XCTimeTable*> m_timeTables;
    std::vector<XCEventsGroup*> m_groups;
};
