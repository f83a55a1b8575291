#pragma once

#include <cstdint>

// One item of a layout. Kind bit 0 set: the size is a percent; bits 1 and
// 2: 0 gap, 2 widget, 4 sub-layout. The size is stored as it is written: a
// positive percent, or 0 or minus a number of millimetres.
struct XCDriverLayoutItem {
    enum Kind : int32_t {
        Gap = 0,
        GapPercent = 1,
        Control = 2,
        ControlPercent = 3,
        Layout = 4,
        LayoutPercent = 5,
    };
    bool isPercent() const { return (kind & 1) != 0; }
    int32_t type() const { return kind & 6; }

    int32_t kind;
    int32_t size;
    void* target; // XCDriverControl* or XCDriverLayout*; null for a gap
};
