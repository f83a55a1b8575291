#pragma once

struct XCEventInstance;

// What an event needs of the queue that carries its state changes to the
// registered listeners: whether anyone listens, and taking a change. The
// listener subsystem implements it; an event without one makes no copies.
class XCEventList {
public:
    virtual ~XCEventList() = default;
    virtual int listenerCount() const = 0;
    // Takes ownership of the change (the event's GUID as id, the new state
    // bit alone as flags). Called with the event's instance mutex held.
    virtual void queueLocalChange(XCEventInstance* change) = 0;
};
