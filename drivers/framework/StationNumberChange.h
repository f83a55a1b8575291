#pragma once

#include "foundation/text/XCStringT.h"

// Whether devices of the driver type take a new station number through the
// station-number change request (30). The table holds every type the driver
// factories make; a type missing from it throws
// Domain::CoreExceptionNS::CoreException code 0 "Unexpected situation
// detected!".
bool supportsStationNumberChange(const XCWString& type);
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
