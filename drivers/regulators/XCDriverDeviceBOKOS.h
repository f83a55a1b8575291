#pragma once

#include <cstdint>

#include "drivers/framework/XCRelayChannelRequest.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/text/XCStringT.h"

// The BOKOS power-factor regulator over Modbus RTU: a capacitor-bank
// regulator with up to 16 steps that measures the network like a
// three-phase analyser. Identification checks the identity text "474",
// takes the model variant and the measured currents, reads the alarm
// set-up and sets the device clock; the poll cycle reads up to 56 register
// blocks on the analyser frame, and every store tick restarts the device's
// maxima and minima (coil 12304) before the next read. Requests read its
// set-up document, write its alarm set-up, set its clock and restart its
// energy counters; the capacitor steps are read and forced by the polling
// thread on behalf of the requesting thread.
class XCDriverDeviceBOKOS : public XCDriverDeviceAnalyser {
public:
    // One alarm block of the device's set-up (10 registers, five values of
    // two registers each, high word first); output 0: the alarm is off.
    struct CAlarmCfg {
        bool read;
        uint32_t max;
        uint32_t min;
        uint32_t delay;
        uint32_t output;
        uint32_t relay;
    };
    static const int kReadSteps = 56;
    // A set-up document value its register cannot hold.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceBOKOS();
    ~XCDriverDeviceBOKOS() override;

    const wchar_t* getType() const override { return L"BOKOS"; }
    int start() override;
    // The base reset, then the maxima and minima reset asked for.
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // Speeds 9600 to 57600 baud (termios codes 13, 14, 15 and 4097).
    bool canSetBaudRate() const override { return true; }
    bool isBaudRateSupported(int speedCode) const override;
    // Registers 12432-12437: a new station (0 or less keeps it) and speed
    // (0 keeps it); 1 when set or nothing had to change, 0 otherwise.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // With the device verified (the analysers' deviceRequest): 1 the set-up
    // document, 2 the alarm set-up written, 9 the device clock set, 14 the
    // energy counters reset.
    bool isRequestCommand(int type) const override { return type == 9 || type == 14; }
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return readSetupXml(line, progress, document);
    }
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return writeSetupXml(line, progress, document);
    }
    // The set-up as a "deviceCfg" document (information, transformation
    // ratios, wiring, capacitor steps, alarms); 0, or 4100 when a block
    // could not be read (the document keeps what was read).
    int readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // The document's "alarms" written, alarm by alarm; a value left out
    // keeps the device's. 0; 4608 when a value does not fit its register
    // (nothing written); 4100 when a write failed (those before it stay).
    int writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // The local date and time written to registers 58112-58117 (up to
    // maxErrors tries); 0 or 4100.
    int sendClock(XCDriverConnection* line);
    // Coil 12320 ON (function 15, one try): the energy counters restart.
    int resetCounters(XCDriverConnection* line);

    // The switching state of the 16 capacitor steps: 0 OFF, 1 ON, 2 AUTO.
    struct CCapacitorsCfg {
        CCapacitorsCfg();
        virtual ~CCapacitorsCfg() = default;
        int states[16];
    };
    enum : int { kReadStepStates = 40, kWriteStepForcing = 41 };
    // The device's step states read by the polling thread into the table;
    // 1 when read, 0 when the driver is not polled or identified, the device
    // did not answer or no answer came within the step request limit.
    int requestStepStates(CCapacitorsCfg& table);
    // The table's forcing written by the polling thread (steps ON set in
    // register 12720, steps OFF cleared in 12721); 1 when written, else 0.
    int requestStepForcing(const CCapacitorsCfg& table);
    // "OFF", "ON", "AUTO"; empty for another state or a step above 15.
    static XCWString stepStateText(const CCapacitorsCfg& table, int step);
    // The longest a step request waits for the polling thread.
    void setStepRequestLimitMs(uint32_t ms) { stepRequestLimitMs = ms; }
    // With the line open, a waiting step request is served first (2 when
    // served, 1 when the device did not answer); otherwise the poll
    // skeleton.
    int pollStep(XCDriverConnection* line) override;

    // The variant of register 12368 (divided by 10) and the firmware
    // number: 0 to 9, or -1 for an unknown value.
    static int variantOf(int register12368, int firmwareVersion);
    // The variants that measure capacitor and leakage currents.
    static bool isCurrentVariant(int variant) {
        return variant == 3 || variant == 4 || variant == 5 || variant == 9;
    }
    // The capacitor steps of a variant: 16, 8 or 14; 0 for -1.
    static int stepsOf(int variant);

    int getVariantCode() const { return variantCode; }
    int getFirmwareVersion() const { return firmwareVersion; }
    bool isCapacitorCurrentMeasured() const { return capacitorCurrentMeasured; }
    bool isLeakageCurrentMeasured() const { return leakageCurrentMeasured; }
    // A copy of alarm i's cached set-up.
    CAlarmCfg getAlarmConfig(int i);
    enum : int { kAlarmCount = 11 };
    // A copy of the whole cached alarm set-up, taken at one moment (under
    // the driver lock), so that a set-up written meanwhile is seen whole or
    // not at all; every record unread when the lock cannot be had.
    void getAlarmConfigs(CAlarmCfg (&out)[kAlarmCount]);

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The maxima and minima reset: function 15 at coil 12304, one coil ON.
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return "DrvBOKOS"; }
    // The scale items 320, 321, 392 and 393 after the store period.
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // Records read back: the energy counters as the period's consumption
    // (rolling over at 999999999) with their readings at the beginning and
    // end of the period, the spectra of orders 2 to 31 of each phase.
    const AnalyserHistoryTable* historyTable() const override;
    // The step connection times, stored in seconds, read back in hours.
    double storedValueFactor(uint32_t code) const override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    // The step connection times are shown in hours and stored in seconds,
    // as the data files have always held them.
    bool snapshotValue(XCVSVariable* variable, double& value) override;

private:
    // Reads count input registers from first (tries).
    bool readInputs(XCModBusTransaction& t, XCDriverConnection* line, int first, int count, int tries);
    // Steps 4 to 11 of identification: variables by variant and measured
    // currents, then the alarm set-up; false when an alarm read failed.
    bool applyVariant(XCDriverConnection* line);
    bool readAlarmBlock(XCDriverConnection* line, int address, CAlarmCfg& cfg);
    // Serves a waiting step request on the polling thread; 2 when served,
    // 1 when the device did not answer, 0 when none waits.
    int serveStepRequest(XCDriverConnection* line);
    // The set-up blocks of readSetupXml.
    bool readSetupIdentity(XCDriverConnection* line, XmlNode* info);
    bool readSetupCurrentWiring(XCDriverConnection* line, XmlNode* info, XmlNode* ratios);
    bool readSetupCapacitors(XCDriverConnection* line, XmlNode* capacitors);
    // The device clock compared with the local time and set when it is not
    // valid or more than 300 s off; false when the read or write failed.
    bool syncClock(XCDriverConnection* line);
    // The local date and time written to 58112-58117 (tries).
    bool writeClock(XCDriverConnection* line, int tries);

    void decodePhases(const XCModBusTransaction& answer, int base, int factor, uint32_t kind);
    void decodeTotals(const XCModBusTransaction& answer, int base, int factor, uint32_t kind);
    // The signed powers and ratios of one phase (index 0 to 3) by the sign
    // of the active power.
    void feedSigned(uint32_t index, uint32_t kind, int32_t active, int32_t inductive, int32_t capacitive,
                    int32_t apparent, int32_t factor, int32_t cosine);
    void decodeAlarm(int i, const XCModBusTransaction& answer, int base);
    void decodeStepAlarms(const XCModBusTransaction& answer, int base, uint32_t value, uint32_t shut);
    void decodeAlarmDate(int i, const XCModBusTransaction& answer, int base);
    void decodeCurrents(const XCModBusTransaction& answer, int base, uint32_t kind);
    double codeValue(uint32_t code);

    int variantCode;
    int firmwareVersion;
    bool capacitorCurrentMeasured;
    bool leakageCurrentMeasured;
    bool capacitorHarmonicsEnabled;
    CAlarmCfg alarmConfigs[kAlarmCount];
    XCRelayChannelRequest<CCapacitorsCfg> stepRequest;
    std::atomic<uint32_t> stepRequestLimitMs;
};
