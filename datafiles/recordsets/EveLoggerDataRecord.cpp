/*
 * Each column holds a list of copied values, and every access is checked against the column count
 * fixed at construction.
 */
#include "datafiles/recordsets/EveLoggerDataRecord.h"

// A negative count gives a row without columns, which ignores every value added.
EveLoggerDataRecord::EveLoggerDataRecord(const XCDateTime& date, int entryCount)
    : m_date(date), m_entries(entryCount > 0 ? static_cast<size_t>(entryCount) : 0) {}

EveLoggerDataRecord::~EveLoggerDataRecord() = default;

void EveLoggerDataRecord::addValue(int column, const XCValue& value) {
    if (column >= 0 && column < entryCount())
        m_entries[column].push_back(value);
}

void EveLoggerDataRecord::addDouble(int column, double number) {
    XCValue value;
    value.setDouble(number);
    addValue(column, value);
}

bool EveLoggerDataRecord::getValue(int column, int k, XCValue& out) const {
    // valueCount gives 0 for a column outside the row, so this test also guards the indexing
    // below.
    if (k < 0 || k >= valueCount(column))
        return false;
    out = m_entries[column][k];
    return true;
}

int EveLoggerDataRecord::valueCount(int column) const {
    return column >= 0 && column < entryCount() ? static_cast<int>(m_entries[column].size()) : 0;
}
