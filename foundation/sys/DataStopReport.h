#pragma once

#include <atomic>
#include <vector>

#include "foundation/text/XCStringT.h"

// What stops data or makes a figure untrue (a record or a configuration
// save that fails, a configured zone that cannot be loaded, a wall-clock
// step) is named in one line while it lasts, once per cause, and once more
// when it clears. Every store and save passes its outcome here; the daemon
// installs the sink that prints the lines on its error output and keeps
// them as system events.
//
// A cause is the reporter's key for one fault ("records of /mnt/f1: No
// space left on device"); its holders are what meets it (the devices and
// groups whose records it stops). The cause is named when its first holder
// raises it; it clears when its last holder clears it, which writes the
// clearing line.
//
// The lines come out in the order their causes were raised and ended,
// whatever the threads that raise and end them.

// Raises the cause for the holder; the line is written when the cause was
// not raised yet (by any holder). True when written.
bool raiseDataStop(const XCWString& cause, const XCWString& holder, const XCWString& line);

// Clears the holder from every raised cause whose key starts with the
// scope; a cause left without holders ends, and when any ended the line is
// written (once, whatever their number; an empty line is not written). True
// when one ended.
bool clearDataStop(const XCWString& scope, const XCWString& holder, const XCWString& line);

// A lasting state of one cause, said as it changes: `told` holds the state
// last said (0: none). A state other than the one told raises the cause
// (any state but 0) or clears it (0), with the line `line()` makes, made
// only then; the same state again says nothing. The cause is its own
// holder. True when a line was written.
template <typename State, typename MakeLine>
bool tellDataStopState(std::atomic<State>& told, State state, const XCWString& cause, MakeLine&& line) {
    if (told.exchange(state) == state)
        return false;
    return state == State() ? clearDataStop(cause, cause, line()) : raiseDataStop(cause, cause, line());
}

// A line about something that happened once and has no lasting cause (a
// wall-clock step), through the same sink.
void reportDataEvent(const XCWString& line);

// Ends every raised cause whose key starts with the scope, whatever its
// holders (the fault is gone for all of them: a card that takes one record
// takes the others); the line is written when any ended. True when written.
bool endDataStops(const XCWString& scope, const XCWString& line);

// Ends every raised cause whose key starts with the scope and whose holders
// include one of the given (whatever its other holders: what met the fault
// met its end); the line is written when any ended. True when written.
bool endDataStopsHeldBy(const XCWString& scope, const std::vector<XCWString>& holders, const XCWString& line);

// Writes the line again while the cause is raised (a lasting stop told
// again at its reporter's pace). True when written.
bool retellDataStop(const XCWString& cause, const XCWString& line);

// The holders of the raised causes whose key starts with the scope, each
// once, in their text's order.
std::vector<XCWString> dataStopHolders(const XCWString& scope);

// Whether any raised cause starts with the scope.
bool hasDataStop(const XCWString& scope);

// Ends every cause without a line (a test's fresh start).
void forgetDataStops();

// The reason of a failed system call as a text: strerror of the number,
// "unknown reason" for 0.
XCWString systemErrorText(int error);

// Where the lines go: the log (at error level) by default. `cleared` tells
// a clearing line from a raising one. Null restores the default.
using DataStopSink = void (*)(const XCWString& line, bool cleared);
void setDataStopSink(DataStopSink sink);
