#include "drivers/relays/XCRelayEventRing.h"

bool XCRelayEventRing::plan(bool& backwardsEnded) {
    backwardsEnded = false;
    if (counter < 0 || counter >= kPositions) {
        // Not a ring position: nothing is read until the relay gives one.
        count = -1;
        return false;
    }
    if (mode == NotStarted) {
        mode = Backwards;
        position = counter;
        count = counter >= kMaxEvents ? counter - kMaxEvents : counter;
        if (count <= 0) {
            count = kMaxEvents;
            if (counter == 0)
                position = kPositions;
        }
    } else if (mode == Backwards) {
        if (atCounter()) {
            mode = Forwards;
            backwardsEnded = true;
        } else {
            count = position >= counter ? position - counter : position;
        }
    }
    if (mode == Forwards) {
        if (position > kPositions - 1)
            position = 0;
        if (position < 0)
            position = counter;
        if (atCounter())
            count = -1;
        else
            count = position >= counter ? kPositions - position : counter - position;
    }
    if (count > kMaxEvents)
        count = kMaxEvents;
    return count > 0;
}

int XCRelayEventRing::firstRegister() const {
    const int first = mode == Backwards ? position - count : position;
    return kFirstRegister + kEventRegisters * first;
}

void XCRelayEventRing::stepBack() {
    --position;
    if (position <= 0)
        position = kPositions;
}

void XCRelayEventRing::stopAtCounter() {
    mode = Forwards;
    position = counter;
}
