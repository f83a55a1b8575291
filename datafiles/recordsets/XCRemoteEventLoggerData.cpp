/*
 * Gathers the event records of other servers by handing itself to each remote-engine driver, which
 * fills it through addRecord, addUnreadHistory and setEventGroup. setInfo has to come before load,
 * because load and eventReferences walk the resolved entries of m_info. load adds to what is
 * already collected, while reload empties it first. summary totals the rows on first demand and
 * caches the result.
 */
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"

#include <algorithm>

#include "drivers/framework/XCDriver.h"

XCRemoteEventLoggerData::XCRemoteEventLoggerData()
    : m_records(new RemoteEventLoggerDataRecordList(&m_info)) {}

XCRemoteEventLoggerData::~XCRemoteEventLoggerData() {
    // The rows go before the info because their list was constructed with a pointer to m_info.
    // Clearing the info last hands the drivers back.
    m_summary.reset();
    m_records.reset();
    m_info.clear();
}

void XCRemoteEventLoggerData::setInfo(const XCRemoteEventLoggerInfo& info) {
    m_info.assign(info);
    m_info.resolveDrivers();
}

bool XCRemoteEventLoggerData::load(const XCDateTime& from, const XCDateTime& to, bool withAnnotations) {
    bool result = true;
    std::vector<XCDriver*> asked;
    for (const auto& entry : m_info) {
        XCDriver* driver = entry->driver();
        // Several events can share a driver, which fetches them all in one download, so a driver
        // already asked is skipped.
        if (!driver || std::find(asked.begin(), asked.end(), driver) != asked.end())
            continue;
        asked.push_back(driver);
        if (!driver->downloadEvents(*this, from, to, withAnnotations))
            result = false;
    }
    return result;
}

bool XCRemoteEventLoggerData::reload(const XCDateTime& from, const XCDateTime& to, bool withAnnotations) {
    m_records->clear();
    m_summary.reset();
    m_unread.clear();
    m_groups.clear();
    return load(from, to, withAnnotations);
}

std::vector<XCWString> XCRemoteEventLoggerData::eventReferences(const XCDriver& driver) const {
    std::vector<XCWString> out;
    for (const auto& entry : m_info)
        if (entry->driver() == &driver)
            out.push_back(entry->reference());
    return out;
}

bool XCRemoteEventLoggerData::addRecord(const XCWString& reference, const XCGuid& instance,
                                        const XCDateTime& date, int kind, const XCString& text,
                                        uint8_t acknowledgeable) {
    RemoteEventLoggerDataRecord* row =
        m_records->addRecord(reference, instance, date, kind, text, acknowledgeable);
    if (row == nullptr)
        return false;
    // A group reaches only rows added after setEventGroup named it, and it does not replace a
    // group the row already has.
    const auto group = m_groups.find(reference);
    if (group != m_groups.end() && row->group.isEmpty())
        row->group = group->second;
    return true;
}

void XCRemoteEventLoggerData::setEventGroup(const XCWString& reference, const XCWString& group) {
    m_groups[reference] = group;
}

void XCRemoteEventLoggerData::addUnreadHistory(const XCDriver& driver, const XCWString& event,
                                               const XCDateTime& from, int status) {
    const XCWString name = driver.getName();
    for (RemoteUnreadHistory& have : m_unread)
        if (have.engine == name && have.event == event) {
            // Of its events, the one missing longest says from when.
            if (from < have.from) {
                // The status follows the earlier date: 5 March with status 500, then 3 March with
                // status 0, leaves 3 March and 0. An equal or later date changes nothing.
                have.from = from;
                have.status = status;
            }
            return;
        }
    m_unread.push_back(RemoteUnreadHistory{name, event, from, status});
}

const std::vector<RemoteEventLoggerDataSummary>& XCRemoteEventLoggerData::summary() {
    if (m_summary)
        return *m_summary;
    m_summary.reset(new std::vector<RemoteEventLoggerDataSummary>());
    for (const auto& row : *m_records) {
        const RemoteEventLoggerDataRecord& r = static_cast<const RemoteEventLoggerDataRecord&>(*row);
        RemoteEventLoggerDataSummary* totals = nullptr;
        for (RemoteEventLoggerDataSummary& s : *m_summary)
            if (s.reference == r.reference) {
                totals = &s;
                break;
            }
        // The first row of a reference opens its entry and settles its acknowledgeable value;
        // later rows only add to the totals.
        if (!totals) {
            m_summary->emplace_back();
            totals = &m_summary->back();
            totals->reference = r.reference;
            totals->acknowledgeable = r.acknowledgeable;
        }
        totals->add(r);
    }
    return *m_summary;
}
