#pragma once

#include <map>
#include <memory>
#include <vector>

#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCRemoteEventLoggerInfo.h"
#include "drivers/framework/RemoteEventRecordSet.h"
#include "foundation/time/XCDateTime.h"

// A server whose records past the last copy could not be read for the
// period: its driver's name, the local name of the one event its answer
// left out (empty: all of them), the date from which that history is
// missing and the HTTP status of the request (0: no answer).
struct RemoteUnreadHistory {
    XCWString engine;
    XCWString event;
    XCDateTime from;
    int status = 0;
};

// The instances of events of other servers over a period, read through the
// remote-engine drivers: as XCEventLoggerData, with events named by
// reference text, and one download per driver whatever the number of its
// events in the set. The set holds a use of every driver from setInfo
// until it is deleted.
class XCRemoteEventLoggerData : public RemoteEventRecordSet {
public:
    XCRemoteEventLoggerData();
    XCRemoteEventLoggerData(const XCRemoteEventLoggerData&) = delete;
    XCRemoteEventLoggerData& operator=(const XCRemoteEventLoggerData&) = delete;
    ~XCRemoteEventLoggerData() override;

    // Copies the info and resolves its drivers; unknown ones are dropped.
    virtual void setInfo(const XCRemoteEventLoggerInfo& info);
    // Asks each driver once for the records of [from, to) of its events;
    // false when one failed (the others still load).
    virtual bool load(const XCDateTime& from, const XCDateTime& to, bool withAnnotations);
    // Drops the rows and the totals, then loads.
    bool reload(const XCDateTime& from, const XCDateTime& to, bool withAnnotations);

    RemoteEventLoggerDataRecordList& records() { return *m_records; }
    const XCRemoteEventLoggerInfo& info() const { return m_info; }
    // The totals per reference in order of first appearance among the rows,
    // built on first demand and kept until the next reload.
    const std::vector<RemoteEventLoggerDataSummary>& summary();
    // The servers whose history past the copy could not be read by the
    // last load, one per driver (and one per event its answer left out),
    // in the order they were asked.
    const std::vector<RemoteUnreadHistory>& unreadHistories() const { return m_unread; }

    // What a remote-engine driver fills.
    std::vector<XCWString> eventReferences(const XCDriver& driver) const override;
    bool addRecord(const XCWString& reference, const XCGuid& instance, const XCDateTime& date, int kind,
                   const XCString& text, uint8_t acknowledgeable) override;
    void addUnreadHistory(const XCDriver& driver, const XCWString& event, const XCDateTime& from,
                          int status) override;
    void setEventGroup(const XCWString& reference, const XCWString& group) override;

private:
    std::map<XCWString, XCWString> m_groups;
    XCRemoteEventLoggerInfo m_info;
    std::unique_ptr<RemoteEventLoggerDataRecordList> m_records;
    std::unique_ptr<std::vector<RemoteEventLoggerDataSummary>> m_summary;
    std::vector<RemoteUnreadHistory> m_unread;
};
