#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/relays/XCDriverDeviceRelay.h"
#include "drivers/relays/XCReconnectionSequence.h"

class XmlDocument;
class XmlNode;

// The LIJIS earth-leakage relay: one channel on an RS-485 line, a Modbus RTU
// slave read with function 4 and written with functions 6 and 16. Two models
// answer to the driver, told apart by the serial number (registers 11..12)
// in the ten millions: 150 the LIJIS, with a pre-alarm output, and 151 the
// LIJIS RA, which closes again after a trip following reconnection
// sequences.
//
// The relay shows its threshold and delay tables (registers 34, 35) and its
// own reconnection sequences (45, 46) one word at a time through a pointer
// word written to the same register. The poll reads the status word (36),
// on a LIJIS RA the state code (7), then the outputs, currents and counters
// (18..24). RST 0 and 1 write the two command words to register 25. The
// set-up views read and write the protection values through the polling
// thread (requestProtectionRead, requestProtectionWrite); device requests 1
// and 2 read and write the whole set-up document.
class XCDriverDeviceLIJIS : public XCDriverDeviceRelay {
public:
    typedef ::XCReconnectionSequence XCReconnectionSequence;

    // The relay's register map.
    enum : int {
        kRegSpeed = 1,
        kRegWorkHz = 3,
        kRegFiredCurrent = 4,
        kRegFiredDelay = 5,
        kRegInductivePolarity = 6,
        kRegPreAlarmThreshold = 7, // the state code on a LIJIS RA
        kRegPreAlarmDelay = 8,
        kRegPolarity = 9,
        kRegWorkMode = 10,
        kRegSerial = 11,
        kRegVersion = 13,
        kRegCutElement = 14,
        kRegDifferentialTime = 16,
        kRegShortCircuitTime = 17,
        kRegCounters = 18, // 18..24: RCPD, RCPM, outputs, leakage, trip leakage, RCTD, RCTM
        kRegOutputs = 20,
        kRegLeakage = 21,
        kRegTripLeakage = 22,
        kRegCommand = 25,
        kRegSetupLock = 26,
        kRegThresholdTable = 34,
        kRegDelayTable = 35,
        kRegStatus = 36,
        kRegDifferentialSequence = 45,
        kRegShortCircuitSequence = 46,
    };
    // The words the relay takes in its set-up lock register before and
    // after a set-up write.
    enum : uint16_t { kSetupOpenWord = 0x00AA, kSetupCloseWord = 0x0055 };
    // Failed polls before the time-out status; tries of a request's
    // exchanges.
    enum : int { kMaxErrors = 3 };
    // The lists buildTables fills.
    enum : int {
        kTablesThresholds = 2,
        kTablesDelays = 4,
        kTablesDifferential = 8,
        kTablesShortCircuit = 16
    };

    // Registers 3..17 of a protection read, and the two indexes of a
    // protection write, as handed between a view and the polling thread.
    struct ProtectionRecord {
        virtual ~ProtectionRecord() = default;
        int variant = 0; // 1 LIJIS, 2 LIJIS RA, as when the registers were read
        int firedCurrent = 0;
        int firedDelay = 0;
        uint16_t registers[15] = {};
    };

    XCDriverDeviceLIJIS();
    ~XCDriverDeviceLIJIS() override;

    const wchar_t* getType() const override { return L"LIJIS"; }

    // Only 0.0 and 1.0 are commands: any other value is refused, nothing
    // forced.
    bool forceVariableByHandle(VariableHandle handle, const XCValue& value) override;
    // The base start, then the relay's selection flags.
    int start() override;

    int pollStep(XCDriverConnection* line) override;
    // Sends a forced RST (register 25: 0 for 0, 0xFFFF for 1); 1 when it
    // went through or nothing was due, 0 when the relay did not answer (the
    // command stays pending).
    int writePendingValues(XCDriverConnection* line) override;
    // 1 the set-up document, 2 its write; the base's requests; 4097 others.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }

    // ---- for set-up views and selections ----

    // Reads the protection values through the polling thread into the
    // document (root "main", child "information"). False at once in the
    // states 18 and 4; false when the relay did not answer or no polling
    // thread served the request within the channel request limit.
    bool requestProtectionRead(XmlDocument& document);
    // Writes "information/firedCurrent" (0..8) and "information/firedDelay"
    // (0..12) of the document through the polling thread. Refused (false,
    // nothing sent) in the states 18 and 4 and for values outside those
    // ranges; true once the relay took them.
    bool requestProtectionWrite(XmlDocument& document);

    // The trip current in A and the trip delay (ms or a mode code) of the
    // device's indexes; entry 0 for an index outside the list. An empty
    // list is first given its built-in values.
    double getChannelThreshold();
    int getChannelDelay();
    // 1 LIJIS, 2 LIJIS RA.
    int getModelVariant() const { return modelVariant.load(); }
    int getFirmwareVersion() const;
    // Pre-alarm: mode 0 none, 1 a threshold, 2 pre-alarm main.
    double getPreAlarmThreshold() const;
    int getPreAlarmMode() const;
    int getWorkModeFlag() const;
    int getCutElement() const;
    // Copies of the lists (thresholds in mA; delays in ms or the mode codes
    // 1 and 2).
    std::vector<int> getThresholdCurrents() const;
    std::vector<int> getDelayTimes() const;
    std::vector<XCReconnectionSequence> getDifferentialSequences() const;
    std::vector<XCReconnectionSequence> getShortCircuitSequences() const;

    // Empties the lists the flags name and gives them their built-in
    // values (the differential sequences by the firmware version: up to 22
    // the first table, above it the second).
    void buildTables(int flags);

private:
    typedef XCRelayChannelRequest<ProtectionRecord> ProtectionRequest;

    // The tables shown through registers 34 and 35; 0 (lists then empty or
    // partial) when an exchange failed.
    bool readDeviceTables(XCDriverConnection* line);
    // Appends the relay's own sequences (registers 45, 46) to the lists.
    void readDeviceSequences(XCDriverConnection* line);
    bool readSetupPlain(XCDriverConnection* line);
    bool readSetupReclosing(XCDriverConnection* line);
    // Threshold and delay lists: read from the relay, the built-in values
    // when that fails.
    void fillTablesFromDevice(XCDriverConnection* line);
    void setIndexes(int firedCurrent, int firedDelay);
    int serveProtectionRequest(XCDriverConnection* line, int code, ProtectionRecord& work);
    bool writeFiredSettings(XCDriverConnection* line, const ProtectionRecord& work);
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    int readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    int firmwareVersion;
    std::atomic<int> modelVariant;
    int firedCurrentIndex;
    int firedDelayIndex;
    double preAlarmThreshold;
    int preAlarmMode;
    int workModeFlag;
    int cutElement;
    std::vector<XCReconnectionSequence> differentialSequences;
    std::vector<XCReconnectionSequence> shortCircuitSequences;
    std::vector<int> thresholdCurrents;
    std::vector<int> delayTimes;
    std::atomic<int> statusWord;
    std::atomic<int> stateCode;
    // Guards the lists, the indexes and the pre-alarm, which views read from
    // HTTP threads while identification replaces them.
    mutable std::mutex m_listsMutex;
    ProtectionRequest m_request;
};

// The display text of a cut-element code: 0 the language text 32945, 1 the
// text 32941, 2 the texts 32941 and 32946 joined by " + ", any other "?".
XCWString& formatCutElementText(int code, XCWString& out);
