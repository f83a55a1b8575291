#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "drivers/relays/XCDriverDeviceRelay.h"
#include "drivers/relays/XCRelayChannelStates.h"
#include "drivers/relays/XCRelayEventRing.h"

class XCModBusTransaction;
class XmlNode;

// The eight-channel leakage relays (TITO, BAGIK): Modbus RTU slaves read
// with function 4 and written with functions 6 and 16, which keep their
// last 100 trip events in a ring of registers. What the models share lives
// here; a model gives its differences as data (Model) and its own channel
// record type.
//
// - Identification reads the serial number (10000..10001, the millions
//   naming the model), the firmware (30, TITO only), the reconnection
//   settings, the event counter, the channel ranges (which enable or
//   disable each channel's variables and set their display), on BAGIK the
//   channels' work modes, and the user trip current and delay (553, 554).
// - A poll cycle reads 0..38 (currents, states, outputs, event counter),
//   then 544..551 (the channel flags), then the events the ring planning
//   asks for; the events are checked, queued and appended to the month's
//   ".hst" file, and history queries of HST1..HST8 answer from those files.
// - Forced STn = 16 sends the channel command (769..776); forced RFCn are
//   written inside the set-up frame 777 (begin) / 778 (save) / 779 (cancel).
// - Set-up pages read and write one channel through the polling thread;
//   device requests 1, 2 and 9 read and write the set-up document and set
//   the relay's clock.
class XCDriverDeviceEightChannelRelay : public XCDriverDeviceRelay {
public:
    // What tells the models apart.
    struct Model {
        uint32_t serialMillions; // serial number / 1000000
        bool checksFirmware;     // identification needs firmware above 5.09
        bool relayModes;         // channels may work in relay mode
        double progressScale;    // set-up read progress steps to percent
        const char* fileName;    // the name in the ".hst" files ("Drv" and the type)
    };

    // One channel request as the polling thread serves it: the fields of
    // every model's channel record.
    struct ChannelWork {
        int32_t channel = 0;
        int32_t type = 0;
        int32_t threshold = 0;
        int32_t delay = 0;
        int32_t delayOff = 0;
        int32_t relay = 0;
        int32_t reconnectionTime = 0;
        int32_t reconnectionNumber = 0;
        int32_t reconnectionType = 0;
        int32_t workMode = 0;
        int32_t hasLatch = 0;
        int32_t relayDetection = 0;
        int32_t userCurrent = 0;
        int32_t userDelay = 0;
    };

    // One trip event of the ring: the packed local date word, the trip
    // current in mA and the channel.
    struct EventRecord {
        uint32_t dateWord;
        uint16_t current;
        uint8_t channel;
    };

    enum : int { kChannels = XCRelayChannelStates::kChannels, kMaxErrors = 3 };
    // The register map.
    enum : int {
        kRegClock = 0,
        kRegLeakage = 2,
        kRegState = 10,
        kRegCommonOutput = 18,
        kRegSecondLeakage = 19,
        kRegEventCounter = 27,
        kRegWorkMode = 28,
        kRegFirmware = 30,
        kRegOutput = 31,
        kRegWorkHz = 256,
        kRegPreAlarmThreshold = 257,
        kRegPreAlarmRelay = 258,
        kRegRange = 259,
        kRegThreshold = 267,
        kRegDelay = 275,
        kRegRelay = 283,
        kRegReconnection = 307,
        kRegReconnectionTime = 308,
        kRegReconnectionType = 316,
        kRegReconnectionNumber = 324,
        kRegCommunication = 332,
        kRegSpeed = 333,
        kRegChannelMode = 520,
        kRegLatch = 528,
        kRegDetection = 536,
        kRegFlag = 544,
        kRegRelayThreshold = 552,
        kRegUserCurrent = 553,
        kRegUserDelay = 554,
        kRegRelayDelay = 555,
        kRegDelayOff = 563,
        kRegCommand = 769,
        kRegBeginSetup = 777,
        kRegSaveSetup = 778,
        kRegCancelSetup = 779,
        kRegSerial = 10000,
    };
    enum : uint16_t { kSetupWord = 0xFFFF, kReconnectionOn = 0x5555, kReconnectionOff = 0xAAAA };

    XCDriverDeviceEightChannelRelay(XCDriverVars* variables, const Model& model);
    // Writes the events read backwards once their reading has ended.
    ~XCDriverDeviceEightChannelRelay() override;

    // The device keys, then the channel names of "channels".
    int loadConfig(const XmlNode* element) override;
    // The base start, then the relay's selection flags.
    int start() override;

    int pollStep(XCDriverConnection* line) override;
    // The forced STn commands and RFCn flags; 1 when all were written.
    int writePendingValues(XCDriverConnection* line) override;
    // 1 the set-up document, 2 its write, 9 the clock; the base's requests.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    // 4800, 9600 and 19200 baud.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // HST1..HST8 from the ".hst" files; any other variable of the driver
    // from the STD files.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    // The channel states found at identification.
    XCRelayChannelStates& channelStates() { return m_channels; }
    const XCRelayChannelStates& channelStates() const { return m_channels; }
    // The user trip current and delay (553, 554); -1 until read.
    int getUserCurrent() const { return userCurrent.load(); }
    int getUserDelay() const { return userDelay.load(); }

    // ---- the trip-event ring and its files (polling thread) ----

    // The event of 8 bytes as the ring holds them; false when it fails its
    // check (byte sum, channel, date). empty tells an empty slot.
    static bool decodeEvent(const uint8_t* bytes, EventRecord& event, bool& empty);
    // The packed date word of a local time and back (invalid for a word
    // that names no date).
    static uint32_t packDateWord(const XCDateTime& local);
    static XCDateTime unpackDateWord(uint32_t word);
    // Takes in the events of a ring read (8 bytes each, as planned).
    void takeEvents(const uint8_t* bytes, int events);
    // Appends the queued events to their month's ".hst" files; 1 when all
    // were written, 0 when a file failed (the rest stay queued).
    int flushPendingEvents();
    bool createHstFile(const XCWString& path);
    const XCRelayEventRing& eventRing() const { return m_ring; }
    size_t pendingEventCount() const { return pendingEvents.size(); }

protected:
    // The check of a channel write against the protection tables and the
    // user values.
    bool acceptsChannelWrite(const ChannelWork& work) const;
    // The models' channel requests (their own record types).
    virtual bool takeChannelWork(int& code, ChannelWork& work) = 0;
    virtual void finishChannelWork(const ChannelWork& work, bool ok) = 0;

private:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool writeSingle(XCDriverConnection* line, int reg, uint16_t value, int tries);
    bool writeBlock(XCDriverConnection* line, int first, const uint16_t* values, int count, int tries);
    int serveChannelRequest(XCDriverConnection* line, int code, ChannelWork& work);
    bool readChannelCfgStep(XCDriverConnection* line, ChannelWork& work);
    bool writeChannelCfgStep(XCDriverConnection* line, const ChannelWork& work);
    void applyChannelRanges(const int* ranges);
    int readSetupDocument(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetupDocument(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int setDeviceClock(XCDriverConnection* line);
    void progressStep(XCHttpTaskProgress* progress, int step) const;
    // The ".hst" path of an event (its UTC month); empty when unsafe.
    XCWString eventPath(const XCDateTime& utc) const;
    bool readNewestStored(const XCWString& path, EventRecord& stored);
    bool readHstFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                     const XCWString& path, const int* cells);

    const Model m_model;
    XCRelayChannelStates m_channels;
    std::atomic<int> userCurrent;
    std::atomic<int> userDelay;
    XCRelayEventRing m_ring;
    std::deque<EventRecord> pendingEvents;
    // The newest event stored in the file looked at last (backward reading).
    XCWString m_lastLookedAt;
    bool m_hasStored = false;
    EventRecord m_stored = {0, 0, 0};
};
