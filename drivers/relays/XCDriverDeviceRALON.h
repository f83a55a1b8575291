#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/relays/XCDriverDeviceRelay.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "drivers/framework/XCRelayChannelRequest.h"

class XCModBusTransaction;

// The RALON earth-leakage relay: four channels on an RS-485 line, a Modbus
// RTU slave read with function 4 and written with functions 6 and 16. The
// RALONRA model (serials 177 and 179 in the ten millions) closes its
// outputs again after a trip, following reconnection sequences kept in the
// relay; the RALON (176, 178) does not.
//
// The poll reads the status word (input register 42), then the outputs and
// the leakage currents (25..33). Users command a channel through RSTn (0 and
// 1 the two command bits of register 34). Set-up pages read and write one
// channel through the polling thread (requestReadChannelCfg,
// requestWriteChannelCfg); the set-up document (device requests 1 and 2)
// holds the whole set-up and the protection tables.
class XCDriverDeviceRALON : public XCDriverDeviceRelay {
public:
    typedef ::XCReconnectionSequence XCReconnectionSequence;

    // One channel's configuration as the relay keeps it.
    struct CChannelCfg {
        explicit CChannelCfg(int32_t channelNumber = 0) : channel(channelNumber) {}
        virtual ~CChannelCfg() = default;
        int32_t channel;        // 1 to 4
        uint8_t variant = 0xFF; // 1 RALON, 2 RALONRA; 0xFF not read
        uint8_t thresholdIndex = 0;
        uint8_t delayIndex = 0;
        uint8_t reconnectionEnabled = 0;
        uint8_t reconnectionSequenceIndex = 0; // 0 none
        uint8_t polarityNC = 0;                // 1 NC, 0 NO
    };

    enum : int { kChannels = 4 };
    // The relay's register map.
    enum : int {
        kRegWorkHz = 3,
        kRegThreshold = 4,
        kRegDelay = 8,
        kRegReconnectionEnabled = 12,
        kRegPolarity = 13,
        kRegPreAlarm = 14,
        kRegSequence = 15,
        kRegSerial = 19,
        kRegVersion = 21,
        kRegOutputs = 25,
        kRegLeakage = 26,
        kRegTripLeakage = 30,
        kRegCommand = 34,
        kRegSetupLock = 35,
        kRegSequencePointer = 40,
        kRegSequenceData = 41,
        kRegStatus = 42,
    };
    // The words the relay takes in its set-up lock register before and
    // after a set-up write.
    enum : uint16_t { kSetupOpenWord = 0x00AA, kSetupCloseWord = 0x0055 };
    // Failed polls before the time-out status.
    enum : int { kMaxErrors = 3 };

    XCDriverDeviceRALON();
    // With the caller's table (which the driver takes over).
    explicit XCDriverDeviceRALON(XCDriverVars* variables);
    ~XCDriverDeviceRALON() override;

    const wchar_t* getType() const override { return L"RALON"; }

    // Only 0 and 1 are commands: any other value is refused, nothing forced.
    bool forceVariableByHandle(VariableHandle handle, const XCValue& value) override;
    // The device keys, then the channel names of "channels" into the channel
    // variables' descriptions.
    int loadConfig(const XmlNode* element) override;
    // The base start, then the relay's selection flags.
    int start() override;

    int pollStep(XCDriverConnection* line) override;
    // Sends the forced RST commands (register 34); 1 when the last one sent
    // went through or none was due, 0 otherwise.
    int writePendingValues(XCDriverConnection* line) override;
    // 1 the set-up document, 2 its write; the base's requests; 4097 others.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }

    // ---- for set-up pages and selections ----

    // Reads the channel's configuration from the relay through the polling
    // thread: false at once in the states 18 and 4 or for a channel outside
    // 1 to 4; otherwise true once the polling thread filled cfg, false when
    // it failed or did not answer within the channel request limit.
    bool requestReadChannelCfg(CChannelCfg& cfg);
    // Writes the channel's threshold and delay indexes through the polling
    // thread; refused (false, nothing sent) in the states 18 and 4, for a
    // channel outside 1 to 4 and for indexes outside the threshold list or
    // the delay list.
    bool requestWriteChannelCfg(CChannelCfg& cfg);

    // The sequence of the index; entry 0 for an index outside the list (the
    // empty sequence before the list is built).
    XCReconnectionSequence getSequence(int index) const;
    int getSequenceCount() const;
    // Entries of the two threshold lists together.
    int getThresholdCount() const;
    int getExtraThresholdCount() const;
    // The trip current in amperes of the index (the first list, then the
    // extra one); the first entry for any other index.
    double getThresholdValue(int index) const;
    // The threshold and the delay of a channel (0 to 3) as last identified.
    double getChannelThreshold(int channel) const;
    int getChannelDelay(int channel) const;
    // The reconnection flag of a channel (0 to 3) as last identified, with
    // its reconnection-sequence index (0 none); false, index 0, for any
    // other channel.
    bool getChannelReconnection(int channel, int& sequenceIndex) const;
    // The delay list: milliseconds, or the mode codes 1 and 2.
    int getDelayCount() const;
    int getDelay(int index) const;
    double getPreAlarmThreshold() const;
    int getPreAlarmMode() const;
    // 1 RALON, 2 RALONRA.
    int getModelVariant() const { return modelVariant.load(); }

    // The lists (thresholds and extra thresholds in mA, delays in ms or
    // codes); entry 0 of the sequences is added here.
    void setProtectionLists(const std::vector<int>& thresholds, const std::vector<int>& extraThresholds,
                            const std::vector<int>& delays,
                            const std::vector<XCReconnectionSequence>& sequences);

    // Polling-thread side of the channel requests, for stand-ins of the
    // polling thread.
    bool takeChannelRequest(int& code, CChannelCfg& work) { return m_request.take(code, work); }
    void finishChannelRequest(const CChannelCfg& filled, bool ok) { m_request.finish(filled, ok); }

private:
    struct ChannelCopy {
        int thresholdIndex = 0;
        int delayIndex = 0;
        bool reconnectionEnabled = false;
        int polarityNC = 0;
        int reconnectionSequenceIndex = 0;
    };
    enum : int { kTablesThresholds = 2, kTablesDelays = 4, kTablesSequences = 8 };

    void buildTables(XCDriverConnection* line, int flags);
    // Reads the sequences of a RALONRA through the pointer register; the
    // list read so far (without entry 0).
    std::vector<XCReconnectionSequence> readSequences(XCDriverConnection* line);
    bool readPointed(XCDriverConnection* line, int position, int& value);
    int serveChannelRequest(XCDriverConnection* line, int code, CChannelCfg& work);
    bool readChannel(XCDriverConnection* line, CChannelCfg& work);
    bool writeChannel(XCDriverConnection* line, const CChannelCfg& work);
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    std::atomic<int> modelVariant;
    std::atomic<int> statusWord;
    mutable std::mutex m_listsMutex;
    ChannelCopy channelCfg[kChannels];
    double preAlarmThreshold;
    int preAlarmMode;
    std::vector<XCReconnectionSequence> sequences;
    std::vector<int> thresholdCurrentTable;
    std::vector<int> extraThresholdTable;
    std::vector<int> delayTimeTable;
    XCRelayChannelRequest<CChannelCfg> m_request;
};
