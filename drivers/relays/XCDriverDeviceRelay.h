#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCRelayChannelRequest.h"

class XCModBusTransaction;
class XCReconnectionSequence;
class XmlNode;

// What every leakage and protection relay driver shares:
// - the store tick, the header of a new month's STD file ("Drv" and the type
//   token, version "Alpha", the store period, 1.0 and -3.0) and the reader of
//   one month's STD file for history queries;
// - the hand-off of channel and set-up requests from HTTP workers to the
//   line's polling thread, bounded by the channel request limit;
// - set-up writes framed by the relay's open and close words, after which
//   the relay reads as not yet identified (status 4) until the next poll
//   step has identified it again and reloaded its tables.
class XCDriverDeviceRelay : public XCDriverDevice {
public:
    // The longest a channel request waits for the polling thread.
    enum : uint32_t { kDefaultChannelRequestLimitMs = 30000 };

    explicit XCDriverDeviceRelay(XCDriverVars* variables);
    ~XCDriverDeviceRelay() override;

    void setChannelRequestLimitMs(uint32_t ms) { m_requestLimitMs = ms; }

    // storeIfDue, unchanged.
    void onStoreTick(const XCDateTime& time) override;
    // The header above and one record variable per enabled stored variable
    // in code order.
    bool createStdFile(const XCWString& path) override;
    // The values of the query's variables of this driver in [from, to): a
    // record's row is the start of the period it was stored for (the file's
    // period, the store period when the file gives none).
    // False when the file does not open or has no date variable.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // The register and the two words that open and close the relay's set-up
    // for writing, and the pause before the close word.
    struct SetupFrame {
        int lockRegister;
        uint16_t openWord;
        uint16_t closeWord;
        int pauseMs;
    };
    enum SetupWriteResult { SetupWritten, SetupNotOpened, SetupNotWritten, SetupNotClosed };

protected:
    // False in the bad-connection (18) and not-yet-identified (4) states,
    // in which the relay takes no channel request.
    bool acceptsChannelRequests();
    // Hands the request to the polling thread and waits for its answer
    // within the channel request limit; with waitIdentified, the request is
    // posted only once the relay is out of status 4 (a set-up just written).
    template <class Cfg>
    bool handOff(XCRelayChannelRequest<Cfg>& request, int code, Cfg& cfg, bool waitIdentified) {
        if (!waitIdentified)
            return request.run(code, cfg, m_requestLimitMs.load());
        return request.run(code, cfg, m_requestLimitMs.load(),
                           [this] { return getStatus() != STATUS_NOINIT; });
    }

    // Input registers (function 4) of the relay's station, up to `tries`
    // times.
    bool readRelayInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count, int tries);
    // The variable of the code takes the number; nothing for a code the
    // table lacks. The caller holds driverMutex.
    void setRelayValue(uint32_t code, double value);
    // One register (function 6), up to `tries` times.
    bool writeRelayRegister(XCDriverConnection* line, int station, int reg, uint16_t value, int tries);
    // The open word, the body's writes, the pause and the close word (to
    // closeStation), each write up to `tries` times. A body that fails still
    // closes the set-up, so the relay is never left open; it gives
    // SetupNotWritten. The pause is waited only after a body that went
    // through.
    SetupWriteResult writeFramedSetup(XCDriverConnection* line, const SetupFrame& frame, int tries,
                                      int closeStation, const std::function<bool()>& body);
    // After a set-up write: status 4 and identification on the next poll
    // step.
    void identifyAgain();
    // Sleeps, in short slices on the monotonic clock.
    static void relayPause(int ms);

    // The end of a good poll cycle: step 0, new data, the reading time now
    // (UTC, whole seconds).
    void finishRelayCycle();
    // Before a set-up request (device requests 1 and 2): the identity check,
    // then, when the relay waits for it, identification with up to `tries`
    // attempts. REQUEST_DONE when the request may go on, else its answer
    // (4100 when identification failed).
    int prepareSetupRequest(XCDriverConnection* line, int tries);
    // The relays' own speed numbers of the line speed codes 11..15, 4097,
    // 4098 (2400 to 115200 baud): 0 to 6; kKeepSpeed for 0; kNoSpeed for
    // any other code.
    enum : int { kKeepSpeed = -1, kNoSpeed = -2 };
    static int relaySpeedNumber(int speedCode);

    // ---- set-up documents ----
    // The request's progress, when it has one.
    static void setupProgress(XCHttpTaskProgress* progress, double percent);
    // A table entry of a set-up document: an element of the name with the
    // children "num" and "value".
    static void addSetupTableEntry(XmlNode* table, const wchar_t* name, int num, const XCWString& value);

    // ---- tables shown through one register ----
    // The word that selects position i (0..31) of such a table: high byte
    // 8 i + 7, low byte 0xFF (0x07FF for position 0).
    static uint16_t pointerWord(int position);
    // Writes the word to the register (function 6 or 16, one attempt),
    // waits pauseMs and reads the register back (function 4, one attempt).
    // False when either exchange fails.
    bool readThroughPointer(XCDriverConnection* line, int reg, uint16_t word, int writeFunction, int pauseMs,
                            int& value);
    // One reconnection sequence shown through the register, each word 10 ms
    // after its pointer word: word 0 the number N of words, 1 the
    // reconnections, 2 the closing minutes, then (count, seconds) of each
    // step. N 0 is the empty sequence {0, 0}. False for N even or above 31
    // and for any failed exchange (out is then incomplete).
    bool readPointedSequence(XCDriverConnection* line, int reg, int writeFunction,
                             XCReconnectionSequence& out);

private:
    std::atomic<uint32_t> m_requestLimitMs;
};
