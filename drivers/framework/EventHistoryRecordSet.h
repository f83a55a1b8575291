#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCValue;

// What a driver's event query fills: rows by event time, each column
// collecting the values of its events at that time. The set of logged
// events that the tables and reports build implements it; drivers only add
// rows and values.
class EventHistoryRecordSet {
public:
    // One row of the set.
    class Row {
    public:
        virtual ~Row() = default;
        // One more value in the column.
        virtual void addValue(int column, const XCValue& value) = 0;
    };

    virtual ~EventHistoryRecordSet() = default;
    // The column of a variable named "<driver>.<variable>"; -1 when the set
    // has none.
    virtual int indexOfVariable(const XCWString& name) const = 0;
    // The row of that time, created when there is none.
    virtual Row* findOrInsertRecord(const XCDateTime& time) = 0;
};
