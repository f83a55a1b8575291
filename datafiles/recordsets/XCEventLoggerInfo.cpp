#include "datafiles/recordsets/XCEventLoggerInfo.h"

#include <algorithm>

#include "datafiles/recordsets/EventRecordSource.h"

XCEventLoggerInfoVar::XCEventLoggerInfoVar(const XCGuid& id) : m_eventId(id) {}

XCEventLoggerInfoVar::~XCEventLoggerInfoVar() = default;

bool XCEventLoggerInfoVar::resolve() {
    m_event = findEventRecordSource(m_eventId);
    return m_event != nullptr;
}

XCEventLoggerInfo::XCEventLoggerInfo() = default;

XCEventLoggerInfo::~XCEventLoggerInfo() {
    clear();
}

void XCEventLoggerInfo::addEvent(const XCGuid& id) {
    for (const auto& entry : m_events)
        if (entry->eventId() == id)
            return;
    m_events.emplace_back(new XCEventLoggerInfoVar(id));
}

void XCEventLoggerInfo::assign(const XCEventLoggerInfo& other) {
    if (&other == this)
        return;
    clear();
    for (const auto& entry : other.m_events) {
        m_events.emplace_back(new XCEventLoggerInfoVar(entry->eventId()));
        m_events.back()->setEvent(entry->event());
    }
}

void XCEventLoggerInfo::resolveEvents() {
    m_events.erase(
        std::remove_if(m_events.begin(), m_events.end(),
                       [](const std::unique_ptr<XCEventLoggerInfoVar>& e) { return !e->resolve(); }),
        m_events.end());
}

void XCEventLoggerInfo::releaseEvents() {
    for (const auto& entry : m_events)
        entry->release();
}

void XCEventLoggerInfo::clear() {
    releaseEvents();
    m_events.clear();
}
