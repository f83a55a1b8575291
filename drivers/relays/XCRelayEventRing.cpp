/*
 * Plans which slots of a relay's circular event store to read next, first backwards through the
 * backlog and then forwards behind the counter. The caller sets eventCounter, calls planEventRead,
 * reads from firstRegister and moves eventPos with the step methods before planning again.
 */
#include "drivers/relays/XCRelayEventRing.h"

bool XCRelayEventRing::planEventRead(bool& backwardsEnded) {
    backwardsEnded = false;
    if (eventCounter < 0 || eventCounter >= kPositions) {
        // Not a ring position: nothing is read until the relay gives one.
        eventCount = -1;
        return false;
    }
    if (eventMode == NotStarted) {
        eventMode = Backwards;
        eventPos = eventCounter;
        // A first counter of 45 plans 15 events, slots 30 to 44; a counter of 80 gives 50, cut to
        // 30 below.
        eventCount = eventCounter >= kMaxEvents ? eventCounter - kMaxEvents : eventCounter;
        if (eventCount <= 0) {
            eventCount = kMaxEvents;
            if (eventCounter == 0)
                eventPos = kPositions;
        }
    } else if (eventMode == Backwards) {
        if (atCounter()) {
            // The forward branch below runs in this same call and finds the position at the
            // counter, so the call returns false with backwardsEnded set.
            eventMode = Forwards;
            backwardsEnded = true;
        } else {
            // Below the counter the read stops at slot 0, so one block never spans the ring's
            // start.
            eventCount = eventPos >= eventCounter ? eventPos - eventCounter : eventPos;
        }
    }
    if (eventMode == Forwards) {
        if (eventPos > kPositions - 1)
            eventPos = 0;
        if (eventPos < 0)
            eventPos = eventCounter;
        if (atCounter())
            eventCount = -1;
        else
            eventCount = eventPos >= eventCounter ? kPositions - eventPos : eventCounter - eventPos;
    }
    if (eventCount > kMaxEvents)
        eventCount = kMaxEvents;
    return eventCount > 0;
}

int XCRelayEventRing::firstRegister() const {
    const int first = eventMode == Backwards ? eventPos - eventCount : eventPos;
    return kFirstRegister + kEventRegisters * first;
}

void XCRelayEventRing::stepBack() {
    --eventPos;
    if (eventPos <= 0)
        eventPos = kPositions;
}

void XCRelayEventRing::stopAtCounter() {
    eventMode = Forwards;
    eventPos = eventCounter;
}
