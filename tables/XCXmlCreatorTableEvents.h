#pragma once

#include <map>
#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class EventInstanceRecord;
struct EventInstanceTotals;
class XCEventDriver;
class XCEventsGroup;
class XCHttpRequestHeader;
class XCHttpResponse;

// The events service's "table.xml": the table "TEVENTS" of the recorded
// activations of the configured events over a period, one row per
// activation with its annotations and the times to acknowledgement and to
// deactivation, or (totalized) one row per event with its counts and total
// active time; with a toolbar to move between periods and to choose the
// grouping period, an events group, an event and the form.
//
// Events are listed and offered only through groups the request holds the
// event-records right of, whether they are named in the request or not;
// the events and groups of a remote engine ("<engine name>.<name>") only
// when the request holds the engine's remote event-records right. One
// builder serves one request.
class XCXmlCreatorTableEvents {
public:
    XCXmlCreatorTableEvents();
    virtual ~XCXmlCreatorTableEvents();
    XCXmlCreatorTableEvents(const XCXmlCreatorTableEvents&) = delete;
    XCXmlCreatorTableEvents& operator=(const XCXmlCreatorTableEvents&) = delete;

    // "ALL" empties the selected events; any other name is appended once.
    void addEvent(const XCWString& name);
    // "ALL" empties the selected groups (true); another text is kept as the
    // name of the local group of that name or GUID text, or of the remote
    // group it names (false, nothing kept, when there is none).
    bool addGroup(const XCWString& name);
    // begin and end in UTC (invalid: the current period of groupBy), the
    // info flags (1 VALUES, 2 TABLEINFO, 4 TOOLBAR), groupBy and the form.
    void setPeriod(const XCDateTime& begin, const XCDateTime& end, int infoFlags, const XCString& groupBy,
                   bool totalized);
    // The clock of the default period and of the buttons (tests); the wall
    // clock unless set.
    void setNowUtc(const XCDateTime& nowUtc) { m_nowUtc = nowUtc; }
    // Writes the whole answer, head included; true.
    bool writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response);

private:
    struct Selection;

    XCDateTime nowUtc() const;
    void applyDefaultPeriod();
    void select(const XCHttpRequestHeader& request, const std::vector<XCEventDriver*>& events,
                const std::vector<XCEventsGroup*>& groups, Selection& out) const;
    // The remote engines' events to list and to offer, and their groups.
    void selectRemote(const XCHttpRequestHeader& request, Selection& out) const;
    // One totalized row, or one row per activation; false when the row
    // could not be written.
    bool writeSummaryRow(XCHttpResponse& response, const XCString& id, const XCWString& name,
                         const EventInstanceTotals& summary) const;
    bool writeActivationRow(XCHttpResponse& response, const EventInstanceRecord& row,
                            const XCWString& name) const;
    void writeTitle(XCHttpResponse& response) const;
    void writeTableInfo(XCHttpResponse& response) const;
    void writeToolbar(XCHttpResponse& response, const Selection& selection) const;
    void writeRows(XCHttpResponse& response, const Selection& selection) const;
    void writeListParams(XCHttpResponse& response, bool events, bool groups) const;
    void writeTotalizedParam(XCHttpResponse& response) const;
    void writeGroupByParam(XCHttpResponse& response, const char* groupBy) const;

    XCDateTime m_begin;
    XCDateTime m_end;
    int m_infoFlags;
    XCString m_groupBy;
    bool m_totalized;
    std::vector<XCWString> m_events;
    std::vector<XCWString> m_groups;
    XCDateTime m_nowUtc;
};
