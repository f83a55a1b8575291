#pragma once

#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/time/XCTimeSpan.h"
#include "formulas/virtual/XCDriverVirtual.h"

class XCEventDriver;

// The event-variables driver ("R$EVE"): one per configured event, named
// "R$EVE_" + the event's name, so that views, selections, tables, graphs and
// formulas see the event as a device. ST (1 while active) and TACT (seconds
// since the activation) are live values that the event's worker writes
// through setVariableDouble; the counters CACT, CDIS, CACK (per record
// period) and CTIM (active seconds per record period) exist only in history
// queries, computed from the event's record files.
//
// Threads: the event worker writes ST and TACT and HTTP threads read and
// force them, all under the driver mutex of the base. History queries need
// nothing of the event but its GUID, which the driver keeps, and read the
// record files through the event record directory, which keeps the event's
// record reader alive for the query even when the application reloads.
class XCDriverVirtualEventsVariables : public XCDriverVirtual {
public:
    // Creates the table (with the counters the event's record and notify
    // settings ask for), sets ST and TACT to 0 and attaches itself to the
    // event, which then publishes its current state. The event is not owned.
    explicit XCDriverVirtualEventsVariables(XCEventDriver* event);
    ~XCDriverVirtualEventsVariables() override;

    // One configured driver per event of the loaded event system, appended
    // in the events' order; a driver refusing its configuration is deleted.
    static void createForLoadedEvents(std::vector<XCDriver*>& out);

    // The event published; valid while the application it was loaded with.
    XCEventDriver* getEvent() const { return m_event; }

    // Every assignment (the base's setVariableDouble and
    // setVariableValueByHandle come here too) that succeeds makes now the
    // time of the last reading.
    bool setVariableValue(XCVSVariable* variable, const XCValue& value) override;
    // The forced number becomes the value at once (the event's next write
    // replaces it); false for a missing or disabled variable.
    bool forceVariable(XCVSVariable* variable, const XCValue& value) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    int getVariableHistoryFlags(VariableHandle handle) override { return 1; }

    int loadConfig(const XmlNode* element) override { return XCDriver::loadConfig(element); }
    int saveConfig(XmlNode* element) const override { return XCDriver::saveConfig(element); }
    // Status 4, the selection flags (SCADA and EVENT, with REPORT and GSTD
    // for a recorded event), status 1.
    int start() override;
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
    void onSecondTick(const XCDateTime& now) override {}
    const wchar_t* getType() const override { return L"R$EVE"; }
    bool matchesDeviceName(const wchar_t* name) const override;

    // The counters of the set's variables of this driver, per record period,
    // from the event's records; rows before from are never written.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        return false;
    }

private:
    XCTimeSpan m_recordPeriod;
    XCEventDriver* m_event;
    XCGuid m_eventId;
    bool m_recorded;
};
