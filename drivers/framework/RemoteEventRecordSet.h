#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCDriver;
class XCGuid;

// What a remote-engine driver fills when it downloads event records of
// another server: the set of event instances that the event tables and
// services build names the events by reference text, and the driver adds
// one record per activation, deactivation and acknowledgement.
class RemoteEventRecordSet {
public:
    // Kinds of a record: the instance state bits of the event engine.
    static const int kActivation = 1;
    static const int kDeactivation = 2;
    static const int kAcknowledgement = 4;

    virtual ~RemoteEventRecordSet() = default;
    // The references of the set's events that the driver serves, in order.
    virtual std::vector<XCWString> eventReferences(const XCDriver& driver) const = 0;
    // One downloaded record; false when it was not taken (an unknown kind,
    // or the completion of an instance the set does not hold).
    virtual bool addRecord(const XCWString& reference, const XCGuid& instance, const XCDateTime& date,
                           int kind, const XCString& text, uint8_t acknowledgeable) = 0;
    // The groups of the set's event, as its own server names them: given
    // before its records, each of which then carries them.
    virtual void setEventGroup(const XCWString& reference, const XCWString& group) {
        (void)reference;
        (void)group;
    }
    // The driver could not read its server's records from `from` on (past
    // its last copied record, within the period asked): `status` is the
    // HTTP status the server gave to the request, 0 when it did not answer
    // (or was out of reach, so nothing was asked). `event` is empty when
    // none of the server's events could be read, else the local name of
    // the one event the server's answer left out.
    virtual void addUnreadHistory(const XCDriver& driver, const XCWString& event, const XCDateTime& from,
                                  int status) = 0;
};
