#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// One registered listener of the event traffic: another server (documents
// go to its "/services/events/producer.xml") or a user client ("/services/
// user/producer.xml"), with what it subscribed to. The event server owns
// its listeners; the notifier thread reads and updates them under the
// listeners mutex.
class XCEventListener {
public:
    enum Kind : uint8_t { KindEvents = 0, KindUser = 1 };

    XCEventListener(const XCWString& listenerId, const XCString& address, int listenerPort)
        : id(listenerId), ip(address), port(listenerPort) {}
    virtual ~XCEventListener() = default;

    uint8_t kind = KindEvents;
    // The user name of the registering request; access checks use it.
    XCWString user;
    // The name this server is known by on the listener's side: the prefix
    // of every id sent to it.
    XCWString id;
    // The prefix of every idn sent to it; empty for user listeners.
    XCWString name;
    XCString ip;
    int port = 0;
    // The key the registration agreed (EventsDeliveryProof): each document
    // to the listener carries a proof made with it and the next count; empty
    // when none was agreed. Never logged, served or sent.
    XCString deliveryKey;
    uint64_t deliveryCount = 0;
    // The listener registered with the engine's editing login, which may
    // set up everything this server shows: it is sent every event.
    bool editor = false;
    // The next document to it is a full list.
    bool all = false;
    // The monotonic time (ms) of its last registration or renewal or of
    // the last delivery it took: one that takes none for longer than the
    // renewal period allows is aged out.
    uint64_t lastTakenMs = 0;
    // It gave its place to another login's registration: sent nothing
    // more, and removed by the notifier (which alone removes listeners).
    bool leaving = false;
    bool actived = false;
    bool notified = false;
    bool clientActions = false;
};
