#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// One enumerated set-up parameter of the FABIX indicators: the texts of the
// device codes 0, 1, ... in order. A code beyond the list reads as its own
// decimal number, and such a number written back gives the same code, so a
// set-up read and written unchanged never changes a register. A text that
// is neither an entry nor a number gives the parameter's fallback code; a
// null text gives 0.
struct FabixCodeList {
    const wchar_t* const* entries;
    uint16_t count;
    uint16_t fallback;
    // Only the first entry is compared; any other text (a number aside)
    // gives the fallback, which is then the second entry's code.
    bool firstOnly;
    // With firstOnly false: only the entries below this position are
    // compared (the last entries of a list that the device's own rule
    // leaves to the fallback); count compares all.
    uint16_t compared;

    XCWString nameOf(uint16_t code) const;
    uint16_t codeOf(const wchar_t* text) const;
};

// The lists every FABIX model shares.
extern const FabixCodeList kFabixOffOn;      // "OFF", "ON"
extern const FabixCodeList kFabixColor;      // "RED", "GREEN", "ORANGE"
extern const FabixCodeList kFabixAnalogType; // "0_10V", "0_20mA", "4_20mA"
extern const FabixCodeList kFabixAlarmType;  // "NON" ... "HOFF", others 5
extern const FabixCodeList kFabixInputHour;  // "INP1", "HOUR"
