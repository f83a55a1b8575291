#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverConnection;
class XCDriverVars;
class XCGEPEDFileReceiver;

// The parts the two GEPED drivers (serial and TCP) share.

// One alarm-event flag variable (ALEVEI1 ... ALEVEO3): the poll step raises
// it when the device's event counter moves and the store tick lowers it
// once holdTime milliseconds have passed.
struct GEPEDAlarmHold {
    int32_t lastCount = 0;
    uint32_t setTime = 0; // millisecond tick of the raise
    uint32_t holdTime = 5000;
    bool armed = true; // the next poll only takes the counter over
};

// The nine alarm holds of a driver, in the order of the flag variables.
struct GEPEDAlarmHolds {
    static const int kCount = 9;
    GEPEDAlarmHold holds[kCount];
    void arm();
    // Under the driver's mutex: every raised flag (value above 0) whose hold
    // has passed at the tick now goes back to 0. The flags are the codes
    // firstCode to firstCode + 8 of the table.
    void fallBack(XCDriverVars& table, uint32_t firstCode, uint32_t now) const;
    // Under the driver's mutex, with the nine counters of a good poll: a
    // counter that moved raises its flag (set at the tick now), unless the
    // hold is armed or the flag has no value (after a start or a time-out),
    // in which case the flag is fed 0 and the hold disarmed. Every hold takes
    // its counter over.
    void update(XCDriverVars& table, uint32_t firstCode, const uint32_t counters[kCount], uint32_t now);
};

// The receive worker of the download in progress, created and deleted by
// the line's polling thread and stopped by the thread that stops the driver.
class XCGEPEDTransferSlot {
public:
    XCGEPEDTransferSlot();
    ~XCGEPEDTransferSlot();

    // A new receiver on the work path, started on the line; null when it did
    // not start (nothing is kept then).
    XCGEPEDFileReceiver* beginReceive(const XCWString& workPath, XCDriverConnection* line, int answerMs,
                                      int receiveStartMs);
    // Joins and deletes the receiver (its work file goes with it).
    void endReceive();
    // Asks a running receiver to stop and sleeps in steps of 10 ms until it
    // has ended, at most limitMs; true when none runs any more.
    bool stopRunning(uint32_t limitMs);

private:
    std::mutex transferMutex;
    std::unique_ptr<XCGEPEDFileReceiver> m_receiver;
};

// The driver's own work file: "GEPEDWORK/<id>.TMP" in the data folder, the
// id (or, without one, the name) reduced to letters, digits, '-' and '_'.
XCWString gepedWorkPath(const XCDriver& driver);
