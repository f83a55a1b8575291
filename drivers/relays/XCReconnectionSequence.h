#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

// A reconnection (reclosing) sequence of a leakage relay: so many attempts,
// each step a number of attempts after the same delay, and a closing time.
// The relay stores only the index of the sequence a channel follows; the
// driver keeps the list of sequences to show them as text. A negative count
// marks an empty entry, 0 the "no reconnection" entry.
class XCReconnectionSequence {
public:
    struct ReconnectionStep {
        int32_t count;
        int32_t seconds;
    };

    XCReconnectionSequence(int32_t reconnections, int32_t finalMinutes);
    virtual ~XCReconnectionSequence();

    // Appends a step; 1.
    int addStep(int32_t count, int32_t seconds);

    // The display text: empty for a negative count, the language text 358
    // for 0, else "n - " and the steps ("m'" for a whole number of minutes,
    // else the seconds with a double-quote sign, then " (count)"), separated
    // by ", ", and " - m'" of the closing time. Returns out.
    XCWString& toText(XCWString& out) const;
    // The same text (the name the set-up readers use).
    XCWString& getText(XCWString& out) const { return toText(out); }

    int32_t reconnections;
    int32_t finalMinutes;
    std::vector<ReconnectionStep> steps;
};

// The display text of a value of a relay's delay table: the language text
// 32171 for the code 1, 32148 for the code 2, the seconds (at most three
// decimals) and " s" from 1000 ms on, else the milliseconds and " ms".
XCWString& formatDelayTimeText(int code, XCWString& out);
// The same text for a relay whose two mode codes are 0 (text 32171) and 1
// (text 32148).
XCWString& formatFiredDelayText(int delay, XCWString& out);

// The word that selects position i (0..31) of a sequence or table a relay
// shows through one register: high byte 8 i + 7, low byte 0xFF (0x07FF for
// position 0).
uint16_t reconnectionPointerWord(int position);

// One reconnection sequence shown word by word through a pointer register:
// readAt(word, value) writes the pointer word and reads the register back.
// Word 0 is the number N of words, 1 the reconnections, 2 the closing
// minutes, then (count, seconds) of each step. N 0 is the empty sequence
// {0, 0}. False for N even or above 31 and for any failed exchange (out is
// then incomplete).
bool readPointedSequenceWords(const std::function<bool(uint16_t word, int& value)>& readAt,
                              XCReconnectionSequence& out);
