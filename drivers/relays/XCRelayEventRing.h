#pragma once

// Where a relay's reading of its trip-event ring stands: the ring holds 100
// events of 4 registers from register 1024, and the event counter is the
// position the relay writes next. The first reads go backwards from the
// newest event until they meet an empty slot, an event already stored or
// the counter's position; from then on the reads follow the counter
// forwards. Plain data for the polling thread; planning only, no bus.
struct XCRelayEventRing {
    enum : int { kPositions = 100, kMaxEvents = 30, kFirstRegister = 1024, kEventRegisters = 4 };
    enum Mode : int { NotStarted = 0, Backwards = 1, Forwards = 2 };

    int eventCounter = -1; // the relay's event counter as last read
    int eventPos = -1;     // the ring position where reading goes on
    int eventCount = -1;   // events of the next read
    int eventMode = NotStarted;

    // Plans the next read from the counter just read: true when eventCount
    // events from firstRegister() are to be read. backwardsEnded tells that
    // the backward reading has just ended (its events can be written).
    //
    // A first counter of 30 or 0 still reads the backlog: the 30 events
    // before the counter (from position 100 when it is 0). Position 100
    // and position 0 are the same slot, so a read that came round to a
    // counter of 0 stops there instead of reading the ring again.
    bool planEventRead(bool& backwardsEnded);
    // The first register of the planned read.
    int firstRegister() const;
    // Taking events: one step back (position 0 becomes 100), one step
    // forward, or the end of the backward reading at the counter.
    void stepBack();
    void stepForward() { ++eventPos; }
    void stopAtCounter();

private:
    bool atCounter() const { return eventPos % kPositions == eventCounter; }
};
