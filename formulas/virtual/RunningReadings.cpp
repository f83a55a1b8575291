/*
 * Follows a record set row by row, keeping the readings on both sides of the latest row. Rows must
 * be passed to advance in date order, since each reading builds on the one before. Running totals
 * start at 0 and so have a value from the outset; other columns stay unset until a row fills them.
 */
#include "formulas/virtual/RunningReadings.h"

#include <cmath>

#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"

RunningReadings::RunningReadings(const XCLoggerInfo& info)
    : m_after(XCDateTime(), info.variableCount()), m_before(XCDateTime(), info.variableCount()) {
    for (int c = 0; c < info.variableCount(); ++c) {
        VariableInfo described;
        XCVariable* variable = info.variableAt(c);
        const bool total =
            variable != nullptr && variable->getInfo(described) && described.aggregation == kDifferential;
        m_total.push_back(total);
        if (total)
            m_after.setDouble(c, 0.0);
    }
}

void RunningReadings::advance(const LoggerDataRecord& row, bool newMonth) {
    for (int c = 0; newMonth && c < static_cast<int>(m_total.size()); ++c)
        if (m_total[c])
            m_after.setDouble(c, 0.0);
    // Copied after the monthly reset and before the row is applied. Increments 5 then 3 give
    // before 5 and after 8; if the second row opens a month, 0 and 3.
    m_before.cells = m_after.cells;
    for (int c = 0; c < static_cast<int>(m_total.size()); ++c) {
        const LoggerDataRecord::Cell* cell = row.cell(c);
        if (cell == nullptr || !cell->isSet)
            continue;
        if (!m_total[c]) {
            m_after.setValue(c, cell->value);
            continue;
        }
        // A value with no number is skipped, as adding NaN would spoil the sum until the next
        // reset.
        const double increment = PeriodAccumulator::numberOf(cell->value);
        if (!std::isnan(increment))
            m_after.setDouble(c, m_after.cell(c)->value.getDouble() + increment);
    }
}

bool RunningReadings::knownBefore(const std::vector<int>& columns) const {
    for (int column : columns)
        if (!m_before.hasValue(column))
            return false;
    return true;
}
