#pragma once

#include <vector>

#include "drivers/framework/EventHistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"

// One row of a device-event record set: its date and, per variable of the
// set's info when the row was made, the values of the events at that date
// (several events of one variable may share an instant).
class EveLoggerDataRecord : public EventHistoryRecordSet::Row {
public:
    EveLoggerDataRecord(const XCDateTime& date, int entryCount);
    ~EveLoggerDataRecord() override;

    // Appends a copy of the value to the entry; a column outside the row is
    // ignored.
    void addValue(int column, const XCValue& value) override;
    void addDouble(int column, double number);
    // Copies the k-th value of the entry; false, leaving out alone, when the
    // entry has no k-th value.
    bool getValue(int column, int k, XCValue& out) const;
    int valueCount(int column) const;
    bool hasValue(int column) const { return valueCount(column) > 0; }
    const XCDateTime& date() const { return m_date; }
    int entryCount() const { return static_cast<int>(m_entries.size()); }

private:
    XCDateTime m_date;
    std::vector<std::vector<XCValue>> m_entries;
};
