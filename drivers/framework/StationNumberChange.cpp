/*
 * Turns the enabled speed flags into the order a baud search tries, and keeps those flags per
 * thread through scopes that put the outer scope's flags back when they end.
 */
#include "drivers/framework/StationNumberChange.h"

namespace {

// Speed codes of the six search speeds, indexed as the enabled flags.
const int kSearchCodes[6] = {12, 13, 14, 15, 4097, 4098};

// Points into the innermost live scope object of this thread, so nested scopes must end in reverse
// order of creation.
thread_local const bool* t_speeds = nullptr;

} // namespace

bool supportsStationNumberChange(const wchar_t* type) {
    return supportsStationNumberChange(XCWString(type != nullptr ? type : L""));
}

void buildBaudSearchOrder(const bool enabled[6], int currentSpeed, int order[8]) {
    bool any = false;
    for (int i = 0; i < 6; ++i)
        any = any || enabled[i];
    if (any) {
        // 19200, 9600, 4800, 38400, 57600, 115200 by their flag index.
        const int byIndex[6] = {2, 1, 0, 3, 4, 5};
        for (int i = 0; i < 6; ++i)
            order[i] = enabled[byIndex[i]] ? kSearchCodes[byIndex[i]] : 0;
        order[6] = 0;
        order[7] = 0;
    } else {
        const int all[8] = {14, 13, 12, 11, 9, 15, 4097, 4098};
        for (int i = 0; i < 8; ++i)
            order[i] = all[i];
    }
    if (currentSpeed == -1)
        return;
    // A speed already first needs no swap, and a disabled one is not found and stays out. With all
    // six enabled, 12 at place 2 trades with 14, giving 12, 13, 14, 15, 4097, 4098, 0, 0.
    for (int i = 1; i < 8; ++i) {
        if (order[i] == currentSpeed) {
            order[i] = order[0];
            order[0] = currentSpeed;
            return;
        }
    }
}

XCBaudSearchSpeedsScope::XCBaudSearchSpeedsScope(const bool enabled[6]) : m_previous(t_speeds) {
    for (int i = 0; i < 6; ++i)
        m_enabled[i] = enabled[i];
    t_speeds = m_enabled;
}

XCBaudSearchSpeedsScope::~XCBaudSearchSpeedsScope() {
    t_speeds = m_previous;
}

void XCBaudSearchSpeedsScope::current(bool enabled[6]) {
    for (int i = 0; i < 6; ++i)
        enabled[i] = t_speeds ? t_speeds[i] : true;
}
