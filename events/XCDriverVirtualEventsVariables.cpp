#include "events/XCDriverVirtualEventsVariables.h"

#include <map>
#include <memory>

#include "datafiles/recordsets/XCEventLoggerData.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "events/XCEventDriver.h"
#include "events/XCEventSystem.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsVirtualEventsVariables Vars;

const int64_t kRecordPeriodSeconds = 60;

int64_t slotOf(int64_t seconds) {
    int64_t slot = seconds - seconds % kRecordPeriodSeconds;
    if (seconds < 0 && seconds % kRecordPeriodSeconds != 0)
        slot -= kRecordPeriodSeconds;
    return slot;
}

int64_t wholeUnixSeconds(const XCDateTime& date) {
    return static_cast<int64_t>(date.toUnixSeconds());
}

} // namespace

XCDriverVirtualEventsVariables::XCDriverVirtualEventsVariables(XCEventDriver* event)
    : XCDriverVirtual(new XCDriverVarsVirtualEventsVariables()),
      m_recordPeriod(0, 0, 0, static_cast<int>(kRecordPeriodSeconds), 0, 0), m_event(event),
      m_eventId(event != nullptr ? event->id() : XCGuid()), m_recorded(event != nullptr && event->record()) {
    if (m_recorded) {
        getVariables()->addEventStateVariables();
        if (event->notify())
            getVariables()->addEventAckVariable();
    }
    XCDriver::setVariableDouble(makeHandle(Vars::kSt), 0.0);
    XCDriver::setVariableDouble(makeHandle(Vars::kTact), 0.0);
    if (m_event != nullptr)
        m_event->attachEventsVariables(this, makeHandle(Vars::kSt), makeHandle(Vars::kTact));
}

XCDriverVirtualEventsVariables::~XCDriverVirtualEventsVariables() = default;

void XCDriverVirtualEventsVariables::createForLoadedEvents(std::vector<XCDriver*>& out) {
    XCEventSystem* system = XCEventSystem::getInstance();
    if (system == nullptr)
        return;
    for (XCEventDriver* event : system->events()) {
        XmlDocument document;
        XmlNode* main = document.createRoot(L"main");
        main->setChildText(L"id", event->idText());
        main->setChildText(L"name", concat(XCWString(L"R$EVE_"), event->name()));
        main->setChildText(L"description", event->description());
        std::unique_ptr<XCDriverVirtualEventsVariables> driver(new XCDriverVirtualEventsVariables(event));
        if (driver->loadConfig(main) == 0) {
            // The event must not write into the driver that goes.
            event->attachEventsVariables(nullptr, 0, 0);
            logMessage(LogErr, L"The events variables of '%ls' could not be configured!",
                       event->name().data());
            continue;
        }
        out.push_back(driver.release());
    }
}

bool XCDriverVirtualEventsVariables::setVariableValue(XCVSVariable* variable, const XCValue& value) {
    if (!XCDriverVirtual::setVariableValue(variable, value))
        return false;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return true;
}

bool XCDriverVirtualEventsVariables::forceVariable(XCVSVariable* variable, const XCValue& value) {
    if (variable == nullptr || !variable->getEnabled())
        return false;
    return variable->setValueDouble(value.getDouble());
}

bool XCDriverVirtualEventsVariables::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableInfoByHandle(handle, out))
        return false;
    out.storePeriodSeconds = static_cast<int32_t>(kRecordPeriodSeconds);
    return true;
}

int XCDriverVirtualEventsVariables::start() {
    setStatus(STATUS_NOINIT);
    if (m_recorded)
        setSelectionFlagBits(4, 2, 5, 6, -1);
    else
        setSelectionFlagBits(4, 2, -1);
    setStatus(STATUS_OK);
    return 1;
}

bool XCDriverVirtualEventsVariables::matchesDeviceName(const wchar_t* name) const {
    return nameIsOwn(L"R$EVE", name);
}

bool XCDriverVirtualEventsVariables::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                  const XCDateTime& to) {
    records.lowerFirstPeriod(m_recordPeriod);
    std::vector<HistoryRecordSet::Requested> counters;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this))
        if (findVariableByCode(requested.code) != nullptr)
            counters.push_back(requested);
    if (counters.empty() || !from.isValid() || !to.isValid())
        return true;

    XCDateTime now;
    now.setToNowUtc();
    int64_t end = slotOf(wholeUnixSeconds(now));
    if (wholeUnixSeconds(to) < end)
        end = wholeUnixSeconds(to);
    const int64_t limit = slotOf(end) + kRecordPeriodSeconds;
    const int64_t begin = wholeUnixSeconds(from);

    XCEventLoggerInfo info;
    info.addEvent(m_eventId);
    XCEventLoggerData data;
    data.setInfo(info);
    data.load(from, XCDateTime(static_cast<double>(limit)), true);

    // The sums per row (period start) and cell; written once at the end, so
    // a cell holds the whole count of its period.
    std::map<int64_t, std::map<int, double>> sums;
    auto count = [&](int64_t t, int cell, double amount) {
        const int64_t slot = slotOf(t);
        if (slot >= begin)
            sums[slot][cell] += amount;
    };
    for (const auto& entry : data.records()) {
        const EventLoggerDataRecord& row = static_cast<const EventLoggerDataRecord&>(*entry);
        if (!(row.eventId == m_eventId) || !row.activationDate.isValid())
            continue;
        const int64_t activation = wholeUnixSeconds(row.activationDate);
        for (const HistoryRecordSet::Requested& requested : counters) {
            switch (requested.code) {
            case Vars::kCact:
                count(activation, requested.cell, 1);
                break;
            case Vars::kCdis:
                if (row.durationSeconds != -1)
                    count(activation + row.durationSeconds, requested.cell, 1);
                break;
            case Vars::kCack:
                if (row.acknowledgeable != 0 && row.ackSeconds != -1)
                    count(activation + row.ackSeconds, requested.cell, 1);
                break;
            case Vars::kCtim: {
                if (row.durationSeconds == -1)
                    break;
                int64_t start = activation > begin ? activation : begin;
                const int64_t deactivation = activation + row.durationSeconds;
                const int64_t stop = deactivation < limit ? deactivation : limit;
                while (start < stop) {
                    const int64_t slot = slotOf(start);
                    const int64_t next = slot + kRecordPeriodSeconds;
                    const int64_t piece = (stop < next ? stop : next) - start;
                    sums[slot][requested.cell] += static_cast<double>(piece);
                    start = next;
                }
                break;
            }
            default:
                break;
            }
        }
    }
    for (const auto& slot : sums) {
        HistoryRecordSet::Row* row = records.findOrInsertRecord(XCDateTime(static_cast<double>(slot.first)));
        if (row == nullptr)
            continue;
        for (const auto& cell : slot.second)
            row->setDouble(cell.first, cell.second);
    }
    return true;
}
