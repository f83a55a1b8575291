/*
 * Prepares one requested history column, deciding whether it is answered as increments and where
 * its readings roll over.
 */
#include "formulas/virtual/HistoryColumn.h"

#include <cmath>

#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"

HistoryColumn historyColumn(int cell, XCVSVariable& variable, const XCVirtualVariableCalculated* calculated) {
    HistoryColumn column;
    column.cell = cell;
    if (calculated == nullptr)
        return column;
    column.incremental = calculated->isIncremental();
    RunningTotalRollover rollover;
    // The smallest step the variable shows: 2 decimals give 0.01, so an incremental variable that
    // is no counter rolls over past 42949672.95.
    rollover.unit = 1.0 / std::pow(10.0, variable.getDecimals());
    if (calculated->isCounter())
        rollover.maximum = static_cast<XCVSVariableCounter&>(variable).getMaximum();
    else if (column.incremental)
        rollover.maximum = rollover.unit * 4294967295.0;
    column.total = RunningTotal(rollover);
    return column;
}
