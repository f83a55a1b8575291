#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/relays/XCDriverDeviceRelay.h"

struct DriverConfigRecord;
class XmlDocument;

// The HUZIX (one channel, model code 859) and MODOR (four channels, 858)
// earth-leakage relays, Modbus RTU slaves. The registers polled and the
// variables they feed come from the model's JSON description (its Modbus
// blocks, one per poll step); the driver adds identification, the channels'
// protection set-up (trip delay, trip current, pre-alarm, reclose mode), the
// trip records kept in the relay, the clock and the line speed.
//
// Channel n (1 to 4) keeps its set-up in the four holding registers from
// 14100 + 40 (n - 1): trip delay, trip current, pre-alarm threshold, reclose
// mode. Identification, the channel requests and the set-up document all
// address them so.
class XCDriverDeviceHUZIX_MODOR : public XCDriverDeviceRelay {
public:
    enum : int {
        kRegSpeed = 1,
        kRegSetupLock = 26,
        kRegDelayTable = 4100,
        kRegCurrentTable = 4116,
        kRegTripRecord = 5000,
        kRegRecordSelector = 5001,
        kRegRecordCount = 5050,
        kRegClock = 10300,
        kRegPassword = 10903,
        kRegModel = 13800,
        kRegFirmware = 13850,
        kRegModorSpeed = 14003,
        kRegChannelSetup = 14100,
        kChannelStride = 40,
    };
    enum : int { kModelModor = 858, kModelHuzix = 859, kMaxChannels = 4 };
    enum : uint16_t { kSetupOpenWord = 0x00AA, kSetupCloseWord = 0x0055 };
    enum : int { kMaxErrors = 3 };
    // The most trip records read of one channel, whatever count the relay
    // reports.
    enum : int { kMaxTripRecords = 50 };

    struct TripRecord {
        int word0 = 0;     // register 5000
        int longValue = 0; // 5001 (high), 5002
        int words[5] = {}; // 5003..5007
    };
    struct ChannelSetup {
        int tripCurrent = 0;
        int tripDelay = 0;
        double preAlarm = 0.0;
        uint8_t recloseMode = 0; // 0 DISABLED, 1 AUTO-RECLOSE, 2 MANUAL-RECLOSE
    };
    // What a channel request hands between a view and the polling thread:
    // the four set-up registers of each channel (answered channels only),
    // or the table indexes to write.
    struct ChannelRecord {
        virtual ~ChannelRecord() = default;
        int channels = 0;
        bool answered[kMaxChannels] = {};
        int registers[kMaxChannels][4] = {};
        int channelIndex[kMaxChannels] = {};
        int firedCurrent[kMaxChannels] = {};
        int firedDelay[kMaxChannels] = {};
    };

    explicit XCDriverDeviceHUZIX_MODOR(const DriverConfigRecord& description);
    ~XCDriverDeviceHUZIX_MODOR() override;

    // "MODOR" for model 858, else "HUZIX".
    const wchar_t* getType() const override;
    int start() override;

    int pollStep(XCDriverConnection* line) override;
    // Forced channel outputs (family 52) to their coil; a forced RSTEVENT
    // has the trip records read again. 1 when every write went through.
    int writePendingValues(XCDriverConnection* line) override;
    // 1 the set-up document, 2 its write, 9 the clock; the base's requests;
    // 4097 others.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // The firmware version "a.b.c"; "unknown" when it cannot be read.
    XCWString getModelName(XCDriverConnection* line) override;

    // ---- for set-up views and selections ----

    // Reads every channel's set-up through the polling thread into the
    // document (root "main", child "information" with "channel0"...). False
    // at once in the states 18 and 4, and when no polling thread served the
    // request within the channel request limit.
    bool requestReadChannelSetup(XmlDocument& document);
    // Writes the trip delay and current of each child of "information" from
    // "firedDelay" and "firedCurrent", indexes into the tables, to the
    // channel the child's name gives ("channel0" the first). Refused (false,
    // nothing sent) in the states 18 and 4, for a child that names no
    // channel of the relay or one named before, and for an index outside
    // its table.
    bool requestWriteChannelSetup(XmlDocument& document);

    // For the device-state answer: the channel's flag variable (family 53)
    // of the index holds a value other than 0.
    bool isChannelFlagSet(int channel, int index);
    // The channel's state: its family-104 value when flag 4 is set, else its
    // family-103 value when flag 2 is set or none of the flags 1 to 10 is;
    // 0 otherwise.
    double getChannelStateValue(int channel);

    int getModelCode() const { return modelCode.load(); }
    int getChannelCount() const { return channelCount.load(); }
    ChannelSetup getChannelSetup(int channelIndex) const;
    std::vector<int> getTripCurrentTable() const;
    std::vector<int> getTripDelayTable() const;
    // The trip current of the index in A (entry / 1000); 0 outside the
    // table.
    double getTripCurrentValue(int index) const;
    std::vector<TripRecord> getTripRecords() const;

protected:
    // The relay's own speed number of a line speed code; kKeepSpeed for 0,
    // kNoSpeed for a code the model does not take.
    virtual int speedNumber(int speedCode) const;
    // The relay's current speed number (kept when the line speed is);
    // false when it does not answer.
    virtual bool readSpeedNumber(XCDriverConnection* line, int& number);

private:
    typedef XCRelayChannelRequest<ChannelRecord> ChannelRequest;

    bool readTripRecords(XCDriverConnection* line);
    // The value of the channel's variable of the family and index; false
    // when the table has none.
    bool channelValue(int channel, int index, int family, double& value);
    XCWString readFirmwareVersion(XCDriverConnection* line);
    int serveChannelRequest(XCDriverConnection* line, int code, ChannelRecord& work);
    bool writeChannels(XCDriverConnection* line, const ChannelRecord& work);
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    int readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeClock(XCDriverConnection* line);

    std::atomic<int> modelCode;
    std::atomic<int> channelCount;
    mutable std::mutex m_listsMutex;
    ChannelSetup channelSetup[kMaxChannels];
    std::vector<int> tripCurrentTable;
    std::vector<int> tripDelayTable;
    std::vector<TripRecord> tripRecords;
    ChannelRequest m_request;
};

// The class the type "HUZIX" creates: the HUZIX's own line speeds (2400 to
// 115200 baud, its current speed in register 1) and always the type
// "HUZIX".
class XCDriverDeviceHUZIX : public XCDriverDeviceHUZIX_MODOR {
public:
    explicit XCDriverDeviceHUZIX(const DriverConfigRecord& description);
    ~XCDriverDeviceHUZIX() override;

    // A relay with the description "HUZIX" of the folder "driverJson"; null,
    // with a log line, when the description is missing or broken.
    static XCDriver* create(int variant);

    const wchar_t* getType() const override { return L"HUZIX"; }
    bool isBaudRateSupported(int speedCode) const override;

protected:
    int speedNumber(int speedCode) const override;
    bool readSpeedNumber(XCDriverConnection* line, int& number) override;
};
