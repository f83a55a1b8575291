/*
 * Keeps the list of remote events and the hold each entry has on its driver. An entry starts
 * unresolved; resolve finds the driver and takes a use, and release undoes both. Entries own their
 * holds separately, so two events of one driver take two uses.
 */
#include "datafiles/recordsets/XCRemoteEventLoggerInfo.h"

#include <algorithm>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"

namespace {

// How long resolving waits for a driver whose uses are all taken (the
// application is being reloaded).
const int kRemoteDriverUseWaitMs = 2000;

} // namespace

XCRemoteEventLoggerInfoVar::XCRemoteEventLoggerInfoVar(const XCWString& reference)
    : m_reference(reference), m_driver(nullptr) {}

XCRemoteEventLoggerInfoVar::~XCRemoteEventLoggerInfoVar() {
    release();
}

bool XCRemoteEventLoggerInfoVar::resolve() {
    release();
    XCDriver* driver = findDriver(m_reference);
    if (!driver)
        return false;
    if (!driver->acquireUse(kRemoteDriverUseWaitMs)) {
        // The driver was found but gave no use in time, so the find alone is undone.
        releaseDriver(driver);
        return false;
    }
    m_driver = driver;
    return true;
}

void XCRemoteEventLoggerInfoVar::release() {
    if (!m_driver)
        return;
    // The member is cleared first, so a second release does nothing. The use goes back before the
    // driver itself.
    XCDriver* driver = m_driver;
    m_driver = nullptr;
    driver->releaseUse();
    releaseDriver(driver);
}

XCRemoteEventLoggerInfo::XCRemoteEventLoggerInfo() = default;

XCRemoteEventLoggerInfo::~XCRemoteEventLoggerInfo() {
    clear();
}

void XCRemoteEventLoggerInfo::addEvent(const XCWString& reference) {
    for (const auto& entry : m_events)
        if (entry->reference() == reference)
            return;
    m_events.emplace_back(new XCRemoteEventLoggerInfoVar(reference));
}

void XCRemoteEventLoggerInfo::assign(const XCRemoteEventLoggerInfo& other) {
    // Clearing would empty the source as well if both were the same list.
    if (&other == this)
        return;
    clear();
    for (const auto& entry : other.m_events)
        m_events.emplace_back(new XCRemoteEventLoggerInfoVar(entry->reference()));
}

void XCRemoteEventLoggerInfo::resolveDrivers() {
    // The predicate does the resolving, once per entry; survivors keep their order.
    m_events.erase(
        std::remove_if(m_events.begin(), m_events.end(),
                       [](const std::unique_ptr<XCRemoteEventLoggerInfoVar>& e) { return !e->resolve(); }),
        m_events.end());
}

void XCRemoteEventLoggerInfo::releaseDrivers() {
    for (const auto& entry : m_events)
        entry->release();
}

void XCRemoteEventLoggerInfo::clear() {
    releaseDrivers();
    m_events.clear();
}
