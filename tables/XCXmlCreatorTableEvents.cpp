/*
 * Answers with a table of event activations in a period, or with totals per event, drawn from the
 * local event system and from remote engines. The caller sets the filters and the period first;
 * writeXml then settles the dates, gathers a Selection and writes title, headers, toolbar and rows
 * into memory before sending them. The Selection holds copies of ids and names, so the writers
 * never touch a live event or group. An empty filter list means no restriction throughout, and
 * "ALL" is its written form in the toolbar's parameters.
 */
#include "tables/XCXmlCreatorTableEvents.h"

#include <cstdio>
#include <functional>

#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEventLoggerData.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"
#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"
#include "datafiles/recordsets/XCRemoteEventLoggerInfo.h"
#include "events/EventRecordHistory.h"
#include "events/XCEventDriver.h"
#include "events/XCEventServer.h"
#include "events/XCEventSystem.h"
#include "events/XCEventsGroup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/webtools/XCEventsCatalog.h"
#include "http/wire/XCHttpResponse.h"
#include "tables/XCResponseBuffer.h"
#include "tables/XCXmlTable.h"

namespace {

// The back button is offered only when the earlier period begins after this date.
const XCDateTime kEventsTableEpoch(2000, 1, 1, 0, 0, 0, 0, 0);
// Lies before kEventsTableEpoch, so a back date set to it fails the comparison in writeToolbar and
// turns the button off.
const XCDateTime kEventsTableFirstDate(1999, 1, 1, 0, 0, 0, 0, 0);
// Id of the text shown in place of a count or duration when an event cannot be acknowledged.
const int kNoAcknowledgementText = 32861;

// A text naming an event or group of a remote engine: something before its
// first ".".
bool eventsTableIsRemote(const XCWString& text) {
    const wchar_t* data = text.data();
    if (data == nullptr)
        return false;
    // The first dot decides: "North.Pump" is remote, while "Pump" and ".Pump" are local.
    for (const wchar_t* c = data; *c != 0; ++c)
        if (*c == L'.')
            return c != data;
    return false;
}

XCString eventsTableGuidText(const XCGuid& guid) {
    // A GUID text with braces has 38 characters, so 40 leave room for it and its closing zero.
    char text[40];
    return XCString(guid.toText(text));
}

void eventsTableTextStr(XCHttpResponse& response, const XCWString& text) {
    response.writeText("<textStr>");
    writeEscapedWide(response, text);
    response.writeText("</textStr>");
}

// "<text><textStr>" the duration "</textStr></text>", a tooltip with the
// date the duration leads to when it is at least a second, and the order
// weight (the seconds, or emptyWeight without a duration).
void eventsTableDurationCell(XCHttpResponse& response, const XCDateTime& from, int32_t seconds, int tooltipId,
                             double emptyWeight) {
    XCString text;
    formatDurationHms(seconds, text);
    response.writeText("<text><textStr>");
    response.writeString(text);
    response.writeText("</textStr></text>");
    // For 90 seconds the tooltip shows the date 90 seconds after from. For 0 there is no tooltip,
    // since it would only repeat the start.
    if (seconds >= 1) {
        response.writeText("<tooltip><text>");
        writeTableTextId(response, tooltipId);
        response.writeText("<textStr>: </textStr>");
        writeTextDate(response, from + XCTimeSpan(0, 0, 0, seconds, 0, 0), "");
        response.writeText("</text></tooltip>");
    }
    // A duration of 0 weighs 0, and only a negative one, standing for no duration, takes
    // emptyWeight. The caller can thus place such cells before or level with the zero ones.
    writeOrderWeight(response, seconds < 0 ? emptyWeight : static_cast<double>(seconds), true);
}

// Leaves the column element open; the caller writes the content and the closing tag.
void eventsTableColumnHead(XCHttpResponse& response, const char* id) {
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id>");
}

// Writes a complete column, closing tag included. The count serves as text and as order weight, so
// that 10 comes after 9 when ordered by weight.
void eventsTableCount(XCHttpResponse& response, const char* id, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", count);
    eventsTableColumnHead(response, id);
    response.writeText("<text><textStr>");
    response.writeText(text);
    response.writeText("</textStr></text>");
    writeOrderWeight(response, count, true);
    response.writeText("</column>");
}

// One choice of a toolbar button: "<option><type>RADIO</type><checked>",
// the text and the parameters the writers give, "</option>".
void eventsTableOption(XCHttpResponse& response, bool checked, const std::function<void()>& text,
                       const std::function<void()>& params) {
    response.writeText("<option><type>RADIO</type><checked>");
    response.writeText(checked ? "T" : "F");
    response.writeText("</checked><text>");
    // Both writers run before this function returns, so callers may capture their local variables
    // by reference.
    text();
    response.writeText("</text><params>");
    params();
    response.writeText("</params></option>");
}

} // namespace

// What the request may read and be offered, gathered while the events are
// held.
struct XCXmlCreatorTableEvents::Selection {
    // Local events whose records writeRows reads, without duplicates.
    std::vector<XCGuid> load;
    // Names of all local events, readable or not, so that a record's event id can be turned into a
    // name after the events have been let go.
    std::map<XCGuid, XCWString> names;
    // True as soon as the event system has a group, even one the request may not read. It decides
    // whether the toolbar has a group button.
    bool anyGroup = false;
    // Choices of the group button: select adds the local groups first, then selectRemote appends
    // those of the remote engines.
    std::vector<XCWString> groupOptions;
    // Choices of the event button. They are narrowed by the first group of the filter only,
    // matching the single group that button sends back.
    std::vector<XCWString> eventOptions;
    // The local ids of the remote events whose records are listed.
    std::vector<XCWString> remoteLoad;
};

XCXmlCreatorTableEvents::XCXmlCreatorTableEvents()
    : m_infoFlags(XCXmlTable::InfoAll), m_groupBy("WEEK"), m_totalized(false) {}

XCXmlCreatorTableEvents::~XCXmlCreatorTableEvents() = default;

// "ALL" empties the filter and so drops names added before it, while names added later restrict
// the table again. A name is not checked here: one that fits no event simply matches nothing in
// select, and the table stays without rows for it.
void XCXmlCreatorTableEvents::addEvent(const XCWString& name) {
    if (name.equals(L"ALL")) {
        m_events.clear();
        return;
    }
    for (const XCWString& listed : m_events)
        if (listed.equals(name.data()))
            return;
    m_events.push_back(name);
}

// Unlike addEvent this checks the name and returns false for an unknown group, leaving the filter
// as it was. What is stored is the group's name, even when the caller gave its id.
bool XCXmlCreatorTableEvents::addGroup(const XCWString& name) {
    if (name.equals(L"ALL")) {
        m_groups.clear();
        return true;
    }
    XCWString kept;
    if (eventsTableIsRemote(name)) {
        // A group of a remote engine: named after the engine's name as it
        // is, or after its id (the local id of the group) by the group's
        // name.
        const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
        XCWString engineId, head, tail;
        if (catalog == nullptr || !catalog->findRemoteEngine(name, engineId))
            return false;
        splitAtDot(name, head, tail, false);
        // When the part before the dot equals the engine's id, the text is in its id form and is
        // changed to the name form. Having one form in the list lets the duplicate check below and
        // the toolbar's isSelected compare plain texts.
        kept = head == engineId ? catalog->remoteEventsGroupName(name) : name;
        if (kept.isEmpty())
            return false;
    }
    XCEventServer* server = XCEventServer::instance();
    // A text still empty at this point means a local name. Without an event server it cannot be
    // resolved, and the group is refused.
    if (kept.isEmpty() && server != nullptr) {
        // The group objects are looked at only inside this call, while the events are held. Just
        // the copied name leaves it, and the returns inside end the lambda, not addGroup.
        server->withEvents([&](const std::vector<XCEventDriver*>&) {
            const std::vector<XCEventsGroup*>& groups = server->eventSystem().groups();
            for (const XCEventsGroup* group : groups)
                if (group->name == name) {
                    kept = group->name;
                    return;
                }
            // Ids are tried only after no name has matched, so a group named like another group's
            // id is the one found.
            for (const XCEventsGroup* group : groups)
                if (group->idText == name) {
                    kept = group->name;
                    return;
                }
        });
    }
    if (kept.isEmpty())
        return false;
    // Asking twice for the same group, once by name and once by id, keeps one entry and still
    // reports success.
    for (const XCWString& listed : m_groups)
        if (listed == kept)
            return true;
    m_groups.push_back(kept);
    return true;
}

// The dates are taken as UTC; the toolbar converts them to local time where months count. Invalid
// dates may be passed, and writeXml then replaces them.
void XCXmlCreatorTableEvents::setPeriod(const XCDateTime& begin, const XCDateTime& end, int infoFlags,
                                        const XCString& groupBy, bool totalized) {
    m_begin = begin;
    m_end = end;
    m_infoFlags = infoFlags;
    m_groupBy = groupBy;
    m_totalized = totalized;
}

// Without a fixed time each call reads the clock again, so code comparing several dates with the
// present should keep one result, as writeToolbar does.
XCDateTime XCXmlCreatorTableEvents::nowUtc() const {
    if (m_nowUtc.isValid())
        return m_nowUtc;
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

void XCXmlCreatorTableEvents::applyDefaultPeriod() {
    // Days, weeks and months begin at local midnight, so the period is worked out in local time
    // and only its limits are converted to UTC. Both limits are replaced, even if just one was
    // invalid.
    XCDateTime localBegin, localEnd;
    XCProcessHttpRequestGetLogger::defaultLocalPeriod(m_groupBy, XCDateTime::utcToLocal(nowUtc()),
                                                      tableFirstDayOfWeek(), localBegin, localEnd);
    m_begin = XCDateTime::localToUtc(localBegin);
    m_end = XCDateTime::localToUtc(localEnd);
}

// Runs while the events are held, so the pointers are good only until it returns. For that reason
// out receives ids and texts, never a driver or a group.
void XCXmlCreatorTableEvents::select(const XCHttpRequestHeader& request,
                                     const std::vector<XCEventDriver*>& events,
                                     const std::vector<XCEventsGroup*>& groups, Selection& out) const {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Without service hooks no right can be confirmed and each group counts as forbidden, which
    // leaves the local part of the table empty.
    auto groupAllowed = [&](const XCEventsGroup* group) {
        return hooks != nullptr && hooks->checkResourceAccess(XCSecurityResourceKinds::KindEventLogger,
                                                              group->idText.data(), request, "");
    };
    // The right is asked once per group and remembered, because the loops below need it again for
    // each event and option. A group missing from the map reads as false, hence as forbidden.
    std::map<const XCEventsGroup*, bool> allowed;
    for (const XCEventsGroup* group : groups)
        allowed[group] = groupAllowed(group);
    // An event is readable through any of its groups the request may read.
    auto readable = [&](const XCEventDriver* event) {
        // An event that belongs to no group is therefore never readable.
        for (auto it = event->groupsBegin(); it != event->groupsEnd(); ++it)
            if (allowed[*it])
                return true;
        return false;
    };
    // Name and right must hold for the same group. An event in a readable group A and a forbidden
    // group B is not listed when the filter names B, although it is readable through A.
    auto inAllowedGroup = [&](const XCEventDriver* event, const XCWString& groupName) {
        for (auto it = event->groupsBegin(); it != event->groupsEnd(); ++it)
            if ((*it)->name == groupName && allowed[*it])
                return true;
        return false;
    };
    // An event that belongs to two of the chosen groups would otherwise be loaded twice.
    auto addLoad = [&out](const XCEventDriver* event) {
        for (const XCGuid& id : out.load)
            if (id == event->id())
                return;
        out.load.push_back(event->id());
    };
    for (const XCEventDriver* event : events)
        out.names[event->id()] = event->name();

    // Named events take precedence: once there is one, the group filter no longer affects which
    // records are loaded.
    if (!m_events.empty()) {
        for (const XCWString& name : m_events) {
            // Remote names are left to selectRemote, which goes through the same list and skips
            // the local ones.
            if (eventsTableIsRemote(name))
                continue;
            // The right is part of the match, so if two events share a name and the first is
            // forbidden, the search goes on to the second. Only the first readable one is loaded.
            for (const XCEventDriver* event : events)
                if (event->name() == name && readable(event)) {
                    addLoad(event);
                    break;
                }
        }
    } else if (m_groups.empty()) {
        for (const XCEventDriver* event : events)
            if (readable(event))
                addLoad(event);
    } else {
        for (const XCWString& groupName : m_groups)
            for (const XCEventDriver* event : events)
                if (inAllowedGroup(event, groupName))
                    addLoad(event);
    }

    out.anyGroup = !groups.empty();
    // Groups without events are not offered, and neither are those the request may not read.
    for (const XCEventsGroup* group : groups)
        if (group->eventCount > 0 && allowed[group])
            out.groupOptions.push_back(group->name);
    // The first entry of each filter tells whether the view is remote. In that case the local
    // events are kept out of the choices, and selectRemote supplies them.
    const bool remoteSelection = (!m_groups.empty() && eventsTableIsRemote(m_groups.front())) ||
                                 (!m_events.empty() && eventsTableIsRemote(m_events.front()));
    if (!remoteSelection)
        for (const XCEventDriver* event : events)
            if (m_groups.empty() ? readable(event) : inAllowedGroup(event, m_groups.front()))
                out.eventOptions.push_back(event->name());
}

// The remote counterpart of select. Rights are checked per engine here, not per group, so an
// allowed engine contributes all its matching events. Without a catalogue or hooks the selection
// keeps its local content only.
void XCXmlCreatorTableEvents::selectRemote(const XCHttpRequestHeader& request, Selection& out) const {
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (catalog == nullptr || hooks == nullptr)
        return;
    auto allowed = [&](const XCWString& engineId) {
        return hooks->checkResourceAccess(XCSecurityResourceKinds::KindRemoteEventLogger, engineId.data(),
                                          request, "");
    };
    // The events of an engine for the filters: (id, name) pairs.
    auto eventsOf = [&](const XCWString& engineId, const XCWString& group, const XCWString& event) {
        // Callers pass an empty text for a filter they do not set. If the catalogue reports
        // failure the list is empty, so that engine adds nothing and the others are still
        // processed.
        std::vector<std::pair<XCWString, XCWString>> found;
        XmlDocument list;
        list.createRoot(L"events");
        if (!catalog->writeRemoteEventsInfo(engineId, group, event, list) || list.getRoot() == nullptr)
            return found;
        for (auto it = list.getRoot()->childrenBegin(); it != list.getRoot()->childrenEnd(); ++it) {
            XCWString id, name;
            (*it)->getChildText(id, L"id", L"");
            (*it)->getChildText(name, L"name", L"");
            found.emplace_back(id, name);
        }
        return found;
    };
    // Adds the ids not yet present, since two filter entries can lead to the same remote event.
    auto load = [&](const std::vector<std::pair<XCWString, XCWString>>& events) {
        for (const auto& event : events) {
            bool listed = false;
            for (const XCWString& id : out.remoteLoad)
                listed = listed || id == event.first;
            if (!listed)
                out.remoteLoad.push_back(event.first);
        }
    };
    const std::vector<XCWString> engines = catalog->remoteEngineIds();
    XCWString engineId;
    if (!m_events.empty()) {
        // The order of the conditions matters: findRemoteEngine sets engineId, which the check of
        // rights and the load after it then use.
        for (const XCWString& name : m_events)
            if (eventsTableIsRemote(name) && catalog->findRemoteEngine(name, engineId) && allowed(engineId))
                load(eventsOf(engineId, XCWString(), name));
    } else if (m_groups.empty()) {
        for (const XCWString& engine : engines)
            if (allowed(engine))
                load(eventsOf(engine, XCWString(), XCWString()));
    } else {
        for (const XCWString& name : m_groups)
            if (eventsTableIsRemote(name) && catalog->findRemoteEngine(name, engineId) && allowed(engineId))
                load(eventsOf(engineId, name, XCWString()));
    }

    // Groups of every allowed engine are offered whatever the filter is, so the user can move from
    // one engine's group to another's.
    for (const XCWString& engine : engines) {
        if (!allowed(engine))
            continue;
        XmlDocument groups;
        XmlNode* root = groups.createRoot(L"eventsGroups");
        catalog->addRemoteEventsGroups(engine, root);
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            XCWString name;
            (*it)->getChildText(name, L"name", L"");
            out.groupOptions.push_back(name);
        }
    }
    // An unset filter fits a remote view as well. As soon as the first entry of either one is
    // local, no remote events are offered, which mirrors the test in select.
    const bool groupRemote = m_groups.empty() || eventsTableIsRemote(m_groups.front());
    const bool eventRemote = m_events.empty() || eventsTableIsRemote(m_events.front());
    if (!groupRemote || !eventRemote)
        return;
    const XCWString group = m_groups.empty() ? XCWString() : m_groups.front();
    const XCWString event = m_events.empty() ? XCWString() : m_events.front();
    XCWString selectedEngine;
    // A group whose engine cannot be found gives no choices. Without this return the engine would
    // stay empty and the loop below would ask all engines.
    if (!group.isEmpty() && !catalog->findRemoteEngine(group, selectedEngine))
        return;
    for (const XCWString& engine : engines) {
        // With a group chosen only its own engine is asked, and the loop ends after it. With none,
        // each allowed engine adds its events.
        if (!selectedEngine.isEmpty() && !(engine == selectedEngine))
            continue;
        if (allowed(engine))
            for (const auto& found : eventsOf(engine, group, event))
                out.eventOptions.push_back(found.second);
        if (!selectedEngine.isEmpty())
            break;
    }
}

bool XCXmlCreatorTableEvents::writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response) {
    // Has to come first, because title, toolbar and rows all read m_begin and m_end. When only the
    // begin is valid it is given up too, and the default period for the grouping applies.
    if (!m_begin.isValid() || !m_end.isValid())
        applyDefaultPeriod();
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    Selection selection;
    XCEventServer* server = XCEventServer::instance();
    // Without an event server the local part stays empty, and the answer is still a complete
    // table.
    if (server != nullptr)
        server->withEvents([&](const std::vector<XCEventDriver*>& events) {
            select(request, events, server->eventSystem().groups(), selection);
        });
    // Called after withEvents has returned, so the local events are not held while the remote
    // catalogue is being read.
    selectRemote(request, selection);
    // Built in memory, then sent: nothing is held while a slow client reads.
    XCResponseBuffer body;
    body.writeText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table><type>TEVENTS</type>");
    writeTableInfoFlags(body, m_infoFlags);
    if ((m_infoFlags & XCXmlTable::InfoTableInfo) != 0) {
        writeTitle(body);
        writeTableInfo(body);
    }
    // The toolbar has its own flag and can be asked for without the title and the headers.
    if ((m_infoFlags & XCXmlTable::InfoToolbar) != 0)
        writeToolbar(body, selection);
    writeRows(body, selection);
    body.writeText("</table>");
    body.sendTo(response);
    return true;
}

void XCXmlCreatorTableEvents::writeTitle(XCHttpResponse& response) const {
    response.writeText("<title><text>");
    writeTablePeriodTitle(response, m_groupBy, m_begin, m_end);
    // Adds a filter to the title only when it is set. For groups A and B it writes a comma, the
    // plural text, a space, then 'A', 'B', each name in single quotes. With one entry the singular
    // text is taken.
    auto writeList = [&response](const std::vector<XCWString>& list, int oneId, int severalId) {
        if (list.empty())
            return;
        response.writeText("<textStr>, </textStr>");
        writeTableTextId(response, list.size() == 1 ? oneId : severalId);
        for (size_t i = 0; i < list.size(); ++i) {
            response.writeText(i == 0 ? "<textStr> </textStr>" : "<textStr>, </textStr>");
            response.writeText("<textStr>'</textStr>");
            eventsTableTextStr(response, list[i]);
            response.writeText("<textStr>'</textStr>");
        }
    };
    writeList(m_groups, 32038, 382);
    writeList(m_events, 32909, 32782);
    response.writeText("</text><font><style>BOLD</style><color>FFFFFF</color></font><background>"
                       "<type>SOLID</type><color>000000</color></background></title>");
}

void XCXmlCreatorTableEvents::writeTableInfo(XCHttpResponse& response) const {
    // The ids are those used by writeSummaryRow and writeActivationRow, and a change must be made
    // in both places. Each set of sizes adds up to 100: 52 and four times 12, or 10, four times 18
    // and twice 9.
    static const struct {
        const char* id;
        int size;
        int textId;
    } kTotalized[] = {{"NAME", 52, 355},
                      {"ACTIVED", 12, 32724},
                      {"ACKNOWLEDGE", 12, 32858},
                      {"DISABLED", 12, 32149},
                      {"DURATION", 12, 32725}},
      kByActivation[] = {{"DATE", 10, 32055},          {"NAME", 18, 355},
                         {"ANNOTATION", 18, 32806},    {"ACKANNOTATION", 18, 36808},
                         {"DEAANNOTATION", 18, 36807}, {"ACKNOWLEDGE", 9, 32859},
                         {"DISABLED", 9, 32860}};
    response.writeText("<tableInfo><realTime>F</realTime><visibleHeader>T</visibleHeader>"
                       "<drawVerticalLine>T</drawVerticalLine><drawHorizontalLine>T</drawHorizontalLine>");
    auto header = [&response](const char* id, int size, int textId) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", size);
        response.writeText("<header><id>");
        response.writeText(id);
        response.writeText("</id><size>");
        response.writeText(text);
        response.writeText("</size><text>");
        writeTableTextId(response, textId);
        response.writeText("</text><locked>F</locked><order>T</order></header>");
    };
    // writeRows makes the same choice on m_totalized, so headers and rows always belong to the
    // same set of columns.
    if (m_totalized)
        for (const auto& column : kTotalized)
            header(column.id, column.size, column.textId);
    else
        for (const auto& column : kByActivation)
            header(column.id, column.size, column.textId);
    response.writeText("</tableInfo>");
}

void XCXmlCreatorTableEvents::writeListParams(XCHttpResponse& response, bool events, bool groups) const {
    auto writeList = [&response](const std::vector<XCWString>& list, const char* element) {
        auto tag = [&response, element](bool end) {
            response.writeText(end ? "</" : "<");
            response.writeText(element);
            response.writeText(">");
        };
        // addEvent and addGroup turn "ALL" back into an empty list, so a request made from these
        // parameters restores the same filter. The loop below has nothing to do in this case.
        if (list.empty()) {
            tag(false);
            response.writeText("ALL");
            tag(true);
        }
        for (const XCWString& text : list) {
            tag(false);
            writeEscapedWide(response, text);
            tag(true);
        }
    };
    if (events)
        writeList(m_events, "event");
    if (groups)
        writeList(m_groups, "group");
}

void XCXmlCreatorTableEvents::writeTotalizedParam(XCHttpResponse& response) const {
    response.writeText(m_totalized ? "<totalized>T</totalized>" : "<totalized>F</totalized>");
}

// A null groupBy stands for the grouping now shown; the toolbar's period choices pass their own.
void XCXmlCreatorTableEvents::writeGroupByParam(XCHttpResponse& response, const char* groupBy) const {
    XCString escaped;
    // The grouping is kept as the caller gave it to setPeriod, so it is escaped before it goes
    // into the XML.
    escapeXmlUtf8(escaped, groupBy != nullptr ? XCString(groupBy) : m_groupBy);
    response.writeText("<groupBy>");
    response.writeString(escaped);
    response.writeText("</groupBy>");
}

void XCXmlCreatorTableEvents::writeToolbar(XCHttpResponse& response, const Selection& selection) const {
    // Read once, so that both buttons are judged against the same moment.
    const XCDateTime now = nowUtc();
    response.writeText("<toolbar>");
    // Back and next: a quarter steps by three months from its own month.
    XCDateTime back, next;
    if (m_groupBy.equals("3MONTH")) {
        const XCDateTime b = XCDateTime::utcToLocal(m_begin), e = XCDateTime::utcToLocal(m_end);
        // Months are counted in local time. For 1 January to 1 April 2024, bm is -2 and gives 1
        // October 2023, while em is 7 and gives 1 July 2024. The first comparison catches a month
        // before January, the other one after December.
        const int bm = b.getMonth() - 3, em = e.getMonth() + 3;
        back = XCDateTime::localToUtc(bm < 1 ? XCDateTime(b.getYear() - 1, bm + 12, 1, 0, 0, 0, 0, 0)
                                             : XCDateTime(b.getYear(), bm, 1, 0, 0, 0, 0, 0));
        next = XCDateTime::localToUtc(em > 12 ? XCDateTime(e.getYear() + 1, em - 12, 1, 0, 0, 0, 0, 0)
                                              : XCDateTime(e.getYear(), em, 1, 0, 0, 0, 0, 0));
    } else {
        back = tablePeriodBack(m_groupBy, m_begin, m_end);
        next = tablePeriodNext(m_groupBy, m_begin, m_end);
        // Any other grouping, such as "USER", is a free period. If its step back would begin in
        // the future, the date is replaced by one that disables the button.
        const bool freePeriod = !m_groupBy.equals("DAY") && !m_groupBy.equals("WEEK") &&
                                !m_groupBy.equals("MONTH") && !m_groupBy.equals("YEAR");
        if (freePeriod && back > now)
            back = kEventsTableFirstDate;
    }
    // The validity test comes first, so a step back that yields no date also disables the button.
    const bool backEnabled = back.isValid() && back > kEventsTableEpoch;
    writeTableButtonHead(response, "BSTD", backEnabled, 234, L"SYSTEM-tool_back.png");
    // The earlier period ends exactly where the shown one begins, leaving no gap between them. A
    // disabled button is still written, but without parameters.
    if (backEnabled) {
        response.writeText("<params>");
        writeTableDateElement(response, "begin", back);
        writeTableDateElement(response, "end", m_begin);
        writeListParams(response, true, true);
        writeGroupByParam(response, nullptr);
        writeTotalizedParam(response);
        response.writeText("</params>");
    }
    response.writeText("</button>");
    // Going forward is possible only once the shown period is over. The next one begins at its
    // end.
    const bool nextEnabled = m_end < now;
    writeTableButtonHead(response, "BSTD", nextEnabled, 235, L"SYSTEM-tool_next.png");
    if (nextEnabled) {
        response.writeText("<params>");
        writeTableDateElement(response, "begin", m_end);
        writeTableDateElement(response, "end", next);
        writeListParams(response, true, true);
        writeGroupByParam(response, nullptr);
        writeTotalizedParam(response);
        response.writeText("</params>");
    }
    response.writeText("</button>");

    writeTableButtonHead(response, "BGOTO", true, 413, L"SYSTEM-tool_goto.png");
    response.writeText("<params>");
    writeTableDateElement(response, "begin", m_begin);
    writeTableDateElement(response, "end", m_end);
    writeListParams(response, true, true);
    // The grouping is fixed to "USER" in place of the current one, since a period picked by hand
    // need not be a whole day, week or month.
    response.writeText("<groupBy>USER</groupBy>");
    writeTotalizedParam(response);
    response.writeText("</params></button>");

    static const struct {
        const char* name;
        int textId;
    } kGroupBy[] = {{"DAY", 754}, {"WEEK", 755}, {"MONTH", 756}, {"3MONTH", 842}, {"YEAR", 432}};
    writeTableButtonHead(response, "BSTD", true, 233, L"SYSTEM-tool_groupby.png");
    response.writeText("<params>");
    // Holds what the choices of this button have in common; each option then adds its own dates
    // and grouping.
    writeListParams(response, true, true);
    writeTotalizedParam(response);
    response.writeText("</params>");
    const XCDateTime localBegin = XCDateTime::utcToLocal(m_begin);
    for (const auto& option : kGroupBy) {
        XCDateTime b, e;
        // The begin of the shown period is passed where applyDefaultPeriod passes the present.
        // Changing from a past week to "MONTH" therefore starts from that week, not from today.
        XCProcessHttpRequestGetLogger::defaultLocalPeriod(XCString(option.name), localBegin,
                                                          tableFirstDayOfWeek(), b, e);
        eventsTableOption(
            response, m_groupBy.equals(option.name), [&] { writeTableTextId(response, option.textId); },
            [&] {
                writeTableDateElement(response, "begin", XCDateTime::localToUtc(b));
                writeTableDateElement(response, "end", XCDateTime::localToUtc(e));
                writeGroupByParam(response, option.name);
            });
    }
    response.writeText("</button>");

    // Shared by the group and event buttons. Neither filter is included, because the options of
    // both buttons name group and event themselves.
    auto periodParams = [&]() {
        response.writeText("<params>");
        writeTableDateElement(response, "begin", m_begin);
        writeTableDateElement(response, "end", m_end);
        writeGroupByParam(response, nullptr);
        writeTotalizedParam(response);
        response.writeText("</params>");
    };
    auto isSelected = [](const std::vector<XCWString>& list, const XCWString& name) {
        for (const XCWString& listed : list)
            if (listed == name)
                return true;
        return false;
    };
    if (selection.anyGroup) {
        writeTableButtonHead(response, "BSTD", true, 32682, L"SYSTEM-tool_group_event.png");
        periodParams();
        // Choosing a group also sets the event to "ALL". An event filter kept from before would
        // win over the group in select, and the choice would have no effect.
        eventsTableOption(
            response, m_groups.empty(), [&] { writeTableTextId(response, 32054); },
            [&] { response.writeText("<group>ALL</group><event>ALL</event>"); });
        // A choice is marked when its name is in the filter, so several can be marked at once if
        // the request named several groups.
        for (const XCWString& name : selection.groupOptions)
            eventsTableOption(
                response, isSelected(m_groups, name), [&] { eventsTableTextStr(response, name); },
                [&] {
                    response.writeText("<group>");
                    writeEscapedWide(response, name);
                    response.writeText("</group><event>ALL</event>");
                });
        response.writeText("</button>");
    }

    // Sends only the first group of the filter, the same one the event choices were taken from. A
    // request with several groups is thus reduced to one when an event is chosen.
    auto groupParam = [&]() {
        response.writeText("<group>");
        if (m_groups.empty())
            response.writeText("ALL");
        else
            writeEscapedWide(response, m_groups.front());
        response.writeText("</group>");
    };
    writeTableButtonHead(response, "BSTD", true, 32909, L"SYSTEM-tool_event.png");
    periodParams();
    eventsTableOption(
        response, m_events.empty(), [&] { writeTableTextId(response, 32054); },
        [&] {
            groupParam();
            response.writeText("<event>ALL</event>");
        });
    // Each choice names exactly one event, so picking it replaces the whole event filter.
    for (const XCWString& name : selection.eventOptions)
        eventsTableOption(
            response, isSelected(m_events, name), [&] { eventsTableTextStr(response, name); },
            [&] {
                response.writeText("<event>");
                writeEscapedWide(response, name);
                response.writeText("</event>");
                groupParam();
            });
    response.writeText("</button>");

    writeTableButtonHead(response, "BSTD", true, 32058, L"SYSTEM-tool_totalize.png");
    response.writeText("<params>");
    writeTableDateElement(response, "begin", m_begin);
    writeTableDateElement(response, "end", m_end);
    // Period, filters and grouping are kept. Only the totalized flag is missing here, because the
    // two options below supply it.
    writeListParams(response, true, true);
    writeGroupByParam(response, nullptr);
    response.writeText("</params>");
    eventsTableOption(
        response, m_totalized, [&] { writeTableTextId(response, 32724); },
        [&] { response.writeText("<totalized>T</totalized>"); });
    eventsTableOption(
        response, !m_totalized, [&] { writeTableTextId(response, 32149); },
        [&] { response.writeText("<totalized>F</totalized>"); });
    response.writeText("</button>");
    response.writeText("</toolbar>");
}

// Loads the records of the selected events for the period and writes either totals or single
// activations, the local ones first and then the remote ones. Rows are not merged by date; each
// carries order weights instead.
void XCXmlCreatorTableEvents::writeRows(XCHttpResponse& response, const Selection& selection) const {
    XCEventLoggerInfo info;
    for (const XCGuid& id : selection.load)
        info.addEvent(id);
    XCEventLoggerData data;
    // The info must list its events before it is handed over, and it must be set before reload,
    // which reads the records of the period.
    data.setInfo(info);
    data.reload(m_begin, m_end, true);
    XCRemoteEventLoggerInfo remoteInfo;
    for (const XCWString& reference : selection.remoteLoad)
        remoteInfo.addEvent(reference);
    XCRemoteEventLoggerData remoteData;
    remoteData.setInfo(remoteInfo);
    // A selection without remote events skips the reload, and the remote loops below then find
    // nothing to write.
    if (!selection.remoteLoad.empty())
        remoteData.reload(m_begin, m_end, true);
    // An id without a known name gives an empty text, so the row is still written.
    auto nameOf = [&selection](const XCGuid& id) {
        auto it = selection.names.find(id);
        return it != selection.names.end() ? it->second : XCWString();
    };
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    auto remoteNameOf = [catalog](const XCWString& reference) {
        return catalog != nullptr ? catalog->remoteEventName(reference) : XCWString();
    };
    if (m_totalized) {
        // A false result means the row could not even be started, so the remaining rows, remote
        // ones included, are given up.
        for (const EventLoggerDataSummary& summary : data.summary())
            if (!writeSummaryRow(response, eventsTableGuidText(summary.eventId), nameOf(summary.eventId),
                                 summary))
                return;
        // A remote event's id is its reference, a text of the remote
        // server's: written escaped.
        for (const RemoteEventLoggerDataSummary& summary : remoteData.summary()) {
            // writeSummaryRow writes the id as it gets it, so the reference must be converted to
            // UTF-8 and then escaped beforehand. The local GUID text needs neither step.
            XCString utf8, escaped;
            wideToUtf8(utf8, summary.reference);
            escapeXmlUtf8(escaped, utf8);
            if (!writeSummaryRow(response, escaped, remoteNameOf(summary.reference), summary))
                return;
        }
        return;
    }
    for (const auto& entry : data.records()) {
        // The cast is not checked at run time. It relies on the local data holding records of this
        // type only, just as the remote loop relies on its own type.
        const EventLoggerDataRecord& row = static_cast<const EventLoggerDataRecord&>(*entry);
        if (!writeActivationRow(response, row, nameOf(row.eventId)))
            return;
    }
    for (const auto& entry : remoteData.records()) {
        const RemoteEventLoggerDataRecord& row = static_cast<const RemoteEventLoggerDataRecord&>(*entry);
        if (!writeActivationRow(response, row, remoteNameOf(row.reference)))
            return;
    }
}

// Serves local and remote totals alike through their common base. The id must already be fit for
// XML, while the name is escaped here. Only the first write is tested; the result tells the caller
// whether to go on.
bool XCXmlCreatorTableEvents::writeSummaryRow(XCHttpResponse& response, const XCString& id,
                                              const XCWString& name,
                                              const EventInstanceTotals& summary) const {
    if (!response.writeText("<row>"))
        return false;
    response.writeText("<id>");
    response.writeString(id);
    response.writeText("</id><size>-5</size>");
    eventsTableColumnHead(response, "NAME");
    response.writeText("<text>");
    eventsTableTextStr(response, name);
    response.writeText("</text></column>");
    eventsTableCount(response, "ACTIVED", summary.activations);
    // An event that cannot be acknowledged shows a text and weighs -1, which keeps it apart from
    // one that can be but never was, with a count and weight of 0.
    if (summary.acknowledgeable != 0) {
        eventsTableCount(response, "ACKNOWLEDGE", summary.acknowledgements);
    } else {
        eventsTableColumnHead(response, "ACKNOWLEDGE");
        response.writeText("<text>");
        writeTableTextId(response, kNoAcknowledgementText);
        response.writeText("</text>");
        writeOrderWeight(response, -1, true);
        response.writeText("</column>");
    }
    eventsTableCount(response, "DISABLED", summary.deactivations);
    XCString duration;
    formatDurationHms(summary.totalSeconds, duration);
    eventsTableColumnHead(response, "DURATION");
    response.writeText("<text><textStr>");
    response.writeString(duration);
    response.writeText("</textStr></text>");
    // The weight is the number of seconds, so the order by duration does not depend on how the
    // text is formatted.
    writeOrderWeight(response, static_cast<double>(summary.totalSeconds), true);
    response.writeText("</column></row>");
    return true;
}

// One row per activation, identified by the instance id, because the same event can appear many
// times in the period. As in writeSummaryRow, false is returned only when the row could not be
// started.
bool XCXmlCreatorTableEvents::writeActivationRow(XCHttpResponse& response, const EventInstanceRecord& row,
                                                 const XCWString& name) const {
    // The shorter the period, the less of the date is shown: only the time within a day, weekday
    // and day added within a week. Other groupings pass no pattern.
    const char* pattern = m_groupBy.equals("DAY")    ? "<pattern>HH:mm:ss</pattern>"
                          : m_groupBy.equals("WEEK") ? "<pattern>EEEE dd HH:mm:ss</pattern>"
                                                     : "";
    if (!response.writeText("<row>"))
        return false;
    response.writeText("<id>");
    response.writeString(eventsTableGuidText(row.instanceId));
    response.writeText("</id><size>-5</size>");
    eventsTableColumnHead(response, "DATE");
    response.writeText("<text>");
    writeTextDate(response, row.activationDate, pattern);
    response.writeText("</text>");
    // The full activation date is the weight, so rows of different days keep their order even
    // where the text shows only part of the date.
    writeDateOrderWeight(response, row.activationDate, true);
    response.writeText("</column>");
    eventsTableColumnHead(response, "NAME");
    response.writeText("<text>");
    eventsTableTextStr(response, name);
    response.writeText("</text></column>");
    // The kind selects the record's field and is also passed to eventRecordAnnotationXml, so the
    // numbers are not free to change. The entries follow the order of the headers.
    static const struct {
        const char* column;
        int kind;
        int textId;
    } kAnnotations[] = {{"ANNOTATION", 1, 32806}, {"ACKANNOTATION", 4, 36808}, {"DEAANNOTATION", 2, 36807}};
    for (const auto& annotation : kAnnotations) {
        const XCString& stored = annotation.kind == 1   ? row.annotation
                                 : annotation.kind == 4 ? row.ackAnnotation
                                                        : row.deaAnnotation;
        // A missing annotation leaves its column out of the row; the column ids tell which ones
        // are present.
        if (stored.isEmpty())
            continue;
        // The result is written twice below, as cell and as tooltip, without further escaping, so
        // it has to come back ready for XML.
        const XCString text = eventRecordAnnotationXml(stored, annotation.kind);
        eventsTableColumnHead(response, annotation.column);
        response.writeText("<text><textStr>");
        response.writeString(text);
        response.writeText("</textStr></text><tooltip><text>");
        writeTableTextId(response, annotation.textId);
        response.writeText("<textStr>: ");
        response.writeString(text);
        response.writeText("</textStr></text></tooltip></column>");
    }
    eventsTableColumnHead(response, "ACKNOWLEDGE");
    // Three cases stay distinct in the order: not acknowledgeable weighs -1, acknowledgeable
    // without an acknowledgement time (negative seconds) weighs 0, and acknowledged after 30
    // seconds weighs 30.
    if (row.acknowledgeable != 0) {
        eventsTableDurationCell(response, row.activationDate, row.ackSeconds, 34450, 0);
    } else {
        response.writeText("<text>");
        writeTableTextId(response, kNoAcknowledgementText);
        response.writeText("</text>");
        writeOrderWeight(response, -1, true);
    }
    response.writeText("</column>");
    eventsTableColumnHead(response, "DISABLED");
    // Here a missing duration weighs -1, so such an activation differs from one that ended after 0
    // seconds and weighs 0.
    eventsTableDurationCell(response, row.activationDate, row.durationSeconds, 34449, -1);
    response.writeText("</column></row>");
    return true;
}
