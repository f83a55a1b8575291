#pragma once

#include <cstdint>
#include <vector>

#include "foundation/time/XCTimeSpan.h"

class XCDateTime;
class XCDriver;
class XCValue;

// What a driver's history query fills: a set of rows by period start, one
// cell per requested variable. The set of logged records that the tables,
// graphs and reports build implements it; drivers only add rows and cells.
class HistoryRecordSet {
public:
    // One row of the set.
    class Row {
    public:
        virtual ~Row() = default;
        // The cell becomes that number and is marked present.
        virtual void setDouble(int cell, double value) = 0;
        // The cell takes a copy of the value (a number, texts or a payload
        // such as a harmonic spectrum) and is marked present.
        virtual void setValue(int cell, const XCValue& value) = 0;
        // Whether the cell already holds a value; a set that does not tell
        // answers false.
        virtual bool hasValue(int cell) const { return false; }
    };
    // A variable of the driver the set asks for, and its cell.
    struct Requested {
        uint32_t code;
        int cell;
        // The high word of the variable's handle: 0 for the driver's own
        // variables, else the part of the driver that answers for it (the
        // station of a module on a line of modules).
        uint32_t handleOwner = 0;
    };

    virtual ~HistoryRecordSet() = default;
    // The period of the rows as read; a driver storing more often lowers it.
    virtual XCTimeSpan getRecordPeriod() const = 0;
    virtual void setRecordPeriod(const XCTimeSpan& period) = 0;
    // The period of the rows as read becomes the span when the span is
    // shorter, to the microsecond (a span of 900 s lowers 900.5 s).
    void lowerFirstPeriod(const XCTimeSpan& span) {
        if (span < getRecordPeriod())
            setRecordPeriod(span);
    }
    // The driver's variables in the set, by variable code.
    virtual std::vector<Requested> requestedVariables(XCDriver& driver) = 0;
    // The row of that time, created when there is none.
    virtual Row* findOrInsertRecord(const XCDateTime& time) = 0;
};
