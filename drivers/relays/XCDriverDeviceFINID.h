#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "drivers/relays/XCReconnectionSequence.h"

class XmlDocument;
class XmlNode;

// The FINID relay-meter: an auto-reclosing earth-leakage relay with a
// three-phase power meter, a Modbus RTU slave on an RS-485 line. Its serial
// number (input registers 1400-1401) lies in 1,650,000,000..1,659,999,999
// and the 8 coils 10088-10095 read 1.
//
// The meter is read as the packed-code compact analysers are: a cycle of 19
// groups of reads (measurement blocks of the present values, maxima and
// minima, distortion, demand, energies, harmonics per phase, the alarm
// output, the quadrant twice and the protection state), the maxima and
// minima blocks resolved into signed maximum and minimum variables. The
// records store, for every demand variable, the demand it tracked in the
// period (the last present value with a fixed window, the largest maximum
// with a sliding one), and every stored record makes the next poll step
// send coils 2104 and 2111 before any read.
//
// The relay shows its threshold and delay tables one entry at a time
// through registers 50094 and 50095, and its own reconnection sequences
// through the pointer registers 50096 and 50097. Set-up views read and
// write the protection values through the polling thread
// (requestProtectionRead, requestProtectionWrite); device requests 1 and 2
// read and write the whole set-up document.
class XCDriverDeviceFINID : public XCDriverDeviceAnalyser {
public:
    typedef ::XCReconnectionSequence XCReconnectionSequence;

    // The lists buildDefaultTables fills.
    enum : int {
        kTablesThresholds = 2,
        kTablesDelays = 4,
        kTablesDifferential = 8,
        kTablesShortCircuit = 16,
        kTablesAll = 30
    };
    enum : uint32_t { kFirstSerial = 1650000000u, kLastSerial = 1659999999u };
    // The longest a protection request waits for the polling thread.
    enum : uint32_t { kDefaultProtectionRequestLimitMs = 30000 };

    // The protection values of a read (registers 50016, 50017, 50018,
    // 50022, 50065, 50024, 50025 in this order) and the two indexes of a
    // write, as handed between a view and the polling thread.
    struct ProtectionRecord {
        virtual ~ProtectionRecord() = default;
        int firedCurrent = 0;
        int firedDelay = 0;
        int station = 0;
        int values[7] = {};
    };

    XCDriverDeviceFINID();
    ~XCDriverDeviceFINID() override;

    const wchar_t* getType() const override { return L"FINID"; }
    // The base start, then the start values and the selection flags.
    int start() override;
    // A protection request waiting for the polling thread is served in
    // place of a cycle step.
    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    void applyUnits(const XmlNode* units) override;
    uint32_t mapVariableCode(uint32_t code) const override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    bool canSetBaudRate() const override { return true; }
    // The communication block 10050-10055 and coil 2000.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // Device requests (as the analyser base routes them): 4 sends coil 2015
    // (the maximum-demand reset) and 14 coil 2100 (the energy counters),
    // once; 0, or 4100 without a good answer.
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;

    // The forced alarm output (coil 15), the reset commands (coils 2100 and
    // 2015) and RST (register 50092): 0 when every write was taken or not
    // needed, -1 otherwise.
    virtual int writeForcedValues(XCDriverConnection* line);
    // A demand reading: the maximum (kind 2) is fed only when the window
    // slides; tracked as trackDemandPeak says.
    void setSignedDemand(int family, int kind, int phase, int tariff, double value) override;
    // With a fixed window the last present value (kind 1) is kept, with a
    // sliding one the largest maximum (kind 2); nothing else.
    void trackDemandPeak(int family, int kind, int phase, int tariff, double value) override;

    // ---- for set-up views ----

    // Reads the protection values through the polling thread into the
    // document (root "main", child "information"). False at once in the
    // states 18 and 4; false when the relay did not answer or no polling
    // thread served the request within the protection request limit.
    bool requestProtectionRead(XmlDocument& document);
    // Writes "information/firedCurrent" and "information/firedDelay" of the
    // document through the polling thread. Refused (false, nothing sent) in
    // the states 18 and 4 and for indexes outside the relay's threshold and
    // delay lists; true once the relay took them.
    bool requestProtectionWrite(XmlDocument& document);
    void setProtectionRequestLimitMs(uint32_t ms) { m_requestLimitMs = ms; }

    // The trip current in A and the trip delay (ms or a mode code) of the
    // device's indexes; entry 0 for an index outside the list. An empty
    // list is first given its built-in values.
    double getFiredCurrent();
    int getFiredDelay();
    // Copies of the lists (thresholds in mA; delays in ms or the mode codes
    // 0 and 1).
    std::vector<int> getThresholdCurrents() const;
    std::vector<int> getDelayTimes() const;
    std::vector<XCReconnectionSequence> getDifferentialSequences() const;
    std::vector<XCReconnectionSequence> getShortCircuitSequences() const;
    // Empties the lists the flags name and gives them their built-in
    // values.
    void buildDefaultTables(int flags);

    // What identification found.
    bool getSlidingWindow() const { return slidingWindow.load(); }
    bool getFourQuadrant() const { return fourQuadrant.load(); }
    int getAlarmContactNC(int alarm) const;

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    // A failed read starts its group again.
    int retryStep(int step) const override;
    // An empty maxima or minima block ends its group, which counts as read.
    int stepAfterNoExtreme(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The demand resets a stored record asked for: coil 2104, then 2111.
    bool sendPendingCommands(XCDriverConnection* line) override;
    // 130 when a phase drew negative active power on a device measuring
    // two quadrants during the cycle, else 1.
    int completedCycleStatus() override;
    const char* stdFileName() const override { return "DrvFINID"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // Demand variables store the tracked demand of the period.
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    uint32_t blockSize() const override { return 1u << 29; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    typedef XCRelayChannelRequest<ProtectionRecord> ProtectionRequest;

    void setStartValues();
    // The group of read steps the step belongs to, and its first step.
    int groupOf(int step) const;
    int groupStart(int group) const;
    // The values of a group whose last read came in, each group's from the
    // registers its reads gave: the measurement blocks of a kind (1
    // present, 2 maxima, 3 minima), the distortion, the demand (1 present,
    // 2 maxima), the energies, the harmonics of the voltage or current of a
    // phase, the alarm output, the quadrant and the protection state.
    void decodeGroup(int group);
    void readMeasureBlock(int kind);
    void readDistortion(int kind);
    void readDemandBlock(int kind);
    void readEnergies();
    void readHarmonics(bool current, int phase);
    void readOutputStates();
    void readQuadrant();
    void readProtectionStatus();
    void decodeMeasures(int kind, int a, int b, int c, int d);
    uint32_t stashU32(int reg) const;
    int32_t stashS32(int reg) const;

    // The threshold and delay tables shown through 50094 and 50095; false
    // (lists then empty or partial) when an exchange failed.
    bool readDeviceTables(XCDriverConnection* line, std::vector<int>& thresholds, std::vector<int>& delays);
    // Appends the relay's own sequences (50096, 50097) to the lists.
    void readDeviceSequences(XCDriverConnection* line, std::vector<XCReconnectionSequence>& differential,
                             std::vector<XCReconnectionSequence>& shortCircuit);
    bool readDeviceSequence(XCDriverConnection* line, int reg, XCReconnectionSequence& out);
    bool readOne(XCDriverConnection* line, int reg, int tries, int& value);
    bool writeOne(XCDriverConnection* line, int reg, int value, int tries);
    int serveProtectionRequest(XCDriverConnection* line, int code, ProtectionRecord& work);
    // A protection read (up to maximum-errors attempts) and a protection
    // write; 2 when done, 1 when the relay did not take it.
    int readProtectionInformation(XCDriverConnection* line, ProtectionRecord& work);
    int writeFiredSettings(XCDriverConnection* line, ProtectionRecord& work);
    // One attempt of the changed elements; false when a write was not
    // taken.
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlNode* setup,
                           XmlNode* protection);

    // Set by the set-up write, read by the alarm output step.
    std::atomic<int> alarmContactNC[4];
    bool stdHeaderFlag;
    int demandStoreMode;
    bool alarmsPresent;
    std::atomic<bool> fourQuadrant;
    bool badPhase;
    std::atomic<int> protectionStateWord;
    int firedCurrentIndex;
    int firedDelayIndex;
    std::vector<XCReconnectionSequence> differentialSequences;
    std::vector<XCReconnectionSequence> shortCircuitSequences;
    std::vector<int> thresholdCurrents;
    std::vector<int> delayTimes;
    std::atomic<bool> slidingWindow;
    // The registers of the group being read, by address.
    std::map<int, uint16_t> stash;
    // Guards the lists and the indexes, which views read from HTTP threads
    // while identification replaces them.
    mutable std::mutex m_listsMutex;
    ProtectionRequest m_request;
    std::atomic<uint32_t> m_requestLimitMs;
};
