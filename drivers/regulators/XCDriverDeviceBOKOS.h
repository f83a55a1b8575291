#pragma once

#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// The BOKOS power-factor regulator over Modbus RTU: a capacitor-bank
// regulator with up to 16 steps that measures the network like a
// three-phase analyser. Identification checks the identity text "474",
// takes the model variant and the measured currents, reads the alarm
// set-up and sets the device clock; the poll cycle reads up to 56 register
// blocks on the analyser frame, and every store tick restarts the device's
// maxima and minima (coil 12304) before the next read.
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

    XCDriverDeviceBOKOS();
    ~XCDriverDeviceBOKOS() override;

    const wchar_t* getType() const override { return L"BOKOS"; }
    int start() override;
    // The landed store tick, then the maxima and minima reset asked for, on
    // every call.
    void onStoreTick(const XCDateTime& time) override;
    // The base reset, then the maxima and minima reset asked for.
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool canSetBaudRate() const override { return false; }
    // The framework's requests only (speed search, station change): the
    // regulator's set-up document, commands and step forcing are not served
    // yet (4097), and none of the panel analysers' command coils is sent.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) override {
        return REQUEST_UNSUPPORTED;
    }
    int writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) override {
        return REQUEST_UNSUPPORTED;
    }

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
    const CAlarmCfg& getAlarmConfig(int i) const { return alarmConfigs[i]; }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The maxima and minima reset: function 15 at coil 12304, one coil ON.
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return "DrvBOKOS"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>&) override {}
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
    // The device clock compared with the local time and set when it is not
    // valid or more than 300 s off; false when the read or write failed.
    bool syncClock(XCDriverConnection* line);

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
    CAlarmCfg alarmConfigs[11];
};
