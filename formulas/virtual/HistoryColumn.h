#pragma once

#include <cstdint>

#include "model/values/RunningTotal.h"

class XCVSVariable;
class XCVirtualVariableCalculated;

// One requested variable of a calculated-variables group while its history
// is read from its data files or worked out from its sources' records.
struct HistoryColumn {
    int cell = 0;
    int32_t recordId = 0;
    bool incremental = false;
    // The readings of an incremental variable, with the maximum past which
    // they begin again.
    RunningTotal total{RunningTotalRollover{}};
};

// The column of a requested variable: whether it is answered as the
// increments of its readings and the maximum past which they begin again.
HistoryColumn historyColumn(int cell, XCVSVariable& variable, const XCVirtualVariableCalculated* calculated);
