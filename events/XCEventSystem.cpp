#include "events/XCEventSystem.h"

#include <algorithm>
#include <cwchar>
#include <set>

#include "events/XCEventDriver.h"
#include "events/XCEventsGroup.h"
#include "events/XCTimeTable.h"
#include "events/XCTimeTableCalendar.h"
#include "events/XCTimeTableDay.h"
#include "events/XCTimeTableWeek.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/BuildVersion.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/RssDate.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"

namespace {

struct BuiltInEventsGroup {
    const wchar_t* id;
    int textId; // 0: the literal name
    const wchar_t* name;
};

const BuiltInEventsGroup kBuiltInEventsGroups[] = {
    {L"22222222-2222-2222-2222-222222222222", 34875, nullptr},
    {L"22222222-2222-2222-2222-222222222211", 33210, nullptr},
    {L"22222222-2222-2222-2222-222222222212", 0, L"alarm"},
    {L"22222222-2222-2222-2222-222222222213", 36166, nullptr},
    {L"22222222-2222-2222-2222-222222222214", 36157, nullptr},
    {L"22222222-2222-2222-2222-222222222215", 36185, nullptr},
    {L"22222222-2222-2222-2222-222222222216", 24543, nullptr},
};

XCEventsGroup* makeEventsGroup(const wchar_t* id, const XCWString& name) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"eventsGroup");
    root->setChildText(L"id", id);
    root->setChildText(L"name", name);
    XCEventsGroup* group = new XCEventsGroup();
    if (!group->loadConfig(root)) {
        delete group;
        return nullptr;
    }
    return group;
}

const XmlNode* eventSystemChild(const XmlDocument& document, const wchar_t* name) {
    const XmlNode* root = document.getRoot();
    return root != nullptr ? root->findNode(name) : nullptr;
}

std::string rssUtf8(const XCString& text) {
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

} // namespace

XCEventSystem::XCEventSystem() : XCInstancePointer(this) {}

XCEventSystem::~XCEventSystem() {
    // Event checks reach the system through its instance pointer: it is
    // withdrawn before the groups and events go.
    withdrawInstance();
    clear();
}

XCEventDriver* XCEventSystem::findEventById(const XCGuid& id) const {
    for (XCEventDriver* event : m_events) {
        if (event->id() == id)
            return event;
    }
    return nullptr;
}

XCEventDriver* XCEventSystem::findEventByName(const XCWString& name) const {
    for (XCEventDriver* event : m_events) {
        if (std::wcscmp(event->name().data(), name.data() ? name.data() : L"") == 0)
            return event;
    }
    return nullptr;
}

XCEventsGroup* XCEventSystem::findGroupByGuid(const XCGuid& id) const {
    for (XCEventsGroup* group : m_groups) {
        if (group->id == id)
            return group;
    }
    return nullptr;
}

XCTimeTable* XCEventSystem::findTimeTable(const XCWString& text) const {
    for (XCTimeTable* table : m_timeTables) {
        if (table->isNamed(text))
            return table;
    }
    return nullptr;
}

bool XCEventSystem::loadTimeTables(const XmlDocument& document) {
    const wchar_t* kinds[3] = {L"days", L"weeks", L"calendars"};
    for (int kind = 0; kind < 3; ++kind) {
        const XmlNode* list = eventSystemChild(document, kinds[kind]);
        if (list == nullptr)
            continue;
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            XCTimeTable* table = kind == 0   ? static_cast<XCTimeTable*>(new XCTimeTableDay())
                                 : kind == 1 ? static_cast<XCTimeTable*>(new XCTimeTableWeek())
                                             : static_cast<XCTimeTable*>(new XCTimeTableCalendar());
            if (table->loadConfig(*it))
                m_timeTables.push_back(table);
            else
                delete table;
        }
    }
    refuseTimeTableCycles();
    return true;
}

bool XCEventSystem::reachesItself(XCTimeTable* start) const {
    std::set<XCTimeTable*> seen;
    std::vector<XCTimeTable*> stack{start};
    while (!stack.empty()) {
        XCTimeTable* table = stack.back();
        stack.pop_back();
        std::vector<XCWString> names;
        table->collectReferences(names);
        for (const XCWString& name : names) {
            XCTimeTable* next = findTimeTable(name);
            if (next == start)
                return true;
            if (next != nullptr && seen.insert(next).second)
                stack.push_back(next);
        }
    }
    return false;
}

void XCEventSystem::refuseTimeTableCycles() {
    // A table that reaches itself through the tables it names would
    // delegate to itself for ever: every table of a cycle is refused.
    // Refusing tables can change what a name finds, so the search runs
    // again until no cycle is left.
    for (;;) {
        std::vector<XCTimeTable*> cyclic;
        for (XCTimeTable* table : m_timeTables) {
            if (reachesItself(table))
                cyclic.push_back(table);
        }
        if (cyclic.empty())
            return;
        for (XCTimeTable* table : cyclic) {
            logMessage(LogErr, L"Time table '%ls' refused: it names itself through its entries",
                       table->getName().data());
            m_timeTables.remove(table);
            delete table;
        }
    }
}

bool XCEventSystem::loadGroupsAndEvents(const XmlDocument& document) {
    for (const BuiltInEventsGroup& builtIn : kBuiltInEventsGroups) {
        const XCWString name =
            builtIn.textId != 0 ? getLanguageString(builtIn.textId) : XCWString(builtIn.name);
        if (XCEventsGroup* group = makeEventsGroup(builtIn.id, name))
            m_groups.push_back(group);
    }
    if (const XmlNode* groups = eventSystemChild(document, L"eventsGroups")) {
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            XCEventsGroup* group = new XCEventsGroup();
            if (group->loadConfig(*it))
                m_groups.push_back(group);
            else
                delete group;
        }
    }
    if (const XmlNode* events = eventSystemChild(document, L"events")) {
        for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
            XCEventDriver* event = new XCEventDriver();
            if (event->loadConfig(*it))
                m_events.push_back(event);
            else
                delete event;
        }
    }
    return true;
}

bool XCEventSystem::addParkingGroup(const XmlDocument*, bool parkingVariant) {
    if (!parkingVariant)
        return true;
    XCWString name(L"< ");
    name += getLanguageString(34031);
    name += L" >";
    if (XCEventsGroup* group = makeEventsGroup(L"11111111-1111-1111-1111-111111111111", name))
        m_groups.push_back(group);
    return true;
}

void XCEventSystem::clear() {
    for (XCEventDriver* event : m_events)
        delete event;
    m_events.clear();
    for (XCTimeTable* table : m_timeTables)
        delete table;
    m_timeTables.clear();
    for (XCEventsGroup* group : m_groups)
        delete group;
    m_groups.clear();
}

void XCEventSystem::sortByName() {
    std::stable_sort(m_events.begin(), m_events.end(), [](const XCEventDriver* a, const XCEventDriver* b) {
        return std::wcscmp(a->name().data(), b->name().data()) < 0;
    });
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const XCEventsGroup* a, const XCEventsGroup* b) {
        return std::wcscmp(a->name.data(), b->name.data()) < 0;
    });
}

// ---------------------------------------------------------------------- RSS

XCWString XCEventSystem::rssFeedPath() {
    XCWString path = getShareDirectory();
    path += L"html/events.rss";
    return path;
}

XCWString XCEventSystem::rssChannelPath() {
    XCWString path = getShareDirectory();
    path += L"html/channelevents.rss";
    return path;
}

void XCEventSystem::setRssSite(const RssSite& site) {
    std::lock_guard<std::mutex> hold(m_rssMutex);
    m_site = site;
}

XCWString XCEventSystem::channelLink() const {
    XCWString link(L"http://");
    link += m_site.url;
    wchar_t port[16];
    std::swprintf(port, 16, L":%d", m_site.httpPort);
    link += port;
    return link;
}

bool XCEventSystem::loadRssConfig(const XmlNode* element) {
    std::lock_guard<std::mutex> hold(m_rssMutex);
    const bool active = element != nullptr && element->childTextEquals(L"active", L"T");
    m_rssActive.store(active);
    if (!active)
        return true;
    if (const XmlNode* items = element->findNode(L"items"))
        m_maxItems = items->getTextInt();
    m_channel.reset(new XmlDocument());
    if (m_channel->load(rssChannelPath().data()) && m_channel->hasRoot()) {
        XmlNode* root = m_channel->getRoot();
        const XCWString link = channelLink();
        XCWString docs = link;
        docs += L"/html";
        root->setChildText(L"link", link);
        root->setChildText(L"docs", docs);
        saveChannel();
    } else {
        createRssChannel();
    }
    m_itemCount = 0;
    XmlNode* root = m_channel->getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if ((*it)->getName() == XCWString(L"item"))
            ++m_itemCount;
    }
    return true;
}

void XCEventSystem::createRssChannel() {
    m_channel.reset(new XmlDocument());
    XmlNode* root = m_channel->createRoot(L"channel");
    const XCWString link = channelLink();
    XCWString docs = link;
    docs += L"/html";
    XCWString generator = m_site.programName;
    generator += L" ";
    generator += buildVersionWide();
    XCDateTime now;
    now.setToNowUtc();
    root->addChild(L"title")->setText(getLanguageString(34441));
    root->addChild(L"link")->setText(link);
    root->addChild(L"language")->setText(m_site.languageCode);
    root->addChild(L"docs")->setText(docs);
    root->addChild(L"generator")->setText(generator);
    root->addChild(L"lastBuildDate")->setText(formatRssDate(now));
}

void XCEventSystem::addRssItem(const XCWString& title, const XCWString& description, const XCDateTime& date,
                               int type) {
    std::lock_guard<std::mutex> hold(m_rssMutex);
    if (!m_channel || !m_channel->hasRoot())
        return;
    XmlNode* root = m_channel->getRoot();
    while (m_itemCount >= m_maxItems) {
        if (root->removeNthChild(L"item", 0) == 0) {
            m_itemCount = 0;
            return;
        }
        --m_itemCount;
    }
    if (m_maxItems <= 0)
        return;
    XmlNode* item = root->addChild(L"item");
    XCDateTime now;
    now.setToNowUtc();
    root->setChildText(L"lastBuildDate", formatRssDate(now));
    item->addChild(L"title")->setText(title);
    item->addChild(L"description")->setText(description);
    item->addChild(L"pubDate")->setText(formatRssDate(date));
    const int labelId = type == 1 ? 32724 : type == 2 ? 32149 : type == 4 ? 32858 : 0;
    item->addChild(L"category")->setText(labelId != 0 ? getLanguageString(labelId) : XCWString(L""));
    ++m_itemCount;
    saveChannel();
    writeRssFile();
}

bool XCEventSystem::replaceFile(const XCWString& systemPath, const std::string& bytes) {
    if (!createParentDirectories(systemPath))
        return false;
    XCString utf8;
    wideToUtf8(utf8, systemPath);
    XCAtomicFile file;
    if (!file.open(XCHostPath::map(utf8.data()), 0644) || !file.write(bytes))
        return false;
    return file.commit();
}

bool XCEventSystem::saveChannel() {
    XCString text;
    m_channel->toString(text, true);
    if (replaceFile(rssChannelPath(), rssUtf8(text)))
        return true;
    logMessage(LogErr, L"The RSS channel could not be saved");
    return false;
}

void XCEventSystem::writeRssFile() {
    const XmlNode* root = m_channel->getRoot();
    XCString text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>");
    std::vector<const XmlNode*> items;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if ((*it)->getName() == XCWString(L"item"))
            items.push_back(*it);
        else
            (*it)->writeTo(text);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        (*it)->writeTo(text);
    text += "</channel></rss>";
    if (!replaceFile(rssFeedPath(), rssUtf8(text)))
        logMessage(LogErr, L"The RSS feed could not be written");
}
