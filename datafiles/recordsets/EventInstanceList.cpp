/*
 * Pairs the activation of an event instance with its later deactivation and acknowledgement. The
 * list owns the rows and the map points into them, so a row must not leave the list while its map
 * entry remains. An activation has to be inserted before complete can find its instance.
 */
#include "datafiles/recordsets/EventInstanceList.h"

void EventInstanceTotals::add(const EventInstanceRecord& row) {
    ++activations;
    if (row.durationSeconds != -1) {
        ++deactivations;
        totalSeconds += row.durationSeconds;
    }
    if (acknowledgeable && row.ackSeconds != -1)
        ++acknowledgements;
}

EventInstanceList::EventInstanceList() : m_hint(m_rows.end()) {}

EventInstanceList::~EventInstanceList() = default;

void EventInstanceList::clear() {
    m_byInstance.clear();
    m_rows.clear();
    m_hint = m_rows.end();
}

EventInstanceRecord* EventInstanceList::insertActivation(std::unique_ptr<EventInstanceRecord> row) {
    const XCDateTime date = row->activationDate;
    Rows::iterator at = m_rows.begin();
    // Each row is inserted ahead of those with an equal date, so everything before the hint is
    // strictly earlier and starting there finds the same place as starting at the front.
    if (m_hint != m_rows.end() && !(date < (*m_hint)->activationDate))
        at = m_hint;
    while (at != m_rows.end() && (*at)->activationDate < date)
        ++at;
    m_hint = m_rows.insert(at, std::move(row));
    EventInstanceRecord* inserted = m_hint->get();
    // emplace keeps an existing entry: a second activation with the same GUID gets its own row,
    // but complete still reaches the first.
    m_byInstance.emplace(inserted->instanceId, inserted);
    return inserted;
}

EventInstanceRecord* EventInstanceList::complete(const XCGuid& instance, const XCDateTime& date, int kind,
                                                 const XCString& text, bool deactivationNeedsActivation) {
    const auto found = m_byInstance.find(instance);
    if (found == m_byInstance.end())
        return nullptr;
    EventInstanceRecord* row = found->second;
    const bool activated = row->activationDate.isValid();
    if (kind == kDeactivation) {
        if (deactivationNeedsActivation && !activated)
            return nullptr;
        row->deaAnnotation = text;
        // Activated at 10:00:00 and deactivated at 10:01:30 gives 90. A repeated deactivation
        // overwrites the earlier one.
        row->durationSeconds = (date - row->activationDate).getTotalSeconds();
        return row;
    }
    if (kind == kAcknowledgement) {
        if (!activated)
            return nullptr;
        row->ackAnnotation = text;
        row->ackSeconds = (date - row->activationDate).getTotalSeconds();
        return row;
    }
    return nullptr;
}
