#pragma once

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// A period that device models keep as a member: its start, its end and its
// step. A new record has both date-times invalid and a step of 0.
struct DriverPeriodRecord {
    XCDateTime start;
    XCDateTime end;
    XCTimeSpan step;
};
