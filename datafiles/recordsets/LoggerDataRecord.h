#pragma once

#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"

// One row of a logged record set: its date and one cell per variable of the
// set's info as it was when the row was made. A new cell holds the number
// 0.0 and is not set.
class LoggerDataRecord : public HistoryRecordSet::Row {
public:
    struct Cell {
        bool isSet = false;
        XCValue value;
    };

    LoggerDataRecord(const XCDateTime& date, int cellCount);
    ~LoggerDataRecord() override;

    // The cell takes a copy of the value (number, texts or payload) and is
    // set; a column outside the row is ignored.
    void setValue(int column, const XCValue& value) override;
    // The cell becomes the number and is set.
    void setDouble(int column, double number) override;
    bool hasValue(int column) const override;

    // The cell of the column; null outside the row.
    const Cell* cell(int column) const;
    int cellCount() const { return static_cast<int>(cells.size()); }

    XCDateTime date;
    std::vector<Cell> cells;
};
