#pragma once

#include <cstdint>

// Row tables of the meter selections, whose cells are found by packed
// variable code.

// An instant row: the family, the sign (0 consumed, 1 generated), the
// caption text id and an extra caption or null. A table ends at the first
// entry whose family is negative.
struct XCSelectionInstantRowDef {
    int32_t family;
    int32_t sign;
    int32_t captionId;
    const wchar_t* extraCaption;
};

// An energy row: the family of group 1 first, then that of group 0 (-1: the
// group has no cell in this row), the phase field B, the sign, the caption
// text id and an extra caption or null. A table ends at the first entry
// whose group-1 family is negative, so the cost rows, whose group 0 is -1,
// belong to the table.
struct XCSelectionEnergyRowDef {
    int32_t familyGroup1;
    int32_t familyGroup0;
    int32_t phase;
    int32_t sign;
    int32_t captionId;
    const wchar_t* extraCaption;
};
