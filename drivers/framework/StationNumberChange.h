#pragma once

#include "drivers/framework/supportsStationNumberChange.h"
#include "foundation/text/XCStringT.h"

// supportsStationNumberChange(const XCWString&) for a plain string (null
// reads as the empty type, which the table does not hold).
bool supportsStationNumberChange(const wchar_t* type);

// The line speeds (termios codes, 0 for a free place) a baud search tries, in
// order: the six search speeds in the order 19200, 9600, 4800, 38400, 57600,
// 115200 (0 where a speed is disabled, then two free places), or, when none
// is enabled, the eight speeds 19200, 9600, 4800, 2400, 1200, 38400, 57600,
// 115200. The line's current speed, when it stands at a later place, swaps
// with the first place. enabled[] is indexed 4800, 9600, 19200, 38400, 57600,
// 115200.
void buildBaudSearchOrder(const bool enabled[6], int currentSpeed, int order[8]);

// The speeds the baud searches of the calling thread use: an HTTP request
// sets them for its own run (they never reach another request); without one
// every speed is enabled.
class XCBaudSearchSpeedsScope {
public:
    explicit XCBaudSearchSpeedsScope(const bool enabled[6]);
    ~XCBaudSearchSpeedsScope();
    XCBaudSearchSpeedsScope(const XCBaudSearchSpeedsScope&) = delete;
    XCBaudSearchSpeedsScope& operator=(const XCBaudSearchSpeedsScope&) = delete;

    // The calling thread's speeds into enabled[6].
    static void current(bool enabled[6]);

private:
    const bool* m_previous;
    bool m_enabled[6];
};
