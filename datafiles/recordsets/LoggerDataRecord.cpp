/*
 * Stores one value per column with a flag telling whether it was ever written; both setters raise
 * the flag and nothing here lowers it.
 */
#include "datafiles/recordsets/LoggerDataRecord.h"

LoggerDataRecord::LoggerDataRecord(const XCDateTime& d, int cellCount) : date(d) {
    cells.resize(cellCount > 0 ? static_cast<size_t>(cellCount) : 0);
    // An unwritten cell also reads as 0.0, so only isSet tells it from a logged zero.
    for (Cell& c : cells)
        c.value.setDouble(0.0);
}

LoggerDataRecord::~LoggerDataRecord() = default;

void LoggerDataRecord::setValue(int column, const XCValue& value) {
    if (column < 0 || column >= cellCount())
        return;
    Cell& c = cells[column];
    c.value = value;
    c.isSet = true;
}

void LoggerDataRecord::setDouble(int column, double number) {
    if (column < 0 || column >= cellCount())
        return;
    Cell& c = cells[column];
    c.value.setDouble(number);
    c.isSet = true;
}

// The pointer refers into the cells vector and goes stale if that is resized.
const LoggerDataRecord::Cell* LoggerDataRecord::cell(int column) const {
    return column >= 0 && column < cellCount() ? &cells[column] : nullptr;
}

bool LoggerDataRecord::hasValue(int column) const {
    const Cell* c = cell(column);
    return c != nullptr && c->isSet;
}
